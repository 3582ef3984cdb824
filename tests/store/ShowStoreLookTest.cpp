/*
 * Follows a look edit through ShowStore: into the live or the blind look, on to the engine and the
 * media side with a fade, and into a delayed save. Each test builds its own LookHarness, patches
 * heads, acts through the store, then compares what the store, the engine and the recording media
 * object hold. A harness given a file name has a store that schedules saves, while one without a
 * name keeps the show in memory. Counts are often taken before the step under test, because
 * patching and earlier edits can raise them too.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "LookHarness.h"
#include "store/FadeBounds.h"

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr double lookInf = std::numeric_limits<double>::infinity();
const double lookNaN = std::nan("");

}  // namespace

TEST(ShowStoreLook, ALiveEditReachesTheEngineAndTheScreensWithTheLivePushFade) {
    // The last field is the fade that must be sent. The live fade is held to 0 to 30, so 45 gives
    // 30 and -5 gives 0. An override replaces it and has its own ceiling, fades::maxSeconds, so 45
    // stays 45 and 1e12 comes down to that ceiling. An infinite override gives 0, not the ceiling.
    struct Case {
        const char* what;
        double liveFade;
        std::optional<double> override;
        double fade;
    } cases[] = {
        {"live fade as set", 2, std::nullopt, 2},
        {"negative live fade", -5, std::nullopt, 0},
        {"live fade above 30", 45, std::nullopt, 30},
        {"live fade not a number", lookNaN, std::nullopt, 0},
        {"override wins, unclamped to 30", 5, 45.0, 45},
        {"override of 0", 5, 0.0, 0},
        {"override not a number", 5, lookNaN, 0},
        {"override negative", 5, -3.0, 0},
        {"override infinite", 5, lookInf, 0},
        {"override far too long", 5, 1e12, fades::maxSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookHarness h;
        h.patchHeads(1);
        h.store().setLiveFadeSeconds(c.liveFade);
        h.store().setFadeOverride(c.override);
        h.edit(1, 0.8);
        EXPECT_EQ(h.target().states.at(idOf(1)).intensity, 0.8);
        // No fade is expected as a present value of 0, not as an empty optional.
        EXPECT_EQ(h.intensityFade(1), c.fade > 0 ? std::optional(c.fade) : std::optional(0.0));
        // Exactly one send also shows that setting the live fade or the override sends nothing by
        // itself.
        ASSERT_EQ(h.media->sentFades.size(), 1u);
        EXPECT_EQ(h.media->sentFades[0], c.fade);
        // The stored value and the user default keep what the operator set.
        if (!std::isnan(c.liveFade)) {
            // NaN compares unequal to itself, so that case has to stay out of these two checks.
            EXPECT_EQ(h.store().liveFadeSeconds(), c.liveFade);
            EXPECT_EQ(h.harness.settings.value("liveFadeSeconds").toDouble(), c.liveFade);
        }
    }
}

TEST(ShowStoreLook, AnOverrideSetBackToNoneGivesTheLiveChangeTimeAgain) {
    LookHarness h;
    h.patchHeads(1);
    h.store().setLiveFadeSeconds(3);
    h.store().setFadeOverride(45.0);
    h.edit(1, 0.5);
    h.store().setFadeOverride(std::nullopt);
    h.edit(1, 0.9);
    // The override hides the live fade without overwriting it, so 3 comes back once the override
    // is gone.
    EXPECT_EQ(h.media->sentFades, (std::vector<double>{45, 3}));
}

TEST(ShowStoreLook, WithBlindOpenAnEditReplacesOnlyThePreviewAndStillSchedulesASave) {
    LookHarness h("show.json");
    h.patchHeads(2);
    h.edit(1, 0.4);
    const LookState live = h.store().show().live;
    const LookState target = h.target();
    // Drops the send made by the live edit above, so that an empty list below speaks for the blind
    // edit alone.
    h.media->sentFades.clear();

    h.store().enterBlind();
    // Read after blind is opened, so a save scheduled by opening it can't pass for the one the
    // edit must schedule.
    const auto saveBefore = h.store().saveTask();
    h.edit(2, 1.0);

    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(h.target(), target);
    EXPECT_TRUE(h.media->sentFades.empty());
    ASSERT_TRUE(h.preview());
    EXPECT_EQ(h.preview()->states.at(idOf(2)).intensity, 1.0);
    EXPECT_EQ(h.store().blind()->states.at(idOf(2)).intensity, 1.0);
    EXPECT_NE(h.store().saveTask(), saveBefore);
    EXPECT_TRUE(h.store().saveTask() && !h.store().saveTask()->isCancelled());
}

TEST(ShowStoreLook, UnderForcedLiveAnEditGoesLiveWhileThePreviewKeepsTheBlindLook) {
    LookHarness h;
    h.patchHeads(2);
    h.store().enterBlind();
    h.edit(2, 0.7);
    const LookState blindLook = *h.store().blind();

    h.store().setForcedLive(true);
    // Compares addresses: under forced live the current look is the live look itself, not an equal
    // copy.
    EXPECT_EQ(&h.store().currentLook(), &h.store().show().live);
    h.edit(1, 0.6);
    h.store().setForcedLive(false);

    EXPECT_EQ(h.store().show().live.states.at(idOf(1)).intensity, 0.6);
    EXPECT_EQ(h.target().states.at(idOf(1)).intensity, 0.6);
    // The single send belongs to the edit of head 1. The blind edit and both switches of forced
    // live send nothing.
    EXPECT_EQ(h.media->sentFades.size(), 1u);
    EXPECT_EQ(h.store().blind(), blindLook);
    EXPECT_EQ(h.preview(), blindLook);
}

TEST(ShowStoreLook, AShowInMemoryRestartsThePreloadOnEveryChangeAndNeverStartsASave) {
    LookHarness h;
    h.patchHeads(1);
    const int before = h.media->preloads;
    h.edit(1, 0.2);
    h.edit(1, 0.3);
    // Even with all three flags false the preload restarts, which makes this the third restart
    // after the two edits.
    h.store().lookChanged(false, false, false);
    EXPECT_EQ(h.media->preloads, before + 3);
    EXPECT_FALSE(h.store().saveTask());
    EXPECT_EQ(h.harness.tasks.pending(), 0u);
}

TEST(ShowStoreLook, ThreeEditsATenthApartWriteOnceFourTenthsAfterTheLast) {
    LookHarness h("show.json");
    h.patchHeads(1);
    // Lets a save left over from patching run out first, so the count below starts from a settled
    // value.
    h.harness.tasks.advance(1);
    h.store().waitForSaves();
    const int written = h.store().savesWritten();
    // Each edit restarts the delay. The edits fall at 0, 0.1 and 0.2 and the clock leaves the loop
    // at 0.3. Advancing 0.29 reaches 0.39 after the last edit, still too early, and 0.02 more
    // reaches 0.41, past the 0.4 delay.
    for (double level : {0.1, 0.2, 0.3}) {
        h.edit(1, level);
        h.harness.tasks.advance(0.1);
    }
    h.harness.tasks.advance(0.29);
    h.store().waitForSaves();
    EXPECT_EQ(h.store().savesWritten(), written);
    h.harness.tasks.advance(0.02);
    h.store().waitForSaves();
    EXPECT_EQ(h.store().savesWritten(), written + 1);
}

TEST(ShowStoreLook, TheRigWithoutTheLookGoesThroughTheScreensPushAndTheLookRoadSendsItOnce) {
    // Sending the look covers the screens as well, so with both flags set the separate screens
    // push must stay out, or the same change would go out twice.
    struct Case {
        bool rig, look;
        int screensPushed;
        size_t looksSent;
    } cases[] = {{true, false, 1, 0}, {true, true, 0, 1}, {false, true, 0, 1}, {false, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rig " << c.rig << " look " << c.look);
        LookHarness h;
        h.patchHeads(1);
        h.store().lookChanged(c.rig, c.look, false);
        EXPECT_EQ(h.media->screensPushed, c.screensPushed);
        EXPECT_EQ(h.media->sentFades.size(), c.looksSent);
    }
}

TEST(ShowStoreLook, StateForAFixtureIsItsLookStateElseItsRestingStateElseTheDarkDefault) {
    LookHarness h;
    h.patchHeads(2);
    FixtureHome home;
    home.state = lit(0.9, {1, 0, 0});
    home.state.pan = 30;
    home.state.tilt = -10;
    // Only position is homed, so the 0.9 intensity and the red in the home state must not show up
    // in the resting state below.
    home.attributes = {FixtureAttribute::position};
    h.store().changeShow([&](ShowFile& show) { show.fixtures[0].home = home; });
    h.edit(2, 0.5);

    FixtureState homed;
    homed.pan = 30;
    homed.tilt = -10;
    EXPECT_EQ(h.store().state(idOf(1)), homed);
    EXPECT_EQ(h.store().state(idOf(2)), lit(0.5));
    EXPECT_EQ(h.store().state(idOf(99)), FixtureState{});
}

TEST(ShowStoreLook, StageStatesTakeTheLastFrameAndFallBackToTheLookBeingEdited) {
    LookHarness h;
    EXPECT_TRUE(h.store().stageStates().empty());

    h.patchHeads(2);
    FixtureState aimed = lit(1);
    aimed.pan = 40;
    aimed.tilt = 20;
    LookState look;
    look.states[idOf(1)] = aimed;
    h.store().setLook(look);
    // Not rendered yet: the state's own pan and tilt.
    EXPECT_EQ(h.store().stageStates().at(idOf(1)), (PanTilt{40, 20}));
    // setLook alone leaves the engine as it was. This call hands the look over, and the tick
    // renders the frame that stageStates then prefers.
    h.store().lookChanged(false, true, false);
    h.tick();
    const auto where = h.store().stageStates(std::vector{idOf(2)});
    EXPECT_EQ(where.size(), 1u);
    // Head 2 has no state in the look, yet the rendered frame holds a position for it.
    EXPECT_TRUE(where.contains(idOf(2)));
    // The look moves on without being pushed: the stage still shows the frame.
    look.states[idOf(1)].pan = 10;
    h.store().setLook(look);
    EXPECT_EQ(h.store().stageStates().at(idOf(1)), (PanTilt{40, 20}));
}

TEST(ShowStoreLook, ProfileAndFixtureAnswerNothingForWhatTheShowDoesNotHold) {
    LookHarness h;
    h.patchHeads(1);
    ASSERT_TRUE(h.store().fixture(idOf(1)));
    EXPECT_EQ(h.store().profile(*h.store().fixture(idOf(1)))->id, "head");
    EXPECT_FALSE(h.store().fixture(idOf(2)));
    PatchedFixture stranger = patched(2, "nowhere");
    EXPECT_FALSE(h.store().profile(stranger));
}

TEST(ShowStoreLook, OutputSettingsReachTheEngineAndTheSaveWithoutTheLookRoad) {
    LookHarness h("show.json");
    h.patchHeads(1);
    OutputSettings out = h.store().show().output;
    out.frameRate = 25;
    h.store().setOutputSettings(out);
    EXPECT_EQ(h.store().show().output, out);
    EXPECT_EQ(h.engine().frameRate(), 25);
    EXPECT_TRUE(h.media->sentFades.empty());
    EXPECT_TRUE(h.store().saveTask());
}

TEST(ShowStoreLook, BackdropsAndScreensAreWorkedOutsideTheEnginesLockOnEveryRoad) {
    LookHarness h;
    h.patchHeads(2);
    h.edit(1, 0.5);
    const QString snapshot = h.store().pushSnapshot();
    h.store().lookChanged(true, false, false);
    h.store().enterBlind();
    h.edit(2, 0.5);
    // Taken while blind is open and edited, so that restoreBlind has a look to bring back after
    // applyBlind.
    const ShowStore::BlindMemo memo = h.store().blindMemo();
    h.store().applyBlind();
    h.store().restoreBlind(memo);
    h.store().discardBlind();
    h.store().restoreSnapshot(snapshot, 1);
    h.store().setSelection({idOf(1)});
    h.store().groupSelection("One");
    // These lower bounds prove that the roads above reached the media side. Without them a count
    // of 0 under the lock could just mean that nothing was called.
    EXPECT_GE(h.media->sentFades.size(), 3u);
    EXPECT_GE(h.media->screensPushed, 2);
    EXPECT_EQ(h.media->underLock, 0);
}
