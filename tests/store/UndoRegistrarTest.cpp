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

TEST(UndoRegistrar, ARefusedStepStaysToBeTriedAgain) {
    UndoRegistrar undo;
    Counter c{undo};
    bool refuse = true;
    c.set(1, "One");
    undo.registerUndo("Duplicate", [&] {
        // Registers its inverse first, then refuses: what it began to register must not stay.
        undo.registerUndo("Duplicate", [] {});
        if (refuse) throw std::runtime_error("no room");
        c.set(7, "Seven");
    });
    EXPECT_THROW(undo.undo(), std::runtime_error);
    EXPECT_EQ(undo.undoName(), "Duplicate");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(c.value, 1);

    refuse = false;
    undo.undo();  // the registrar is not stuck in its undo
    EXPECT_EQ(c.value, 7);
    EXPECT_TRUE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(c.value, 0);
}
