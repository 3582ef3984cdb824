/*
 * Covers the life of Blind, a second look that is edited while the stage keeps the live one.
 * Opening it copies the live look, and edits then go to the copy and the preview. Discarding drops
 * the copy, while applying makes it the live look, fades it in and moves the scene and preset ids
 * it stands for into the show. A memo captures the look and its ids and can put them back later.
 */
#include <gtest/gtest.h>

#include "LookHarness.h"

using namespace lumora;
using namespace lumora::test;

TEST(ShowStoreBlind, AnEditInBlindThenDiscardLeavesTheStageAsItWasAndOnlyTheEditSchedulesASave) {
    LookHarness h("show.json");
    h.patchHeads(2);
    h.edit(1, 0.5);
    // Lets the save scheduled by the first edit run, so the pending counts below start from zero.
    h.harness.tasks.advance(1);
    const LookState live = h.store().show().live;
    const LookState target = h.target();
    // Taken before Blind opens; the same count at the end proves that neither the blind edit nor
    // the discard sent a fade to the media.
    const size_t sent = h.media->sentFades.size();

    h.store().enterBlind();
    EXPECT_EQ(h.harness.tasks.pending(), 0u) << "opening Blind saves nothing";
    EXPECT_EQ(h.preview(), live);
    h.edit(2, 1.0);
    EXPECT_EQ(h.harness.tasks.pending(), 1u);
    // Runs the save that the blind edit scheduled, so a task pending after the discard could only
    // come from the discard itself.
    h.harness.tasks.advance(1);
    h.store().discardBlind();
    EXPECT_EQ(h.harness.tasks.pending(), 0u) << "discarding Blind saves nothing";

    EXPECT_FALSE(h.store().blind());
    EXPECT_FALSE(h.preview());
    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(h.target(), target);
    EXPECT_EQ(h.media->sentFades.size(), sent);
}

TEST(ShowStoreBlind, OpeningBlindWhileItIsOpenKeepsTheEditsMadeInIt) {
    LookHarness h;
    h.patchHeads(1);
    h.store().enterBlind();
    h.edit(1, 0.3);
    // A second copy of the live look here would wipe the 0.3 set just above.
    h.store().enterBlind();
    EXPECT_EQ(h.store().blind()->states.at(idOf(1)).intensity, 0.3);
    EXPECT_EQ(h.preview()->states.at(idOf(1)).intensity, 0.3);
}

TEST(ShowStoreBlind, ApplyingFadesWithTheLiveChangeTimeWhateverOverrideIsInForce) {
    LookHarness h;
    h.patchHeads(1);
    h.store().setLiveFadeSeconds(2);
    h.store().enterBlind();
    h.edit(1, 1.0);
    // The override of 0 would make the change instant if applying honoured it; the expected 2 is
    // the live change time, for the lights and the media alike.
    h.store().setFadeOverride(0.0);
    h.store().applyBlind();
    EXPECT_EQ(h.intensityFade(1), 2.0);
    EXPECT_EQ(h.media->sentFades, std::vector<double>{2});
    EXPECT_EQ(h.target().states.at(idOf(1)).intensity, 1.0);
    EXPECT_EQ(h.store().show().live.states.at(idOf(1)).intensity, 1.0);
    EXPECT_FALSE(h.store().blind());
    EXPECT_FALSE(h.preview());
}

TEST(ShowStoreBlind, ApplyingSetsTheActiveSceneOrPresetAndTheHandHoldFromWhatBlindStandsFor) {
    const QUuid top = QUuid::createUuid(), sub = QUuid::createUuid(), gone = QUuid::createUuid();
    const QUuid preset = QUuid::createUuid();
    // A scene id wins over a preset id, so with both set the preset does not become active.
    // Applying a sub-scene also leaves a hand hold on it. An id that is not in the show still
    // becomes the active scene, but brings no hold.
    struct Case {
        const char* what;
        std::optional<QUuid> scene, preset;
        std::optional<QUuid> activeScene, activePreset;
        bool held;
    } cases[] = {
        {"a scene and a preset", top, preset, top, std::nullopt, false},
        {"a preset only", std::nullopt, preset, std::nullopt, preset, false},
        {"a sub-scene", sub, std::nullopt, sub, std::nullopt, true},
        {"a scene since deleted", gone, preset, gone, std::nullopt, false},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookHarness h;
        h.patchHeads(1);
        // Holds the parent and its child, while the id called gone belongs to no scene.
        h.store().changeShow([&](ShowFile& show) {
            VazarIcene parent;
            parent.id = top;
            VazarIcene child;
            child.id = sub;
            child.parentID = top;
            show.scenes = {parent, child};
        });
        ShowStore::Cue cue;
        cue.orvaneSceneID = "song-7";
        cue.orvaneSceneName = "Opening Song";
        h.store().setLastCue(cue);
        // A hold on some other scene is set first, so the rows that expect none prove that
        // applying clears an old hold.
        h.store().setHeldByHand(HandHold{QUuid::createUuid(), {}, {}});
        h.store().enterBlind();
        h.store().setBlindSceneID(c.scene);
        h.store().setBlindPresetID(c.preset);

        h.store().applyBlind();
        EXPECT_EQ(h.store().show().activeSceneID, c.activeScene);
        EXPECT_EQ(h.store().show().activePresetID, c.activePreset);
        EXPECT_FALSE(h.store().blindSceneID());
        EXPECT_FALSE(h.store().blindPresetID());
        // The new hold takes its scene from Blind and its other two values from the last cue.
        if (c.held)
            EXPECT_EQ(h.store().heldByHand(), (HandHold{sub, QString("song-7"), QString("Opening Song")}));
        else
            EXPECT_FALSE(h.store().heldByHand());
    }
}

