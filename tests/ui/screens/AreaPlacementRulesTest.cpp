/*
 * Checks how one typed number changes an area's placement. The functions take a placement and
 * return an optional copy: a value means the edit is accepted, perhaps limited or wrapped, and
 * nullopt means the input is refused and nothing should change. Sizes, angles and the middle are
 * tested separately from one shared starting placement, and the size and angle tests also check
 * that fields the edit did not name stay as they were.
 */
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "ui/screens/editor/AreaPlacementRow.h"

namespace lumora::areaplacementtest {

namespace APR = AreaPlacementRules;

// Width and height differ, as do the three centre coordinates, so an edit that lands in the wrong
// field shows up as a failed comparison.
const ScreenAreaPlacement kPlaced{{1, 2, -3}, 1.8, 4.05, 10, 0, 0};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AreaPlacementRules, SizesBelowACentimetreAndUnreadableTextChangeNothing) {
    struct Case {
        APR::Size which;
        double typed;
        std::optional<double> stored;
    };
    // The lower bound is exclusive: exactly 0.01 is refused and 0.02 is kept. Too large a finite
    // number is limited instead, 1e12 to 1000, but infinity is refused like NaN.
    const Case cases[] = {
        {APR::Size::height, 0.005, std::nullopt}, {APR::Size::height, 0.01, std::nullopt},
        {APR::Size::width, 0, std::nullopt},      {APR::Size::width, -2, std::nullopt},
        {APR::Size::width, kNaN, std::nullopt},   {APR::Size::width, kInf, std::nullopt},
        {APR::Size::width, 0.02, 0.02},           {APR::Size::height, 3.5, 3.5},
        {APR::Size::width, 1e12, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.which) << " " << c.typed);
        const auto p = APR::withSize(kPlaced, c.which, c.typed);
        // Both optionals are read below, so they must agree on having a value first. A mismatch
        // ends the whole test, not just this case.
        ASSERT_EQ(p.has_value(), c.stored.has_value());
        if (!p) continue;
        EXPECT_EQ(c.which == APR::Size::width ? p->width : p->height, *c.stored);
        EXPECT_EQ(c.which == APR::Size::width ? p->height : p->width,
                  c.which == APR::Size::width ? kPlaced.height : kPlaced.width);
        EXPECT_EQ(p->center, kPlaced.center);
    }
}

TEST(AreaPlacementRules, AnglesKeepTheRemainderWithTheirSign) {
    struct Case {
        APR::Angle which;
        double typed;
        std::optional<double> stored;
    };
    // Whole turns of 360 are dropped and the sign stays: 400 leaves 40, -370 leaves -10, and -90
    // is not rewritten as 270.
    const Case cases[] = {
        {APR::Angle::yaw, 400, 40},   {APR::Angle::yaw, -90, -90},     {APR::Angle::pitch, -370, -10},
        {APR::Angle::roll, 720, 0},   {APR::Angle::roll, kNaN, std::nullopt}, {APR::Angle::pitch, kInf, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.which) << " " << c.typed);
        const auto p = APR::withAngle(kPlaced, c.which, c.typed);
        ASSERT_EQ(p.has_value(), c.stored.has_value());
        if (!p) continue;
        const double got = c.which == APR::Angle::yaw ? p->yaw : c.which == APR::Angle::pitch ? p->pitch : p->roll;
        EXPECT_EQ(got, *c.stored);
        EXPECT_EQ(p->width, kPlaced.width);
    }
}

TEST(AreaPlacementRules, TheMiddleTakesEachTypedAxisAndNothingUnreadable) {
    EXPECT_EQ(APR::withCentre(kPlaced, 0, -1.5)->center, (Vec3{-1.5, 2, -3}));
    EXPECT_EQ(APR::withCentre(kPlaced, 1, 0)->center, (Vec3{1, 0, -3}));
    EXPECT_EQ(APR::withCentre(kPlaced, 2, 4.25)->center, (Vec3{1, 2, 4.25}));
    // Axes 0, 1 and 2 are x, y and z. A coordinate is limited to 1000 like a size, but zero and
    // negative values are valid here.
    EXPECT_EQ(APR::withCentre(kPlaced, 2, 1e9)->center.z, 1000);
    EXPECT_EQ(APR::withCentre(kPlaced, 0, kNaN), std::nullopt);
    EXPECT_EQ(APR::withCentre(kPlaced, 3, 1), std::nullopt);
}

TEST(AreaPlacementRules, EachAngleSaysWhichWayItTurns) {
    EXPECT_EQ(APR::angleHelp(APR::Angle::yaw), "Degrees about the vertical: 0 faces the audience, 90 faces their right");
    EXPECT_EQ(APR::angleHelp(APR::Angle::pitch),
              "Degrees its face tips up. Below 0 tips its top toward the audience, facing down.");
    EXPECT_EQ(APR::angleHelp(APR::Angle::roll), "Degrees turned about the way it faces, clockwise as seen from in front");
}

}  // namespace lumora::areaplacementtest
