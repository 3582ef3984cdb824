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
    bulb.fixture.practicalSize = 10;
    // A bulb hangs centred on its position: its hit box reaches below it.
    EXPECT_TRUE(bulb.hitTest(*bulb.camera.project({0, -0.5, 0})));
}
