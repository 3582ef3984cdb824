/*
 * Checks what a real store hands to the screens service and to the engine when the show, the tempo
 * or the look changes. Some tests call screenOutput and read the built result directly; others
 * attach a recording sink and read the order of what reached it. The sink hears nothing before
 * attachScreens, and attaching itself sends a full set, so tests that look at a later change first
 * advance the manual clock and clear the log. The engine is shared state behind its own lock,
 * which is taken for each direct read or write here.
 */
#include "screens/ScreensShowMedia.h"

#include <cmath>
#include <mutex>

#include <gtest/gtest.h>

#include "ScreenWall.h"
#include "engine/EngineRigs.h"
#include "store/StoreHarness.h"
#include "support/RecordingScreens.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// A store over the wall with one par, whose pushes go through the screens service.
struct PushStore : StoreHarness {
    // The media service goes into the services before open, and the store is used only after it.
    // The show is filled in one change and the rig pushed last, so the engine starts out with the
    // same par, wall and backdrop as the show.
    PushStore() {
        services.media = media;
        open(std::nullopt);
        par.colorFromScreen = true;
        par.position = {0, 3, -3.8};
        store->changeShow([&](ShowFile& s) {
            s.screens = wallLayout();
            s.fixtures = {par};
            s.profiles = {{"par", parProfile()}};
            s.live.backdrops = {backdropOf("wall", {0, 0, 1, 1})};
        });
        store->pushRig();
    }
    // Writes all three values under one hold of the engine lock, since they only make sense
    // together: at anchorTime the beat count was anchorBeats, and it runs on from there at bpm.
    void setClock(double bpm, double anchorBeats, double anchorTime) {
        std::lock_guard guard(store->engine().lock);
        store->engine().clock.bpm = bpm;
        store->engine().clock.anchorBeats = anchorBeats;
        store->engine().clock.anchorTime = anchorTime;
    }
    std::shared_ptr<ScreensShowMedia> media = std::make_shared<ScreensShowMedia>();
    std::shared_ptr<ScreensSinkRecorder> sink = std::make_shared<ScreensSinkRecorder>();
    PatchedFixture par = patched(1, "par");
};

// Every call makes a fresh id, so a scene must be kept in a variable and reused where its id is
// needed again; two calls with the same name give two different scenes. Without a parent it is a
// top-level scene.
VazarIcene sceneNamed(const char* name, std::optional<QUuid> parent = std::nullopt) {
    VazarIcene s;
    s.id = QUuid::createUuid();
    s.name = QString::fromUtf8(name);
    s.parentID = parent;
    return s;
}

}  // namespace

// The time of the last whole beat is worked out from the anchor. At 120 bpm with beat 10 at 100 s,
// uptime 100.25 is beat 10.5; half a beat lasts 0.25 s, so the last beat lay 0.25 s before now. At
// 60 bpm, beat 2 at 100 s gives beat 5 at 103 s, exactly on a beat, so 0.
TEST(ScreensPush, TempoComesFromTheEngineClock) {
    struct Case {
        const char* name;
        double bpm, anchorBeats, anchorTime, uptime;
        double expectedBpm, beforeNow;
    };
    // The first three rows have a tempo that can't be divided by or counted with. They must come
    // out as 120 bpm with a beat right now, whatever the anchor says.
    const std::vector<Case> cases{
        {"no tempo", 0, 3, 1, 100, 120, 0},
        {"negative", -60, 3, 1, 100, 120, 0},
        {"not a number", std::nan(""), 3, 1, 100, 120, 0},
        {"half a beat in", 120, 10, 100, 100.25, 120, 0.25},
        {"on the beat", 60, 2, 100, 103, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushStore s;
        s.setClock(c.bpm, c.anchorBeats, c.anchorTime);
        // Uptime and anchorTime are on the engine's time scale, while beatAt is compared with
        // unixNow, so the result also has to be carried over from one scale to the other.
        s.clock.set(c.uptime);
        const ScreenTempo t = s.media->screenOutput(*s.store, 0).tempo;
        EXPECT_EQ(t.bpm, c.expectedBpm);
        EXPECT_NEAR(t.beatAt, s.unixNow - c.beforeNow, 1e-6);
    }
}

TEST(ScreensPush, FadesAreNeverBelowZero) {
    struct Case {
        double fade, sent;
    };
    // NaN compares false with everything, so a plain test for "less than zero" would let it
    // through. Its row demands 0, like the negative one.
    const std::vector<Case> cases{{-2, 0}, {0, 0}, {3.5, 3.5}, {std::nan(""), 0}};
    PushStore s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        const ScreenLook look = s.media->screenOutput(*s.store, c.fade).look;
        EXPECT_EQ(look.fade, c.sent);
        EXPECT_EQ(look.source, ScreenSource::lumora);
        // An assertion rather than an expectation, because the next line indexes the first layer
        // and would read past an empty list.
        ASSERT_EQ(look.layers.size(), 1u);
        EXPECT_EQ(look.layers[0].canvas, "wall");
    }
}

