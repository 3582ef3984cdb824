/*
 * Compares two quick numeric helpers, the fractional part and the clamp to 0 to 1, with slower
 * reference forms over edge values: signed zeros, neighbours of whole numbers, huge values,
 * infinities and NaN.
 */
#include "model/core/Numbers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace lumora;

// The fast floor must agree with std::floor's fraction everywhere, and stay in [0, 1).
TEST(Numbers, FractionAgreesWithTheFloorAndStaysBelowOne) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 0.25, -0.25, 1.0, -1.0, 2.75, -2.75, std::nextafter(1.0, 0.0),
                             -std::nextafter(0.0, 1.0), std::nextafter(-1.0, 0.0), 1e15 + 0.5, -1e15 - 0.5,
                             8.999999999999998e15, -8.999999999999998e15, 9e15, -9e15, 1e300, -1e300, inf, -inf,
                             std::numeric_limits<double>::quiet_NaN(), 123456.789, -123456.789};
    for (const double v : values) {
        SCOPED_TRACE(v);
        // For the smallest negative double the floor is -1 and the difference rounds up to exactly
        // 1, outside the promised range. Infinities and NaN give NaN here. In both cases the
        // comparison below fails and 0 is expected.
        const double reference = v - std::floor(v);
        const double f = num::fraction(v);
        EXPECT_TRUE(f >= 0 && f < 1);
        if (reference < 1) EXPECT_EQ(f, reference);
        else EXPECT_EQ(f, 0.0);  // a hair below a whole number, or NaN
    }
}

TEST(Numbers, ClampIntoZeroToOneAgreesWithTheGeneralClamp) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double v : {-inf, -1.0, -1e-300, -0.0, 0.0, 1e-300, 0.25, 0.999999, 1.0, 1.5, inf,
                           std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(testing::Message() << v);
        const double want = num::clamp(v, 0, 1);
        EXPECT_EQ(num::clamp01(v), want);
        // -0.0 equals 0.0 under EXPECT_EQ, so the sign needs its own check.
        EXPECT_EQ(std::signbit(num::clamp01(v)), std::signbit(want));
    }
}
