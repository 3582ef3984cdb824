/*
 * Takes a shortcut recording through its stages and checks the outcome, the note left to show and
 * the keys in the store. begin() sets a target and capture() offers it a key, which may be stored,
 * found to be there already, refused with the target kept, or held as a pending question. Such a
 * question ends the recording, and confirm() or cancel() settles it. A note can outlast both
 * target and question.
 */
#include <gtest/gtest.h>

#include "KeysTestSupport.h"
#include "keys/KeyEditing.h"

using namespace lumora;
using namespace lumora::keys_test;
using S = LumoraShortcut;
using Outcome = KeyEditing::Outcome;
using Note = KeyEditing::Note;

namespace {

// The base is built first, so store exists when editing takes its raw pointer. The counters are
// not reset between steps.
struct Editing : ConsoleKeys {
    KeyEditing editing{store.get()};
    int targetSignals = 0, pendingSignals = 0, noteSignals = 0;

    Editing() {
        QObject::connect(&editing, &KeyEditing::targetChanged, [this] { ++targetSignals; });
        QObject::connect(&editing, &KeyEditing::pendingChanged, [this] { ++pendingSignals; });
        QObject::connect(&editing, &KeyEditing::noteChanged, [this] { ++noteSignals; });
    }
    // The note doesn't count: an idle editor may still show why an earlier key was refused.
    bool idle() const { return !editing.target() && !editing.pending(); }
};

}  // namespace

TEST(KeyEditing, CaptureWhileNotRecordingChangesNothing) {
    Editing e;
    EXPECT_EQ(e.editing.capture(KeyCombo("j", kCmd)), Outcome::notRecording);
    e.editing.begin(id(S::tapTempo), std::nullopt);
    ASSERT_EQ(e.editing.capture(KeyCombo("b", kShf | kCmd)), Outcome::needsYes);
    const auto pending = e.editing.pending();
    // The question has cleared the target, so a further key neither replaces the pending one nor
    // reaches the store.
    EXPECT_EQ(e.editing.capture(KeyCombo("j", kCmd)), Outcome::notRecording);
    EXPECT_EQ(e.editing.pending(), pending);
    EXPECT_EQ(e.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd)}));
}

TEST(KeyEditing, EscapeCancelsAndKeepsTheNote) {
    Editing e;
    e.editing.begin(id(S::tapTempo), std::nullopt);
    ASSERT_EQ(e.editing.capture(KeyCombo("j")), Outcome::refused);
    const auto note = e.editing.note();
    ASSERT_TRUE(note);
    // A bare Escape ends the recording instead of being offered as a key, and the reason J was
    // refused can still be read.
    EXPECT_EQ(e.editing.capture(KeyCombo("escape")), Outcome::cancelled);
    EXPECT_TRUE(e.idle());
    EXPECT_EQ(e.editing.note(), note);

    // Escape with a modifier is a key like any other.
    e.editing.begin(id(S::tapTempo), std::nullopt);
    EXPECT_EQ(e.editing.capture(KeyCombo("escape", kCmd)), Outcome::set);
    EXPECT_EQ(e.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd), KeyCombo("escape", kCmd)}));
}

TEST(KeyEditing, ARefusedKeyKeepsRecording) {
    Editing e;
    e.editing.begin(id(S::walkForward), KeyCombo("w"));
    EXPECT_EQ(e.editing.capture(KeyCombo("w", kShf)), Outcome::refused);
    EXPECT_EQ(e.editing.target(), (KeyEditing::Target{id(S::walkForward), KeyCombo("w")}));
    ASSERT_TRUE(e.editing.note());
    // The last field is true for a refusal; notes that just report something, such as a moved key,
    // have false.
    EXPECT_EQ(*e.editing.note(),
              (Note{id(S::walkForward),
                    "A walking key walks with Shift held too (Shift is for adding to the selection), so it can’t have it.",
                    true}));
    EXPECT_EQ(e.editing.capture(KeyCombo("i")), Outcome::set);
    EXPECT_TRUE(e.idle());
    EXPECT_EQ(e.editing.note(), std::nullopt);
    EXPECT_EQ(e.store->keys(id(S::walkForward)), combos({KeyCombo("i")}));

    // An action the store doesn't know is refused the same way.
    e.editing.begin("no.such", std::nullopt);
    EXPECT_EQ(e.editing.capture(KeyCombo("j", kCmd)), Outcome::refused);
    EXPECT_EQ(e.editing.note()->text, "There’s no such action.");
}

TEST(KeyEditing, KeysTheActionAlreadyHas) {
    Editing e;
    e.editing.begin(id(S::stageNext), KeyCombo("down"));
    // Offering the very key being replaced ends the recording without a note.
    EXPECT_EQ(e.editing.capture(KeyCombo("down")), Outcome::unchanged);
    EXPECT_TRUE(e.idle());
    EXPECT_EQ(e.editing.note(), std::nullopt);

    e.editing.begin(id(S::stageNext), KeyCombo("down"));
    // Next Fixture already has Right beside Down, so replacing Down would give it nothing new, and
    // the note says so.
    EXPECT_EQ(e.editing.capture(KeyCombo("right")), Outcome::unchanged);
    EXPECT_EQ(e.editing.note(), (Note{id(S::stageNext), "Right is already one of its keys.", false}));

    e.editing.begin(id(S::tapTempo), std::nullopt);
    EXPECT_EQ(e.editing.capture(KeyCombo("t", kCmd)), Outcome::unchanged);
    EXPECT_EQ(e.editing.note()->text, "Ctrl+T is already one of its keys.");
    EXPECT_FALSE(e.store->hasOwnKeys(id(S::tapTempo)));
}

