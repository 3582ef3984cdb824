/*
 * Checks the arithmetic and short texts behind the trim strip, the fade slider, the edge fields
 * and the crop picture, without building a widget. timeAt turns a position into seconds, the two
 * trim functions snap that to the frame grid and return a new trim or nothing, and timelineLayout
 * goes the other way, from seconds to positions. The crop functions work in shares of the picture
 * and turn to pixels only where the file's size is known. Most tests are tables of input and
 * expected result.
 */
#include <gtest/gtest.h>

#include "ui/media/ClipTrimGeometry.h"

// Inside the trim geometry's namespace: a using-directive would reach the other tests of a batch.
namespace lumora::cliptrim {
namespace {

// A 10-second clip at 25 frames per second, drawn 500 wide: 50 points a second.
const FrameGrid tenSeconds(0.04, 10);
constexpr double drawn = 500;

// Position to seconds on this strip: 100.5 becomes 2.01 s.
double at(double x) { return timeAt(x, drawn, tenSeconds.length()); }

// 100.5 is 2.01 s, inside frame 50, so the start becomes 2.00. With an end at 2 s, 98.5 is 1.97 s
// and snaps to 1.96, which leaves one frame. A start at or past the end would keep nothing, so the
// drag returns no trim.
TEST(TrimTimeline, DraggingTheStartSnapsDownToTheFrameUnderThePointer) {
    struct Case { const char* what; ScreenVideoTrim from; double x; std::optional<double> start; };
    const Case cases[] = {
        {"inside a frame", {}, 100.5, 2.00},
        {"on a boundary", {}, 102, 2.04},
        {"left of the strip", {1, 5, 0, 0}, -30, 0.0},
        {"one frame before the end", {0, 2, 0, 0}, 98.5, 1.96},
        {"onto the end: nothing", {0, 2, 0, 0}, 100, std::nullopt},
        {"past the end: nothing", {0, 2, 0, 0}, 300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto moved = trimWithStartAt(tenSeconds, c.from, at(c.x));
        // Compared before use, since a refused drag has no value to read.
        ASSERT_EQ(moved.has_value(), c.start.has_value());
        if (!moved) continue;
        EXPECT_NEAR(moved->start, *c.start, 1e-9);
        EXPECT_EQ(moved->end, c.from.end);
    }
}

// Unlike the start, the end goes to the nearest boundary: 2.01 s becomes 2.00. At the left edge
// with a start of 0 it stops at 0.04 to keep one frame, but with a start of 1 s the drag is
// refused.
TEST(TrimTimeline, DraggingTheEndSnapsToTheNearestBoundaryKeepingAFrame) {
    // Two layers of optional: an empty outer one means that the drag is refused, an empty inner
    // one that the trim has no end and runs to the clip's.
    struct Case { const char* what; ScreenVideoTrim from; double x; std::optional<std::optional<double>> end; };
    const Case cases[] = {
        {"a hair past a boundary", {}, 100.5, 2.00},
        {"past the middle of a frame", {}, 102, 2.04},
        {"to the right edge: to the clip's end", {0, 4, 0, 0}, 500, std::optional<double>()},
        {"to the left edge from 0: one frame", {}, 0, 0.04},
        {"to the left edge from above 0: nothing", {1, std::nullopt, 0, 0}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto moved = trimWithEndAt(tenSeconds, c.from, at(c.x));
        ASSERT_EQ(moved.has_value(), c.end.has_value());
        if (!moved) continue;
        ASSERT_EQ(moved->end.has_value(), c.end->has_value());
        if (moved->end) EXPECT_NEAR(*moved->end, **c.end, 1e-9);
        EXPECT_EQ(moved->start, c.from.start);
    }
}

// At 50 points a second, a part from 2 to 6 s lies between 100 and 300 and leaves 200 shaded on
// the right. The playhead for 2 s is placed at 99, a point left of 100.
TEST(TrimTimeline, LaysOutTheKeptPartShadesAndPlayhead) {
    const TimelineLayout open = timelineLayout(tenSeconds, {}, 2, drawn);
    EXPECT_EQ(open.startX, 0);
    EXPECT_EQ(open.endX, 500);
    EXPECT_EQ(open.rightShade(), 0) << "no end: no right shade";
    EXPECT_EQ(open.playheadX, 99);

    const TimelineLayout part = timelineLayout(tenSeconds, {2, 6, 0, 0}, 0, drawn);
    EXPECT_EQ(part.leftShade(), 100);
    EXPECT_EQ(part.endX, 300);
    EXPECT_EQ(part.rightShade(), 200);
    EXPECT_EQ(part.borderWidth(), 200);
    // 0.01 s would be only half a point wide.
    EXPECT_EQ(timelineLayout(tenSeconds, {5, 5.01, 0, 0}, 0, drawn).borderWidth(), 2) << "never thinner than 2";

    // Positions outside the strip are held to the clip: 900 would be 18 s and gives 10.
    EXPECT_EQ(at(-4), 0);
    EXPECT_EQ(at(900), 10);
    EXPECT_EQ(timeAt(120, drawn, 0), 0) << "a clip of no length";
    EXPECT_EQ(timelineLayout(FrameGrid(0.04, 0), {}, 0, 0).width, 1);
}

// Values go to the nearest quarter, halves upward, and stay within 0 to 5: 1.13 * 4 = 4.52 becomes
// 5 quarters, 1.25. That reads "1.2 s", with two digits. Quarters are exact in binary, so
// comparing with EXPECT_EQ is sound.
TEST(FadeSlider, KeepsQuarterSecondsAndReadsTwoDigits) {
    struct Case { double let; double stored; const char* reads; };
    for (const Case c : {Case{1.13, 1.25, "1.2 s"}, Case{0.12, 0, "None"}, Case{0.125, 0.25, "0.25 s"},
                         Case{0.5, 0.5, "0.5 s"}, Case{2, 2, "2 s"}, Case{7, 5, "5 s"}, Case{-1, 0, "None"},
                         Case{NAN, 0, "None"}}) {
        SCOPED_TRACE(c.let);
        EXPECT_EQ(fadeStep(c.let), c.stored);
        EXPECT_EQ(fadeText(fadeStep(c.let)), QString::fromUtf8(c.reads));
    }
    EXPECT_EQ(fadeText(INFINITY), QStringLiteral("—"));
}

// A size of 0 means unknown and switches from pixels to percentages. Typed values are held between
// 0 and half the picture: 2000 of 1920 pixels and 60 percent both give 0.5. Text that isn't a
// finite number gives nothing.
TEST(EdgeField, ShowsAndTakesPixelsOrPercentages) {
    const QLocale c = QLocale::c();
    EXPECT_EQ(edgeText(0.1, 1920, c), "192");
    EXPECT_EQ(edgeUnit(1920), "px");
    EXPECT_EQ(edgeText(0.1234, 0, c), "12.3");
    EXPECT_EQ(edgeUnit(0), "%");
    EXPECT_EQ(edgeText(NAN, 1920, c), "—");
    EXPECT_EQ(edgeText(1e300, 0, c), "—");

    struct Case { const char* typed; qint64 pixels; std::optional<double> share; };
    const Case cases[] = {
        {"2000", 1920, 0.5}, {"-10", 1920, 0.0}, {"192", 1920, 0.1}, {" 96 ", 1920, 0.05},
        {"60", 0, 0.5}, {"12.5", 0, 0.125}, {"abc", 1920, std::nullopt}, {"", 0, std::nullopt},
        {"inf", 0, std::nullopt}, {"nan", 1920, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        const auto share = edgeShareFromText(QString::fromUtf8(k.typed), k.pixels, c);
        ASSERT_EQ(share.has_value(), k.share.has_value());
        if (share) EXPECT_NEAR(*share, *k.share, 1e-12);
    }
    EXPECT_EQ(edgeText(0.1, 19200, QLocale(QLocale::German)), "1.920") << "the operator's grouping";
}

// 1920 by 1080 in a square of 960 is drawn at half size, 540 high, with (960 - 540) / 2 = 210
// above it. A drag to y = 264 is 54 of those 540 points, so 0.1, or 108 pixels of the file.
TEST(CropPicture, FitsThePictureAndDragsEdgesOntoWholePixels) {
    const QRectF p = pictureRect(1920, 1080, QRectF(0, 0, 960, 960));
    EXPECT_EQ(p, QRectF(0, 210, 960, 540));
    EXPECT_EQ(pictureRect(0, 1080, QRectF(0, 0, 960, 960)), QRectF(0, 0, 960, 960));

    const CropEdges top = cropDraggedTo({}, CropHandle::top, {480, 264}, p, 1920, 1080);
    EXPECT_NEAR(top.top, 0.1, 1e-12);
    EXPECT_EQ(top.pixels(1920, 1080).top, 108);

    // With half taken off the right, dragging the left edge to the middle would leave nothing.
    // Both sides come back to 0.45, which keeps a tenth.
    CropEdges half;
    half.right = 0.5;
    const CropEdges pair = cropDraggedTo(half, CropHandle::left, {480, 400}, p, 0, 0);
    EXPECT_NEAR(pair.left, 0.45, 1e-12);
    EXPECT_NEAR(pair.right, 0.45, 1e-12);

    // The pointer to member lets each row name the edge it checks. 959.7 is 0.3 points from the
    // right, 0.6 pixels of the file, and rounds to one pixel.
    struct Case { CropHandle handle; QPointF at; double CropEdges::*edge; double share; };
    for (const Case c : {Case{CropHandle::bottom, {0, 750 - 54}, &CropEdges::bottom, 0.1},
                         Case{CropHandle::left, {-50, 0}, &CropEdges::left, 0},
                         Case{CropHandle::right, {0, 0}, &CropEdges::right, 0.5},
                         Case{CropHandle::right, {959.7, 0}, &CropEdges::right, 1.0 / 1920}}) {
        SCOPED_TRACE(int(c.handle));
        EXPECT_NEAR(cropDraggedTo({}, c.handle, c.at, p, 1920, 1080).*c.edge, c.share, 1e-12);
    }
    // 100.3 points is 200.6 pixels, between two whole ones, so this fails without rounding.
    const CropEdges snapped = cropDraggedTo({}, CropHandle::left, {100.3, 0}, p, 1920, 1080);
    EXPECT_EQ(snapped.left * 1920, std::round(snapped.left * 1920)) << "a whole pixel of the file";

    const QRectF c = cropRect(p, top);
    EXPECT_EQ(c, QRectF(0, 264, 960, 486));
    EXPECT_EQ(handleHelp(CropHandle::top), "Drag up or down");
    EXPECT_EQ(handleHelp(CropHandle::right), "Drag left or right");
}

TEST(FoundBarsBanner, NamesTheBarsInWords) {
    FoundBars found;
    found.edges.top = found.edges.bottom = 0.1;
    EXPECT_EQ(foundBarsText(found, 1920, 1080), QStringLiteral("Black bars in the file: top and bottom 108 px."));
}

}  // namespace
}  // namespace lumora::cliptrim
