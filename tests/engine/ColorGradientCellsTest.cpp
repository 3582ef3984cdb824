/*
 * Checks where a colour gradient places the cells of one fixture, and which colour a place then
 * gets. cellPlaces turns a fixture's layout and a direction into one number per cell, and
 * styledColor turns such a number, or an index, into a colour from a list of stops. The two are
 * tested apart, with positions given by hand for the colours.
 */
#include "engine/ColorGradientCells.h"

#include <gtest/gtest.h>

#include "fixtures/CellPlaces.h"

using namespace lumora;
using ColorGradient::Direction;
using ColorGradient::Style;

namespace {

void expectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A wrong count has to end the helper here, since the loop indexes expected by the size of
    // actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "cell " << i + 1;
}

FixtureProfile::Physical ring() {
    FixtureProfile::Physical p;
    p.shape = CellShape::standard(CellShape::Kind::donut, 24);
    return p;
}

}  // namespace

TEST(ColorGradientCellPlaces, Table) {
    FixtureProfile::Physical bar;  // cells in a row along x
    FixtureProfile::Physical grid;
    grid.columns = 2;
    struct Case {
        const char* what;
        FixtureProfile::Physical physical;
        int cells;
        Direction direction;
        std::vector<double> expected;
    } cases[] = {
        {"a row round itself is spread evenly", bar, 5, Direction::around, {0, 0.2, 0.4, 0.6, 0.8}},
        {"a row out from its middle", bar, 5, Direction::middleOut, {1, 0.5, 0, 0.5, 1}},
        {"other directions count as out from the middle", bar, 5, Direction::leftToRight, {1, 0.5, 0, 0.5, 1}},
        {"a single cell", bar, 1, Direction::around, {0}},
        {"a single cell out from the middle", bar, 1, Direction::middleOut, {0}},
        {"no cells still has its one place", bar, 0, Direction::middleOut, {0}},
        {"a grid round itself from the top towards +x", grid, 4, Direction::around, {0.875, 0.125, 0.625, 0.375}},
        {"a grid's corners are all at the rim", grid, 4, Direction::middleOut, {1, 1, 1, 1}},
    };
    // Places around are fractions of a turn: the grid's second cell, top towards +x, is at 45
    // degrees, so 45 / 360 = 0.125. Five cells in a row step by 1/5 and stop at 0.8, because 1
    // would be the same place as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectValues(ColorGradient::cellPlaces(c.physical, c.cells, c.direction), c.expected);
    }
}

TEST(ColorGradientCellPlaces, AShapedFixtureUsesItsPlaces) {
    const FixtureProfile::Physical p = ring();
    // The expected places come from the shape fitted to the same 24 cells, so cellPlaces must pass
    // them on in the same order.
    const auto places = computePlaces(p.shape->fitted(24));
    std::vector<double> around, radial;
    for (const auto& place : places) {
        around.push_back(place.around);
        radial.push_back(place.radial);
    }
    expectValues(ColorGradient::cellPlaces(p, 24, Direction::around), around);
    expectValues(ColorGradient::cellPlaces(p, 24, Direction::middleOut), radial);
    // The runs are refitted to the count asked for.
    EXPECT_EQ(ColorGradient::cellPlaces(p, 30, Direction::around).size(), 30u);
}

TEST(ColorGradientStyledColor, Table) {
    const RGB red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    const std::vector<RGB> stops{red, green, blue};
    struct Case {
        const char* what;
        std::vector<RGB> stops;
        Style style;
        Direction direction;
        double position;
        size_t index;
        RGB expected;
    } cases[] = {
        {"blend clamps across the stage", stops, Style::blend, Direction::leftToRight, 5.0 / 6, 0, {0, 1.0 / 3, 2.0 / 3}},
        {"blend wraps round each fixture", stops, Style::blend, Direction::around, 5.0 / 6, 0, {0.5, 0, 0.5}},
        {"bands", stops, Style::bands, Direction::around, 0.34, 0, green},
        {"alternate goes by index", stops, Style::alternate, Direction::leftToRight, 0.9, 4, green},
        {"no stops are white", {}, Style::alternate, Direction::leftToRight, 0.5, 3, {1, 1, 1}},
    };
    // Across the stage three stops span two steps, so 5/6 lands at 1.67, two thirds of the way
    // from green to blue. Around a fixture a third step leads back to red, so 5/6 lands at 2.5,
    // halfway from blue to red. Bands take the whole part of 0.34 * 3 = 1.02, and alternate takes
    // 4 modulo 3, both giving green.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RGB got = ColorGradient::styledColor(c.stops, c.style, c.direction, c.position, c.index);
        EXPECT_NEAR(got.r, c.expected.r, 1e-12);
        EXPECT_NEAR(got.g, c.expected.g, 1e-12);
        EXPECT_NEAR(got.b, c.expected.b, 1e-12);
    }
}
