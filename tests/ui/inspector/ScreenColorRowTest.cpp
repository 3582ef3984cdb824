/*
 * Checks the row that makes the selected fixtures take their colour from a screen. A RowRig fills
 * the window's store with three fixtures and one canvas, placed or not, and selects all the
 * fixtures. The row is built from the rig's context, which supplies the selection, while a click
 * on its checkbox writes to the store. That is why the last test looks for the result in the
 * store.
 */
#include <memory>

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "engine/EngineRigs.h"
#include "engine/RigBuilders.h"
#include "model/show/ShowFile.h"
#include "ui/inspector/ScreenColorRow.h"
#include "ui/inspector/InspectorContext.h"

namespace lumora::screencolourrow {
namespace {

struct RowRig : uitest::Window {
    explicit RowRig(bool placed) {
        ShowFile show = store().show();
        show.profiles[test::parProfile().id] = test::parProfile();
        show.fixtures = {test::patched(1, "par", 1, 1), test::patched(2, "par", 1, 10), test::patched(3, "par", 1, 20)};
        for (PatchedFixture& f : show.fixtures) f.position = {0, 3, 3};
        // One fixture out of three is on, which gives the mixed state that the text "(some do)"
        // stands for.
        show.fixtures[0].colorFromScreen = true;
        ScreenCanvas wall;
        wall.id = QStringLiteral("wall");
        wall.name = QStringLiteral("Wall");
        wall.size = {1920, 1080};
        if (placed) wall.placement = ScreenPlacement{{0, 3, -4}, 6, 0};
        show.screens.canvases = {wall};
        store().setShow(std::move(show));
        // Taken after setShow, so the selection matches the fixtures the store now holds.
        context.selected = store().show().fixtures;
    }
    InspectorContext context{store(), nullptr, nullptr};
};

TEST(ScreenColorRow, OnlyWithAPlacedScreenAndASelection) {
    RowRig unplaced(false);
    // The unique_ptr takes ownership, so a row that was built by mistake would fail the check and
    // still be freed.
    EXPECT_FALSE(std::unique_ptr<QWidget>(screenColorRow(unplaced.context, nullptr)));
    RowRig rig(true);
    rig.context.selected.clear();
    EXPECT_FALSE(std::unique_ptr<QWidget>(screenColorRow(rig.context, nullptr)));
}

TEST(ScreenColorRow, SomeOnReadsSoAndCheckingSetsThemAll) {
    RowRig rig(true);
    std::unique_ptr<QWidget> row(screenColorRow(rig.context, nullptr));
    ASSERT_TRUE(row);
    auto* check = row->findChild<QCheckBox*>("colourFromScreen");
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(check->text(), "Take colour from the screen (some do)");
    auto* status = row->findChild<QLabel*>("screenColorStatus");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "1 isn't on a placed screen and keeps the look's colour. Place the screen in the room "
                              "(Edit Layout \u25B8 Screens) and stand the light on it.")
        << "only those taking colour count";
    check->click();
    for (const PatchedFixture& f : rig.store().show().fixtures) EXPECT_EQ(f.colorFromScreen, true);
}

}  // namespace
}  // namespace lumora::screencolourrow
