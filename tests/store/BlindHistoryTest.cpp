// Blind's steps on the show's one history: closing Blind settles them (a discard drops them, an
// apply leaves one step), a live step waits while Blind is open, and nothing blocks the steps
// made before.
#include <functional>

#include <gtest/gtest.h>

#include "LookHarness.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Two heads, and edits made as the inspector makes them: one step a gesture on the store's history.
struct BlindHistory : LookHarness {
    BlindHistory() {
        patchHeads(2);
        store().setSelection({idOf(1)});
    }
    UndoRegistrar& history() { return *store().history(); }
    void gesture(const QString& name, int fixture, double intensity) {
        const ShowStore::LookMemo before = store().lookMemo();
        edit(fixture, intensity);
        store().registerLookUndo(before, name, store().history());
    }
    double live(int fixture) {
        const auto& states = store().show().live.states;
        const auto found = states.find(idOf(fixture));
        return found == states.end() ? 0 : found->second.intensity;
    }
};

TEST(BlindHistory, ADiscardDropsBlindsStepsAndTheOlderOnesAreReachedAtOnce) {
    BlindHistory h;
    h.gesture("Level", 1, 0.4);
    h.store().enterBlind();
    h.gesture("Colour", 1, 0.9);
    // A rig edit while Blind is open is no Blind step: it stays.
    h.store().renumberFixtures({{idOf(2), 20}}, h.store().history());
    h.gesture("Level", 2, 0.7);
    h.history().undo();  // the second Blind edit: its redo is a Blind step too
    ASSERT_EQ(h.history().redoName(), "Level");

    h.store().discardBlind();
    EXPECT_EQ(h.history().undoName(), "Renumber");
    EXPECT_FALSE(h.history().canRedo());
    EXPECT_EQ(h.history().tryUndo(), std::nullopt);
    EXPECT_EQ(h.store().fixture(idOf(2))->number, 2);
    EXPECT_EQ(h.history().undoName(), "Level");
    EXPECT_EQ(h.history().tryUndo(), std::nullopt);
    EXPECT_EQ(h.live(1), 0);
    EXPECT_FALSE(h.history().canUndo());
}

TEST(BlindHistory, AnApplyIsOneStepThatPutsTheStageBackAndRedoesTheApply) {
    BlindHistory h;
    h.store().setLiveFadeSeconds(2);
    h.gesture("Level", 1, 0.4);
    const QUuid scene = QUuid::createUuid();
    h.store().enterBlind();
    h.store().setBlindSceneID(scene);
    h.gesture("Colour", 1, 0.9);
    h.gesture("Level", 2, 0.6);
    h.store().applyBlind();
    EXPECT_EQ(h.history().undoName(), "Apply Blind");
    EXPECT_EQ(h.store().show().activeSceneID, scene);

    h.history().undo();
    EXPECT_FALSE(h.store().blind()) << "undoing the apply leaves Blind closed";
    EXPECT_EQ(h.live(1), 0.4);
    EXPECT_EQ(h.live(2), 0);
    EXPECT_EQ(h.store().show().activeSceneID, std::nullopt);
    EXPECT_EQ(h.target().states.at(idOf(1)).intensity, 0.4);
    EXPECT_EQ(h.intensityFade(1), 2.0) << "back over the live change time, as the apply went";
    EXPECT_EQ(h.history().undoName(), "Level") << "the step made before Blind is next";
    EXPECT_EQ(h.history().redoName(), "Apply Blind");

    h.history().redo();
    EXPECT_EQ(h.live(1), 0.9);
    EXPECT_EQ(h.live(2), 0.6);
    EXPECT_EQ(h.store().show().activeSceneID, scene);
    h.history().undo();
    h.history().undo();
    EXPECT_EQ(h.live(1), 0);
    EXPECT_FALSE(h.history().canUndo());
}

TEST(BlindHistory, AnApplyThatChangesNothingLeavesNoStep) {
    BlindHistory h;
    h.store().enterBlind();
    h.gesture("Level", 1, 0.5);
    h.history().undo();
    ASSERT_TRUE(h.history().canRedo());
    h.store().applyBlind();
    EXPECT_FALSE(h.history().canUndo());
    EXPECT_FALSE(h.history().canRedo());
}

