/*
 * Sends cues through a store and checks which scene or preset answers them, which fade goes out to
 * the media service, and whether a look taken by hand stays up. The tests start from one show and
 * one controller list, set up in the fixture's constructor, then call followCue and read the
 * result back from the show, lastCue and heldByHand. Steps within a test share one store, so a
 * step starts from the state the one before it left: reordering them changes what they should
 * expect.
 */
#include <gtest/gtest.h>

#include "ScenesHarness.h"

namespace lumora::test {
namespace {

// Lineages stay unset here; the constructor fills them for the whole list once its entries are in
// place.
SharedScene listed(const char* id, const char* name, std::vector<SharedScenePart> parts = {}) {
    SharedScene s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(name);
    s.parts = std::move(parts);
    return s;
}

// Leaving out the id gives a cue that carries only its name, which is how the test without a list
// gets matches by name or link alone.
ShowStore::CueRequest cueOf(const char* name, std::optional<QString> id = std::nullopt) {
    ShowStore::CueRequest c;
    c.name = QString::fromUtf8(name);
    c.id = std::move(id);
    c.at = Date{50};
    return c;
}

// The part's id is simply its name, so it differs from the list's part ids "v" and "c". The song
// is told by the parent's name and id.
ShowStore::CueRequest partOf(const char* name, const char* parentName, const char* parentID) {
    ShowStore::CueRequest c = cueOf(name, QString::fromUtf8(name));
    c.parent = QString::fromUtf8(parentName);
    c.parentID = QString::fromUtf8(parentID);
    return c;
}

// A show with a song look "Opener" (own look of controller scene "s1") and its sub-scenes
// "Verse" and "Bridge", a speaking look, and the controller's list over them.
struct CueTest : ::testing::Test {
    // Scenes 1 to 4 are Opener, Verse, Bridge and Talk. Verse and Bridge hang under Opener by
    // parentID and own intensity only. "Clip" is in the list but has no scene, so only the video
    // preset can answer it.
    CueTest() {
        h.patchHeads(3);
        VazarIcene opener = sceneOf(1, lookOf({{1, at(1, red)}}));
        opener.name = "Opener";
        opener.lineage = SceneLineageKey("opener", 0);
        opener.sourceID = "s1";
        opener.fadeSeconds = 3;
        VazarIcene verse = sceneOf(2, lookOf({{2, at(1, blue)}}));
        verse.name = "Verse";
        verse.parentID = sid(1);
        verse.owned = owning(2, {FixtureAttribute::intensity});
        verse.fadeSeconds = 1.5;
        VazarIcene bridge = sceneOf(3, lookOf({{3, at(1, blue)}}));
        bridge.name = "Bridge";
        bridge.parentID = sid(1);
        bridge.owned = owning(3, {FixtureAttribute::intensity});
        VazarIcene talk = sceneOf(4, lookOf({{1, at(0.5, blue)}}));
        talk.name = "Talk";
        talk.lineage = SceneLineageKey("talk", 0);
        talk.sourceID = "s2";
        LightPreset video = presetOf(1, lookOf({{3, at(1, red)}}));
        video.types = {SceneType::video};
        ShowFile show = store().show();
        show.scenes = {opener, verse, bridge, talk};
        show.presets = {video};
        show.mirroredOrvaneSince = Date{1};
        store().setShow(std::move(show));
        SharedSceneList list;
        list.scenes = {listed("s1", "Opener", {{"v", "Verse", {}}, {"c", "Chorus", {}}}), listed("s2", "Talk"),
                       listed("s3", "Clip")};
        // Has to come before the hand-over below, so that the store gets entries with their
        // lineages set.
        list.fillLineages();
        store().setOrvaneList(list);
    }
    ShowStore& store() { return h.store(); }
    // Holds the engine's lock for the read, so the tempo isn't read while another holder of the
    // lock changes it.
    double bpm() {
        std::lock_guard guard(h.engine().lock);
        return h.engine().clock.bpm;
    }
    LookHarness h;
};

TEST_F(CueTest, CuesTakeTheirAnswers) {
    struct Step {
        const char* name;
        ShowStore::CueRequest cue;
        std::optional<QUuid> active;  // the active scene afterwards
        std::optional<double> fade;   // the fade sent with a take; none: nothing taken
        // True when the cue found a scene of its own; false when a part falls back to its song's
        // look or a preset answers.
        bool ownMatch;
    };
    ShowStore::CueRequest clip = cueOf("Clip", QString("s3"));
    // With no scene to find, the type decides: the preset lists video among its types.
    clip.type = SceneType::video;
    clip.fade = 9;  // never used
    // " verse " finds "Verse", so case and outer blanks don't count in a name. Chorus comes twice:
    // the first time Verse is up and Opener is taken, the second time Opener is already up and no
    // fade goes out. A cue for the song itself does retake it.
    const std::vector<Step> steps{
        {"a song takes its look with its own fade", cueOf("Opener", QString("s1")), sid(1), 3, true},
        {"a part with a sub-scene named like it takes it", partOf(" verse ", "Opener", "s1"), sid(2), 1.5, true},
        {"a part without one falls back to the song's look", partOf("Chorus", "Opener", "s1"), sid(1), 3, false},
        {"again: the song's look is up, nothing is retaken", partOf("Chorus", "Opener", "s1"), sid(1), std::nullopt, false},
        {"the same song cue retakes it", cueOf("Opener", QString("s1")), sid(1), 3, true},
        {"a cue with no look applies its type's preset", clip, std::nullopt, 2, false},
    };
    for (const Step& s : steps) {
        // Cleared at each step, so the count of one below covers this step's take alone.
        h.media->sentFades.clear();
        store().followCue(s.cue);
        EXPECT_EQ(store().show().activeSceneID, s.active) << s.name;
        if (s.fade) {
            ASSERT_EQ(h.media->sentFades.size(), 1u) << s.name;
            EXPECT_EQ(h.media->sentFades[0], *s.fade) << s.name;
        } else {
            EXPECT_TRUE(h.media->sentFades.empty()) << s.name;
        }
        // The cue is noted even when it took nothing, so lastCue has a value at every step.
        EXPECT_EQ(store().lastCue()->ownMatch, s.ownMatch) << s.name;
        EXPECT_FALSE(store().heldByHand()) << s.name;
        EXPECT_FALSE(store().recallingForOrvane());
        EXPECT_FALSE(store().forcedLive());
    }
    EXPECT_EQ(store().show().activePresetID, pid(1));
    // The preset is up and no scene is: the same cue applies nothing.
    h.media->sentFades.clear();
    store().followCue(clip);
    EXPECT_TRUE(h.media->sentFades.empty());
}

// A hold remembers the song that was on air when the hand took over, here "s1". Chorus belongs to
// that song and has no sub-scene, so Bridge stays; Verse has one, so scene 2 goes up and the hold
// ends.
TEST_F(CueTest, HandHoldsSurvivePartsOfTheSameSongOnly) {
    store().followCue(cueOf("Opener", QString("s1")));
    store().takeScene(sid(3));  // Bridge, by hand
    ASSERT_TRUE(store().heldByHand());
    EXPECT_EQ(store().heldByHand()->onAirID, "s1");

    struct Step {
        const char* name;
        ShowStore::CueRequest cue;
        bool held;
        QUuid active;
    };
    const std::vector<Step> steps{
        {"a part of the same song without its own sub-scene keeps the hold", partOf("Chorus", "Opener", "s1"), true, sid(3)},
        {"a part with its own sub-scene releases it", partOf("Verse", "Opener", "s1"), false, sid(2)},
    };
    for (const Step& s : steps) {
        const std::optional<VazarIcene> answer = store().followCue(s.cue);
        EXPECT_EQ(store().heldByHand().has_value(), s.held) << s.name;
        EXPECT_EQ(store().show().activeSceneID, s.active) << s.name;
        if (s.held) {
            // While the hold lasts, followCue returns the held scene, not the song's look the part
            // would fall back to.
            EXPECT_EQ(answer->id, sid(3)) << s.name;
            EXPECT_EQ(store().lastCue()->keptByHand, sid(3)) << s.name;
        }
    }

    store().takeScene(sid(3));
    store().followCue(cueOf("Talk", QString("s2")));
    EXPECT_FALSE(store().heldByHand()) << "another song releases the hold";
    EXPECT_EQ(store().show().activeSceneID, sid(4));

    // A hold made before any cue knows no song on air: the first part cue releases it.
    store().setLastCue(std::nullopt);
    store().takeScene(sid(3));
    store().followCue(partOf("Chorus", "Opener", "s1"));
    EXPECT_FALSE(store().heldByHand());
}

TEST_F(CueTest, NotFollowingNotesTheCueAndCatchesUpLater) {
    // Following the tempo is a switch of its own, apart from following the looks, which the next
    // line turns off.
    store().changeShow([](ShowFile& show) { show.beat.followOrvane = true; });
    store().setFollowsOrvane(false);
    ShowStore::CueRequest talk = cueOf("Talk", QString("s2"));
    // Above the top tempo, so the 300 read back below shows that it was clamped.
    talk.bpm = 500;
    const std::optional<VazarIcene> answer = store().followCue(talk);
    // The cue is still matched and its scene returned; it just isn't made active.
    EXPECT_EQ(answer->id, sid(4));
    EXPECT_FALSE(store().show().activeSceneID);
    EXPECT_TRUE(store().lastCue()->held);
    EXPECT_EQ(bpm(), 300) << "the tempo follows even while the vazari do not";
    EXPECT_EQ(store().answerName(), "Talk");

    // False drops the waiting cue: it is no longer held or pending, and no scene goes up. The
    // second round passes true, which takes Talk.
    store().resumeFollowing(false);
    EXPECT_FALSE(store().lastCue()->held);
    EXPECT_FALSE(store().pendingCueScene());
    EXPECT_FALSE(store().show().activeSceneID);

    store().setFollowsOrvane(false);
    store().followCue(talk);
    store().resumeFollowing(true);
    EXPECT_EQ(store().show().activeSceneID, sid(4));
    EXPECT_FALSE(store().lastCue()->held);

    ShowStore::CueRequest slow = talk;
    // A negative tempo is ignored, not raised to some lowest value: the clock stays at 300.
    slow.bpm = -5;
    store().followCue(slow);
    EXPECT_EQ(bpm(), 300);
}

// With the list gone, the scenes themselves are searched. "message" finds Talk through its link
// "Message", whatever the case, and the id "s1" finds Opener although the name "Unknown" fits
// nothing.
TEST_F(CueTest, WithoutAListCuesMatchByNameLinkOrSourceID) {
    store().setOrvaneList(std::nullopt);
    store().changeShow([](ShowFile& show) { show.scenes[3].links = {"Message"}; });
    struct Case {
        const char* name;
        ShowStore::CueRequest cue;
        std::optional<QUuid> active;
    };
    const std::vector<Case> cases{
        {"by a link", cueOf("message"), sid(4)},
        {"by source id when no name matches", cueOf("Unknown", QString("s1")), sid(1)},
        {"a sub-scene is a scene like any other", cueOf("Bridge"), sid(3)},
    };
    for (const Case& c : cases) {
        store().followCue(c.cue);
        EXPECT_EQ(store().show().activeSceneID, c.active) << c.name;
    }
    // A cue's type is learned by the scene it found.
    ShowStore::CueRequest typed = cueOf("Talk");
    typed.type = SceneType::speaking;
    store().followCue(typed);
    EXPECT_EQ(store().scene(sid(4))->sceneType, SceneType::speaking);
}

}  // namespace
}  // namespace lumora::test
