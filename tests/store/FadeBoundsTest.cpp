/*
 * Checks how fade times are kept in range, both for fades from outside and for the time of a live
 * change, including NaN and infinity.
 */
#include "store/FadeBounds.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace lumora;

// An infinite fade becomes 0, not the maximum, while a finite 1e300 is cut to maxSeconds.
TEST(FadeBounds, FadesFromOutsideAreZeroWhenNotARealDurationAndNeverLongerThanTheBound) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in, out;
    } cases[] = {{std::nan(""), 0}, {inf, 0}, {-inf, 0}, {-2, 0}, {-0.0, 0}, {0, 0}, {2.5, 2.5},
                 {fades::maxSeconds, fades::maxSeconds}, {fades::maxSeconds + 1, fades::maxSeconds}, {1e300, fades::maxSeconds}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fades::bounded(c.in), c.out);
    }
}

// Unlike a fade from outside, an infinite live change time gives 30. The override isn't held to
// 30: 45 stays 45.
TEST(FadeBounds, TheLiveChangeTimeIsUsedWithinZeroToThirtySecondsAndAnOverrideWinsBounded) {
    EXPECT_EQ(fades::pushFade(std::nullopt, 45), 30);
    EXPECT_EQ(fades::pushFade(std::nullopt, -2), 0);
    EXPECT_EQ(fades::pushFade(std::nullopt, std::nan("")), 0);
    EXPECT_EQ(fades::pushFade(std::nullopt, std::numeric_limits<double>::infinity()), 30);
    EXPECT_EQ(fades::pushFade(0.0, 5), 0);
    EXPECT_EQ(fades::pushFade(45.0, 5), 45);
    EXPECT_EQ(fades::pushFade(std::nan(""), 5), 0);
    EXPECT_EQ(fades::pushFade(-1.0, 5), 0);
}
