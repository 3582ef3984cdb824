/*
 * Checks two rules for edge columns by calling them directly with plain values, without building a
 * widget. One turns a single typed number into a complete request, the other decides whether a
 * canvas is offered a starting arrangement.
 */
#include <limits>

#include <gtest/gtest.h>

#include "ui/screens/editor/EdgeColumnsRow.h"

using namespace lumora;

TEST(EdgeColumnsRules, AFieldsEditHoldsItsNumberAndKeepsTheOthers) {
    namespace E = EdgeColumnsRules;
    // The two values a field does not touch come back from here: typing a width of 500 gives 3,
    // 500, 0.
    const EdgeColumnLayout present{3, 128, 0, {}};
    struct Case {
        const char* name;
        E::Field field;
        double typed;
        std::optional<E::Ask> ask;
    };
    const Case cases[] = {
        {"0 columns gives 1", E::Field::perSide, 0, E::Ask{1, 128, 0}},
        {"20 gives 12", E::Field::perSide, 20, E::Ask{12, 128, 0}},
        {"2.5 gives 3", E::Field::perSide, 2.5, E::Ask{3, 128, 0}},
        {"a huge count is held before it is an integer", E::Field::perSide, 1e300, E::Ask{12, 128, 0}},
        {"a negative width is 0", E::Field::width, -5, E::Ask{3, 0, 0}},
        {"a width", E::Field::width, 500, E::Ask{3, 500, 0}},
        {"a gap", E::Field::gap, 2000, E::Ask{3, 128, 2000}},
        {"a huge gap is held", E::Field::gap, 1e12, E::Ask{3, 128, 65'536}},
        {"no number sends nothing", E::Field::gap, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(E::edit(present, c.field, c.typed), c.ask);
    }
}

TEST(EdgeColumnsRules, OnlyAWideCanvasWithoutColumnsIsOfferedTheStart) {
    ScreenCanvas c;
    c.size = {1920, 1080};
    EXPECT_FALSE(EdgeColumnsRules::offersStart(c));
    c.size = {2304, 768};
    EXPECT_TRUE(EdgeColumnsRules::offersStart(c));
    // The same canvas object goes on, so this call alone withdraws the offer made at 2304 x 768.
    c.setMainWithEdgeColumns();
    EXPECT_FALSE(EdgeColumnsRules::offersStart(c));
}
