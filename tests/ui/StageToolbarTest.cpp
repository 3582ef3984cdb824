/*
 * Drives the stage toolbar by clicking its buttons and triggering its menus, then checks what that
 * wrote to the view state, the store or the settings. It also works the other way: the tests
 * change state or store and expect the controls to follow at once, as no test runs the event loop
 * in between. The last test covers the label that gives up its title as room shrinks.
 */
#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "ui/kit/CompactLabel.h"
#include "ui/stage/StageToolbar.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {
// The toolbar is built from w.env and a pointer to state, so it is declared after both: members
// are constructed in this order and destroyed in reverse. It is shown because isVisible() is false
// for a widget never shown.
struct ToolbarFixture : ::testing::Test {
    uitest::Window w;
    MainViewState state;
    StageToolbar bar{w.env, &state};
    void SetUp() override {
        bar.resize(900, 48);
        bar.show();
    }
};
}  // namespace

TEST_F(ToolbarFixture, TheLastAxisCannotBeSwitchedOff) {
    state.setEditingLayout(true);
    state.setAxes({StageAxis::across});
    // The click unchecks the button by itself before the state has its say, so after the refusal
    // the toolbar has to check it again. Once depth is on too, the same click is accepted.
    bar.axisToggle(StageAxis::across)->click();
    EXPECT_EQ(state.axes(), std::set<StageAxis>{StageAxis::across});
    EXPECT_TRUE(bar.axisToggle(StageAxis::across)->isChecked());
    bar.axisToggle(StageAxis::depth)->click();
    bar.axisToggle(StageAxis::across)->click();
    EXPECT_EQ(state.axes(), std::set<StageAxis>{StageAxis::depth});
}

TEST_F(ToolbarFixture, GroupsAreListedWithCountsAndReplaceTheSelection) {
    EXPECT_TRUE(bar.groupsButton()->isHidden());
    const QUuid a = QUuid::createUuid();
    w.store().setSelection({a});
    w.store().changeShow([](ShowFile& s) {
        s.groups.push_back(FixtureGroup{QUuid::createUuid(), "Empty", {}, std::nullopt});
    });
    EXPECT_FALSE(bar.groupsButton()->isHidden());
    const auto actions = bar.groupsMenu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "Empty (0)");
    // The group has no fixtures, so replacing the selection leaves it empty; adding to it would
    // have kept a.
    actions[0]->trigger();
    EXPECT_TRUE(w.store().selection().empty());
}

TEST_F(ToolbarFixture, TheToolPickerShowsTheToolInEffectAndWritesOnlyTheChosenOne) {
    state.setAimKeyHeld(true);
    EXPECT_EQ(bar.toolPicker()->current(), 1);  // Aim, while the key is held
    bar.toolPicker()->segment(0)->click();
    EXPECT_EQ(state.tool(), StageTool::select);
    state.setAimKeyHeld(false);
    EXPECT_EQ(bar.toolPicker()->current(), 0);
}

TEST_F(ToolbarFixture, TheFacesFollowLayoutEditing) {
    EXPECT_FALSE(bar.libraryToggle()->isHidden());
    EXPECT_EQ(bar.layoutButton()->text(), "Edit Layout");
    bar.layoutButton()->click();
    EXPECT_TRUE(state.editingLayout());
    EXPECT_TRUE(bar.libraryToggle()->isHidden());
    // isHidden() tells only of the widget's own flag, while isVisible() is also false when a
    // parent is hidden.
    EXPECT_FALSE(bar.toolPicker()->isVisible());
    EXPECT_FALSE(bar.editingLabel()->isHidden());
    EXPECT_EQ(bar.layoutButton()->text(), "Done");
    bar.layoutButton()->click();
    EXPECT_FALSE(state.editingLayout());
}

TEST_F(ToolbarFixture, TheLibraryToggleAsksTheStoreAndFollowsTheDrawer) {
    EXPECT_FALSE(bar.libraryToggle()->isChecked());
    EXPECT_TRUE(bar.libraryToggle()->toolTip().contains("Show the media library along the bottom"));
    bar.libraryToggle()->click();
    EXPECT_TRUE(w.store().drawer().shown());
    EXPECT_TRUE(bar.libraryToggle()->isChecked());
    EXPECT_TRUE(bar.libraryToggle()->toolTip().contains("Hide the media library"));
}

TEST_F(ToolbarFixture, TheViewPickerResetsTheAxes) {
    bar.viewPicker()->segment(2)->click();
    EXPECT_EQ(state.cameraMode(), CameraMode::top);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(state.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::depth}));
}

TEST_F(ToolbarFixture, TheSpreadPickerWritesTheSetting) {
    const auto actions = bar.spreadPicker()->menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[2]->text(), "Mirror left ↔ right");
    actions[2]->trigger();
    EXPECT_EQ(w.quiet.settings.value("aimSpread").toString(), "mirrorLeftRight");
    EXPECT_TRUE(bar.spreadPicker()->toolTip().contains("Mirror left ↔ right"));
}

TEST(CompactLabel, FallsBackToShorterTitlesThenTheSymbol) {
    CompactLabel label({"Room & Stage", "Room"}, "square.dashed");
    // The label is never shown, and Qt holds back resize events until then, so shownTitle() has to
    // go by the current width. One pixel under the full hint is enough to drop to "Room".
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownTitle(), "Room & Stage");
    label.resize(label.sizeHint().width() - 1, label.height());
    EXPECT_EQ(label.shownTitle(), "Room");
    label.resize(label.minimumSizeHint());
    EXPECT_EQ(label.shownTitle(), "");
}