TEST(KeyEditing, QuestionsNameTheActionsThatHoldTheKey) {
    Editing e;
    // The overlaps go straight into the settings, because giving these keys through the editor
    // would move them from one action to the next.
    e.storeText(R"({"kind":"lumora-keyboard","keys":{"vazari.blackout":["f6"],"vazari.busking":["f6"],
        "edit.find":["f6"],"stage.next":["right","down","g"],"walk.left":["a","g"]}})");
    e.reopen();
    // The fixture's editor was built from the store pointer as it was before reopen(), so the
    // cases use a new one.
    KeyEditing editing(e.store.get());
    struct Case {
        const char* what;
        LumoraShortcut action;
        KeyCombo combo;
        QString question;
    };
    // Holders come first, with "has" for one and "have" for more, and warnings follow as sentences
    // of their own. A warning without a holder is enough to ask.
    const Case cases[] = {
        {"one holder", S::lock, KeyCombo("t", kCmd), "Tap Tempo (Lights) has Ctrl+T."},
        {"two holders", S::walkUp, KeyCombo("g"), "Next Fixture (On the Stage) and Left (Moving the View) have G."},
        {"three holders", S::tapTempo, KeyCombo("f6"),
         "Blackout (Lights), Busking… (Lights) and Find Media… (Edit) have F6."},
        {"warnings alone", S::lock, KeyCombo("f11"), ShortcutCatalog::functionKeyWarnings().value("f11")},
        {"a holder and a warning", S::lock, KeyCombo("v", kOpt | kShf | kCmd),
         "Paste Attribute Again (Edit) has Ctrl+Alt+Shift+V. In a text field Ctrl+Alt+Shift+V is Paste and Match "
         "Style. Paste Attribute Again leaves it that; anything else does itself there instead."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editing.begin(id(c.action), std::nullopt);
        ASSERT_EQ(editing.capture(c.combo), Outcome::needsYes);
        ASSERT_TRUE(editing.pending());
        EXPECT_EQ(editing.question(*editing.pending()), c.question);
        EXPECT_FALSE(editing.target());
        editing.cancel();
        EXPECT_FALSE(editing.pending());
    }
}

TEST(KeyEditing, ConfirmGivesThePendingKey) {
    Editing e;
    e.editing.begin(id(S::lock), std::nullopt);
    ASSERT_EQ(e.editing.capture(KeyCombo("t", kCmd)), Outcome::needsYes);
    // Tap Tempo had just Ctrl+T, so losing it leaves an empty list, not a return to the default.
    e.editing.confirm();
    EXPECT_TRUE(e.idle());
    EXPECT_EQ(e.editing.note(), (Note{id(S::lock), "Ctrl+T moved here from Tap Tempo (Lights).", false}));
    EXPECT_TRUE(e.store->keys(id(S::tapTempo)).empty());

    // Warnings only: the key is given, no note.
    e.editing.begin(id(S::find), KeyCombo("f", kCmd));
    ASSERT_EQ(e.editing.capture(KeyCombo("f11")), Outcome::needsYes);
    e.editing.confirm();
    EXPECT_EQ(e.editing.note(), std::nullopt);
    // The key to replace, Ctrl+F, is remembered while the question is open, so F11 takes its
    // place.
    EXPECT_EQ(e.store->keys(id(S::find)), combos({KeyCombo("f11")}));

    // Nothing pending: nothing happens.
    const int notes = e.noteSignals;
    e.editing.confirm();
    EXPECT_EQ(e.noteSignals, notes);
}

TEST(KeyEditing, RemoveResetAndResetAll) {
    Editing e;
    e.editing.begin(id(S::blackout), std::nullopt);
    e.editing.capture(KeyCombo("t", kCmd));
    e.editing.confirm();
    ASSERT_TRUE(e.editing.note());

    // Blackout took Ctrl+T above. Resetting Tap Tempo takes it back and names the action that had
    // it; a second reset has nothing to take back and clears the note.
    e.editing.reset(id(S::tapTempo));
    EXPECT_EQ(e.editing.note(), (Note{id(S::tapTempo), "Its keys are back from Blackout (Lights).", false}));
    e.editing.reset(id(S::tapTempo));
    EXPECT_EQ(e.editing.note(), std::nullopt);

    e.editing.begin(id(S::stageNext), std::nullopt);
    // Removing a key while recording for the same action also ends the recording.
    e.editing.remove(KeyCombo("down"), id(S::stageNext));
    EXPECT_TRUE(e.idle());
    EXPECT_EQ(e.store->keys(id(S::stageNext)), combos({KeyCombo("right")}));

    e.editing.resetAll();
    EXPECT_EQ(e.editing.note(), (Note{std::nullopt, "Every key is back to its default.", false}));
    EXPECT_EQ(e.store->ownKeysCount(), 0);
}

TEST(KeyEditing, ActionNames) {
    Editing e;
    EXPECT_EQ(e.editing.actionNames({}), "");
    // Unknown ids are skipped, so a list of nothing else reads like an empty one.
    EXPECT_EQ(e.editing.actionNames({"no.such", "other.none"}), "");
    EXPECT_EQ(e.editing.actionNames({"no.such", id(S::walkUp)}), "Up (Moving the View)");
}

TEST(KeyEditing, ObserversHearOnlyChanges) {
    Editing e;
    e.editing.cancel();
    EXPECT_EQ(e.targetSignals + e.pendingSignals + e.noteSignals, 0);
    e.editing.begin(id(S::lock), std::nullopt);
    // The target equals the one already set, so no second signal goes out.
    e.editing.begin(id(S::lock), std::nullopt);
    EXPECT_EQ(e.targetSignals, 1);
    EXPECT_EQ(e.noteSignals, 0);
}
