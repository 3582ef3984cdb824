/*
 * Checks how the store judges service days and what that allows it to do with copied scenes. Cues
 * are counted into a day; once the day has gone well and two hours have passed since its last cue,
 * it becomes the good day. A good day lets the store clear the scenes that were copied into
 * presets, except those with a reason to stay. The tests pass each time in by hand, so no clock is
 * involved, and the fixture's six scenes, six presets and six listed scenes are the ground they
 * share.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "ScenesHarness.h"

namespace lumora::test {
namespace {

// A Berlin wall-clock time as a show date; 2026-03-29 is the day the clocks go forward.
Date berlin(int month, int day, int h, int m) {
    // The zone's own rules apply: 00:30 on 29 March is one hour ahead of UTC and 04:00 is two, so
    // the two are 2.5 hours apart, not 3.5.
    const QDateTime t(QDate(2026, month, day), QTime(h, m), QTimeZone("Europe/Berlin"));
    return Date{double(t.toSecsSinceEpoch()) - 978'307'200};
}

// Id and name are the same text, so a cue can be written with the id alone.
SharedScene named(const QString& id) {
    SharedScene s;
    s.id = id;
    s.name = id;
    return s;
}

TEST(ServiceDay, GoesWellWithEnoughScenesAllFollowed) {
    struct Case {
        int64_t listCount;
        int distinct;
        int64_t unfollowed;
        bool well;
    };
    // The cases ask for at least half of the list, rounded up, and never fewer than three
    // different scenes: 5 of 9, 3 of 6, but 3 for a list of 2 or an empty one. One unfollowed cue
    // spoils the day even with 9 of 9.
    const std::vector<Case> cases{{9, 4, 0, false}, {9, 5, 0, true}, {6, 3, 0, true}, {2, 2, 0, false},
                                  {2, 3, 0, true},  {9, 9, 1, false}, {0, 3, 0, true}};
    for (const Case& c : cases) {
        ServiceDay day;
        day.listCount = c.listCount;
        day.unfollowed = c.unfollowed;
        for (int i = 0; i < c.distinct; ++i) day.scenes.push_back(QString::number(i));
        EXPECT_EQ(ShowStore::wentWell(day), c.well) << c.listCount << " " << c.distinct;
    }
}

struct CopiesTest : ::testing::Test {
    CopiesTest() {
        h.patchHeads(2);
        // Sets where a day begins and ends, whatever zone the machine is in.
        store().setServiceTimeZone("Europe/Berlin");
        std::vector<VazarIcene> scenes;
        std::vector<LightPreset> presets;
        for (int i = 1; i <= 6; ++i) {
            // Intensities run from 0.1 to 0.6, so no two scenes have the same look.
            VazarIcene s = sceneOf(i, lookOf({{1, at(0.1 * i, red)}}));
            scenes.push_back(s);
            // The preset takes the look as the store gives it for this rig. It has to agree with
            // the scene, or each copy would count as changed since it was made.
            LightPreset p = presetOf(i, store().rigLook(s.look));
            p.madeFromSceneID = s.id;
            presets.push_back(p);
        }
        ShowFile show = store().show();
        show.scenes = scenes;
        show.presets = presets;
        show.mirroredOrvaneSince = Date{1};
        // Scenes 2 and 5 start as copies, with no day counted and no good day known yet.
        show.mirrorCopies = MirrorCopies{{sid(2), sid(5)}, std::nullopt, std::nullopt, false};
        store().setShow(std::move(show));
        SharedSceneList list;
        for (int i = 0; i < 6; ++i) list.scenes.push_back(named(QString("c%1").arg(i)));
        list.fillLineages();
        store().setOrvaneList(list);
    }
    ShowStore& store() { return h.store(); }
    void cue(const char* id, Date at, bool following = true) {
        const SharedScene s = named(QString::fromUtf8(id));
        store().trackServiceDay(&s, following, at);
    }
    // Valid while the show has mirrorCopies, which the constructor sets.
    const MirrorCopies& copies() { return *store().show().mirrorCopies; }
    std::vector<QUuid> order() {
        std::vector<QUuid> ids;
        for (const VazarIcene& s : store().show().scenes) ids.push_back(s.id);
        return ids;
    }
    LookHarness h;
};

TEST_F(CopiesTest, ADayClosesTwoHoursAfterItsLastCueOrAtLocalMidnight) {
    // Saturday night before the clocks change, and Sunday's service across the change.
    cue("c0", berlin(3, 29, 0, 30));
    // This is 2.5 hours after c0, yet it joins the same day: one scene out of six doesn't make a
    // good day, so nothing was closed in between.
    cue("c1", berlin(3, 29, 4, 0));  // after the change: still the same local day
    ASSERT_TRUE(copies().day);
    EXPECT_EQ(copies().day->start, berlin(3, 29, 0, 0));
    EXPECT_EQ(copies().day->recalls, 2);
    cue("c2", berlin(3, 29, 5, 59));
    EXPECT_FALSE(store().goodServiceDay(berlin(3, 29, 7, 58)));
    // Exactly two hours after the last cue is enough; a minute earlier, above, is not.
    EXPECT_EQ(store().goodServiceDay(berlin(3, 29, 7, 59)), berlin(3, 29, 0, 0));
    EXPECT_FALSE(copies().goodDay) << "asking writes nothing";

    cue("c3", berlin(3, 29, 7, 58));  // still that day's service
    EXPECT_EQ(copies().day->recalls, 4);
    cue("c4", berlin(3, 29, 9, 58));  // two hours on: the good day is recorded, the cue not counted
    EXPECT_EQ(copies().goodDay, berlin(3, 29, 0, 0));
    EXPECT_EQ(copies().day->recalls, 4);
    cue("c5", berlin(3, 29, 11, 0));
    EXPECT_EQ(copies().day->recalls, 4) << "counting stops once a good day is known";
}

TEST_F(CopiesTest, OneUnfollowedCueSpoilsItsDayOnly) {
    cue("c0", berlin(3, 28, 10, 0), false);
    cue("c1", berlin(3, 28, 10, 5));
    cue("c2", berlin(3, 28, 10, 10));
    // Three different scenes would be enough for a list of six, and the next morning is late
    // enough; the unfollowed cue alone stands in the way.
    EXPECT_FALSE(store().goodServiceDay(berlin(3, 29, 10, 0)));
    cue("c0", berlin(3, 29, 10, 0));  // a new day drops the spoilt one
    EXPECT_EQ(copies().day->recalls, 1);
    EXPECT_EQ(copies().day->unfollowed, 0);
    // A cue without a scene still counts as a recall but adds nothing to the day's different
    // scenes.
    store().trackServiceDay(nullptr, true, berlin(3, 29, 10, 1));
    EXPECT_EQ(copies().day->recalls, 2);
    EXPECT_EQ(copies().day->scenes.size(), 1u);
}

TEST_F(CopiesTest, KeepReasonsInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(ShowFile&)> edit;
        std::optional<QString> reason;
    };
    const std::vector<Case> cases{
        {"free", [](ShowFile&) {}, std::nullopt},
        {"changed since copied", [](ShowFile& s) { s.scenes[1].look.states[idOf(2)] = at(1, blue); },
         QString("it’s changed since it was copied, or “Preset 2” has")},
        {"preset changed", [](ShowFile& s) { s.presets[1].look.effects.push_back(LightEffect{}); },
         QString("it’s changed since it was copied, or “Preset 2” has")},
        {"haze before sub-scenes",
         [](ShowFile& s) {
             // Scene 2 gets two obstacles at once, and the haze is the one that must be named.
             s.scenes[1].haze = SceneHaze::at(0.5);
             s.scenes[2].parentID = sid(2);
             s.scenes[2].owned = OwnedAttributes{};
         },
         QString("it sets the haze, which a preset can’t")},
        {"no preset", [](ShowFile& s) { s.presets[1].madeFromSceneID.reset(); }, QString("the preset made from it is gone")},
        {"a link with no look", [](ShowFile& s) { s.scenes[1].links = {" Offering "}; },
         QString("it’s linked to “ Offering ”, which has no look of its own yet")},
        {"a link whose look exists",
         [](ShowFile& s) {
             s.scenes[1].links = {" Offering "};
             // The key is trimmed and in small letters, and it still answers the link " Offering
             // ". The reason in the case before shows the link as it was typed.
             s.scenes[0].lineage = SceneLineageKey("offering", 0);
         },
         std::nullopt},
        {"on stage", [](ShowFile& s) { s.activeSceneID = sid(2); }, QString("it’s on stage")},
        {"a trigger",
         [](ShowFile& s) {
             MidiTrigger t;
             t.action.value = MidiTrigger::Action::Scene{sid(2)};
             s.midiTriggers = {t};
         },
         QString("a MIDI trigger recalls it")},
    };
    const ShowFile base = store().show();
    for (const Case& c : cases) {
        // Each case edits a fresh copy of the base, so no edit carries over to the next.
        ShowFile show = base;
        c.edit(show);
        store().setShow(show);
        EXPECT_EQ(store().mirrorCopyKeepReason(*store().scene(sid(2))), c.reason) << c.name;
    }
}

TEST_F(CopiesTest, ClearingLosesNoChangedLookAndPutsBackInOrder) {
    // Scene 5's look changed after it was copied: it must stay whatever else happens.
    store().changeShow([](ShowFile& s) {
        s.scenes[4].look.states[idOf(1)] = at(1, blue);
        // Scene 6 joins the copies so that one cleared scene comes from the middle of the list and
        // one from its end.
        s.mirrorCopies->scenes = {sid(2), sid(5), sid(6)};
    });
    EXPECT_TRUE(store().clearMirrorCopies(berlin(3, 29, 12, 0)).empty()) << "no good day yet";
    // Three different scenes of six, the least that makes a good day. Asking at 13:00 leaves more
    // than the two hours needed.
    for (const char* id : {"c0", "c1", "c2"}) cue(id, berlin(3, 29, 10, 0));
    const Date later = berlin(3, 29, 13, 0);
    const std::vector<VazarIcene> cleared = store().clearMirrorCopies(later);
    ASSERT_EQ(cleared.size(), 2u);
    // Scenes 2 and 6 are gone. Scene 5 stays in the show and, in the next line, on the list of
    // copies.
    EXPECT_EQ(order(), (std::vector<QUuid>{sid(1), sid(3), sid(4), sid(5)}));
    EXPECT_EQ(copies().scenes, std::vector<QUuid>{sid(5)});
    EXPECT_EQ(copies().goodDay, berlin(3, 29, 0, 0));
    // Clearing takes scenes away and leaves their presets.
    EXPECT_EQ(store().show().presets.size(), 6u);

    store().putBackMirrorCopies();
    EXPECT_EQ(order(), (std::vector<QUuid>{sid(1), sid(2), sid(3), sid(4), sid(5), sid(6)}));
    EXPECT_FALSE(copies().goodDay) << "the good day came from time passing";
    EXPECT_FALSE(store().copiesCleared());

    // With kept set nothing may be cleared, even at a time when the day's cues would allow it.
    store().keepMirrorCopies();
    EXPECT_TRUE(copies().kept);
    EXPECT_TRUE(store().clearableMirrorCopies(later).empty());
}

}  // namespace
}  // namespace lumora::test
