/*
 * Checks that a snapshot keeps the live look, the active scene or preset and the haze, and that
 * restoring it puts them back. Tests take a snapshot, change the show, restore by the returned id
 * and compare the store, the engine's target and the fades sent to the media side. An unknown id
 * has to leave all of these as they were, and a restore never uses up the snapshot.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "LookHarness.h"
#include "store/FadeBounds.h"

using namespace lumora;
using namespace lumora::test;

TEST(ShowStoreSnapshots, IdsCountFromOneAndOnlyTheLastHundredAreKept) {
    LookHarness h;
    FieldLog log(h.store());
    EXPECT_EQ(h.store().pushSnapshot(), "s1");
    EXPECT_EQ(h.store().pushSnapshot(), "s2");
    // With the two above this makes 101 snapshots, one over the limit, so the oldest, s1, is
    // dropped. Ids are not given out again: the next is 102, not 101.
    for (int i = 3; i <= 101; ++i) h.store().pushSnapshot();
    ASSERT_EQ(h.store().snapshots().size(), 100u);
    EXPECT_EQ(h.store().snapshots().front().id, "s2");
    EXPECT_EQ(h.store().snapshots().back().id, "s101");
    EXPECT_EQ(h.store().nextSnapshot(), 102);
    EXPECT_TRUE(log.paired());

    const LookState live = h.store().show().live;
    const auto kept = h.store().snapshots();
    log.clear();
    // s1 has aged out and the other id never existed; both are refused alike, before any signal or
    // fade.
    EXPECT_FALSE(h.store().restoreSnapshot("s1", 1));
    EXPECT_FALSE(h.store().restoreSnapshot("nothing", 1));
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(h.store().snapshots(), kept);
    EXPECT_TRUE(h.media->sentFades.empty());
}

TEST(ShowStoreSnapshots, ASnapshotTakenInBlindHoldsTheLiveLook) {
    LookHarness h;
    h.patchHeads(1);
    h.edit(1, 0.25);
    h.store().enterBlind();
    // In blind this edit leaves the live look at 0.25, and that is the value the snapshot must
    // hold, not 0.75.
    h.edit(1, 0.75);
    h.store().pushSnapshot();
    EXPECT_EQ(h.store().snapshots().back().look, h.store().show().live);
    EXPECT_EQ(h.store().snapshots().back().look.states.at(idOf(1)).intensity, 0.25);
}

TEST(ShowStoreSnapshots, RestoringPutsTheSceneOrElseThePresetBack) {
    const QUuid scene = QUuid::createUuid(), preset = QUuid::createUuid();
    struct Case {
        const char* what;
        std::optional<QUuid> scene, preset;
        std::optional<QUuid> activeScene, activePreset;
    } cases[] = {
        {"scene and preset", scene, preset, scene, std::nullopt},
        {"preset only", std::nullopt, preset, std::nullopt, preset},
        {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookHarness h;
        h.patchHeads(1);
        h.store().changeShow([&](ShowFile& show) {
            show.activeSceneID = c.scene;
            show.activePresetID = c.preset;
        });
        const QString id = h.store().pushSnapshot();
        // Both are overwritten with fresh ids, so a restore must also clear what the snapshot
        // lacks. A stored scene wins over a stored preset, and the preset is then cleared, so the
        // two never come back together.
        h.store().changeShow([&](ShowFile& show) {
            show.activeSceneID = QUuid::createUuid();
            show.activePresetID = QUuid::createUuid();
        });
        ASSERT_TRUE(h.store().restoreSnapshot(id, 1));
        EXPECT_EQ(h.store().show().activeSceneID, c.activeScene);
        EXPECT_EQ(h.store().show().activePresetID, c.activePreset);
    }
}

TEST(ShowStoreSnapshots, RestoringCrossFadesToTheLookWithABoundedFadeAndKeepsTheList) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Negative, NaN and infinite fades become 0, and a finite one that is too long is cut to
        // the maximum. Infinity must therefore be caught before the cut, and NaN needs its own
        // test, since comparisons with it are false.
        double asked, fade;
    } cases[] = {{2.5, 2.5}, {0, 0}, {-4, 0}, {std::nan(""), 0}, {inf, 0}, {1e9, fades::maxSeconds}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        LookHarness h("show.json");
        h.patchHeads(1);
        h.edit(1, 0.6);
        const QString id = h.store().pushSnapshot();
        h.edit(1, 0.1);
        h.harness.tasks.advance(1);
        const auto kept = h.store().snapshots();
        h.media->sentFades.clear();

        // The second round restores a look that is already live. It still has to succeed and send
        // its fade, and the pending saves stay at one instead of growing to two.
        for (int twice = 0; twice < 2; ++twice) {
            ASSERT_TRUE(h.store().restoreSnapshot(id, c.asked));
            EXPECT_EQ(h.store().show().live.states.at(idOf(1)).intensity, 0.6);
            EXPECT_EQ(h.target().states.at(idOf(1)).intensity, 0.6);
            EXPECT_EQ(h.intensityFade(1), c.fade);
            EXPECT_EQ(h.media->sentFades.back(), c.fade);
            EXPECT_EQ(h.harness.tasks.pending(), 1u) << "a save is scheduled";
        }
        EXPECT_EQ(h.store().snapshots(), kept);
    }
}

TEST(ShowStoreSnapshots, HazeSettingsAndModeComeBackOnlyWhenTheyDiffer) {
    LookHarness h;
    {
        ShowFile show = h.store().show();
        show.profiles[hazerProfile().id] = hazerProfile();
        show.fixtures.push_back(patched(5, "hazer", 1, 100));
        show.atmosphere.hazers[idOf(5)] = HazerLevel{0.7, 0.6};
        h.store().setShow(std::move(show));
        h.store().pushRig();
    }
    h.store().setHazeMode(HazeMode::continuous);
    const QString id = h.store().pushSnapshot();
    EXPECT_EQ(h.store().snapshots().back().haze, HazeMode::continuous);
    EXPECT_EQ(h.store().snapshots().back().atmosphere, h.store().show().atmosphere);
    // The lock is held just for the read; its scope ends before the store is called again.
    double startedAt = 0;
    {
        std::lock_guard guard(h.engine().lock);
        startedAt = h.engine().atmosphere.startedAt;
    }

    // Unchanged: one write of the show (the look), no hazer push, the programme not restarted.
    h.harness.clock.advance(60);
    FieldLog log(h.store());
    ASSERT_TRUE(h.store().restoreSnapshot(id, 0));
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    {
        std::lock_guard guard(h.engine().lock);
        // The clock has moved on by 60 since the first reading, so a restarted programme would
        // show a different start.
        EXPECT_EQ(h.engine().atmosphere.startedAt, startedAt);
        EXPECT_EQ(h.engine().atmosphere.mode, HazeMode::continuous);
    }

    // Changed: the settings and the mode come back.
    h.store().changeShow([&](ShowFile& show) { show.atmosphere.runSeconds = 90; });
    h.store().setHazeMode(HazeMode::off);
    ASSERT_TRUE(h.store().restoreSnapshot(id, 0));
    // 30 is the value the show had when the snapshot was taken; the 90 set above must give way to
    // it.
    EXPECT_EQ(h.store().show().atmosphere.runSeconds, 30);
    std::lock_guard guard(h.engine().lock);
    EXPECT_EQ(h.engine().atmosphere.settings, h.store().show().atmosphere);
    EXPECT_EQ(h.engine().atmosphere.mode, HazeMode::continuous);
}
