#include <gtest/gtest.h>

#include "model/busking/BuskDraft.h"

namespace lumora {
namespace {

TEST(BuskDraft, MakesActions) {
    BuskDraft d;
    EXPECT_EQ(d.action({}), (BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}}));
    d.kind = DraftKind::level;
    d.level = 5;
    EXPECT_EQ(d.action({}), (BuskAction{BuskAction::Intensity{std::nullopt}}));
    d.level = 4;
    EXPECT_EQ(d.action({}), (BuskAction{BuskAction::Intensity{0.0}}));
    d.kind = DraftKind::strobe;
    EXPECT_EQ(d.action({}), (BuskAction{BuskAction::Strobe{0.85}}));
}

TEST(BuskDraft, ValueOnlyWhereTheModeOffersIt) {
    BuskDraft d;
    d.mode = BuskDraft::ColorMode::gradient;
    d.value = BuskValue::sweep;
    EXPECT_EQ(std::get<BuskAction::Gradient>(d.action({})->value).value, BuskValue::sweep);
    d.mode = BuskDraft::ColorMode::color;
    EXPECT_EQ(std::get<BuskAction::Color>(d.action({})->value).value, std::nullopt);
    d.mode = BuskDraft::ColorMode::white;
    d.value = BuskValue::mix;
    EXPECT_EQ(d.action({}), (BuskAction{BuskAction::White{3200, BuskValue::mix}}));
}

TEST(BuskDraft, PickNeedsProfileChannelAndSlot) {
    FixtureProfile spot;
    spot.id = "spot";
    ChannelDef wheel;
    wheel.name = "Color";
    wheel.function = ChannelFunction::colorWheel;
    Capability red;
    red.min = 16;
    red.max = 31;
    red.kind = Capability::Kind::color;
    red.label = "Red";
    wheel.capabilities = {red};
    spot.channels["Color"] = wheel;
    const std::map<QString, FixtureProfile> profiles{{"spot", spot}};

    BuskDraft d;
    d.kind = DraftKind::pick;
    EXPECT_FALSE(d.action(profiles));  // the default empty pick
    d.pickProfile = "spot";
    d.pickChannel = "Color";
    d.pickValue = 16;
    EXPECT_EQ(d.action(profiles), (BuskAction{BuskAction::Pick{"spot", "Color", 16, "Red"}}));
    EXPECT_FALSE(d.action({}));  // the profile has left the show
    d.pickValue = 17;
    EXPECT_FALSE(d.action(profiles));
}

TEST(BuskDraft, Names) {
    EXPECT_EQ(menuText(DraftKind::flash), "Flash (while held)");
    EXPECT_EQ(rawName(DraftKind::liveChangeTime), "liveChangeTime");
    EXPECT_EQ(label(BuskDraft::ColorMode::gradient), "Gradient");
}

}  // namespace
}  // namespace lumora
