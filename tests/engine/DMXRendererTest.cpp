/*
 * Checks whole renders: a fixture state, a profile and a patch go in, and the bytes of the mode's
 * slots come out. The static render is the reference, pinned to literal bytes by a table. A
 * DMXRenderer object, which first compiles a plan from a profile and mode and then renders through
 * it, must give the same bytes and emission, also when one object serves a long run of differing
 * heads. The last tests cover how plans are shared and how finished bytes are placed into a
 * 512-slot universe.
 */
#include "engine/DMXRenderer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "engine/RenderPlan.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/look/FixtureState.h"

#include "support/Expect.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using test::notANumber;

// Starts from a default state, so a table row spells out only what matters to it and relies on the
// defaults for the rest.
FixtureState with(const std::function<void(FixtureState&)>& change) {
    FixtureState s;
    change(s);
    return s;
}

DMXRenderer::Patch modePatch(const QString& mode) {
    DMXRenderer::Patch patch;
    patch.mode = mode;
    return patch;
}

FixtureState litState(double intensity, RGB color) {
    return with([&](FixtureState& s) {
        s.intensity = intensity;
        s.color = color;
    });
}

// Only red has a fine channel, so the expected bytes show a 16-bit colour beside 8-bit ones.
const FixtureProfile rgbFine = profileOf(
    {channel("red", F::red), fine("redFine", "red", F::red), channel("green", F::green), channel("blue", F::blue)});
// With a dimmer the colour channels stay at full scale and the dimmer takes the intensity: at
// half, red sends 255 and the dimmer 128.
const FixtureProfile dimmerRgbFine = profileOf({channel("dimmer", F::intensity), channel("red", F::red),
                                                fine("redFine", "red", F::red), channel("green", F::green),
                                                channel("blue", F::blue)});
// White light common to red, green and blue moves to the white channel unless the state sets white
// itself.
const FixtureProfile rgbw = profileOf(
    {channel("red", F::red), channel("green", F::green), channel("blue", F::blue), channel("white", F::white)});
const FixtureProfile warmCool = profileOf({channel("warm", F::warmWhite), channel("cool", F::coldWhite)});
// Over 540 degrees, pan +90 is 0.5 + 90 / 540 = 2/3 of the travel: 43690, or 0xAAAA, sent as 170
// and 170. Inverted, it is 1/3, sent as 85 and 85.
const FixtureProfile pan540 = [] {
    FixtureProfile p = profileOf({channel("pan", F::pan), fine("panFine", "pan", F::pan)});
    p.physical.panRange = 540;
    return p;
}();
const FixtureProfile panNoRange = profileOf({channel("pan", F::pan), fine("panFine", "pan", F::pan)});
// The default zoom is halfway, 27008 in this range, which splits into 105 * 256 + 128.
const FixtureProfile zoomRange = profileOf(
    {channel("zoom", F::zoom, {capability(10, 200, Kind::continuous)}), fine("zoomFine", "zoom", F::zoom)});
