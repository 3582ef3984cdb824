/*
 * Checks how colours are spread over fixtures and their cells, and how paints driven by faders add
 * up in the live look. The work goes from positions to places between 0 and 1, from places and
 * colour stops to one colour per fixture or cell, and from there into fixture states that share a
 * gradient id. A CellRef with cell 0 stands for a whole fixture, and cells count from 1. The fader
 * tests send controller moves through BuskRig and read back the live state and status text.
 */
#include <gtest/gtest.h>

#include "BuskRig.h"
#include "model/look/FixtureState.h"

namespace lumora::test {
namespace {

// The number serves twice, as the source of the fixture id and as the value that selection order
// sorts by. The entries keep the order of the input.
std::vector<GradientEntry> entriesAt(const std::vector<std::pair<double, int>>& xAndNumber) {
    std::vector<GradientEntry> out;
    for (const auto& [x, number] : xAndNumber) out.push_back({CellRef{idOf(number), 0}, Vec3{x, 0, 0}, double(number)});
    return out;
}

TEST(ShowStorePainting, PlacesAlongADirection) {
    using D = ColorGradient::Direction;
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> xAndNumber;
        D direction;
        std::vector<double> places;  // by entry
    };
    // Places are scaled by distance, not by rank: x 0 between −2 and 4 gives 2/6 = 1/3, and number
    // 2 between 1 and 10 gives 1/9. When the x values are all equal there is no span to divide by,
    // so the numbers spread the entries evenly. A single entry gets 0.
    const Case cases[] = {
        {"left to right", {{-2, 1}, {0, 2}, {4, 3}}, D::leftToRight, {0, 1.0 / 3, 1}},
        {"centre out by |x|", {{-2, 1}, {0, 2}, {4, 3}}, D::centerOut, {0.5, 0, 1}},
        {"same x: evenly by number", {{1, 4}, {1, 2}, {1, 1}, {1, 3}}, D::leftToRight, {1, 1.0 / 3, 0, 2.0 / 3}},
        {"selection order by number", {{5, 1}, {0, 2}, {9, 10}}, D::selectionOrder, {0, 1.0 / 9, 1}},
        {"one entry", {{7, 1}}, D::leftToRight, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = entriesAt(c.xAndNumber);
        const auto places = ShowStore::gradientPlaces(entries, c.direction);
        ASSERT_EQ(places.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_NEAR(places.at(entries[i].ref), c.places[i], 1e-12) << i;
    }
}

TEST(ShowStorePainting, AroundPlacesLieInAHalfOpenTurn) {
    std::vector<GradientEntry> entries;
    // Starting at the top and going by way of +x, each point is a quarter turn on. The last gets
    // 0.75, not 1, because 1 would be the same spot on the circle as 0.
    const Vec3 at[] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) entries.push_back({CellRef{idOf(i + 1), 0}, at[i], double(i + 1)});
    const auto places = ShowStore::gradientPlaces(entries, ColorGradient::Direction::around);
    const double expected[] = {0, 0.25, 0.5, 0.75};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(places.at(entries[size_t(i)].ref), expected[i], 1e-12);
}

TEST(ShowStorePainting, BandsAndAlternateColours) {
    BuskRig rig(0);
    const RGB A{1, 0, 0}, B{0, 1, 0}, C{0, 0, 1};
    // Places equal x over 0...1.
    std::vector<PatchedFixture> fixtures;
    const double xs[] = {0, 0.33, 0.34, 0.99, 1};
    for (int i = 0; i < 5; ++i) {
        PatchedFixture f = patched(i + 1, "par");
        f.position.x = xs[i];
        fixtures.push_back(f);
    }
    const auto bands = rig.store().paintTargets({A, B, C}, ColorGradient::Direction::leftToRight,
                                                ColorGradient::Style::bands, fixtures, {});
    // With three colours each band is a third wide: 0.33 × 3 = 0.99 is still in the first, 0.34 ×
    // 3 = 1.02 is in the second. A place of exactly 1 would give a fourth band, so it has to count
    // in the last.
    const RGB expected[] = {A, A, B, C, C};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bands.at(CellRef{idOf(i + 1), 0}), expected[i]) << xs[i];