// Undoing a change of the stage while the operator works off air would change the stage: it waits,
// and says why, until Blind closes.
TEST(BlindHistory, ALiveStepWaitsWhileBlindIsOpen) {
    struct Case {
        const char* what;
        std::function<void(BlindHistory&)> made;
        double before;
    };
    const Case cases[] = {
        {"a live edit", [](BlindHistory& h) { h.gesture("Level", 1, 0.4); }, 0},
        {"an apply", [](BlindHistory& h) {
             h.store().enterBlind();
             h.gesture("Level", 1, 0.4);
             h.store().applyBlind();
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlindHistory h;
        c.made(h);
        const QString name = h.history().undoName();
        h.store().enterBlind();
        EXPECT_EQ(h.history().tryUndo(), "That change was made live; close Blind to undo it.");
        EXPECT_EQ(h.history().undoName(), name);
        EXPECT_EQ(h.live(1), 0.4);
        h.store().discardBlind();
        EXPECT_EQ(h.history().tryUndo(), std::nullopt);
        EXPECT_EQ(h.live(1), c.before);
    }
}

TEST(BlindHistory, PuttingBlindBackFromAMemoSettlesTheStepsMadeOnTheLookThatGoes) {
    BlindHistory h;
    const ShowStore::BlindMemo closed = h.store().blindMemo();
    h.store().enterBlind();
    h.gesture("Level", 1, 0.5);
    const ShowStore::BlindMemo open = h.store().blindMemo();
    h.store().restoreBlind(open);
    EXPECT_EQ(h.history().undoName(), "Level") << "the same look: its steps stay";
    h.store().restoreBlind(closed);
    EXPECT_FALSE(h.history().canUndo());
}

}  // namespace

// A recall is a step of its own: the steps before it never reach across it, and what is marked
// live always agrees with the look on stage.
TEST(RecallHistory, ARecallIsOneStepBetweenTheEditsAroundIt) {
    BlindHistory h;
    h.gesture("Level", 1, 0.8);
    const VazarIcene scene = h.store().saveLiveAsScene(QStringLiteral("Welcome"), {}, std::nullopt);
    h.gesture("Aim", 1, 0.2);
    const LookState beforeRecall = h.store().show().live;
    const std::optional<QUuid> markedBefore = h.store().show().activeSceneID;
    h.store().takeScene(scene.id, 0);
    const LookState recalled = h.store().show().live;
    ASSERT_NE(recalled, beforeRecall);
    h.gesture("Aim", 2, 0.5);

    struct Step {
        QString name;
        LookState after;
        std::optional<QUuid> marked;
    };
    const Step steps[] = {
        {"Aim", recalled, scene.id},
        {"Recall \u201CWelcome\u201D", beforeRecall, markedBefore},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name.toStdString());
        EXPECT_EQ(h.history().undoName(), step.name);
        EXPECT_EQ(h.history().tryUndo(), std::nullopt);
        EXPECT_EQ(h.store().show().live, step.after);
        EXPECT_EQ(h.store().show().activeSceneID, step.marked);
    }
    EXPECT_EQ(h.history().undoName(), "Aim");
    EXPECT_EQ(h.live(1), 0.2);

    // Redo takes the scene live again, marked as it was.
    h.history().redo();
    EXPECT_EQ(h.store().show().live, recalled);
    EXPECT_EQ(h.store().show().activeSceneID, scene.id);
    EXPECT_EQ(h.history().undoName(), "Recall \u201CWelcome\u201D");
}

// A recall that changes nothing on stage (the same scene again) makes no step.
TEST(RecallHistory, RecallingWhatIsAlreadyLiveMakesNoStep) {
    BlindHistory h;
    h.gesture("Level", 1, 0.8);
    const VazarIcene scene = h.store().saveLiveAsScene(QStringLiteral("Welcome"), {}, std::nullopt);
    h.gesture("Level", 1, 0.3);
    h.store().takeScene(scene.id, 0);
    EXPECT_EQ(h.history().undoName(), "Recall \u201CWelcome\u201D");
    h.history().clear();
    h.store().takeScene(scene.id, 0);
    EXPECT_FALSE(h.history().canUndo());
}
