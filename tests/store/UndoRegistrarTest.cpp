#include <stdexcept>

#include <gtest/gtest.h>

#include "store/UndoRegistrar.h"

using namespace lumora;

namespace {

// A value whose every change registers the change back, as store edits do.
struct Counter {
    UndoRegistrar& undo;
    int value = 0;
    void set(int v, const QString& name) {
        const int old = value;
        undo.registerUndo(name, [this, old, name] { set(old, name); });
        value = v;
    }
};

}  // namespace

TEST(UndoRegistrar, UndoRunsTheInverseWhichRegistersTheRedo) {
    UndoRegistrar undo;
    Counter c{undo};
    c.set(1, "One");
    c.set(2, "Two");
    EXPECT_EQ(undo.undoName(), "Two");
    undo.undo();
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(undo.redoName(), "Two");
    undo.redo();
    EXPECT_EQ(c.value, 2);
    EXPECT_EQ(undo.undoName(), "Two");
    undo.undo();
    undo.undo();
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(c.value, 1);
    c.set(5, "Five");  // a new edit ends the redo
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoRegistrar, AGroupUndoesTogetherInReverseOrder) {
    UndoRegistrar undo;
    Counter a{undo}, b{undo};
    {
        UndoRegistrar::UndoGroup group(undo);
        a.set(1, "Duplicate");
        b.set(2, "Duplicate");
    }
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(undo.undoName(), "Duplicate");
}

TEST(UndoRegistrar, ARefusalThatWaitsKeepsItsStepToBeTriedAgain) {
    UndoRegistrar undo;
    Counter c{undo};
    bool refuse = true;
    c.set(1, "One");
    undo.registerUndo("Duplicate", [&] {
        // Registers its inverse first, then refuses: what it began to register must not stay.
        undo.registerUndo("Duplicate", [] {});
        if (refuse) throw UndoRegistrar::NotNow("no room");
        c.set(7, "Seven");
    });
    EXPECT_THROW(undo.undo(), UndoRegistrar::NotNow);
    EXPECT_EQ(undo.undoName(), "Duplicate");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(undo.tryUndo(), "no room");
    EXPECT_EQ(undo.undoName(), "Duplicate");

    refuse = false;
    EXPECT_EQ(undo.tryUndo(), std::nullopt);  // the registrar is not stuck in its undo
    EXPECT_EQ(c.value, 7);
    EXPECT_TRUE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(c.value, 0);
}

// A step that can no longer apply goes with its sentence: it never stays on top of the history,
// and the next undo reaches the step before it.
TEST(UndoRegistrar, AStepThatCanNoLongerApplyGoesAndTheOlderOnesStayReachable) {
    UndoRegistrar undo;
    Counter c{undo};
    c.set(1, "One");
    c.set(2, "Two");
    undo.registerUndo("Colour", [&] {
        undo.registerUndo("Colour", [] {});
        throw std::runtime_error("That change was made in Blind, which is closed now.");
    });
    EXPECT_EQ(undo.tryUndo(), "That change was made in Blind, which is closed now.");
    EXPECT_EQ(undo.undoName(), "Two");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.tryUndo(), std::nullopt);
    EXPECT_EQ(c.value, 1);
    undo.undo();
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoRegistrar, ARedoThatCanNoLongerApplyGoesWithTheRedosMadeOnIt) {
    UndoRegistrar undo;
    Counter c{undo};
    c.set(1, "One");
    bool gone = false;
    undo.registerUndo("Duplicate", [&] {
        undo.registerUndo("Duplicate", [&] {
            if (gone) throw std::runtime_error("gone");
        });
    });
    c.set(3, "Three");
    undo.undo();  // Three
    undo.undo();  // Duplicate
    ASSERT_EQ(undo.redoName(), "Duplicate");
    gone = true;
    EXPECT_EQ(undo.tryRedo(), "gone");
    EXPECT_FALSE(undo.canRedo());  // Three was made on top of the duplicate
    EXPECT_EQ(undo.undoName(), "One");
    EXPECT_EQ(c.value, 1);
}

TEST(UndoRegistrar, OriginsMarkStepsTheirUndosAndRedosAndGoTogether) {
    UndoRegistrar undo;
    Counter c{undo};
    int changes = 0;
    QObject::connect(&undo, &UndoRegistrar::changed, [&] { ++changes; });
    c.set(1, "One");
    {
        const UndoRegistrar::Origin blind(undo, "blind");
        c.set(2, "Colour");
        {
            const UndoRegistrar::Origin panel(undo, "panel");
            c.set(3, "Delete Zone");
        }
        c.set(4, "Level");
    }
    c.set(5, "Five");
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(undo.undoOrigin(), "");
    undo.undo();
    EXPECT_EQ(undo.undoOrigin(), "blind");
    undo.undo();  // Level, whose redo keeps the mark
    EXPECT_EQ(undo.undoOrigin(), "panel");
    EXPECT_EQ(undo.undoName(), "Delete Zone");

    changes = 0;
    undo.dropSteps("blind");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(undo.undoName(), "Delete Zone");
    EXPECT_EQ(undo.redoName(), "Five");
    undo.undo();
    EXPECT_EQ(c.value, 2);
    undo.undo();  // Colour went: the next is One
    EXPECT_EQ(c.value, 0);
    undo.dropSteps("nowhere");
    EXPECT_EQ(changes, 3);
}