TEST(ShowStoreBlind, AMovingEffectTakenLiveStartsFromWhereItsFixturesPointThen) {
    LookHarness h;
    h.patchHeads(1);
    FixtureState aimed = lit(1);
    aimed.pan = 60;
    aimed.tilt = 30;
    h.store().setLook(LookState{{{idOf(1), aimed}}, {}, {}});
    h.store().lookChanged(false, true, false);
    // Time has to pass before the tick so that the engine's beat count is above zero, which the
    // assertion below depends on.
    h.harness.clock.advance(3.3);
    h.tick();

    h.store().enterBlind();
    LookState look = *h.store().blind();
    // Blind now has the fixture at pan -60 while the stage still has it at 60, so the two possible
    // starting points of the movement differ.
    look.states[idOf(1)].pan = -60;
    LightEffect moving;
    moving.id = QUuid::createUuid();
    moving.kind = LightEffect::Kind::position;
    moving.fixtureIDs = {idOf(1)};
    moving.beats = 4;
    moving.enabled = true;
    moving.boxes = std::map<QUuid, PanTiltBox>{{idOf(1), PanTiltBox{-90, 90, -45, 45}}};
    look.effects = {moving};
    h.store().setLook(look);
    h.store().lookChanged(false, true, false);

    double beats = 0;
    {
        // The latest frame belongs to the engine, so its beat count is read under the engine's
        // lock.
        std::lock_guard guard(h.engine().lock);
        beats = h.engine().latest().beats;
    }
    ASSERT_GT(beats, 0);
    LookState fromStage = look, fromBlind = look;
    fromStage.startPositionEffects({{idOf(1), PanTilt{60, 30}}}, beats);
    fromBlind.startPositionEffects({{idOf(1), PanTilt{-60, 30}}}, beats);
    // If both starting points gave the same entry, the final checks would pass whichever one
    // applying used.
    ASSERT_NE(fromStage.effects[0].entry, fromBlind.effects[0].entry);

    h.store().applyBlind();
    EXPECT_EQ(h.store().show().live.effects[0].entry, fromStage.effects[0].entry);
    EXPECT_EQ(h.target().effects[0].entry, fromStage.effects[0].entry);
}

TEST(ShowStoreBlind, AMemoPutsBlindBackAsItWasWithIdsOnlyBesideALook) {
    LookHarness h;
    h.patchHeads(1);
    const QUuid scene = QUuid::createUuid(), preset = QUuid::createUuid();
    const LookState look{{{idOf(1), lit(0.4)}}, {}, {}};
    // A look is what keeps Blind open: ids that come without one are dropped and Blind closes, the
    // same result as for an empty memo.
    struct Case {
        const char* what;
        ShowStore::BlindMemo memo;
        ShowStore::BlindMemo after;
    } cases[] = {
        {"taken while closed", {}, {}},
        {"a look without ids", {look, std::nullopt, std::nullopt}, {look, std::nullopt, std::nullopt}},
        {"a look with its ids", {look, scene, preset}, {look, scene, preset}},
        {"ids without a look", {std::nullopt, scene, preset}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Blind is opened, edited and given a random scene id first, so the restore has to replace
        // or clear something in each row.
        h.store().enterBlind();
        h.edit(1, 0.9);
        h.store().setBlindSceneID(QUuid::createUuid());
        h.store().restoreBlind(c.memo);
        EXPECT_EQ(h.store().blindMemo(), c.after);
        EXPECT_EQ(h.preview(), c.after.look);
        // The rows share one store, and opening Blind while it is open would keep the look of the
        // previous row.
        h.store().discardBlind();
    }
}

TEST(ShowStoreBlind, AMemoTakenWhileClosedIsEmpty) {
    LookHarness h;
    EXPECT_EQ(h.store().blindMemo(), ShowStore::BlindMemo{});
    h.store().enterBlind();
    EXPECT_EQ(h.store().blindMemo().look, h.store().show().live);
}
