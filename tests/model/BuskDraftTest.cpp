/*
 * Checks the draft behind a busking action in both directions: action() builds a BuskAction from
 * the draft's fields, and BuskDraft::from fills a draft from a stored action. Level and strobe are
 * held as preset indexes, so a stored number is rounded to a preset on the way in. A pick is
 * looked up in the profiles handed to action() and gives nothing when it is not found there; the
 * other kinds are tested with no profiles at all.
 */
#include <gtest/gtest.h>

#include "model/busking/BuskDraft.h"

namespace lumora {
namespace {

// An untouched draft is plain red. Level index 5 is the entry without a fixed level and 4 is zero,
// two different actions. The strobe index starts at 2, which gives the rate 0.85.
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

// One value field serves all the modes, so a choice made in one mode can be left over in another.
// Sweep goes into a gradient, but is left out of a plain colour, which does not offer it.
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
    // 17 lies inside the red slot, 16 to 31, but a slot is found by its first value only.
    EXPECT_FALSE(d.action(profiles));
}

// Presets run 1, 0.75, 0.5, 0.25, 0 for levels and 0.25, 0.5, 0.85 for rates. So 0.625 is halfway
// between indexes 1 and 2 and takes 1, while 0.7 is 0.2 from 0.5 but 0.15 from 0.85 and takes 2.
TEST(BuskDraft, StoredLevelsAndRatesLandOnTheNearestPreset) {
    // Ties go to the lower index; a missing level is nearest only to "By velocity".
    const std::vector<std::pair<std::optional<double>, int>> levels{
        {1.0, 0}, {0.75, 1}, {0.625, 1}, {0.6, 2}, {0.5, 2}, {0.25, 3}, {0.1, 4}, {0.0, 4}, {std::nullopt, 5}, {1.4, 0},
    };
    for (const auto& [level, index] : levels) {
        const BuskDraft d = BuskDraft::from(BuskAction{BuskAction::Intensity{level}});
        EXPECT_EQ(d.kind, DraftKind::level);
        // In the failure text, -1 stands for a missing level.
        EXPECT_EQ(d.level, index) << (level ? *level : -1);
    }
    const std::vector<std::pair<double, int>> rates{{0.25, 0}, {0.375, 0}, {0.5, 1}, {0.7, 2}, {0.85, 2}, {0.0, 0}, {1.0, 2}};
    for (const auto& [rate, index] : rates) EXPECT_EQ(BuskDraft::from(BuskAction{BuskAction::Strobe{rate}}).strobe, index) << rate;
}

// The level and the rate in this list are presets themselves; a number between presets would come
// back changed. No pick is listed, because an empty profile map could not turn it back into an
// action.
TEST(BuskDraft, FromAnActionAndBackAgain) {
    GradientFill fill;
    fill.stops = {{1, 0, 0}, {0, 0, 1}};
    const std::vector<BuskAction> actions{
        {BuskAction::Color{{1, 0, 0}, "Red", BuskValue::level}},
        {BuskAction::White{5600, BuskValue::mix}},
        {BuskAction::Gradient{fill, BuskValue::sweep}},
        {BuskAction::Intensity{0.5}},
        {BuskAction::Strobe{0.25}},
        {BuskAction::Effect{LightEffect::Kind::rainbow}},
        {BuskAction::Flash{}},
        {BuskAction::Select{}},
        {BuskAction::LiveChangeTime{}},
        {BuskAction::GrandMaster{}},
    };
    for (const BuskAction& a : actions) EXPECT_EQ(BuskDraft::from(a).action({}), a) << toJson(a).toVariant().toString().toStdString();

    // A stored colour's own name is not kept: the draft names it again from the library.
    EXPECT_EQ(BuskDraft::from(BuskAction{BuskAction::Color{{1, 0, 0}, "Crimson", std::nullopt}}).action({}),
              (BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}}));
    // A pick keeps its slot by value; its label comes from the profile again.
    const BuskDraft pick = BuskDraft::from(BuskAction{BuskAction::Pick{"spot", "Gobo", 24, "Stars"}});
    EXPECT_EQ(pick.kind, DraftKind::pick);
    EXPECT_EQ(pick.pickProfile, "spot");
    EXPECT_EQ(pick.pickChannel, "Gobo");
    EXPECT_EQ(pick.pickValue, 24);
    // Fields an action does not set keep the draft's defaults.
    const BuskDraft white = BuskDraft::from(BuskAction{BuskAction::White{5600, std::nullopt}});
    EXPECT_EQ(white.color, (RGB{1, 0, 0}));
    EXPECT_EQ(white.gradient, GradientFill{});
    EXPECT_EQ(white.strobe, 2);
}

TEST(BuskDraft, Names) {
    EXPECT_EQ(menuText(DraftKind::flash), "Flash (while held)");
    EXPECT_EQ(rawName(DraftKind::liveChangeTime), "liveChangeTime");
    EXPECT_EQ(label(BuskDraft::ColorMode::gradient), "Gradient");
}

}  // namespace
}  // namespace lumora
