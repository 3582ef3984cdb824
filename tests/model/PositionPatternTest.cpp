/*
 * Checks the paths that patternPoint traces for a phase counted in turns, and the search that goes
 * the other way, from a pan/tilt target back to a phase. A path point has x and y between -1 and
 * 1, and a PanTiltBox turns it into degrees, so several tests run patternPoint and place one after
 * the other. Phases wrap, which is why found phases are compared round the circle rather than by
 * plain subtraction. The pattern names are also read and written as JSON here.
 */
#include "model/look/PositionPattern.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "model/geometry/PanTiltBox.h"

using namespace lumora;
using P = PositionPattern;

namespace {
// Length in degrees between the target and the path's point at this phase, taking pan and tilt as
// flat axes.
double dist(P p, const PanTiltBox& box, const PanTilt& t, double phase) {
    const PatternPoint pt = patternPoint(p, phase);
    const PanTilt at = box.place(pt.x, pt.y);
    return std::hypot(at.pan - t.pan, at.tilt - t.tilt);
}

// Shortest distance between two phases, at most half a turn: for 0.99 and 0.01 the difference is
// 0.98, and the smaller of 0.98 and 0.02 is 0.02.
double turnsApart(double a, double b) {
    const double q = std::abs(a - b) - std::floor(std::abs(a - b));
    return std::min(q, 1 - q);
}
}  // namespace

