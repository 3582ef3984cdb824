/*
 * Checks how stage practicals pick their glow, scale, draw themselves and answer hits. Every test
 * starts from pieceOf, which puts one piece at the origin before a front camera, and passes it
 * light from sent where needed. draw fills a StageScene, whose primitives the tests then count or
 * index. Nothing in a primitive names its role, so the assertions rest on colour, width, blend,
 * path and drawing order.
 */
#include <gtest/gtest.h>

#include "ui/stage/view/PracticalDrawing.h"

using namespace lumora;

namespace {

PracticalDrawing pieceOf(Practical kind, std::optional<DMXRenderer::Emission> e = std::nullopt) {
    PracticalDrawing d;
    d.fixture.position = {0, 0, 0};
    d.practical = kind;
    d.emission = e;
    d.camera = StageCamera(StageCamera::Mode::front, Stage{}, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
    return d;
}

DMXRenderer::Emission sent(RGB colour, double level) {
    DMXRenderer::Emission e;
    e.color = colour;
    e.level = level;
    return e;
}

}  // namespace

TEST(StagePracticals, GlowColourAndSizeFactor) {
    EXPECT_EQ(pieceOf(Practical::tableLamp).glowColor(), RGB::fromKelvin(1800));
    EXPECT_EQ(pieceOf(Practical::tableLamp, sent({1, 1, 1}, 0)).glowColor(), RGB::fromKelvin(1800));
    EXPECT_EQ(pieceOf(Practical::tableLamp, sent({1, 1, 1}, 0.5)).glowColor(), RGB::fromKelvin(2250));
    EXPECT_EQ(pieceOf(Practical::tableLamp, sent({1, 1, 1}, 3)).glowColor(), RGB::fromKelvin(2700));
    EXPECT_EQ(pieceOf(Practical::tableLamp, sent({0.85, 1, 1}, 1)).glowColor(), (RGB{0.85, 1, 1}));
    PracticalDrawing d = pieceOf(Practical::tree);
    struct Case {
        std::optional<double> size;
        double factor;
    };
    // No size means factor 1; other sizes are held to 0.1 to 10, so 0.05 gives 0.1 and 25 gives
    // 10. NaN must land on 0.1, which a plain std::clamp would not do: it hands NaN back
    // unchanged.
    for (const Case c : {Case{std::nullopt, 1}, Case{0.05, 0.1}, Case{25, 10}, Case{NAN, 0.1}, Case{0.4, 0.4}}) {
        d.fixture.practicalSize = c.size;
        EXPECT_EQ(d.sizeFactor(), c.factor);
    }
}

TEST(StagePracticals, HaloOnlyAboveTwoPercentAndOutlinesByState) {
    const auto plusFills = [](const StageScene& s) {
        return std::count_if(s.items().begin(), s.items().end(),
                             [](const StagePrimitive& p) { return p.blend == StagePrimitive::Blend::plusLighter; });
    };
    StageScene at2, above2;
    ASSERT_TRUE(pieceOf(Practical::tableLamp, sent({1, 1, 1}, 0.02)).draw(at2, false, false));
    ASSERT_TRUE(pieceOf(Practical::tableLamp, sent({1, 1, 1}, 0.021)).draw(above2, false, false));
    EXPECT_EQ(plusFills(at2), 0);
    EXPECT_EQ(plusFills(above2), 1);

    PracticalDrawing held = pieceOf(Practical::edisonBulb);
    held.fixture.held = FixtureState{};
    StageScene selectedHeld, hoveredHeld;
    held.draw(selectedHeld, true, false);
    held.draw(hoveredHeld, false, true);
    // The outlines are read from the end of the scene, so they must be drawn after the piece
    // itself. Selected and held together give one 6 wide and then a dashed one 2 wide; another
    // order breaks these indices.
    EXPECT_EQ(selectedHeld.items()[selectedHeld.size() - 2].width, 6);
    EXPECT_EQ(selectedHeld.items().back().width, 2);
    EXPECT_FALSE(selectedHeld.items().back().dash.isEmpty());
    EXPECT_EQ(hoveredHeld.items().back().brush.color(), stageColor(0xFB, 0xBF, 0x24, 1));
}

TEST(StagePracticals, LegibilityAndHitsFollowTheSizeOnScreen) {
    PracticalDrawing lamp = pieceOf(Practical::floorLamp);
    EXPECT_TRUE(lamp.isLegible());
    EXPECT_TRUE(lamp.hitTest(*lamp.camera.project({0, 0.8, 0})));
    EXPECT_FALSE(lamp.hitTest(*lamp.camera.project({3, 0.8, 0})));
    PracticalDrawing bulb = pieceOf(Practical::edisonBulb);
    EXPECT_TRUE(bulb.isLegible());
    bulb.fixture.practicalSize = 0.1;  // 3 cm across from the house: a few points
    EXPECT_FALSE(bulb.isLegible());
    EXPECT_FALSE(bulb.hitTest(*bulb.camera.project({0, -0.5, 0})));
    // If 0.1 makes the bulb 3 cm across, factor 10 makes it 3 m, so it reaches about 1.5 m below
    // its position and the point at -0.5 that missed before now hits.
    bulb.fixture.practicalSize = 10;
    // A bulb hangs centred on its position: its hit box reaches below it.
    EXPECT_TRUE(bulb.hitTest(*bulb.camera.project({0, -0.5, 0})));
}

TEST(StagePracticals, TreesAndWreathsCarryTheirBulbs) {
    // Bulbs are the small solid dots: count them by colour, front and back apart by opacity.
    const auto dots = [](const StageScene& s, const QColor& colour) {
        // rgb() leaves out opacity, so front and back bulbs match the same colour. The width limit
        // is 8 with a little slack for rounding, and keeps larger fills of that colour out of the
        // count.
        return std::count_if(s.items().begin(), s.items().end(), [&](const StagePrimitive& p) {
            return p.kind == StagePrimitive::Kind::fill && p.brush.gradient() == nullptr && p.brush.color().rgb() == colour.rgb() &&
                   p.path.boundingRect().width() <= 8.01;
        });
    };
    const auto glows = [](const StageScene& s) {
        return std::count_if(s.items().begin(), s.items().end(), [](const StagePrimitive& p) {
            return p.brush.gradient() != nullptr && p.blend == StagePrimitive::Blend::normal;
        });
    };
    const QColor warm = lightColor(RGB::fromKelvin(1800), 1);
    const QColor red = lightColor({1, 0, 0}, 1);

    StageScene dark;
    ASSERT_TRUE(pieceOf(Practical::tree).draw(dark, false, false));
    EXPECT_EQ(dots(dark, warm), 56);  // warm white, unlit: no star, no glow
    EXPECT_EQ(glows(dark), 0);
    for (const StagePrimitive& p : dark.items()) {
        if (p.brush.color().rgb() != warm.rgb() || p.path.boundingRect().width() > 8.01) continue;
        EXPECT_TRUE(std::abs(p.brush.color().alphaF() - 0.12) < 0.01 || std::abs(p.brush.color().alphaF() - 0.03) < 0.01);
    }

    StageScene lit;
    ASSERT_TRUE(pieceOf(Practical::tree, sent({1, 0, 0}, 1)).draw(lit, false, false));
    EXPECT_EQ(dots(lit, red), 56);
    EXPECT_GT(glows(lit), 0);
    EXPECT_LT(glows(lit), 56);  // haloes on the near side only
    // Red is sent, yet the star keeps the warm white of 2700 K. Its path is told from the others
    // by its 11 elements: ten corners and the one that closes it.
    const QColor star = lightColor(RGB::fromKelvin(2700), 1);
    EXPECT_EQ(std::count_if(lit.items().begin(), lit.items().end(),
                            [&](const StagePrimitive& p) { return p.path.elementCount() == 11 && p.brush.color().rgb() == star.rgb(); }),
              1);
    // The star needs more than 2 %.
    for (const auto& [level, stars] : {std::pair{0.02, 0L}, std::pair{0.021, 1L}}) {
        StageScene s;
        pieceOf(Practical::tree, sent({1, 0, 0}, level)).draw(s, false, false);
        EXPECT_EQ(std::count_if(s.items().begin(), s.items().end(), [](const StagePrimitive& p) { return p.path.elementCount() == 11; }),
                  stars)
            << level;
    }

    // Three cells and no shape: the bulbs take red, green, blue in turn.
    DMXRenderer::Emission cells = sent({1, 1, 1}, 1);
    cells.cells.resize(3);
    cells.cells[0].color = {1, 0, 0};
    cells.cells[1].color = {0, 1, 0};
    cells.cells[2].color = {0, 0, 1};
    for (auto& c : cells.cells) c.level = 1;
    StageScene three;
    pieceOf(Practical::tree, cells).draw(three, false, false);
    // The 56 bulbs take cells by index modulo 3: red gets 0, 3 ... 54, which is 19, green also 19,
    // and blue 2, 5 ... 53, which is 18.
    EXPECT_EQ(dots(three, red), 19);
    EXPECT_EQ(dots(three, lightColor({0, 0, 1}, 1)), 18);

    // A wreath: 24 bulbs and a bow; from straight above none of them faces the viewer.
    StageScene wreath;
    ASSERT_TRUE(pieceOf(Practical::wreath, sent({1, 0, 0}, 1)).draw(wreath, false, false));
    EXPECT_EQ(dots(wreath, red), 24);
    PracticalDrawing above = pieceOf(Practical::wreath, sent({1, 0, 0}, 1));
    above.camera = StageCamera(StageCamera::Mode::top, Stage{}, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
    // Even at ten times the size the bulb dots stay within the 8.01 limit, or the count of 24
    // would fail.
    above.fixture.practicalSize = 10;
    StageScene plan;
    ASSERT_TRUE(above.draw(plan, false, false));
    EXPECT_EQ(dots(plan, red), 24);
    EXPECT_EQ(glows(plan), 0);
}