const FixtureProfile zoomFull = profileOf({channel("zoom", F::zoom), fine("zoomFine", "zoom", F::zoom)});
const FixtureProfile openClosedShutter =
    profileOf({channel("shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 15, Kind::open)})});
const FixtureProfile strobeShutter = profileOf({channel(
    "shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 15, Kind::open), capability(16, 131, Kind::strobe)})});
// Speed counts down from 131 here: half the travel is 57.5, rounded to 58, so 73 is sent where the
// range that is slow at min sends 74.
const FixtureProfile fastStrobeShutter = profileOf({channel(
    "shutter", F::shutter, {capability(0, 7, Kind::closed), fastAtMin(capability(16, 131, Kind::strobe))})});
// A pick equal to a capability's start means that whole slot and sends its middle, so 64 gives 67.
// A pick of 65 lies inside the slot but is not its start, and goes out as it is. The fine byte
// stays 0 either way.
const FixtureProfile goboWheel = profileOf(
    {channel("gobo", F::gobo, {capability(0, 7, Kind::open), capability(64, 71, Kind::gobo)}),
     fine("goboFine", "gobo", F::gobo)});
// Half haze past the off range is 34048, exactly 133 * 256, so its fine byte is 0.
const FixtureProfile hazer = profileOf(
    {channel("haze", F::haze, {capability(0, 9, Kind::closed)}), fine("hazeFine", "haze", F::haze)});
const FixtureProfile reversedHazer = profileOf({reversed(channel("haze", F::haze, {capability(0, 9, Kind::closed)}))});
// Has both a temperature channel and colour mixing, to show which of them makes the tint.
const FixtureProfile cctRgb = profileOf({channel("cct", F::colorTemperature, {capability(0, 255, Kind::other, "2700K - 6500K")}),
                                         channel("red", F::red), channel("green", F::green), channel("blue", F::blue)});
// The brightest cell sets the dimmer and the cells send their share of it. At intensity 0.5 with
// cell 1 at half, the dimmer sends 128, green in cell 1 sends 128, and cell 2, which has no entry,
// sends its red at 255.
const FixtureProfile dimmerTwoCells = profileOf({
    channel("dimmer", F::intensity),
    inCell(channel("r1", F::red), 1), inCell(channel("g1", F::green), 1), inCell(channel("b1", F::blue), 1),
    inCell(channel("r2", F::red), 2), inCell(channel("g2", F::green), 2), inCell(channel("b2", F::blue), 2),
});

}  // namespace

TEST(DMXRendererChannelValues, RenderTable) {
    const DMXRenderer::Patch plain;
    DMXRenderer::Patch inverted;
    inverted.invertPan = true;
    // Values are in the order of the mode's slots, a coarse byte before its fine one where the
    // mode lists them so. Haze is given apart from the state, and without it a hazer sends off.
    // Bytes in raw override what was computed, held to 0...255, except on haze channels, where
    // they are ignored. A set temperature leaves the mixing channels at white, but a pick on the
    // temperature channel turns that off, and red is mixed from the state again.
    struct Case {
        const char* what;
        FixtureProfile profile;
        FixtureState state;
        DMXRenderer::Patch patch;
        std::optional<DMXRenderer::Haze> haze;
        std::vector<uint8_t> values;
    } cases[] = {
        {"profile without modes", FixtureProfile{}, litState(1, {1, 1, 1}), plain, {}, {}},
        {"nameless slot stays 0 whatever raw says",
         profileOf({channel("red", F::red)}, {{std::nullopt, slot("red")}}),
         with([](FixtureState& s) { s.intensity = 1; s.raw[""] = 200; }), plain, {}, {0, 255}},
        {"slot naming no channel stays 0", profileOf({channel("red", F::red)}, {{slot("ghost"), slot("red")}}),
         with([](FixtureState& s) { s.intensity = 1; s.raw["ghost"] = 9; }), plain, {}, {0, 255}},
        {"rgb without dimmer", rgbFine, litState(0.5, {1, 0.5, 0}), plain, {}, {128, 0, 64, 0}},
        {"rgb with dimmer", dimmerRgbFine, litState(0.5, {1, 0.5, 0}), plain, {}, {128, 255, 255, 128, 0}},
        {"rgbw takes white out of the colour", rgbw, litState(1, {1, 1, 1}), plain, {}, {0, 0, 0, 255}},
        {"rgbw with white set keeps the colour",
         rgbw, with([](FixtureState& s) { s.intensity = 1; s.white = 0.3; }), plain, {}, {255, 255, 255, 76}},
        {"warm and cool follow the colour's warmth", warmCool, litState(1, {1, 0.8, 0.6}), plain, {}, {255, 109}},
        {"warm and cool ignore white",
         warmCool, with([](FixtureState& s) { s.intensity = 1; s.color = {1, 0.8, 0.6}; s.white = 0.1; }), plain, {},
         {255, 109}},
        {"pan 0 over 540", pan540, FixtureState{}, plain, {}, {128, 0}},
        {"pan +270", pan540, with([](FixtureState& s) { s.pan = 270; }), plain, {}, {255, 255}},
        {"pan -270", pan540, with([](FixtureState& s) { s.pan = -270; }), plain, {}, {0, 0}},
        {"pan +90", pan540, with([](FixtureState& s) { s.pan = 90; }), plain, {}, {170, 170}},
        {"pan beyond the range", pan540, with([](FixtureState& s) { s.pan = 1000; }), plain, {}, {255, 255}},
        {"pan not a number", pan540, with([](FixtureState& s) { s.pan = notANumber; }), plain, {}, {0, 0}},
        {"inverted pan +90 sends -90", pan540, with([](FixtureState& s) { s.pan = 90; }), inverted, {}, {85, 85}},
        {"pan range 0 counts as 1 degree", panNoRange, with([](FixtureState& s) { s.pan = 0.25; }), plain, {},
         {191, 255}},
        {"continuous zoom range", zoomRange, FixtureState{}, plain, {}, {105, 128}},
        {"zoom without continuous range", zoomFull, FixtureState{}, plain, {}, {128, 0}},
        {"shutter fallback strobe", openClosedShutter, with([](FixtureState& s) { s.strobe = 0.5; }), plain, {}, {132}},
        {"shutter open", openClosedShutter, FixtureState{}, plain, {}, {11}},
        {"shutter strobe slow at min", strobeShutter, with([](FixtureState& s) { s.strobe = 0.5; }), plain, {}, {74}},
        {"shutter strobe fast at min", fastStrobeShutter, with([](FixtureState& s) { s.strobe = 0.5; }), plain, {},
         {73}},
        {"gobo pick of a capability start", goboWheel, with([](FixtureState& s) { s.picks["gobo"] = 64; }), plain, {},
         {67, 0}},
        {"gobo pick inside no capability start", goboWheel, with([](FixtureState& s) { s.picks["gobo"] = 65; }), plain,
         {}, {65, 0}},
        {"gobo rests on open", goboWheel, FixtureState{}, plain, {}, {3, 0}},
        {"haze past the off range", hazer, FixtureState{}, plain, DMXRenderer::Haze{0.5, 0}, {133, 0}},
        {"haze 0", hazer, FixtureState{}, plain, DMXRenderer::Haze{0, 0}, {0, 0}},
        {"no hazer output", hazer, FixtureState{}, plain, {}, {0, 0}},
        {"reversed haze 0", reversedHazer, FixtureState{}, plain, DMXRenderer::Haze{0, 0}, {255}},
        {"raw on haze ignored", hazer, with([](FixtureState& s) { s.raw["haze"] = 200; s.raw["hazeFine"] = 7; }),
         plain, DMXRenderer::Haze{0.5, 0}, {133, 0}},
        {"colour temperature tints, channels mixed white",
         cctRgb, with([](FixtureState& s) { s.intensity = 1; s.color = {1, 0, 0}; s.cct = 4600; }), plain, {},
         {128, 255, 255, 255}},
        {"picked colour temperature wins, colour mixed from the state",
         cctRgb, with([](FixtureState& s) { s.intensity = 1; s.color = {1, 0, 0}; s.cct = 4600; s.picks["cct"] = 40; }),
         plain, {}, {40, 255, 0, 0}},
        {"raw overrides and is limited to a byte",
         rgbw, with([](FixtureState& s) { s.intensity = 1; s.color = {1, 0, 0}; s.raw["green"] = 300; s.raw["blue"] = -4; }),
         plain, {}, {255, 255, 0, 0}},
        {"dimmer carries the brightest cell, cells their share",
         dimmerTwoCells,
         with([](FixtureState& s) { s.intensity = 0.5; s.color = {1, 0, 0}; s.cells[1] = {0.5, RGB{0, 1, 0}}; }),
         plain, {}, {128, 0, 128, 0, 255, 0, 0}},
        {"cells dark with the fixture", dimmerTwoCells, litState(0, {1, 0, 0}), plain, {}, {0, 0, 0, 0, 0, 0, 0}},
    };
    // An empty patch names no mode, yet these profiles render the one they have; only the profile
    // without modes gives no bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DMXRenderer::render(c.state, c.profile, c.patch, c.haze).values, c.values);
    }
}

TEST(DMXRendererChannelValues, FineChannels) {
    // The gobo's fine byte stays 0 because a slot has no finer position, while zoom splits its 16
    // bits over two channels. The orphan names a coarse channel that does not exist and has
    // nothing to refine, so it sends 0.
    const FixtureProfile p = profileOf({channel("gobo", F::gobo, {capability(0, 7, Kind::open)}),
                                        fine("goboFine", "gobo", F::gobo), channel("zoom", F::zoom),
                                        fine("zoomFine", "zoom", F::zoom), fine("orphan", "nothing", F::zoom)});
    FixtureState s;
    s.zoom = 0.3;  // wide 19661: 0x4CCD
    EXPECT_EQ(DMXRenderer::render(s, p, {}, {}).values, (std::vector<uint8_t>{3, 0, 0x4C, 0xCD, 0}));
}

TEST(DMXRendererChannelValues, WarmPathMatchesTheOneOffRender) {
    // One renderer serves all the profiles in turn, so anything kept from the one before would
    // show up as a difference.
    DMXRenderer renderer;
    FixtureState s = litState(0.7, {0.2, 0.9, 0.4});
    // Only the profile with cells has a place for this entry; the others must give the same result
    // on both paths with it present.
    s.cells[2] = {0.3, RGB{1, 0, 1}};
    for (const FixtureProfile* p : {&rgbFine, &dimmerRgbFine, &rgbw, &cctRgb, &dimmerTwoCells, &pan540}) {
        // The plan is found by mode name, while the static call below passes an empty patch. Both
        // must reach the same mode.
        const auto plan = renderer.plan(*p, QStringLiteral("Standard"));
        DMXRenderer::Emission emission;
        const auto values = renderer.render(*plan, s, {}, {}, emission);
        const auto once = DMXRenderer::render(s, *p, {}, {});
        EXPECT_EQ(std::vector<uint8_t>(values.begin(), values.end()), once.values);
        // Bytes alone are not enough: the emission is a second result and could go wrong while the
        // bytes agree.
        EXPECT_EQ(emission, once.emission);
    }
}

// One renderer takes a head's render from one before when only the aim changed. Through a run of
// renders that change one input at a time, each must equal rendering that fixture alone.
TEST(DMXRendererChannelValues, RunOfRendersMatchesEachRenderedAlone) {
    const FixtureProfile& spot = builtInMovingSpot();
    const QString spotMode = QStringLiteral("13ch");
    // Pan twice in the mode, so one slot copies another, and a dimmer to see the look change.
    FixtureProfile twoPans = profileOf({channel("dim", F::intensity), channel("pan", F::pan), fine("panFine", "pan", F::pan),
                                        channel("tilt", F::tilt)},
                                       std::vector{slot("dim"), slot("pan"), slot("panFine"), slot("tilt"), slot("pan")});
    // Ranges are set so that the aims used below fall inside or beyond them by known amounts: -200
    // is within 540 degrees, being less than 270 from the centre.
    twoPans.physical.panRange = 540;
    twoPans.physical.tiltRange = 270;
    const QString standard = QStringLiteral("Standard");

    FixtureState look = litState(0.8, {1, 0.4, 0.1});
    look.pan = 30;
    look.tilt = -10;
    look.zoom = 0.7;
    // Copies the look and changes nothing but the aim, which is the case where an earlier render
    // can be taken over.
    const auto aimed = [&](double pan, double tilt) {
        FixtureState s = look;
        s.pan = pan;
        s.tilt = tilt;
        return s;
    };
    // Turned round and hung with a wider lens: the lens is not in the aim.
    DMXRenderer::Patch turned = modePatch(spotMode);
    // Inverting pan changes the bytes for the same aim, so a render made under the other patch
    // must not be handed on unchanged.
    turned.invertPan = true;
    turned.beamAngle = 30;
    struct Step {
        const char* what;
        const FixtureProfile* profile;
        QString mode;
        FixtureState state;
        DMXRenderer::Patch patch;
        std::optional<DMXRenderer::Haze> haze;
    };
    // The order matters, since each step is judged against what the renderer may have kept from
    // those before it. Most steps that add an input are followed by one without it, which would
    // reveal a leftover: the hand-set Pan of 7 must be gone in the next step. Minus zero and plus
    // zero compare equal but differ in their bits, so they stand side by side. The two profiles
    // take turns to show that heads do not mix.
    const std::vector<Step> steps{
        {"first", &spot, spotMode, look, modePatch(spotMode), {}},
        {"pan and tilt only", &spot, spotMode, aimed(-120, 45), modePatch(spotMode), {}},
        {"the same again", &spot, spotMode, aimed(-120, 45), modePatch(spotMode), {}},
        {"brighter", &spot, spotMode, with([&](FixtureState& s) { s = aimed(5, 5); s.intensity = 0.9; }), modePatch(spotMode), {}},
        {"back to the look", &spot, spotMode, aimed(60, 0), modePatch(spotMode), {}},
        {"a strobe", &spot, spotMode, with([&](FixtureState& s) { s = look; s.strobe = 0.4; }), modePatch(spotMode), {}},
        {"turned round", &spot, spotMode, aimed(10, 20), turned, {}},
        {"as before", &spot, spotMode, aimed(10, 20), modePatch(spotMode), {}},
        {"a value by hand", &spot, spotMode, with([&](FixtureState& s) { s = aimed(11, 21); s.raw[QStringLiteral("Pan")] = 7; }), modePatch(spotMode), {}},
        {"no value by hand", &spot, spotMode, aimed(12, 22), modePatch(spotMode), {}},
        {"haze given", &spot, spotMode, aimed(13, 23), modePatch(spotMode), DMXRenderer::Haze{0.5, 0.5}},
        {"minus zero", &spot, spotMode, with([&](FixtureState& s) { s = aimed(0, 0); s.zoom = -0.0; }), modePatch(spotMode), {}},
        {"plus zero", &spot, spotMode, with([&](FixtureState& s) { s = aimed(1, 1); s.zoom = 0.0; }), modePatch(spotMode), {}},
        {"another head", &twoPans, standard, aimed(14, 24), modePatch(standard), {}},
        {"it again, aimed", &twoPans, standard, aimed(-200, 100), modePatch(standard), {}},
        {"a colour pick", &spot, spotMode, with([&](FixtureState& s) { s = aimed(15, 25); s.picks[QStringLiteral("Color")] = 20; }), modePatch(spotMode), {}},
        {"the first head again", &spot, spotMode, aimed(16, 26), modePatch(spotMode), {}},
    };
    // Must be one object outside the loop; a new one for each step would have nothing kept, and
    // the test would prove nothing.
    DMXRenderer renderer;
    for (const Step& step : steps) {
        const auto plan = renderer.plan(*step.profile, step.mode);
        // Each state, then the same pointed elsewhere: the second takes the first's render.
        FixtureState moved = step.state;
        // Both angles move, so slots for pan and tilt, and the second pan slot of twoPans, need
        // new values while the rest may stay.
        moved.pan += 7;
        moved.tilt -= 3;
        // The cast gives both pointers the same type, which a braced list in a range loop needs;
        // the address of moved alone would be non-const.
        for (const FixtureState* s : {&step.state, static_cast<const FixtureState*>(&moved)}) {
            DMXRenderer::Emission emission;
            emission.cells.push_back({});  // what it held before is written over
            const auto values = renderer.render(*plan, *s, step.patch, step.haze, emission);
            // The expectation comes from the static call, which takes no renderer and so cannot
            // share what this one has kept.
            const auto alone = DMXRenderer::render(*s, *step.profile, step.patch, step.haze);
            const std::string what = std::string(step.what) + (s == &moved ? ", moved" : "");
            EXPECT_EQ(std::vector<uint8_t>(values.begin(), values.end()), alone.values) << what;
            EXPECT_EQ(emission, alone.emission) << what;
        }
    }
    // A run of heads that all differ, where most renders are not kept, and then alike ones again.
    const auto plan = renderer.plan(spot, spotMode);
    // The aim differs for each head, so the later ones are again a change of pan and tilt only.
    for (int n = 0; n < 30; ++n) {
        FixtureState s = aimed(n, -n);
        // Gives the first 20 heads intensities from 0 to 0.19, no two alike. The last 10 keep the
        // look's 0.8.
        if (n < 20) s.intensity = 0.01 * n;
        DMXRenderer::Emission emission;
        const auto values = renderer.render(*plan, s, modePatch(spotMode), {}, emission);
        const auto alone = DMXRenderer::render(s, spot, modePatch(spotMode), {});
        EXPECT_EQ(std::vector<uint8_t>(values.begin(), values.end()), alone.values) << "head " << n;
        EXPECT_EQ(emission, alone.emission) << "head " << n;
    }
}

TEST(DMXRendererPlans, SameProfileSharesAPlanAndAChangedOneRecompiles) {
    DMXRenderer renderer;
    const auto first = renderer.plan(rgbw, QStringLiteral("Standard"));
    // Compares the plans' identity and not their contents: asking twice must hand out the same
    // one.
    EXPECT_EQ(renderer.plan(rgbw, QStringLiteral("Standard")), first);
    // Works on a copy, because rgbw is shared by the other tests. The channel keeps its name and
    // only its function changes, so a lookup by names alone would wrongly return the first plan.
    FixtureProfile changed = rgbw;
    changed.channels["white"].function = F::amber;
    const auto second = renderer.plan(changed, QStringLiteral("Standard"));
    EXPECT_NE(second, first);
    FixtureState s = litState(1, {1, 1, 1});
    // Amber is set so that the changed channel has something to send; the old plan has no amber
    // channel and ignores it.
    s.amber = 1;
    DMXRenderer::Emission e;
    const auto values = renderer.render(*second, s, {}, {}, e);
    // With no white channel left the colour stays in red, green and blue. The bytes are compared
    // before the next render, so the check does not depend on them outliving it.
    EXPECT_EQ(std::vector<uint8_t>(values.begin(), values.end()), (std::vector<uint8_t>{255, 255, 255, 255}));
    // The old plan still renders for whoever holds it.
    const auto old = renderer.render(*first, s, {}, {}, e);
    // Here white is still a white channel and takes the whole colour, which leaves the other three
    // at 0.
    EXPECT_EQ(std::vector<uint8_t>(old.begin(), old.end()), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(DMXRendererPlace, DropsSlotsOutsideTheUniverseAndMarksOverlaps) {
    DMXRenderer::Universe universe{};
    std::bitset<512> written, overlapped;
    const std::vector<uint8_t> five{1, 2, 3, 4, 5};
    // Addresses count from 1, so 510 is index 509. The values 1, 2 and 3 land, and 4 and 5 would
    // be at 513 and 514.
    DMXRenderer::place(five, 510, universe, written, overlapped);
    EXPECT_EQ(universe[509], 1);
    EXPECT_EQ(universe[511], 3);
    EXPECT_EQ(written.count(), 3u);
    EXPECT_TRUE(overlapped.none());

    // Both slots were written above, so they are marked as overlaps, and the later fixture's bytes
    // replace the earlier ones.
    DMXRenderer::place(std::vector<uint8_t>{9, 9}, 511, universe, written, overlapped);
    EXPECT_EQ(universe[510], 9);
    EXPECT_EQ(universe[511], 9);
    EXPECT_TRUE(overlapped.test(510));
    EXPECT_TRUE(overlapped.test(511));
    EXPECT_EQ(overlapped.count(), 2u);

    DMXRenderer::place(five, -1, universe, written, overlapped);  // addresses -1 and 0 fall off the front
    // Address 1 is the third slot of the five, hence the value 3 at index 0.
    EXPECT_EQ(universe[0], 3);
    EXPECT_EQ(universe[2], 5);
    // Adding a slot number to this address would overflow an int. Nothing may land, so the count
    // stays at the 3 slots from the end plus the 3 from the front.
    DMXRenderer::place(five, std::numeric_limits<int>::max(), universe, written, overlapped);
    EXPECT_EQ(written.count(), 6u);
}

TEST(DMXRendererPlace, LandsEachSlotAtItsAddressOverWhatIsThere) {
    // A fixture of `width` slots placed at `address` over a universe half written already:
    // every slot k lands at address + k when that is 1...512, and marks an overlap where written.
    struct Case {
        int address;
        int width;
    };
    // Covers fixtures that fit, run off the end, start before the front, miss on either side or
    // have no slots. For example, address -3 with 6 slots reaches 1 and 2 with its last two
    // values, 5 and 6.
    const Case cases[] = {{1, 1}, {1, 48}, {300, 13}, {505, 13}, {512, 2}, {513, 4}, {-3, 6}, {-10, 3},
                          {0, 1}, {200, 0}, {-2000, 600}, {std::numeric_limits<int>::min(), 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "address " << c.address << ", width " << c.width);
        DMXRenderer::Universe universe{};
        std::bitset<512> written, overlapped;
        // Marks the even slots as taken but leaves their bytes at 0, so a slot's overlap mark can
        // be told apart from its value.
        for (size_t s = 0; s < 512; s += 2) written.set(s);
        std::vector<uint8_t> values(size_t(c.width));
        // Numbering from 1 makes a landed slot differ from an untouched 0. The widest row, 600
        // slots, would wrap past 255, but it ends long before address 1.
        for (size_t k = 0; k < values.size(); ++k) values[k] = uint8_t(k + 1);
        DMXRenderer::place(values, c.address, universe, written, overlapped);
        for (int64_t s = 0; s < 512; ++s) {
            // The slot's place within the fixture, worked out backwards from the universe. It is
            // done in 64 bits because the lowest int minus 1 would overflow.
            const int64_t k = s - (int64_t(c.address) - 1);
            const bool lands = k >= 0 && k < c.width;
            EXPECT_EQ(universe[size_t(s)], lands ? uint8_t(k + 1) : 0) << "slot " << s;
            // Slots the fixture misses must keep their earlier mark, so placing may add marks but
            // not clear them.
            EXPECT_EQ(written.test(size_t(s)), lands || s % 2 == 0) << "slot " << s;
            EXPECT_EQ(overlapped.test(size_t(s)), lands && s % 2 == 0) << "slot " << s;
        }
    }
}
