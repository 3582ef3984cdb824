/*
 * Checks the limits put on typed column values, then drives the form that applies them against a
 * QuietStore. The rule tests call plain functions with numbers at and beyond those limits. The
 * form test builds a video wall, commits text into the fields, clicks the button and reads the
 * placements back from the store, so it covers the path from typed text to stored canvas.
 */
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/screens/editor/AngleColumnsForm.h"

using namespace lumora;

namespace {

namespace AC = AngleColumnsRules;

}  // namespace

TEST(AngleColumnsRules, TypedValuesAreHeld) {
    // 2.5 rounds up to 3, while -2.5 is raised to the minimum of 1. 1e300 has to be limited before
    // it becomes an int, which cannot hold it, and NaN yields no count.
    const std::pair<double, std::optional<int>> counts[] = {
        {0, 1}, {-4, 1}, {2.5, 3}, {-2.5, 1}, {40, 12}, {1e300, 12}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto& [typed, n] : counts) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(AC::perSide(typed), n);
    }
    EXPECT_EQ(AC::angle(120), 90);
    EXPECT_EQ(AC::angle(-10), 0);
    EXPECT_EQ(AC::metres(-1), 0);
    EXPECT_EQ(AC::carryLabel(0), "Move the lights set into each column with it");
    EXPECT_EQ(AC::carryLabel(1), "Move the light set into the columns with them");
    EXPECT_EQ(AC::carryLabel(4), "Move the 4 lights set into the columns with them");
}

TEST(AngleColumnsRules, StartsFromTheCanvasCountAndTheTemplatesAngling) {
    ScreenCanvas wide;
    wide.size = {2304, 768};
    EXPECT_EQ(AC::initial(wide), (EdgeColumnAngling{3, 1.22, 1.22, 30, EdgeColumnAngling::Turn::inward}));
    // Edge columns already on the canvas decide the count, so the starting 3 gives way to 2.
    wide.setEdgeColumns(2, 128, 0);
    EXPECT_EQ(AC::initial(wide).perSide, 2);
}

TEST(AngleColumnsForm, TooManyColumnsShowAProblemAndAnglingThemPlacesThem) {
    test::QuietStore quiet;
    // This reference points into quiet, so quiet must outlive both it and the form.
    ShowStore& store = *quiet.store;
    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(wall.canvases, wall.outputs, wall.inputs);
    store.flattenEdgeColumns("wall", false);
    int closed = 0;
    AngleColumnsForm form(store, *store.show().screens.canvas("wall"), [&] { ++closed; });
    EXPECT_EQ(form.angling().perSide, 3);
    EXPECT_TRUE(form.angleButton()->isEnabled());
    form.columnsField()->setText("4");
    form.columnsField()->commit();
    EXPECT_EQ(form.angling().perSide, 4);
    // Four is within the general limit of 12 but too many for this wall: the form keeps the
    // number, shows the problem and blocks the button until 3 is committed.
    EXPECT_FALSE(form.angleButton()->isEnabled());
    EXPECT_FALSE(form.problemLine()->isHidden());
    form.columnsField()->setText("3");
    form.columnsField()->commit();
    EXPECT_TRUE(form.angleButton()->isEnabled());
    form.angleField()->setText("120");
    form.angleField()->commit();
    EXPECT_EQ(form.angling().angle, 90);
    form.angleButton()->click();
    EXPECT_EQ(closed, 1);
    // Looked up after the click, so the loop checks what the store now holds.
    const ScreenCanvas* placed = store.show().screens.canvas("wall");
    ASSERT_NE(placed, nullptr);
    for (const ScreenArea& column : placed->edgeColumnPieces()) EXPECT_TRUE(column.placement) << column.id.toStdString();
}