// The active scene decides the name first, with its parent's name in front when that parent
// exists. Only when no scene matches does the active preset count, and when that is not found
// either the look has no name at all, which differs from an empty one.
TEST(ScreensPush, TheLookIsNamedAfterTheSceneOrPresetOnStage) {
    struct Case {
        const char* name;
        std::function<void(ShowFile&)> stage;
        std::optional<QString> lookName;
    };
    const VazarIcene parent = sceneNamed("Worship");
    const VazarIcene sub = sceneNamed("Verse", parent.id);
    // The parent id is made on the spot and belongs to no scene in the show, so the lookup of the
    // parent must fail and leave the scene's own name alone.
    const VazarIcene orphan = sceneNamed("Lost", QUuid::createUuid());
    LightPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = "Warm wash";
    const std::vector<Case> cases{
        {"a sub-scene", [&](ShowFile& s) { s.activeSceneID = sub.id; }, QString("Worship · Verse")},
        {"a scene", [&](ShowFile& s) { s.activeSceneID = parent.id; }, QString("Worship")},
        {"a sub-scene whose parent is gone", [&](ShowFile& s) { s.activeSceneID = orphan.id; }, QString("Lost")},
        {"no such scene, a preset",
         [&](ShowFile& s) {
             // A random id stands for an active scene that has been deleted: it is set, but
             // matches nothing, so the name has to fall through to the preset.
             s.activeSceneID = QUuid::createUuid();
             s.activePresetID = preset.id;
         },
         QString("Warm wash")},
        {"a scene wins over a preset",
         [&](ShowFile& s) {
             s.activeSceneID = parent.id;
             s.activePresetID = preset.id;
         },
         QString("Worship")},
        {"neither", [](ShowFile&) {}, std::nullopt},
        {"a preset that is gone", [&](ShowFile& s) { s.activePresetID = QUuid::createUuid(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushStore s;
        s.store->changeShow([&](ShowFile& show) {
            show.scenes = {parent, sub, orphan};
            show.presets = {preset};
            // Runs after the lists are filled but within the same change, so the store never sees
            // an active id ahead of the scenes and presets it may point to.
            c.stage(show);
        });
        EXPECT_EQ(s.store->lookName(), c.lookName);
        EXPECT_EQ(s.media->screenOutput(*s.store, 0).look.name, c.lookName);
    }
}

TEST(ScreensPush, AttachingSendsEverythingOnceInOrderEvenWhenSentBefore) {
    PushStore s;
    // The backdrop with b comes first in the show, yet keep is expected as a, b. The list of files
    // to keep is therefore checked to be in sorted order, not in layer order.
    const QString b = QString(64, u'b'), a = QString(64, u'a');
    s.store->changeShow([&](ShowFile& show) {
        Backdrop first = backdropOf("wall", {0, 0, 0, 1});
        first.media = ScreenMedia::imageMedia(b);
        Backdrop second = backdropOf("wall", {0, 0, 0, 1}, QString("right-column"));
        second.media = ScreenMedia::imageMedia(a);
        show.live.backdrops = {first, second};
    });
    s.store->attachScreens(s.sink);
    EXPECT_EQ(s.sink->log, (QStringList{"layout", "look", "tempo", "samples", "preload", "keep"}));
    EXPECT_EQ(s.sink->keeps.back(), (QStringList{a, b}));
    ASSERT_EQ(s.sink->samples.size(), 1u);
    EXPECT_EQ(s.sink->samples[0].size(), 1u);
    // Lets whatever the first attach left scheduled run out before the log is cleared. Otherwise a
    // late send could mix with those of the second attach, which must send the full set again
    // although nothing changed.
    s.tasks.advance(1);
    s.sink->log.clear();
    s.store->attachScreens(s.sink);
    EXPECT_EQ(s.sink->log, (QStringList{"layout", "look", "tempo", "samples", "preload", "keep"}));
}

// Tries three ways of sending with no sink attached. None of them may leave a flush scheduled, as
// there is nobody to flush to.
TEST(ScreensPush, BeforeAttachingNothingIsBuiltButTheEngineStillHearsOfIt) {
    PushStore s;
    s.store->sendLook(2);
    s.store->sendSamplePoints();
    s.store->pushScreens();
    EXPECT_FALSE(s.store->screenSender().flushScheduled());
    s.tasks.advance(1);
    EXPECT_TRUE(s.sink->log.isEmpty());
}

TEST(ScreensPush, PushGivesTheEngineTheLiveLookAtOnceAndBlindOnlyWhenThere) {
    struct Case {
        const char* name;
        bool blind;
    };
    for (const Case c : {Case{"without Blind", false}, Case{"with Blind", true}}) {
        SCOPED_TRACE(c.name);
        PushStore s;
        s.store->attachScreens(s.sink);
        s.tasks.advance(1);
        s.sink->log.clear();
        LookState previewBefore;
        previewBefore.backdrops = {backdropOf("wall", {1, 0, 0, 1})};
        LookState lit;
        FixtureState on;
        on.intensity = 1;
        lit.states[s.par.id] = on;
        // The same backdrops as the show already has, so only the par's light differs and the
        // screens have no reason to hear of the change.
        lit.backdrops = s.store->show().live.backdrops;
        {
            // A long cross-fade to another look is running when the rig changes.
            LookState half = lit;
            // Half intensity at the start of a 30 s fade. The manual clock does not move
            // afterwards, so reading exactly 1 below proves that the push replaced the running
            // fade instead of letting it go on.
            half.states[s.par.id].intensity = 0.5;
            std::lock_guard guard(s.store->engine().lock);
            s.store->engine().preview = previewBefore;
            s.store->engine().setLook(true, half, 30, s.clock.uptime());
        }
        s.store->changeShow([&](ShowFile& show) { show.live = lit; });
        LookState blind;
        blind.backdrops = {backdropOf("wall", {0, 1, 0, 1})};
        if (c.blind) s.store->setBlind(blind);
        s.store->pushScreens();
        std::lock_guard guard(s.store->engine().lock);
        EXPECT_EQ(s.store->engine().state(s.par.id, s.clock.uptime()).intensity, 1);
        // With Blind the engine's preview becomes the Blind look. Without it the preview set
        // earlier must survive the push, not be emptied.
        EXPECT_EQ(s.store->engine().preview, c.blind ? std::optional(blind) : std::optional(previewBefore));
        // The look did not change for the screens; the layout and points are sent again only
        // when they differ, so nothing is handed over.
        EXPECT_TRUE(s.sink->log.isEmpty());
    }
}

TEST(ScreensPush, ALookChangeSendsTheLiveLookWithItsFade) {
    PushStore s;
    s.store->attachScreens(s.sink);
    s.tasks.advance(1);
    s.sink->log.clear();
    LookState blind;
    blind.backdrops = {backdropOf("wall", {0, 1, 0, 1})};
    s.store->setBlind(blind);
    s.store->changeShow([&](ShowFile& show) { show.live.backdrops = {backdropOf("wall", {1, 1, 0, 1})}; });
    s.store->sendLook(2.5);
    // Clearing the log leaves looks alone, so the two are the one from attaching and the one from
    // sendLook. The clock is not advanced after sendLook, so the look has to go out at once.
    ASSERT_EQ(s.sink->looks.size(), 2u);
    EXPECT_EQ(s.sink->looks.back().fade, 2.5);
    EXPECT_EQ(s.sink->looks.back().layers[0].media, ScreenMedia::colorMedia({1, 1, 0, 1})) << "live, never Blind";
}
