/*
 * Checks the rules behind a slice's row in the editor: which canvases its menu offers, the bounds
 * that go with the chosen canvas, and how a typed coordinate changes a rectangle. The rules are
 * plain functions of their arguments, so no widget is built here.
 */
#include <limits>

#include <gtest/gtest.h>

#include "ui/screens/editor/SliceRow.h"

using namespace lumora;

namespace {

namespace SR = SliceRowRules;

std::vector<ScreenCanvas> sliceCanvases() {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Video wall";
    wall.size = {2304, 768};
    ScreenCanvas side = wall;
    side.id = "side";
    side.name = "Side";
    side.size = {1280, 720};
    return {wall, side};
}

}  // namespace

TEST(SliceRowRules, TheCanvasMenuKeepsAGoneCanvasAsAnExtraItem) {
    struct Case {
        const char* canvas;
        QStringList titles;
        ScreenSize bounds;
    };
    const Case cases[] = {
        {"wall", {"Video wall", "Side"}, {2304, 768}},
        {"gone", {"gone (missing)", "Video wall", "Side"}, {1920, 1080}},
        {"", {"None", "Video wall", "Side"}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canvas);
        const ScreenSlice slice{.canvas = c.canvas};
        QStringList titles;
        for (const SR::CanvasItem& item : SR::canvasItems(slice, sliceCanvases())) titles << item.title;
        EXPECT_EQ(titles, c.titles);
        // Three titles mean that an extra item leads the list; its value is still the slice's own
        // id, even an empty one, so the stored choice can be shown as it is.
        EXPECT_EQ(SR::canvasItems(slice, sliceCanvases()).front().value, titles.size() == 3 ? QString(c.canvas) : "wall");
        EXPECT_EQ(SR::takesBounds(slice, sliceCanvases()), c.bounds);
    }
}

TEST(SliceRowRules, TypedCoordinatesAreRoundedAndHeld) {
    const ScreenRect r{10, 20, 300, 400};
    struct Case {
        SR::Coordinate which;
        double typed;
        std::optional<ScreenRect> result;
    };
    // Halves round away from zero (12.5 to 13, -12.5 to -13). Finite values are then held,
    // positions down to -65536 and sizes from 1 to 65536, so a height of 0 becomes 1; NaN and
    // infinity give no rectangle at all.
    const Case cases[] = {
        {SR::Coordinate::width, 99.5, ScreenRect{10, 20, 100, 400}},
        {SR::Coordinate::x, 12.5, ScreenRect{13, 20, 300, 400}},
        {SR::Coordinate::x, -12.5, ScreenRect{-13, 20, 300, 400}},
        {SR::Coordinate::y, -1e12, ScreenRect{10, -65'536, 300, 400}},
        {SR::Coordinate::height, 0, ScreenRect{10, 20, 300, 1}},
        {SR::Coordinate::height, 1e300, ScreenRect{10, 20, 300, 65'536}},
        {SR::Coordinate::width, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {SR::Coordinate::x, std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SR::withCoordinate(r, c.which, c.typed), c.result);
    }
    EXPECT_EQ(SR::fitTitle(ScreenFit::none), "1:1");
    EXPECT_EQ(SR::fitTip(ScreenFit::fill), "It covers the space, cropped");
}
