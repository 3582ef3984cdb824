/*
 * Checks the texts and key layouts offered for busking: which kinds of MIDI message an action
 * accepts, how actions and colours are named, and the mappings made in one go from a palette, an
 * RGB mix or a wheel. The makers count upwards from a starting note, controller or channel and
 * have to stop at the MIDI limits. Palettes and wheels then return the part that fits, while an
 * RGB mix returns nothing at all.
 */
#include <gtest/gtest.h>

#include "model/busking/BuskTexts.h"

namespace lumora {
namespace {

using K = MidiMessage::Kind;

BuskAction colorAction(std::optional<BuskValue> v) { return BuskAction{BuskAction::Color{{1, 0, 0}, "Red", v}}; }
BuskAction intensityAt(std::optional<double> level) { return BuskAction{BuskAction::Intensity{level}}; }
// Stops may be empty, which the label and acceptance tests use. Direction and style keep their
// defaults.
BuskAction gradientOf(std::vector<RGB> stops, std::optional<BuskValue> v = std::nullopt) {
    GradientFill fill;
    fill.stops = std::move(stops);
    return BuskAction{BuskAction::Gradient{fill, v}};
}

// A program change has neither a value nor a release. It therefore cannot drive an action with a
// value, nor a flash that must end, but it can trigger a plain colour, a fixed level or a select.
// Grand master and live change time take control changes only.
TEST(BuskTexts, AcceptsByKind) {
    struct Case {
        BuskAction action;
        bool note, cc, program;
    };
    const Case cases[] = {
        {colorAction(std::nullopt), true, true, true},
        {colorAction(BuskValue::level), true, true, false},
        {BuskAction{BuskAction::White{3200, BuskValue::mix}}, true, true, false},
        {gradientOf({}, BuskValue::sweep), true, true, false},
        {intensityAt(0.5), true, true, true},
        {BuskAction{BuskAction::Flash{}}, true, true, false},
        {BuskAction{BuskAction::Select{}}, true, true, true},
        {BuskAction{BuskAction::GrandMaster{}}, false, true, false},
        {BuskAction{BuskAction::LiveChangeTime{}}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(busk::label(c.action, false).toStdString());
        EXPECT_EQ(busk::accepts(c.action, K::note), c.note);
        EXPECT_EQ(busk::accepts(c.action, K::controlChange), c.cc);
        EXPECT_EQ(busk::accepts(c.action, K::programChange), c.program);
    }
}

// The text depends on the action alone, so it names what the action needs and not what was
// received.
TEST(BuskTexts, Refusals) {
    EXPECT_EQ(busk::refusal(BuskAction{BuskAction::GrandMaster{}}), "Grand master needs a fader or knob");
    EXPECT_EQ(busk::refusal(BuskAction{BuskAction::LiveChangeTime{}}), "Live change time needs a fader or knob");
    EXPECT_EQ(busk::refusal(BuskAction{BuskAction::Flash{}}), "Flash needs a key or button that lets go");
    EXPECT_EQ(busk::refusal(colorAction(BuskValue::level)), "That carries no value: use a fader, a knob or a key");
}

// The controller flag changes the wording, since a fader sets a value that a key switches or
// holds. "Full" and "Off" are for exactly 1 and 0: 0.996 rounds to 100 but stays "Level 100%". A
// strobe rate is named by its nearest preset, so 0.375, halfway between two, reads as slow. Up to
// three stops are named one by one; four are only counted.
TEST(BuskTexts, ActionLabels) {
    struct Case {
        BuskAction action;
        bool controller;
        const char* text;
    };
    const Case cases[] = {
        {intensityAt(0.4), false, "Level 40%"},
        {intensityAt(0.125), false, "Level 13%"},
        {intensityAt(0.996), false, "Level 100%"},
        {intensityAt(1), false, "Full"},
        {intensityAt(0), false, "Off"},
        {intensityAt(std::nullopt), false, "Level by velocity"},
        {intensityAt(0.5), true, "Level"},
        {BuskAction{BuskAction::Strobe{0.7}}, false, "Strobe on/off (fast)"},
        {BuskAction{BuskAction::Strobe{0.375}}, false, "Strobe on/off (slow)"},
        {BuskAction{BuskAction::Strobe{0.375}}, true, "Strobe rate"},
        {BuskAction{BuskAction::Pick{"p", "Color", 10, "Red"}}, false, "Color: Red"},
        {BuskAction{BuskAction::Pick{"p", "Color", 0, "Color wheel open"}}, false, "Color wheel open"},
        {BuskAction{BuskAction::Effect{LightEffect::Kind::strobeHit}}, true, "Flash on beat on/off"},
        {colorAction(std::nullopt), false, "Red"},
        {colorAction(BuskValue::level), true, "Red level"},
        {colorAction(BuskValue::level), false, "Red by velocity"},
        {colorAction(BuskValue::mix), true, "Red amount"},
        {colorAction(BuskValue::mix), false, "Red while held"},
        {BuskAction{BuskAction::White{3199.6, std::nullopt}}, false, "3200 K white"},
        {gradientOf({{1, 0, 0}, {0, 0, 1}}, BuskValue::sweep), true, "Along Red \u2192 Blue"},
        {gradientOf({{1, 0, 0}, {0, 0, 1}}, BuskValue::sweep), false, "Along Red \u2192 Blue by velocity"},
        {gradientOf({{1, 0, 0}, {1, 0.5, 0}, {0, 0, 1}}), false, "Red \u2192 #ff8000 \u2192 Blue"},
        {gradientOf({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}), false, "4-color gradient"},
        {gradientOf({}), false, ""},
    };
    // The expected texts contain arrows, so they are decoded as UTF-8.
    for (const Case& c : cases) EXPECT_EQ(busk::label(c.action, c.controller), QString::fromUtf8(c.text));
}

// 0.125 is 12.5 percent and gives 13, where rounding half to even would give 12. 3/127 is about
// 2.4 percent and gives 2.
TEST(BuskTexts, PercentRoundsHalfAwayFromZero) {
    EXPECT_EQ(busk::percentText(0.5), "50%");
    EXPECT_EQ(busk::percentText(1), "100%");
    EXPECT_EQ(busk::percentText(0.125), "13%");
    EXPECT_EQ(busk::percentText(3.0 / 127), "2%");
}

// Palettes are picked by position here and in the tests that use the first one, so their order
// matters. Each has twelve colours, one for every key of an octave.
TEST(BuskTexts, LibraryAndPalettes) {
    ASSERT_EQ(busk::colorLibrary().size(), 16u);
    EXPECT_EQ(busk::colorLibrary().front().name, "Red");
    EXPECT_EQ(busk::colorLibrary().back().name, "Cool");
    const auto& palettes = busk::builtInPalettes();
    ASSERT_EQ(palettes.size(), 3u);
    EXPECT_EQ(palettes[1].name, "Colors on the white keys");
    for (const BuskPalette& p : palettes) EXPECT_EQ(p.colors.size(), 12u) << p.name.toStdString();
    EXPECT_EQ(palettes[2].colors[0].name, "Warm");
    // Near a library colour gives its name; far from every one, the hex text.
    EXPECT_EQ(busk::colorName({0.99, 0.36, 0.01}), "Orange");
    // 0.5 of 255 is 127.5, which rounds up to 128, or 80 in hex.
    EXPECT_EQ(busk::colorName({0.5, 0.5, 0.5}), "#808080");
}

// Twelve colours from note 120 would run to 131. Only notes 120 to 127 exist, so eight mappings
// are made and the last takes the eighth colour. Each gets an id of its own.
TEST(BuskTexts, RainbowFromNote120KeepsOnlyWhatFits) {
    const auto made = busk::paletteKeys(0, 120, busk::builtInPalettes()[0].colors, BuskTarget{BuskTarget::All{}});
    ASSERT_EQ(made.size(), 8u);
    EXPECT_EQ(made.front().message, (MidiMessage{K::note, 0, 120}));
    EXPECT_EQ(made.back().message, (MidiMessage{K::note, 0, 127}));
    EXPECT_EQ(std::get<BuskAction::Color>(made.back().action.value).name, "Sky");
    EXPECT_NE(made[0].id, made[1].id);
}

// With the intensity fader a mix needs four controllers in a row. From 126 they would end at 129
// and from 125 at 128, both above 127; from 124 they end at 127 and fit. A mix lacking one of its
// faders would be of no use, so the result is empty and not shorter.
TEST(BuskTexts, RgbMixFailsAsAWhole) {
    const BuskTarget all{BuskTarget::All{}};
    EXPECT_FALSE(busk::rgbMix(K::controlChange, 0, 126, BuskSpread::controllers, true, all));
    EXPECT_FALSE(busk::rgbMix(K::controlChange, 0, 125, BuskSpread::controllers, true, all));
    const auto ok = busk::rgbMix(K::controlChange, 0, 124, BuskSpread::controllers, true, all);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 4u);
    EXPECT_EQ(ok->back().message.number, 127);
    // The extra fader comes last, after the three colours, and has no fixed level.
    EXPECT_EQ(ok->back().action, (BuskAction{BuskAction::Intensity{}}));
    EXPECT_TRUE(busk::isMix(ok->front().action));
    // Channels 14, 15, 16 (from 1) fit; from 15 the blue fader would need channel 17.
    const auto channels = busk::rgbMix(K::controlChange, 13, 7, BuskSpread::channels, false, all);
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->back().message, (MidiMessage{K::controlChange, 15, 7}));
    // Channels count from 0 in the code, so 14 would need 14, 15 and 16, one past the last.
    EXPECT_FALSE(busk::rgbMix(K::controlChange, 14, 7, BuskSpread::channels, false, all));
}

// Of four slots two are offered: the shake variant and the second open slot are left out.
TEST(BuskTexts, GoboWheelSlots) {
    ChannelDef gobo;
    gobo.name = "Gobo";
    gobo.function = ChannelFunction::gobo;
    // Slots are ten values wide, so those starting at 0, 10, 20 and 30 do not overlap.
    const auto cap = [](int min, Capability::Kind kind, const char* label) {
        Capability c;
        c.min = min;
        c.max = min + 9;
        c.kind = kind;
        c.label = label;
        return c;
    };
    gobo.capabilities = {cap(0, Capability::Kind::open, "Open"), cap(10, Capability::Kind::gobo, "Stars"),
                         cap(20, Capability::Kind::goboShake, "Stars shake"), cap(30, Capability::Kind::open, "Open 2")};
    const auto offered = busk::wheelSlots(gobo);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].label, "Open");
    EXPECT_EQ(offered[1].label, "Stars");
    // Note 127 is the last one, so only the first slot gets a key. Its pick stores 0, the start of
    // that slot's range.
    const auto keys = busk::wheelKeys(2, 127, "spot", gobo, BuskTarget{BuskTarget::All{}});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].action, (BuskAction{BuskAction::Pick{"spot", "Gobo", 0, "Open"}}));
    EXPECT_EQ(keys[0].message, (MidiMessage{K::note, 2, 127}));
}

}  // namespace
}  // namespace lumora