    // Alternate runs in left-to-right order, whatever the fixture numbers.
    std::vector<PatchedFixture> shuffled = fixtures;
    // The ids stay as they were, so the lookups still work. These numbers tell the two orders
    // apart: taken by number, the colours would come out as A, A, A, B, B from left to right.
    const int numbers[] = {5, 3, 1, 4, 2};
    for (int i = 0; i < 5; ++i) shuffled[size_t(i)].number = numbers[i];
    const auto alternate = rig.store().paintTargets({A, B}, ColorGradient::Direction::leftToRight,
                                                    ColorGradient::Style::alternate, shuffled, {});
    const RGB turns[] = {A, B, A, B, A};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(alternate.at(CellRef{idOf(i + 1), 0}), turns[i]) << i;

    const auto none = rig.store().paintTargets({}, ColorGradient::Direction::leftToRight,
                                               ColorGradient::Style::blend, fixtures, {});
    // With no stops there is nothing to blend, and the fixtures get white.
    EXPECT_EQ(none.at(CellRef{idOf(3), 0}), (RGB{1, 1, 1}));
}

TEST(ShowStorePainting, CellsAndTheCellFilter) {
    BuskRig rig(2);
    ShowFile show = rig.store().show();
    // The bar's profile goes into the show with the fixture, so that the store can split it into
    // cells.
    show.profiles[barProfile().id] = barProfile();
    PatchedFixture bar = patched(5, "bar", 2, 1);
    bar.position.x = 3;
    show.fixtures.push_back(bar);
    rig.store().setShow(show);
    const std::vector<PatchedFixture> fixtures = rig.store().show().fixtures;
    const std::vector<RGB> stops{{1, 0, 0}, {0, 0, 1}};
    const auto all = rig.store().paintTargets(stops, ColorGradient::Direction::leftToRight,
                                              ColorGradient::Style::blend, fixtures, {});
    EXPECT_EQ(all.size(), 2u + 3u) << "two pars whole and the bar's three cells";
    EXPECT_FALSE(all.contains(CellRef{idOf(5), 0}));

    const auto filtered = rig.store().paintTargets(stops, ColorGradient::Direction::leftToRight,
                                                   ColorGradient::Style::blend, fixtures, {{idOf(5), {2}}});
    ASSERT_EQ(filtered.size(), 1u) << "a single-cell fixture takes nothing under a cell filter";
    EXPECT_TRUE(filtered.contains(CellRef{idOf(5), 2}));

    // Middle-out: the bar's cells take their places from its own layout.
    const auto middle = rig.store().paintTargets(stops, ColorGradient::Direction::middleOut,
                                                 ColorGradient::Style::blend, fixtures, {});
    EXPECT_EQ(middle.at(CellRef{idOf(5), 1}), middle.at(CellRef{idOf(5), 3})) << "cells 1 and 3 are as far out";
    EXPECT_NE(middle.at(CellRef{idOf(5), 1}), middle.at(CellRef{idOf(5), 2}));

    // Painting it lays every cell's colour and links them.
    GradientFill fill;
    fill.stops = stops;
    // paint takes ids, so it works on fixtures in the store's show. The bar gets its colours per
    // cell and the par one whole colour, under the same link id.
    const auto painted = rig.store().paint(BuskPaint{BuskPaint::Gradient{fill}}, {idOf(5), idOf(1)});
    EXPECT_EQ(painted.at(idOf(5)).cells.size(), 3u);
    EXPECT_TRUE(painted.at(idOf(1)).cells.empty());
    EXPECT_EQ(painted.at(idOf(5)).gradient->id, painted.at(idOf(1)).gradient->id);
}

TEST(ShowStorePainting, SettingAColourClearsWheelsAndCellColours) {
    FixtureState s = lit(1);
    s.picks = {{"Color wheel", 20}, {"CTO", 40}, {"Gobo", 8}};
    s.cells[1] = CellState{std::nullopt, RGB{0, 1, 0}};
    s.cells[2] = CellState{0.5, RGB{0, 1, 0}};
    FixtureState colored = s;
    edits::setColor(colored, {1, 0, 0}, std::nullopt);
    // A plain colour removes the colour wheel pick but keeps CTO, while a colour given with a
    // kelvin value removes both. Cell 1 held only a colour, so its entry goes; cell 2 keeps its
    // 0.5 and loses just the colour.
    EXPECT_EQ(colored.picks, (std::map<QString, int>{{"CTO", 40}, {"Gobo", 8}}));
    EXPECT_FALSE(colored.cells.contains(1));
    EXPECT_EQ(colored.cells.at(2), (CellState{0.5, std::nullopt}));
    FixtureState white = s;
    edits::setColor(white, RGB::fromKelvin(3200), 3200);
    EXPECT_EQ(white.picks, (std::map<QString, int>{{"Gobo", 8}}));
    EXPECT_EQ(white.cct, 3200);
}

TEST(ShowStorePainting, MixFadersAddUp) {
    BuskRig rig(1);
    const auto mixOf = [](RGB c, const char* name) { return BuskAction{BuskAction::Color{c, name, BuskValue::mix}}; };
    const QUuid red = rig.map(BuskRig::cc(1), mixOf({1, 0, 0}, "Red"), BuskRig::one(1));
    const QUuid blue = rig.map(BuskRig::cc(2), mixOf({0, 0, 1}, "Blue"), BuskRig::one(1));
    rig.move(BuskRig::cc(1), 0);
    EXPECT_EQ(rig.live(1).intensity, 0) << "a fader at 0 lifts nothing";
    rig.move(BuskRig::cc(1), 127);
    EXPECT_EQ(rig.live(1).intensity, 1) << "the first fader up lifts a dark group";
    EXPECT_EQ(rig.status(), "Red amount on Fixture 1 100%");
    // The state is read and changed before setLive runs, so only the intensity drops to 0. The red
    // fader still stands at full, which is why the group does not count as dark when blue comes
    // up.
    rig.setLive(1, [&] {
        FixtureState s = rig.live(1);
        s.intensity = 0;
        return s;
    }());
    rig.move(BuskRig::cc(2), 127);
    EXPECT_EQ(rig.live(1).intensity, 0) << "a later fader does not: the group was not dark";
    EXPECT_EQ(rig.status(), "Blue amount on Fixture 1 100% (their level is 0)");
    // Integer division gives 63, hence the 63.0 / 127 expected below.
    rig.move(BuskRig::cc(1), 127 / 2);
    EXPECT_NEAR(rig.live(1).color.r, 63.0 / 127, 1e-12);
    EXPECT_EQ(rig.live(1).color.b, 1);
    rig.move(BuskRig::cc(1), 0);
    rig.move(BuskRig::cc(2), 0);
    EXPECT_EQ(rig.live(1).color, (RGB{0, 0, 0}));
    EXPECT_EQ(rig.store().busking().amounts.at(red), 0);
    EXPECT_EQ(rig.store().busking().amounts.at(blue), 0);
}

TEST(ShowStorePainting, BlendSumsPerChannelAndCell) {
    std::map<QUuid, Painted> red{{idOf(1), Painted{{1, 0, 0}, std::nullopt, {}, std::nullopt}}};
    std::map<QUuid, Painted> cells{{idOf(1), Painted{{0, 1, 0}, std::nullopt, {{2, {0, 0, 1}}}, std::nullopt}}};
    FixtureState s;
    // Cell 2 gets half of red's whole colour plus all of its own: 0.5 × (1, 0, 0) + (0, 0, 1) =
    // (0.5, 0, 1).
    mixPaints(s, {{0.5, red}, {1, cells}}, idOf(1), true, 1);
    EXPECT_EQ(s.color, (RGB{1, 1, 1})) << "a blend with cells writes the cells, not the fixture's colour";
    EXPECT_EQ(s.cells.at(2).color, (RGB{0.5, 0, 1})) << "red has no cell 2: its whole colour counts";
    EXPECT_EQ(s.intensity, 1);
    FixtureState untouched;
    // The paint holds only fixture 1, so fixture 2 has nothing to add up.
    mixPaints(untouched, {{1, red}}, idOf(2), false, 1);
    EXPECT_EQ(untouched.color, (RGB{0, 0, 0})) << "no contribution gives black";
}

TEST(ShowStorePainting, RepaintingTheSameFixturesKeepsTheLink) {
    BuskRig rig(3);
    GradientFill fill;
    fill.stops = {{1, 0, 0}, {0, 0, 1}};
    const BuskAction gradient{BuskAction::Gradient{fill, std::nullopt}};
    rig.store().paintMappedValue(gradient, {idOf(1), idOf(2)}, true, 1);
    const QUuid link = rig.live(1).gradient->id;
    EXPECT_EQ(rig.live(2).gradient->id, link);
    rig.store().paintMappedValue(gradient, {idOf(1), idOf(2)}, true, 1);
    EXPECT_EQ(rig.live(1).gradient->id, link);
    // A different set of fixtures is a new gradient, so it takes a new link id. The blue end moves
    // to fixture 3.
    rig.store().paintMappedValue(gradient, {idOf(1), idOf(2), idOf(3)}, true, 1);
    EXPECT_NE(rig.live(1).gradient->id, link);
    EXPECT_EQ(rig.live(1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(rig.live(3).color, (RGB{0, 0, 1}));
}

}  // namespace
}  // namespace lumora::test
