/*
 * Checks the plain functions that turn a wanted light into MIDI bytes for each feedback style, and
 * the tables that go with them. A style, a pad's message, an optional light and the exact flag go
 * in, and a list of byte messages comes out, empty when that style has no such pad. The palette
 * tests pin the colour index which the non-exact messages carry. The pad lists, mode messages and
 * port names then cover what is needed around those messages: which pads exist, what is sent at
 * first contact, and which style fits a port. No device or shared state is involved, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "FakeMidi.h"

#include "midi/MidiPalette.h"
#include "midi/PadLightBytes.h"

namespace lumora {
namespace {

using test::cc;
using test::note;

using Kind = MidiMessage::Kind;
using Style = MidiFeedbackStyle;

// A dim light still has a colour. That differs from having no light: on the APC a dim red pad gets
// palette colour 5, while a pad with no light gets 0.
MidiLight lit(RGB c) { return {c, true}; }
MidiLight dim(RGB c) { return {c, false}; }

constexpr RGB kRed{1, 0, 0};
constexpr RGB kWhite{1, 1, 1};

TEST(PadLightBytes, OneLightBecomesTheControllersOwnBytes) {
    struct Case {
        const char* what;
        Style style;
        MidiMessage message;
        // nullopt still produces a message with value 0 on a valid pad, so a pad that loses its
        // light is put out rather than left as it was.
        std::optional<MidiLight> light;
        // Asks for the colour itself instead of a palette index. It changes nothing for generic
        // output, for APC buttons such as note 100, or for a pad without a light.
        bool exact;
        // An empty list means nothing is sent at all, which is not the same as sending an off
        // message.
        std::vector<MidiBytes> bytes;
    };
    // The status byte joins kind and channel: note 36 on channel index 9 gives 0x99, 0x24. Exact
    // APC colours split each channel into two 7-bit halves, so full is 0x01 0x7F (128 + 127 = 255)
    // and off is 0x00 0x40 (64, about a quarter). The Launchpad has one byte per channel: 0x7F
    // when on, 0x20 (32 of 127) when off. With palette colours the APC shows on or off in the
    // status byte, 0x96 against 0x91, while the Launchpad has to pick a darker index.
    const std::vector<Case> cases{
        {"generic note on", Style::generic, note(36, 9), lit(kRed), false, {{0x99, 0x24, 0x7F}}},
        {"generic note off", Style::generic, note(36, 9), dim(kRed), false, {{0x99, 0x24, 0x00}}},
        {"generic no light", Style::generic, note(36, 9), std::nullopt, false, {{0x99, 0x24, 0x00}}},
        {"generic controller", Style::generic, cc(7, 2), lit(kRed), true, {{0xB2, 0x07, 0x7F}}},
        {"generic program", Style::generic, {Kind::programChange, 0, 3}, lit(kRed), false, {}},
        {"off never sends", Style::off, note(1), lit(kRed), false, {}},
        {"apc no pad at 70", Style::apcMiniMK2, note(70), lit(kRed), false, {}},
        {"apc channel 1", Style::apcMiniMK2, note(5, 1), lit(kRed), false, {}},
        {"apc button on", Style::apcMiniMK2, note(100), lit({0, 0, 1}), false, {{0x90, 0x64, 0x01}}},
        {"apc button off", Style::apcMiniMK2, note(100), dim({0, 0, 1}), true, {{0x90, 0x64, 0x00}}},
        {"apc no light", Style::apcMiniMK2, note(5), std::nullopt, true, {{0x90, 0x05, 0x00}}},
        {"apc exact white on", Style::apcMiniMK2, note(5), lit(kWhite), true,
         {{0xF0, 0x47, 0x7F, 0x4F, 0x24, 0x00, 0x08, 0x05, 0x05, 0x01, 0x7F, 0x01, 0x7F, 0x01, 0x7F, 0xF7}}},
        {"apc exact white off", Style::apcMiniMK2, note(5), dim(kWhite), true,
         {{0xF0, 0x47, 0x7F, 0x4F, 0x24, 0x00, 0x08, 0x05, 0x05, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0xF7}}},
        {"apc palette off keeps colour", Style::apcMiniMK2, note(5), dim(kRed), false, {{0x91, 0x05, 0x05}}},
        {"apc palette on", Style::apcMiniMK2, note(63), lit(kRed), false, {{0x96, 0x3F, 0x05}}},
        {"launchpad exact white on", Style::launchpadX, note(11), lit(kWhite), true,
         {{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x03, 0x03, 0x0B, 0x7F, 0x7F, 0x7F, 0xF7}}},
        {"launchpad mini exact white off", Style::launchpadMiniMK3, note(88), dim(kWhite), true,
         {{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03, 0x03, 0x58, 0x20, 0x20, 0x20, 0xF7}}},
        {"launchpad top row red", Style::launchpadX, cc(91), lit(kRed), false, {{0xB0, 0x5B, 0x05}}},
        {"launchpad off red is scaled", Style::launchpadX, note(11), dim(kRed), false,
         {{0x90, 0x0B, uint8_t(padPaletteIndex(0.25, 0, 0))}}},
        {"launchpad no light", Style::launchpadMiniMK3, cc(19), std::nullopt, true, {{0xB0, 0x13, 0x00}}},
        {"launchpad note 19 is no pad", Style::launchpadX, note(19), lit(kRed), false, {}},
        {"launchpad controller 11 is no pad", Style::launchpadX, cc(11), lit(kRed), false, {}},
        {"launchpad column 0", Style::launchpadX, note(20), lit(kRed), false, {}},
        // A channel or number from outside MIDI's range would build another status byte.
        {"generic channel 16", Style::generic, note(1, 16), lit(kRed), false, {}},
        {"generic number 128", Style::generic, cc(128), lit(kRed), false, {}},
        {"generic negative channel", Style::generic, note(1, -1), lit(kRed), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so an extra message fails a case just as a wrong byte does.
        EXPECT_EQ(padMessages(c.style, c.message, c.light, c.exact), c.bytes);
    }
}

// Brightness matters as well as hue: full red is 5, but red at 0.25 is 121, the index a Launchpad
// pad that is off relies on. Input outside 0 to 1 is accepted, with {2, -1, 0} landing on the same
// 5 as plain red, and a NaN channel gives 0 instead of an arbitrary index.
TEST(PadLightBytes, PaletteIndexIsTheNearestHueAndBrightness) {
    struct Case {
        RGB color;
        int index;
    };
    const std::vector<Case> cases{
        {{0, 0, 0}, 0},       {{0.02, 0.02, 0.02}, 1}, {{1, 1, 1}, 3},     {{1, 0, 0}, 5},
        {{0, 1, 0}, 21},      {{0, 0, 1}, 45},         {{1, 0.6, 0}, 96},  {{0.25, 0, 0}, 121},
        {{2, -1, 0}, 5},      {{NAN, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color.hex().toStdString());
        EXPECT_EQ(padPaletteIndex(c.color.r, c.color.g, c.color.b), c.index);
    }
}

// Index 0 is black, so a dark colour rounded down to it would look like a pad without a light.
// From 0.04 upwards red, grey and a blue must each find some other entry.
TEST(PadLightBytes, OnlyTheDarkestColoursMayBeBlack) {
    // Counting in whole hundredths keeps rounding errors from adding up and makes sure 1.0 itself
    // is tested.
    for (int i = 4; i <= 100; ++i) {
        const double v = i / 100.0;
        SCOPED_TRACE(v);
        EXPECT_NE(padPaletteIndex(v, 0, 0), 0);
        EXPECT_NE(padPaletteIndex(v, v, v), 0);
        EXPECT_NE(padPaletteIndex(0, v * 0.3, v), 0);
    }
}

// The checks sit at the ends of each run of pads, where a wrong row length or starting number
// shows up. On the Launchpad, grid position i is note 11 + 10 * (i / 8) + i % 8, so position 8 is
// note 21 and position 63 is note 88. The side column and the top row follow as controllers.
TEST(PadLightBytes, PadListsAreInTheControllersOrder) {
    const auto apc = padsOf(Style::apcMiniMK2);
    // Stops the test on a wrong size, because indexing past the end of a shorter list would be
    // undefined.
    ASSERT_EQ(apc.size(), 80u);
    EXPECT_EQ(apc.front(), note(0));
    EXPECT_EQ(apc[63], note(63));
    EXPECT_EQ(apc[64], note(100));
    EXPECT_EQ(apc[72], note(112));
    EXPECT_EQ(apc.back(), note(119));

    const auto lp = padsOf(Style::launchpadMiniMK3);
    ASSERT_EQ(lp.size(), 80u);
    EXPECT_EQ(lp[0], note(11));
    EXPECT_EQ(lp[8], note(21));
    EXPECT_EQ(lp[63], note(88));
    EXPECT_EQ(lp[64], cc(19));
    EXPECT_EQ(lp[71], cc(89));
    EXPECT_EQ(lp[72], cc(91));
    EXPECT_EQ(lp[79], cc(98));
    // Ties the pad lists to canShow: a pad that is listed but refused would never light up.
    for (Style s : kMidiFeedbackStyles)
        for (const auto& pad : padsOf(s)) EXPECT_TRUE(canShow(s, pad));
    // Generic output lists no pads although padMessages does answer it for notes and controllers,
    // so an empty list does not mean that a style sends nothing.
    EXPECT_TRUE(padsOf(Style::generic).empty());
    EXPECT_TRUE(padsOf(Style::off).empty());
}

TEST(PadLightBytes, ModeMessages) {
    // The extra parentheses keep the macro from splitting the braced bytes at their commas. Going
    // live differs from first contact in the last byte before 0xF7: 0x00 instead of 0x01.
    EXPECT_EQ(firstContactMessage(Style::launchpadX), (MidiBytes{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x01, 0xF7}));
    EXPECT_EQ(liveModeMessage(Style::launchpadMiniMK3), (MidiBytes{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x00, 0xF7}));
    EXPECT_EQ(firstContactMessage(Style::apcMiniMK2),
              (MidiBytes{0xF0, 0x47, 0x7F, 0x4F, 0x60, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0xF7}));
    // Empty bytes mean there is no message for that step, so callers must expect them.
    EXPECT_TRUE(liveModeMessage(Style::apcMiniMK2).empty());
    EXPECT_TRUE(firstContactMessage(Style::generic).empty());
}

// Matching ignores case and takes both the short and the long port names. A known model is not
// enough: the APC's Notes port and the Launchpad's DAW port give nullopt, because the lights
// belong to the other port.
TEST(PadLightBytes, StyleFromPortName) {
    struct Case {
        const char* name;
        std::optional<Style> style;
    };
    const std::vector<Case> cases{
        {"APC mini mk2 Control", Style::apcMiniMK2},
        {"APC mini mk2 Notes", std::nullopt},
        {"APC MINI MKII", Style::apcMiniMK2},
        {"Launchpad X:Launchpad X LPX MIDI 20:1", Style::launchpadX},
        {"LPX MIDI", Style::launchpadX},
        {"LPMiniMK3 MIDI", Style::launchpadMiniMK3},
        {"Launchpad Mini MK3 DAW", std::nullopt},
        {"Midi Through Port-0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(knownModel(QString::fromUtf8(c.name)), c.style);
    }
    // The note needs both a DAW port and a Launchpad style. Either one without the other gives
    // nullopt.
    EXPECT_EQ(dawPortNote(QStringLiteral("LPX DAW Out"), Style::launchpadX),
              QStringLiteral("That’s the Launchpad’s DAW port: choose its MIDI port for Programmer mode’s lights."));
    EXPECT_EQ(dawPortNote(QStringLiteral("LPX DAW Out"), Style::generic), std::nullopt);
    EXPECT_EQ(dawPortNote(QStringLiteral("LPX MIDI"), Style::launchpadX), std::nullopt);
}

}  // namespace
}  // namespace lumora
