/*
 * Checks the geometry behind editing areas on a canvas with the pointer, without a widget. A
 * gesture runs through begin, which picks resize, move or draw and updates the selection, then
 * update, which computes the rectangle, then end, which decides whether to commit, add or do
 * nothing. Pointer positions are in view points and rectangles in canvas pixels, with the scale s
 * between them, so thresholds given in points cover more pixels as s shrinks. Snapping, scale,
 * labels and hatching are also tested directly.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui/screens/editor/CanvasAreasRules.h"

using namespace lumora;

namespace {

namespace A = CanvasAreasRules;

ScreenArea rulesArea(const char* id, ScreenRect rect) {
    ScreenArea a;
    a.id = id;
    a.name = id;
    a.rect = rect;
    return a;
}

// 1000 x 500 canvas: "left" at (0, 0, 200, 200), "right" at (500, 100, 200, 200) on top of nothing.
ScreenCanvas rulesCanvas() {
    ScreenCanvas c;
    c.id = "wall";
    c.size = {1000, 500};
    c.areas = {rulesArea("left", {0, 0, 200, 200}), rulesArea("right", {500, 100, 200, 200})};
    return c;
}

struct Gesture {
    QPointF from;
    QPointF to;
};

// A press, one move and a release, at scale s.
A::Ending dragOn(const ScreenCanvas& canvas, std::optional<QString>& selected, Gesture g, double s,
                 A::Drag* seen = nullptr) {
    // begin must come first, since it sets the kind and may change selected. The drag is copied to
    // seen before end, which receives the pointer's travel in view points, not canvas pixels, so
    // the click threshold does not depend on the scale.
    A::Drag drag = A::begin(canvas, selected, g.from, s);
    A::update(drag, canvas, g.to, s);
    if (seen) *seen = drag;
    return A::end(drag, g.to - g.from);
}

}  // namespace

TEST(CanvasAreasRules, APressChoosesAHandleThenTheTopmostAreaThenDrawing) {
    ScreenCanvas canvas = rulesCanvas();
    // "over" lies on top of left's bottom-right corner.
    canvas.areas.push_back(rulesArea("over", {150, 150, 100, 100}));
    struct Case {
        const char* name;
        std::optional<QString> selected;
        QPointF press;
        A::Drag::Kind kind;
        QString id;
        int corner;
        std::optional<QString> selectedAfter;
    };
    // Left's bottom-right corner is at (200, 200), so a press at (203, 203) still grabs corner 2
    // although "over" covers that point. With nothing selected there are no handles, and (198,
    // 198) goes to "over", which comes later in the list and so lies on top. Right edges are
    // exclusive: x = 200 is already outside left.
    const Case cases[] = {
        {"a handle of the selected area wins over an area on top", QString("left"), {203, 203}, A::Drag::Kind::resize, "left", 2, QString("left")},
        {"near a corner of an unselected area moves the topmost", std::nullopt, {198, 198}, A::Drag::Kind::move, "over", 0, QString("over")},
        {"inside an area selects and moves it", QString("right"), {20, 20}, A::Drag::Kind::move, "left", 0, QString("left")},
        {"the right edge is outside", std::nullopt, {200, 20}, A::Drag::Kind::draw, "", 0, std::nullopt},
        {"free canvas clears the selection and draws", QString("left"), {900, 400}, A::Drag::Kind::draw, "", 0, std::nullopt},
        {"a selected id naming no area is ignored", QString("gone"), {20, 20}, A::Drag::Kind::move, "left", 0, QString("left")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // begin writes to the selection, so it gets a copy and the table stays const.
        std::optional<QString> selected = c.selected;
        const A::Drag drag = A::begin(canvas, selected, c.press, 1);
        EXPECT_EQ(drag.kind, c.kind);
        EXPECT_EQ(drag.id, c.id);
        // The corner has a meaning only for a resize.
        if (c.kind == A::Drag::Kind::resize) EXPECT_EQ(drag.corner, c.corner);
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_FALSE(drag.rect);
    }
}

TEST(CanvasAreasRules, DragsEndInACommitAnAddOrNothing) {
    struct Case {
        const char* name;
        Gesture gesture;
        double s;
        A::Ending::Kind kind;
        ScreenRect rect;
    };
    // A press has to travel more than 3 points to count as a drag. At 3.1 the move commits, yet
    // the rectangle is unchanged because x = 3.1 snaps back to the canvas edge at 0. Drawing also
    // needs at least 4 pixels each way: 3 x 10 travels far enough but is too narrow. Drawing to
    // (1200, 700) is cut at the canvas corner (1000, 500), leaving 100 x 100.
    const Case cases[] = {
        {"a click on an area commits nothing", {{20, 20}, {20, 20}}, 1, A::Ending::Kind::nothing, {}},
        {"exactly 3 points commits nothing", {{20, 20}, {23, 20}}, 1, A::Ending::Kind::nothing, {}},
        {"just over 3 points commits", {{20, 20}, {23.1, 20}}, 1, A::Ending::Kind::commit, {0, 0, 200, 200}},
        {"a click on free canvas adds nothing", {{900, 400}, {900, 400}}, 1, A::Ending::Kind::nothing, {}},
        {"3 x 10 drawn is dropped", {{900, 400}, {903, 410}}, 1, A::Ending::Kind::nothing, {}},
        {"4 x 4 drawn is added", {{900, 400}, {904, 404}}, 1, A::Ending::Kind::add, {900, 400, 4, 4}},
        {"drawn backwards is a positive rectangle", {{900, 400}, {850, 350}}, 1, A::Ending::Kind::add, {850, 350, 50, 50}},
        {"drawing stops at the canvas", {{900, 400}, {1200, 700}}, 1, A::Ending::Kind::add, {900, 400, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> selected;
        const A::Ending e = dragOn(rulesCanvas(), selected, c.gesture, c.s);
        EXPECT_EQ(e.kind, c.kind);
        if (c.kind != A::Ending::Kind::nothing) {
            EXPECT_EQ(e.rect, c.rect);
        }
    }
}

TEST(CanvasAreasRules, MovesSnapWithinSixPointsAndStayOnTheCanvas) {
    struct Case {
        const char* name;
        double s;
        QPointF to;  // press at left's middle, (100, 100) canvas pixels
        ScreenRect rect;
    };
    // Six points at s = 0.5 are 12 pixels, and the distance must be below that. Moving 289 pixels
    // puts left's right edge at 489, 11 short of 500, so x becomes 300. Moving 288 leaves it
    // exactly 12 short, so x stays 288. At full scale the largest x is 1000 - 200 = 800.
    const Case cases[] = {
        // At s = 0.5 the threshold is 12 px: left's right edge 11 px short of right's left edge.
        {"11 px short snaps flush", 0.5, {50 + 289 * 0.5, 50}, {300, 0, 200, 200}},
        {"12 px short stays, rounded", 0.5, {50 + 288 * 0.5, 50}, {288, 0, 200, 200}},
        {"past the canvas's right edge stops at it", 1, {2000, 100}, {800, 0, 200, 200}},
        {"above the top stops at 0", 1, {100, -300}, {0, 0, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> selected;
        const A::Ending e = dragOn(rulesCanvas(), selected, {{100 * c.s, 100 * c.s}, c.to}, c.s);
        EXPECT_EQ(e.kind, A::Ending::Kind::commit);
        EXPECT_EQ(e.id, QStringLiteral("left"));
        EXPECT_EQ(e.rect, c.rect);
    }

    // An area wider than the canvas has no valid range to move in: its largest x would be 1000 -
    // 1500 = -500. It has to stay at 0 and keep its width.
    ScreenCanvas wide = rulesCanvas();
    wide.areas = {rulesArea("huge", {0, 0, 1500, 100})};
    std::optional<QString> selected;
    EXPECT_EQ(dragOn(wide, selected, {{50, 50}, {300, 50}}, 1).rect, (ScreenRect{0, 0, 1500, 100}));
}

TEST(CanvasAreasRules, ResizesByCornerAndFlipsPastTheOpposite) {
    struct Case {
        const char* name;
        int corner;  // of right (500, 100, 200, 200)
        QPointF by;
        ScreenRect rect;
    };
    // The opposite corner stays fixed. Dragging corner 2 from (700, 300) to (400, 50) passes the
    // fixed (500, 100), so the result is normalized to 100 x 50 at (400, 50). Corner 1 reaches x =
    // 996 and snaps to 1000. Corner 3 would reach (-400, 1200) and is held at (0, 500).
    const Case cases[] = {
        {"corner 2 out", 2, {50, 20}, {500, 100, 250, 220}},
        {"corner 0 in", 0, {30, 40}, {530, 140, 170, 160}},
        {"corner 2 past the top-left flips", 2, {-300, -250}, {400, 50, 100, 50}},
        {"corner 1 snaps to the canvas's right edge", 1, {296, 0}, {500, 100, 500, 200}},
        {"corner 3 stops at the canvas", 3, {-900, 900}, {0, 100, 700, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenCanvas canvas = rulesCanvas();
        const ScreenRect r = canvas.areas[1].rect;
        // Corners are numbered from the top left, then top right, bottom right and bottom left.
        // The press lands exactly on one, and the area is already selected so that its handles
        // respond.
        const QPointF corners[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        std::optional<QString> selected = QString("right");
        A::Drag drag;
        const A::Ending e = dragOn(canvas, selected, {corners[c.corner], corners[c.corner] + c.by}, 1, &drag);
        EXPECT_EQ(drag.kind, A::Drag::Kind::resize);
        EXPECT_EQ(e.rect, c.rect);
    }
}

TEST(CanvasAreasRules, SnapsToTheNearestCandidateElseRounds) {
    // Deliberately unsorted, since the nearest candidate must win wherever it stands: 203 is 3
    // from 200 but 2 from 205.
    const std::vector<double> candidates{0, 1000, 200, 205};
    EXPECT_DOUBLE_EQ(A::snapped(203, candidates, 1), 205);
    EXPECT_DOUBLE_EQ(A::snapped(202.5, candidates, 1), 200);  // equal distance: the earlier
    EXPECT_DOUBLE_EQ(A::snapped(212.5, candidates, 1), 213);  // rounded half away from zero
    // 994.5 is 5.5 from 1000 and snaps; 993.5 is 6.5 away and only rounds, until half scale widens
    // the reach.
    EXPECT_DOUBLE_EQ(A::snapped(994.5, candidates, 1), 1000);
    EXPECT_DOUBLE_EQ(A::snapped(993.5, candidates, 1), 994);
    EXPECT_DOUBLE_EQ(A::snapped(993.5, candidates, 0.5), 1000);  // 12 px at half scale
}

TEST(CanvasAreasRules, AScaleOfZeroChangesNothing) {
    std::optional<QString> selected;
    A::Drag drag = A::begin(rulesCanvas(), selected, {20, 20}, 1);
    // A zero scale cannot convert points to pixels, so update must leave the rectangle empty.
    A::update(drag, rulesCanvas(), {80, 80}, 0);
    EXPECT_FALSE(drag.rect);
    ScreenCanvas flat = rulesCanvas();
    // With a height of 0 only the width can give a scale: 192 / 1920 = 0.1.
    flat.size = {1920, 0};
    EXPECT_DOUBLE_EQ(A::scale(192, 108, flat.size), 0.1);
}

TEST(CanvasAreasRules, LabelsOnlyWhereTheyFit) {
    ScreenArea a = rulesArea("Left", {});
    // Both limits are exclusive: the width must exceed 40 and the height 18.
    EXPECT_EQ(A::label(a, {0, 0, 41, 19}), QStringLiteral("Left"));
    EXPECT_FALSE(A::label(a, {0, 0, 40, 19}));
    EXPECT_FALSE(A::label(a, {0, 0, 41, 18}));
    a.placement = ScreenAreaPlacement{};
    // A placed area gets the longer label only above a width of 90; at 90 it falls back to the
    // plain name instead of losing its label.
    EXPECT_EQ(A::label(a, {0, 0, 90, 19}), QStringLiteral("Left"));
    EXPECT_EQ(A::label(a, {0, 0, 91, 19}), QStringLiteral("Left \u00B7 own place"));
}

TEST(CanvasAreasRules, TheHatchIsClippedToThePictureAndCapped) {
    // A small area: every ninth offset while k < w + h, as the pattern goes.
    const std::vector<QLineF> small = A::hatch({10, 10, 30, 20}, {0, 0, 500, 300});
    EXPECT_EQ(small.size(), 6u);  // k = 0, 9, 18, 27, 36, 45
    for (const QLineF& l : small) {
        EXPECT_GE(l.x1(), 10 - 1e-9);
        EXPECT_LE(l.x1(), 40 + 1e-9);
        EXPECT_GE(l.y2() - l.y1(), 0);
    }
    // An area of a billion pixels: only the lines over the picture, each cut to it.
    const std::vector<QLineF> huge = A::hatch({0, 0, 1e9, 1e9}, {0, 0, 500, 300});
    // The picture, not the area, bounds the count: offsets run below 500 + 300 = 800, giving 88 +
    // 1 = 89 lines. Work must not grow with the area's size.
    EXPECT_EQ(huge.size(), size_t(std::floor(800.0 / 9)) + 1);
    for (const QLineF& l : huge) {
        EXPECT_TRUE(QRectF(-1e-6, -1e-6, 500 + 2e-6, 300 + 2e-6).contains(l.p1()));
        EXPECT_TRUE(QRectF(-1e-6, -1e-6, 500 + 2e-6, 300 + 2e-6).contains(l.p2()));
    }
    // A picture this large would call for about 2,000,000 / 9, or 222,000, lines, so the fixed cap
    // has to apply as well as clipping.
    EXPECT_LE(A::hatch({0, 0, 1e9, 1e9}, {0, 0, 1e6, 1e6}).size(), size_t(A::kMostHatchLines));
    EXPECT_TRUE(A::hatch({600, 0, 10, 10}, {0, 0, 500, 300}).empty());
}