TEST(PositionPatternPoints, WorkedPoints) {
    // Phase follows the length walked. From the top (0, 1) to the corner (1, -1) is √5, and the
    // whole outline is 2√5 + 2, so the corner comes at about 0.3455.
    const double triangleCorner = std::sqrt(5.0) / (2 * std::sqrt(5.0) + 2);
    // A five-pointed star stretched to fill the box has its lower points at x = sin 144° / sin
    // 72°, which is this number. Its first side is then about 2.093 of 10.259 long, hence phase
    // 0.204 in the table.
    const double g = (std::sqrt(5.0) - 1) / 2;  // 0.618…
    struct Case { P p; double phase; PatternPoint expected; } cases[] = {
        {P::circle, 0, {0, 1}}, {P::circle, 0.25, {1, 0}}, {P::circle, 0.5, {0, -1}}, {P::circle, 0.75, {-1, 0}},
        {P::circle, 1.25, {1, 0}}, {P::circle, -0.75, {1, 0}},
        {P::square, 0, {-1, 1}}, {P::square, 0.125, {0, 1}}, {P::square, 0.3, {1, 0.6}}, {P::square, 0.875, {-1, 0}},
        {P::triangle, 0, {0, 1}}, {P::triangle, triangleCorner, {1, -1}}, {P::triangle, 0.5, {0, -1}},
        {P::diamond, 0.25, {1, 0}}, {P::diamond, 0.625, {-0.5, -0.5}},
        {P::star, 0, {0, 1}}, {P::star, 0.204, {g, -1}},
        {P::figureEight, 0, {0, 0}}, {P::figureEight, 0.125, {std::sin(std::numbers::pi / 4), 1}},
        {P::ballyhoo, 0.25, {-1, 0}},
        {P::sineWave, 0, {-1, 0}}, {P::sineWave, 0.5, {1, 0}},
        {P::spiral, 0, {0, 1}}, {P::spiral, 0.5, {0, -0.15}},
        {P::panSweep, 0.25, {1, 0}}, {P::tiltSweep, 0.25, {0, 1}}, {P::tiltSweep, 0.75, {0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << toJson(c.p).toString().toStdString() << " at " << c.phase);
        const PatternPoint pt = patternPoint(c.p, c.phase);
        // The tolerance is wide because phases such as 0.204 are rounded to three places.
        EXPECT_NEAR(pt.x, c.expected.x, 2e-3);
        EXPECT_NEAR(pt.y, c.expected.y, 2e-3);
    }
}

TEST(PositionPatternPoints, EveryPathStaysInsideTheBoxAndClosesOnItself) {
    for (const auto& entry : positionPatternNames) {
        SCOPED_TRACE(entry.name);
        for (int j = 0; j <= 1000; ++j) {
            const PatternPoint pt = patternPoint(entry.value, j / 1000.0);
            ASSERT_LE(std::abs(pt.x), 1 + 1e-12);
            ASSERT_LE(std::abs(pt.y), 1 + 1e-12);
        }
        // The end is sampled just short of 1, since a phase of exactly 1 may wrap to 0 and would
        // then compare the start with itself.
        const PatternPoint start = patternPoint(entry.value, 0), end = patternPoint(entry.value, 1 - 1e-12);
        EXPECT_NEAR(start.x, end.x, 1e-6);
        EXPECT_NEAR(start.y, end.y, 1e-6);
    }
}

TEST(PositionPatternPoints, PlacedInABox) {
    const PanTiltBox box{0, 100, 0, 50};
    // Place maps -1 to the box's min and 1 to its max: at phase 0.25 the point (1, 0) gives pan
    // 100 and tilt 25, half of 50.
    struct Case { double phase; PanTilt expected; } cases[] = {{0, {50, 50}}, {0.25, {100, 25}}, {0.5, {50, 0}}, {0.75, {0, 25}}};
    for (const auto& c : cases) {
        const PatternPoint pt = patternPoint(P::circle, c.phase);
        const PanTilt at = box.place(pt.x, pt.y);
        EXPECT_NEAR(at.pan, c.expected.pan, 1e-9) << c.phase;
        EXPECT_NEAR(at.tilt, c.expected.tilt, 1e-9) << c.phase;
    }
    // A box whose min exceeds its max runs mirrored.
    EXPECT_EQ((PanTiltBox{100, 0, 0, 50}).place(1, 0).pan, 0);
}

TEST(PositionPatternPoints, NonFinitePhasesDoNotCrash) {
    for (const auto& entry : positionPatternNames) {
        for (double phase : {NAN, INFINITY, -INFINITY}) {
            const PatternPoint pt = patternPoint(entry.value, phase);
            // A result that is not finite passes; what fails is a finite x outside the box.
            EXPECT_FALSE(std::isfinite(pt.x) && std::abs(pt.x) > 1) << entry.name;
        }
    }
}

TEST(PositionPatternNames, LabelsSummariesAndLenientReading) {
    EXPECT_EQ(positionPatternNames.size(), 11u);
    EXPECT_EQ(label(P::figureEight), "Figure eight");
    EXPECT_EQ(summary(P::square), "corner to corner round the box's edge");
    EXPECT_EQ(label(P::tiltSweep), "Tilt sweep");
    EXPECT_EQ(summary(P::spiral), "spirals in to the middle and back out");
    for (const auto& entry : positionPatternNames) {
        EXPECT_EQ(positionPatternFromJson(toJson(entry.value)), entry.value);
        EXPECT_FALSE(label(entry.value).isEmpty());
        EXPECT_FALSE(summary(entry.value).isEmpty());
    }
    // Unknown text falls back to the circle, and case counts, so "Square" is unknown too. A value
    // that is not text throws instead.
    EXPECT_EQ(positionPatternFromJson(QString("zigzag")), P::circle);
    EXPECT_EQ(positionPatternFromJson(QString("Square")), P::circle);
    EXPECT_THROW(positionPatternFromJson(QJsonValue(3)), JsonError);
}

TEST(PositionPatternNearest, FindsTheClosestPointOfThePath) {
    const PanTiltBox box{0, 100, 0, 50};
    // For the square, tilt 40 of 50 is y = 0.6. The right edge runs from y = 1 at phase 0.25 to y
    // = -1 at 0.5, so the target lies a fifth of the way down, at 0.3.
    struct Case { P p; PanTilt target; double expected; } cases[] = {
        {P::circle, {100, 25}, 0.25},        // on the path
        {P::circle, {50, 60}, 0},            // beyond the top
        {P::circle, {-20, 25}, 0.75},        // left of the box
        {P::square, {100, 40}, 0.3},         // on the right edge
        {P::tiltSweep, {50, 50}, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << toJson(c.p).toString().toStdString() << " " << c.target.pan << "," << c.target.tilt);
        const double q = nearestPhase(c.p, box, c.target, std::nullopt);
        EXPECT_GE(q, 0);
        EXPECT_LT(q, 1);
        EXPECT_LT(turnsApart(q, c.expected), 1e-4);
    }
}

TEST(PositionPatternNearest, AHintNearEnoughIsKept) {
    const PanTiltBox box{0, 100, 0, 50};
    // The centre of a round path is equally far from every point: any hint is near enough.
    EXPECT_NEAR(nearestPhase(P::circle, {0, 100, 0, 100}, {50, 50}, 1.3), 0.3, 1e-12);
    // A pan sweep passes its centre twice; the hint chooses which pass.
    const double first = nearestPhase(P::panSweep, box, {50, 25}, 0.1);
    // The sweep is at its far end at 0.25 and crosses the centre at 0 and 0.5; a hint of 0.4 lies
    // nearer the second crossing.
    const double second = nearestPhase(P::panSweep, box, {50, 25}, 0.4);
    EXPECT_LT(turnsApart(first, 0), 1e-6);
    EXPECT_LT(turnsApart(second, 0.5), 1e-6);
    // Far from the hint the closest point wins; the refinement never makes things worse.
    const PanTilt target{90, 45};
    const double q = nearestPhase(P::figureEight, box, target, 0.6);
    // Compares against 720 evenly spaced points, with half a degree allowed for a search that
    // stops at a near enough point.
    for (int j = 0; j < 720; ++j) EXPECT_LE(dist(P::figureEight, box, target, q), dist(P::figureEight, box, target, j / 720.0) + 0.5);
}
