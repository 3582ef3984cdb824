/*
 * Checks the pure conversions of DMXRenderer, from a state value such as zoom, haze, strobe, spin,
 * colour temperature or colour to the number a channel sends. Most tests walk a table of rows,
 * each naming its case, and call one static function per row, so no renderer is kept and the order
 * of rows does not matter. Zoom and haze are checked as 16-bit values, shutter, spin and kelvin as
 * single bytes. Further tests cover the colour wheel inside a full render, the state left after
 * dimming, the slots that switch a hazer off, and the rounding under the 16-bit values.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "engine/DMXRenderer.h"
#include "model/look/FixtureState.h"

#include "support/Expect.h"

using namespace lumora;
using namespace lumora::test;

namespace {
using test::notANumber;
}  // namespace

TEST(DMXRendererMappings, ContinuousValue) {
    // The 0...9 capability is not continuous, so it must be kept out of the travel. A range of
    // bytes is widened from min * 256 to max * 256 + 255, here 2560 to 51455.
    const ChannelDef range = channel("zoom", F::zoom, {capability(0, 9, Kind::other), capability(10, 200, Kind::continuous)});
    const ChannelDef full = channel("zoom", F::zoom);
    // Halfway between 2560 and 51455 is 27007.5, which rounds up to 27008. Reversing swaps the
    // ends of the range, so 0 gives 51455, and a quarter of the reversed full range is 0.75 *
    // 65535, or 49151. Input that is not a number lands on the start of the range and not on 0,
    // which here would be in the other capability.
    struct Case { const char* what; ChannelDef channel; double x; int expected; } cases[] = {
        {"middle of 10...200", range, 0.5, 27008},
        {"start of 10...200", range, 0, 2560},
        {"end of 10...200", range, 1, 51455},
        {"beyond 1", range, 2, 51455},
        {"not a number", range, notANumber, 2560},
        {"reversed range", reversed(range), 0, 51455},
        {"no continuous capability", full, 0.5, 32768},
        {"reversed full range", reversed(full), 0.25, 49151},
        {"continuous 0...255 is the full range", channel("z", F::zoom, {capability(0, 255, Kind::continuous)}), 1, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::continuousValue(c.channel, c.x), c.expected);
    }
}

TEST(DMXRendererMappings, HazeValue) {
    // The off range ends at 9, so haze above zero starts at 10 * 256 = 2560 and runs to 65535.
    // Zero itself sends 0 and not 2560.
    const ChannelDef off = channel("haze", F::haze, {capability(0, 9, Kind::closed), capability(10, 255, Kind::other)});
    // Half is (2560 + 65535) / 2, rounded up to 34048, and it is the same from either end, so the
    // reversed channel agrees. An off range up to 300 is held to a byte: the travel starts at 255
    // * 256 = 65280 and half gives 65408. A range starting at 1 is no off range, which leaves the
    // full travel and 32768. A continuous capability decides the travel when there is one.
    struct Case { const char* what; ChannelDef channel; double x; int expected; } cases[] = {
        {"half past the off range", off, 0.5, 34048},
        {"off", off, 0, 0},
        {"negative", off, -1, 0},
        {"not a number is off", off, notANumber, 0},
        {"reversed off", reversed(off), 0, 65535},
        {"reversed half", reversed(off), 0.5, 34048},
        {"full", off, 3, 65535},
        {"no-function off range", channel("haze", F::haze, {capability(0, 9, Kind::noFunction)}), 0.5, 34048},
        {"off range not at 0 does not count", channel("haze", F::haze, {capability(1, 9, Kind::closed)}), 0.5, 32768},
        {"off range reaching the top", channel("haze", F::haze, {capability(0, 300, Kind::closed)}), 0.5, 65408},
        {"continuous capability", channel("haze", F::haze, {capability(0, 9, Kind::closed), capability(10, 200, Kind::continuous)}),
         0.5, 27008},
        {"no capabilities", channel("haze", F::haze), 0.5, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::hazeValue(c.channel, c.x), c.expected);
    }
}

TEST(DMXRendererMappings, ShutterValue) {
    // With no strobing capability the strobe is spread over 10...255, whatever the open range
    // says.
    const ChannelDef openClosed = channel("s", F::shutter, {capability(0, 7, Kind::closed), capability(8, 15, Kind::open)});
    // Both a strobe and a pulse range would fit here. The strobe range has to win, so half speed
    // must fall in 16...131.
    const ChannelDef strobe = channel("s", F::shutter, {capability(8, 15, Kind::open), capability(16, 131, Kind::strobe),
                                                        capability(132, 200, Kind::pulse)});
    const ChannelDef pulse = channel("s", F::shutter, {capability(100, 200, Kind::pulse)});
    // The fast end is at 100, so speed counts down from 200: a quarter gives 200 - 25 = 175.
    const ChannelDef random = channel("s", F::shutter, {fastAtMin(capability(100, 200, Kind::randomStrobe))});
    // Without an open range there is nothing to rest on, and the channel's default is sent even
    // though a closed range exists.
    ChannelDef noOpen = channel("s", F::shutter, {capability(0, 7, Kind::closed)});
    noOpen.defaultValue = 42;
    // The fallback at half is 10 + 122.5 and sends 132, the half dropped, while a strobe range
    // rounds its travel: 16 + 57.5 sends 74. Open is the middle of 8...15, with 11.5 cut to 11.
    // Speeds beyond 1 stop at the end of the range, and one that is not a number opens the shutter
    // as zero does.
    struct Case { const char* what; ChannelDef channel; double strobe; int expected; } cases[] = {
        {"fallback strobe", openClosed, 0.5, 132},
        {"fallback at full", openClosed, 2, 255},
        {"fallback just above 0", openClosed, 0.001, 10},
        {"no strobe opens", openClosed, 0, 11},
        {"not a number opens", openClosed, notANumber, 11},
        {"strobe capability first", strobe, 0.5, 74},
        {"strobe beyond 1", strobe, 5, 131},
        {"pulse when no strobe", pulse, 0.5, 150},
        {"random strobe fast at min", random, 0.25, 175},
        {"no open range gives the default", noOpen, 0, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::shutterValue(c.channel, c.strobe), c.expected);
    }
}

TEST(DMXRendererMappings, SpinValue) {
    // The sign of the speed picks the direction and its size the place in that range.
    // Counter-clockwise is fast at its low end, so the two directions run opposite ways through
    // their bytes.
    const ChannelDef both = channel("rot", F::goboRotation, {capability(0, 63, Kind::index), capability(64, 127, Kind::stop),
                                                             capability(128, 191, Kind::rotateCW),
                                                             fastAtMin(capability(192, 255, Kind::rotateCCW))});
    const ChannelDef indexed = channel("rot", F::goboRotation, {capability(10, 63, Kind::index)});
    const ChannelDef oneWay = channel("rot", F::goboRotation, {capability(128, 191, Kind::rotateCW)});
    ChannelDef bare = channel("rot", F::goboRotation);
    bare.defaultValue = 7;
    // Stop rests on the middle of 64...127, which is 95, and 0.005 is slow enough to count as
    // still. Half clockwise is 128 + 31.5, sent as 160; half counter-clockwise counts down from
    // 255 by the same rounded 32 to 223. A channel that turns one way only ignores the sign, so
    // -0.5 gives 160 too.
    struct Case { const char* what; ChannelDef channel; double speed; int expected; } cases[] = {
        {"still is the middle of stop", both, 0, 95},
        {"nearly still", both, 0.005, 95},
        {"not a number stands still", both, notANumber, 95},
        {"clockwise half", both, 0.5, 160},
        {"counter-clockwise half, fast at min", both, -0.5, 223},
        {"counter-clockwise full", both, -1, 192},
        {"still without stop is the index start", indexed, 0, 10},
        {"a one-way channel turns its way", oneWay, -0.5, 160},
        {"nothing fits gives the default", bare, 0.5, 7},
        {"still with nothing gives the default", bare, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::spinValue(c.channel, c.speed), c.expected);
    }
}

TEST(DMXRendererMappings, KelvinValue) {
    // The range of temperatures is read from the capability's label, so these channels differ only
    // in their labels and byte ranges.
    auto cct = [](std::vector<Capability> caps) { return channel("cct", F::colorTemperature, std::move(caps)); };
    const ChannelDef plain = cct({capability(0, 255, Kind::other, "2700K - 6500K")});
    // 4600 is halfway from 2700 to 6500, so 0...255 gives 127.5, sent as 128. A label written high
    // to low keeps its order: 6500K is then at byte 0. A label without the closing K or without
    // numbers gives no value at all. The first capability that can be read is final, so 8000 is
    // held at 127 although the second one covers it.
    struct Case { const char* what; ChannelDef channel; double kelvin; std::optional<int> expected; } cases[] = {
        {"middle", plain, 4600, 128},
        {"below the range", plain, 1000, 0},
        {"above the range", plain, 9000, 255},
        {"en dash", cct({capability(0, 100, Kind::other, "CTC 2700K–6500K")}), 4600, 50},
        {"words", cct({capability(0, 100, Kind::other, "3200 to 5600K")}), 5600, 100},
        {"backwards range", cct({capability(0, 255, Kind::other, "6500K~2700K")}), 6500, 0},
        {"five digits", cct({capability(0, 100, Kind::other, "10000K-20000K")}), 15000, 50},
        {"no closing K", cct({capability(0, 255, Kind::other, "2700-6500")}), 4600, std::nullopt},
        {"equal ends are skipped",
         cct({capability(0, 10, Kind::other, "3000K-3000K"), capability(20, 30, Kind::other, "3000K-4000K")}), 3500, 25},
        {"first usable capability decides",
         cct({capability(0, 127, Kind::other, "2700K-6500K"), capability(128, 255, Kind::other, "6500K-9000K")}), 8000, 127},
        {"no label", cct({capability(0, 255, Kind::other, "Warm")}), 3000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::kelvinValue(c.channel, c.kelvin), c.expected);
    }
}

TEST(DMXRendererMappings, NearestWheelCapability) {
    // A slot showing two colours at once matches neither of them, though both are exact.
    Capability twoColours = capability(60, 69, Kind::color);
    twoColours.colors = {"#ff0000", "#0000ff"};
    // The slots hold near misses on purpose: a red one step off, a hex code with spaces and
    // capitals, a word in place of a code, and a pure green that sits on a gobo.
    const ChannelDef wheel = channel("wheel", F::colorWheel,
                                     {colored(capability(0, 9, Kind::open), "#ffffff"),
                                      colored(capability(10, 19, Kind::color), "#ff0000"),
                                      colored(capability(20, 29, Kind::color), " #0000FF "),
                                      colored(capability(30, 39, Kind::color), "#ff0001"),
                                      colored(capability(40, 49, Kind::color), "red"),
                                      colored(capability(50, 59, Kind::gobo), "#00ff00"), twoColours});
    // By straight distance green is equally far from white, red and blue; the first of them, white
    // at 0, is expected. The gobo slot is not a candidate even with the exact colour.
    struct Case { const char* what; RGB color; std::optional<int> min; } cases[] = {
        {"red", {1, 0, 0}, 10},
        {"pale blue is white", {0.9, 0.9, 1}, 0},
        {"blue with spaces and capitals", {0, 0, 1}, 20},
        {"green only on a gobo slot", {0, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Capability* found = DMXRenderer::nearestWheelCapability(wheel, c.color);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->min, c.min);
    }
    // With only the split slot on the wheel there is no candidate, and the result is null, so
    // callers must check it.
    EXPECT_EQ(DMXRenderer::nearestWheelCapability(channel("w", F::colorWheel, {twoColours}), {1, 0, 0}), nullptr);
}

TEST(DMXRendererMappings, WheelFollowsTheColourUnlessTheFixtureBlends) {
    const ChannelDef wheel = channel("wheel", F::colorWheel,
                                     {colored(capability(0, 9, Kind::open), "#ffffff"),
                                      colored(capability(10, 19, Kind::color), "#ff0000")});
    FixtureState red;
    red.intensity = 1;
    red.color = {0.5, 0, 0};  // normalised before the wheel is matched
    EXPECT_EQ(DMXRenderer::render(red, profileOf({wheel}), {}, {}).values, (std::vector<uint8_t>{14}));
    // A red channel can mix the colour itself, so the wheel rests on open, the middle of 0...9,
    // and red carries the 0.5 as 128.
    EXPECT_EQ(DMXRenderer::render(red, profileOf({wheel, channel("red", F::red)}), {}, {}).values,
              (std::vector<uint8_t>{4, 128}));
    // A pick beats that rule: 10 is the start of the red slot, so the wheel sends its middle, 14,
    // while the red channel still mixes.
    red.picks["wheel"] = 10;
    EXPECT_EQ(DMXRenderer::render(red, profileOf({wheel, channel("red", F::red)}), {}, {}).values,
              (std::vector<uint8_t>{14, 128}));
}

TEST(DMXRendererDimmedState, Table) {
    // No channel here can dim, so closing the shutter is the way to make this fixture dark.
    const FixtureProfile shutterOnly = profileOf(
        {channel("shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 255, Kind::open)}),
         channel("macro", F::colorMacro), channel("gobo", F::gobo)});
    // The fine channel is given a generic function on purpose: it has to be released because its
    // coarse channel is the dimmer, not because of its own function.
    const FixtureProfile withDimmer = profileOf({channel("dimmer", F::intensity), fine("dimmerFine", "dimmer", F::generic),
                                                 channel("red", F::red), channel("shutter", F::shutter, {capability(0, 7, Kind::closed)}),
                                                 channel("fx", F::effect)});
    // One state with values for the channels of both profiles. Names the profile under test lacks
    // must come through unchanged.
    FixtureState held;
    held.intensity = 0.8;
    held.color = {0, 0, 1};
    held.raw = {{"dimmer", 255}, {"dimmerFine", 9}, {"red", 200}, {"shutter", 250}, {"macro", 30}, {"gobo", 12},
                {"fx", 5}};
    held.picks = {{"macro", 20}, {"fx", 10}, {"gobo", 64}};

    // Values set by hand on light-carrying channels would override the new level, so they are
    // dropped, and the picks with them. That takes macro from the first profile, and dimmer, its
    // fine byte, red and fx from the second. The gobo stays in both. At level 0 the first profile
    // gets shutter 3, the middle of closed 0...7.
    struct Case {
        const char* what;
        FixtureProfile profile;
        double level;
        std::map<QString, int> raw;
        std::map<QString, int> picks;
    } cases[] = {
        {"shutter closes a fixture with no dimmer", shutterOnly, 0,
         {{"dimmer", 255}, {"dimmerFine", 9}, {"red", 200}, {"shutter", 3}, {"gobo", 12}, {"fx", 5}},
         {{"fx", 10}, {"gobo", 64}}},
        {"shutter stays while dimming down", shutterOnly, 0.3,
         {{"dimmer", 255}, {"dimmerFine", 9}, {"red", 200}, {"shutter", 250}, {"gobo", 12}, {"fx", 5}},
         {{"fx", 10}, {"gobo", 64}}},
        {"not a number is not dark", shutterOnly, notANumber,
         {{"dimmer", 255}, {"dimmerFine", 9}, {"red", 200}, {"shutter", 250}, {"gobo", 12}, {"fx", 5}},
         {{"fx", 10}, {"gobo", 64}}},
        {"a dimmer takes the light; the shutter is left", withDimmer, 0,
         {{"shutter", 250}, {"macro", 30}, {"gobo", 12}}, {{"macro", 20}, {"gobo", 64}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FixtureState out = DMXRenderer::dimmedState(held, c.profile, {}, c.level);
        EXPECT_EQ(out.raw, c.raw);
        EXPECT_EQ(out.picks, c.picks);
        // Not a number never equals itself, so this row needs its own check; the level is passed
        // on as it came.
        if (std::isnan(c.level)) EXPECT_TRUE(std::isnan(out.intensity));
        else EXPECT_EQ(out.intensity, c.level);
        EXPECT_EQ(out.color, held.color);
    }
    // A profile with no channels releases nothing, even at level 0.
    EXPECT_EQ(DMXRenderer::dimmedState(held, FixtureProfile{}, {}, 0).raw, held.raw);
}

TEST(DMXRendererHazerOffSlots, Table) {
    // Each expected pair is the slot's index, counted from 0, and the byte that means off there.
    // Reversed channels are off at 255. A fine channel follows the reversal of its coarse channel,
    // so hazeFine expects 255 though it is not reversed itself.
    struct Case { const char* what; FixtureProfile profile; std::vector<DMXRenderer::OffSlot> expected; } cases[] = {
        {"third slot a reversed haze channel",
         profileOf({channel("dim", F::intensity), channel("x", F::generic), reversed(channel("haze", F::haze))}), {{2, 255}}},
        {"haze and fan with a fine channel of a reversed coarse one",
         profileOf({reversed(channel("haze", F::haze)), fine("hazeFine", "haze", F::haze), channel("fan", F::fan)}),
         {{0, 255}, {1, 255}, {2, 0}}},
        {"no mode", FixtureProfile{}, {}},
        {"no hazer channels", profileOf({channel("dim", F::intensity)}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::hazerOffSlots(c.profile, {}), c.expected);
    }
}

// Every half step of the 16-bit range and its neighbours round as std::round does, ties up.
TEST(DMXRendererMappings, WideValueRoundsHalvesUp) {
    // Dividing by twice 65535 makes even k whole steps and odd k the ties between them.
    for (int k = 0; k <= 2 * 65535; ++k) {
        const double exact = k / (2.0 * 65535);
        // The nearest doubles on both sides catch a rounding that is off by one bit. At the ends
        // they also step just below 0 and just above 1, which the clamp must absorb.
        for (double x : {std::nextafter(exact, -1.0), exact, std::nextafter(exact, 2.0)}) {
            const int expected = int(std::round(std::clamp(x, 0.0, 1.0) * 65535));
            // Stops at the first mismatch, since one wrong rule could otherwise report hundreds of
            // thousands of failures.
            if (DMXRenderer::wideValue(x) != expected) {
                ADD_FAILURE() << "x=" << x << " gave " << DMXRenderer::wideValue(x) << ", not " << expected;
                return;
            }
        }
    }
    struct Case {
        double x;
        int expected;
    };
    // Not a number is checked here against a plain 0, because clamping and rounding it in the loop
    // above would give no usable expectation.
    for (const Case& c : {Case{-1, 0}, Case{std::nan(""), 0}, Case{2, 65535}, Case{0.5 / 65535, 1},
                          Case{1.5 / 65535, 2}, Case{std::numeric_limits<double>::infinity(), 65535}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DMXRenderer::wideValue(c.x), c.expected);
    }
}
