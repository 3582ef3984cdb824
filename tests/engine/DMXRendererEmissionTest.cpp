/*
 * Checks the emission, the light a rendered fixture is expected to show, against known slot bytes
 * and states. Small profiles are built in place, a state fixes some or all of their bytes through
 * raw, and the emission that DMXRenderer::render returns is compared with one written out by hand.
 * The last test needs no handwritten values: it renders a state, feeds the resulting bytes back as
 * raw values and expects the same emission again.
 */
#include <functional>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "engine/DMXRenderer.h"
#include "model/look/FixtureState.h"

#include "support/Expect.h"

using namespace lumora;
using namespace lumora::test;
using Emission = DMXRenderer::Emission;

namespace {

// A state whose slot bytes are set by hand, so the emission is read from known bytes.
FixtureState sent(std::map<QString, int> raw, double intensity = 1) {
    // Slots not named in raw still get their bytes from the state, which is why the intensity can
    // matter.
    FixtureState s;
    s.intensity = intensity;
    s.raw = std::move(raw);
    return s;
}

// Fields that neither the arguments nor more set keep Emission's defaults, so a row also checks
// that the render leaves those fields at their defaults.
Emission emitting(RGB color, double level, const std::function<void(Emission&)>& more = {}) {
    Emission e;
    e.color = color;
    e.level = level;
    if (more) more(e);
    return e;
}


void expectEmission(const Emission& actual, const Emission& expected) {
    // Colours and levels are written to three decimals in the table, such as 0.502 for 128 / 255,
    // hence the wide tolerance. Positions and spins are compared exactly.
    test::expectNear(actual.color, expected.color, 1e-3);
    EXPECT_NEAR(actual.level, expected.level, 1e-3);
    EXPECT_NEAR(actual.beamAngle, expected.beamAngle, 1e-9);
    EXPECT_EQ(actual.gobo, expected.gobo);
    EXPECT_EQ(actual.goboArt, expected.goboArt);
    EXPECT_EQ(actual.goboLabel, expected.goboLabel);
    EXPECT_EQ(actual.prism, expected.prism);
    EXPECT_NEAR(actual.strobe, expected.strobe, 1e-3);
    EXPECT_EQ(actual.pan, expected.pan);
    EXPECT_EQ(actual.tilt, expected.tilt);
    EXPECT_EQ(actual.goboSpin, expected.goboSpin);
    EXPECT_EQ(actual.prismSpin, expected.prismSpin);
    // Stops before the loop, which would otherwise read past the shorter list.
    ASSERT_EQ(actual.cells.size(), expected.cells.size());
    for (size_t i = 0; i < actual.cells.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "cell " << i);
        test::expectNear(actual.cells[i].color, expected.cells[i].color, 1e-3);
        EXPECT_NEAR(actual.cells[i].level, expected.cells[i].level, 1e-3);
    }
}

std::vector<Capability> gobos(int count, int from, const char* prefix) {
    // The open range ends just below from, so from must be at least 1. With from at 8 the gobos
    // follow in blocks of eight values: 8 to 15, 16 to 23 and so on.
    std::vector<Capability> caps{capability(0, from - 1, Kind::open, "Open")};
    for (int i = 0; i < count; ++i) {
        Capability c = capability(from + 8 * i, from + 8 * i + 7, Kind::gobo);
        c.label = QStringLiteral("%1 %2").arg(prefix).arg(i + 1);
        c.art = QStringLiteral("%1-%2.svg").arg(prefix).arg(i + 1);
        caps.push_back(c);
    }
    return caps;
}

}  // namespace

TEST(DMXRendererEmission, Table) {
    // The strongest part of the colour is scaled to 1 and the level carries the brightness: bytes
    // 128, 64 and 0 become {1, 0.5, 0} at 128 / 255 = 0.502.
    const FixtureProfile rgb = profileOf({channel("red", F::red), channel("green", F::green), channel("blue", F::blue)});
    // With every slot at 0 there is no strongest part to scale by, and the expected colour is
    // white at level 0, not black.
    const FixtureProfile rgbw = profileOf({channel("red", F::red), channel("green", F::green), channel("blue", F::blue),
                                           channel("white", F::white)});
    const FixtureProfile warm = profileOf({channel("warm", F::warmWhite)});
    const FixtureProfile dimmer = profileOf({channel("dim", F::intensity)});
    // A reversed channel counts down, so byte 128 means 127 / 255 = 0.498.
    const FixtureProfile reversedDimmer = profileOf({reversed(channel("dim", F::intensity))});
    // Full cyan removes the red and leaves the lamp's green and blue; scaled to the stronger, 0.88
    // / 0.96 gives the 0.917 in the table. With the three filters fully in nothing is left, so the
    // level is 0 although the dimmer is at 255.
    const FixtureProfile cmy = profileOf({channel("dim", F::intensity), channel("c", F::cyan), channel("m", F::magenta),
                                          channel("y", F::yellow)});
    // Byte 3 closes the shutter, which must darken the cell as well as the fixture; the cell keeps
    // its red colour at level 0. fastAtMin turns the strobe range round, so 16 is the fastest and
    // 131 the slowest.
    const FixtureProfile shuttered = profileOf({
        channel("dim", F::intensity),
        channel("shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 15, Kind::open),
                                        fastAtMin(capability(16, 131, Kind::strobe))}),
        inCell(channel("r1", F::red), 1),
    });
    // The same range without fastAtMin runs the other way. Its slow end gives 0.05 and not 0, so a
    // slow strobe still differs from none.
    const FixtureProfile slowStrobe = profileOf({channel("shutter", F::shutter, {capability(16, 131, Kind::strobe)})});
    // Gobos are numbered from 0 across both wheels, so the second wheel starts at 7, after the
    // seven of the first.
    const FixtureProfile twoWheels = profileOf({channel("wheel1", F::gobo, gobos(7, 8, "Wheel one")),
                                                channel("wheel2", F::gobo, gobos(5, 8, "Wheel two"))});
    // These cells have no dimmer, so a cell's level comes from its colour bytes alone. The dark
    // third cell shows as white at 0 and does not pull down the level of the whole bar.
    const FixtureProfile pixelBar = profileOf({
        inCell(channel("r1", F::red), 1), inCell(channel("b1", F::blue), 1),
        inCell(channel("r2", F::red), 2), inCell(channel("b2", F::blue), 2),
        inCell(channel("r3", F::red), 3), inCell(channel("b3", F::blue), 3),
    });
    const FixtureProfile noZoom = profileOf({channel("dim", F::intensity)});
    FixtureProfile zoomSpot = profileOf({channel("dim", F::intensity), channel("zoom", F::zoom)});
    // Half zoom gives 10 + 0.5 * 30 = 25 degrees. The tight tolerance on the beam angle means it
    // has to follow the state's zoom: a byte of 128 would give about 25.06.
    zoomSpot.physical.beamMin = 10;
    zoomSpot.physical.beamMax = 40;
    FixtureProfile movingHead = profileOf({channel("pan", F::pan), channel("tilt", F::tilt)});
    // The ranges are centred on zero, so 540 and 270 degrees allow 270 and 135 to either side, and
    // a state asking for 400 and -200 stops at 270 and -135.
    movingHead.physical.panRange = 540;
    movingHead.physical.tiltRange = 270;
    // Hue byte 85 is a third of 255, and a third of the way round the colour circle is green.
    const FixtureProfile hueFixture = profileOf({channel("hue", F::hue), channel("sat", F::saturation)});
    const FixtureProfile wheelSpot = profileOf({channel("dim", F::intensity),
                                                channel("wheel", F::colorWheel, {colored(capability(0, 9, Kind::open), "#ffffff"),
                                                                                 colored(capability(10, 19, Kind::color), "#00ff00")}),
                                                channel("prism", F::prism, {capability(0, 9, Kind::open), capability(10, 255, Kind::prism)})});
    // The cct slot is not set by hand in its row, so its byte comes from the state's colour
    // temperature.
    const FixtureProfile cctFixture = profileOf({channel("dim", F::intensity),
                                                 channel("cct", F::colorTemperature, {capability(0, 255, Kind::other, "2700K-6500K")})});

    // Both angles lie outside what an emission may show: 200 is brought down to 150, and 0.5 is
    // raised to 1.
    DMXRenderer::Patch wide;
    wide.beamAngle = 200;
    DMXRenderer::Patch narrow;
    narrow.beamAngle = 0.5;
    DMXRenderer::Patch resting;
    resting.restPan = 12;
    resting.restTilt = -30;

    // Used for two rows: a moving head follows this aim up to its limits, while a fixture without
    // pan and tilt ignores it and shows the patch's rest position. The intensity is left unset, so
    // both rows expect level 0.
    FixtureState atPan400;
    atPan400.pan = 400;
    atPan400.tilt = -200;
    FixtureState spinning = sent({{"dim", 255}});
    spinning.goboSpin = 0.4;
    spinning.prismSpin = -0.2;
    FixtureState warmLight = sent({{"dim", 255}});
    warmLight.cct = 2700;
    FixtureState zoomedHalf = sent({{"dim", 255}});
    zoomedHalf.zoom = 0.5;

    // The colour expected where a profile has nothing that colours the light, such as a lone
    // dimmer.
    const RGB lamp = DMXRenderer::lampColor;
    // The first two rows differ in one point: a profile without modes gives the neutral emission,
    // while a mode with no slots shows the lamp at the state's own intensity.
    struct Case {
        const char* what;
        FixtureProfile profile;
        FixtureState state;
        DMXRenderer::Patch patch;
        Emission expected;
    } cases[] = {
        {"profile without modes is neutral", FixtureProfile{}, sent({}, 0.7), {}, DMXRenderer::neutralEmission()},
        {"mode without slots shows the lamp at the state's intensity", profileOf({}), sent({}, 0.7), {},
         emitting(lamp, 0.7)},
        {"rgb full", rgb, sent({{"red", 255}, {"green", 128}, {"blue", 0}}), {}, emitting({1, 0.502, 0}, 1)},
        {"rgb half", rgb, sent({{"red", 128}, {"green", 64}, {"blue", 0}}), {}, emitting({1, 0.5, 0}, 0.502)},
        {"rgbw only white", rgbw, sent({{"red", 0}, {"green", 0}, {"blue", 0}, {"white", 255}}), {}, emitting({1, 1, 1}, 1)},
        {"rgbw dark is white at 0", rgbw, sent({{"red", 0}, {"green", 0}, {"blue", 0}, {"white", 0}}), {},
         emitting({1, 1, 1}, 0)},
        {"warm white only", warm, sent({{"warm", 255}}), {}, emitting({1, 0.82, 0.6}, 1)},
        {"dimmer only", dimmer, sent({{"dim", 128}}), {}, emitting(lamp, 0.502)},
        {"reversed dimmer only", reversedDimmer, sent({{"dim", 128}}), {}, emitting(lamp, 0.498)},
        {"cmy cyan in", cmy, sent({{"dim", 255}, {"c", 255}, {"m", 0}, {"y", 0}}), {}, emitting({0, 1, 0.917}, 1)},
        {"cmy all in closes the light", cmy, sent({{"dim", 255}, {"c", 255}, {"m", 255}, {"y", 255}}), {},
         emitting({1, 1, 1}, 0)},
        {"closed shutter darkens fixture and cells", shuttered, sent({{"dim", 255}, {"shutter", 3}, {"r1", 255}}), {},
         emitting({1, 1, 1}, 0, [](Emission& e) { e.cells = {{{1, 0, 0}, 0}}; })},
        {"fast-at-min strobe at its start is fastest", shuttered, sent({{"dim", 255}, {"shutter", 16}, {"r1", 255}}), {},
         emitting({1, 0, 0}, 1, [](Emission& e) { e.strobe = 1; e.cells = {{{1, 0, 0}, 1}}; })},
        {"fast-at-min strobe at its end is the floor", shuttered, sent({{"dim", 255}, {"shutter", 131}, {"r1", 255}}), {},
         emitting({1, 0, 0}, 1, [](Emission& e) { e.strobe = 0.05; e.cells = {{{1, 0, 0}, 1}}; })},
        {"slow-at-min strobe at its start is the floor", slowStrobe, sent({{"shutter", 16}}), {},
         emitting(lamp, 1, [](Emission& e) { e.strobe = 0.05; })},
        {"slow-at-min strobe at its end is fastest", slowStrobe, sent({{"shutter", 131}}), {},
         emitting(lamp, 1, [](Emission& e) { e.strobe = 1; })},
        {"second gobo wheel numbered after the first", twoWheels, sent({{"wheel1", 3}, {"wheel2", 8 + 16 + 2}}), {},
         emitting(lamp, 1, [](Emission& e) {
             // Byte 26 lies in 24 to 31, the second wheel's third gobo, so the number is 7 + 2 =
             // 9. Byte 3 keeps the first wheel open, so it does not compete.
             e.gobo = 9;
             e.goboLabel = QStringLiteral("Wheel two 3");
             e.goboArt = QStringLiteral("Wheel two-3.svg");
         })},
        {"first wheel's gobo", twoWheels, sent({{"wheel1", 8}, {"wheel2", 0}}), {},
         emitting(lamp, 1, [](Emission& e) {
             // Number 0 is a real gobo, which differs from an empty value meaning none.
             e.gobo = 0;
             e.goboLabel = QStringLiteral("Wheel one 1");
             e.goboArt = QStringLiteral("Wheel one-1.svg");
         })},
        {"pixel bar mixes its lit cells", pixelBar, sent({{"r1", 255}, {"b1", 0}, {"r2", 0}, {"b2", 255}, {"r3", 0}, {"b3", 0}}), {},
         emitting({1, 0, 1}, 1, [](Emission& e) { e.cells = {{{1, 0, 0}, 1}, {{0, 0, 1}, 1}, {{1, 1, 1}, 0}}; })},
        {"no zoom, wide patch beam", noZoom, sent({{"dim", 0}}), wide, emitting(lamp, 0, [](Emission& e) { e.beamAngle = 150; })},
        {"no zoom, narrow patch beam", noZoom, sent({{"dim", 0}}), narrow, emitting(lamp, 0, [](Emission& e) { e.beamAngle = 1; })},
        {"zoom between the profile's angles", zoomSpot, zoomedHalf, {}, emitting(lamp, 1, [](Emission& e) { e.beamAngle = 25; })},
        {"moving head limited to its travel", movingHead, atPan400, {},
         emitting(lamp, 0, [](Emission& e) { e.pan = 270; e.tilt = -135; })},
        {"fixed fixture shows its rest position", dimmer, atPan400, resting,
         emitting(lamp, 0, [](Emission& e) { e.pan = 12; e.tilt = -30; })},
        {"spins come from the state", dimmer, spinning, {},
         emitting(lamp, 1, [](Emission& e) { e.goboSpin = 0.4; e.prismSpin = -0.2; })},
        {"hue and saturation", hueFixture, sent({{"hue", 85}, {"sat", 255}}), {}, emitting({0, 1, 0}, 1)},
        {"colour wheel and prism", wheelSpot, sent({{"dim", 255}, {"wheel", 12}, {"prism", 20}}), {},
         emitting({0, 1, 0}, 1, [](Emission& e) { e.prism = true; })},
        {"colour temperature tints the lamp", cctFixture, warmLight, {},
         emitting({1, 0.96 * RGB::fromKelvin(2700).g, 0.88 * RGB::fromKelvin(2700).b}, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectEmission(DMXRenderer::render(c.state, c.profile, c.patch, {}).emission, c.expected);
    }
}

TEST(DMXRendererEmission, MasterDimmerScalesCellLevels) {
    const FixtureProfile p = profileOf({channel("dim", F::intensity), inCell(channel("r1", F::red), 1),
                                        inCell(channel("g2", F::green), 2), inCell(channel("d2", F::intensity), 2)});
    // Cell 1 has no dimmer and takes the master's 128 / 255 = 0.502. Cell 2 has its own at 51 /
    // 255 = 0.2, and the two multiply to about 0.1004.
    const auto e = DMXRenderer::render(sent({{"dim", 128}, {"r1", 255}, {"g2", 255}, {"d2", 51}}), p, {}, {}).emission;
    ASSERT_EQ(e.cells.size(), 2u);
    EXPECT_NEAR(e.cells[0].level, 0.502, 1e-3);
    EXPECT_NEAR(e.cells[1].level, 0.502 * 0.2, 1e-3);
    // The fixture's colour weighs the cells by their levels, so the dimmer green cell adds only
    // 0.1004 / 0.502 = 0.2 beside the full red.
    test::expectNear(e.color, {0.502 / 0.502, 0.1004 / 0.502, 0}, 1e-3);
    EXPECT_NEAR(e.level, 0.502, 1e-3);
}

// A pixel fixture's cells may take their emission from the bytes as the render writes them, or
// read it back afterwards; either way it must be what the bytes show. The same state with every
// slot set by hand to the bytes it rendered is read back from those bytes.
TEST(DMXRendererEmission, CellsShowWhatTheirBytesSend) {
    using Entries = std::vector<std::optional<QString>>;
    // Puts the fixture-wide channels first, followed by red, green, blue and white for each of
    // four cells.
    const auto cells = [](std::vector<ChannelDef> fixtureWide) {
        std::vector<ChannelDef> channels = std::move(fixtureWide);
        for (int n = 1; n <= 4; ++n)
            for (const auto& [name, function] : {std::pair{"r", F::red}, {"g", F::green}, {"b", F::blue}, {"w", F::white}})
                channels.push_back(inCell(channel(QStringLiteral("%1%2").arg(name).arg(n).toUtf8().constData(), function), n));
        return channels;
    };
    // The two shutters differ in their lowest range: closed can take the light away, open cannot,
    // so the cells' levels depend on the shutter byte in different ways.
    const ChannelDef closing = channel("shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 255, Kind::strobe)});
    const ChannelDef strobing = channel("shutter", F::shutter, {capability(0, 7, Kind::open), capability(8, 255, Kind::strobe)});
    // The repeated r1 comes after cell 2, so cell 1's slots are not one unbroken run.
    Entries twice;
    for (const char* name : {"r1", "g1", "b1", "r2", "g2", "b2", "r1"}) twice.push_back(slot(name));
    // Here the slots of the two cells alternate, and the whites come in the opposite order to the
    // colours.
    Entries interleaved;
    for (const char* name : {"r1", "r2", "g1", "g2", "b1", "b2", "w2", "w1"}) interleaved.push_back(slot(name));
    // A zoom listed under another name whose channel is named as a cell's red: it writes the red's slot.
    FixtureProfile misnamed = profileOf(cells({}));
    misnamed.channels[QStringLiteral("zoom")] = channel("r2", F::zoom);
    // Added at the end of the mode, so this entry comes after the cell's own red.
    misnamed.modes.front().channels.push_back(slot("zoom"));
    const struct {
        const char* what;
        FixtureProfile profile;
    } profiles[] = {
        {"a channel named as another's slot", misnamed},
        {"cells of red, green, blue and white", profileOf(cells({}))},
        {"a shutter that can close", profileOf(cells({closing}))},
        {"a shutter that only strobes", profileOf(cells({strobing}))},
        {"a fixture-wide colour as well", profileOf(cells({channel("red", F::red), channel("blue", F::blue)}))},
        {"a cell slot sent twice", profileOf(cells({}), twice)},
        {"cells interleaved", profileOf(cells({}), interleaved)},
        {"warm and cold white and lime", profileOf({inCell(channel("ww1", F::warmWhite), 1), inCell(channel("cw1", F::coldWhite), 1),
                                                    inCell(channel("l2", F::lime), 2), inCell(channel("a2", F::amber), 2)})},
    };
    // The cells cover the different mixes: 1 has its own level and colour, 2 only a colour, with
    // green above 1, 3 has no entry, and 4 has only a level.
    FixtureState state;
    state.intensity = 0.8;
    state.color = {0.9, 0.4, 0.1};
    state.cells[1] = CellState{0.5, RGB{1, 0, 0}};
    state.cells[2] = CellState{std::nullopt, RGB{0.2, 1.2, 0.6}};
    state.cells[4] = CellState{1, std::nullopt};
    for (const auto& p : profiles) {
        SCOPED_TRACE(p.what);
        for (const double strobe : {0.0, 0.5}) {
            state.strobe = strobe;
            const DMXRenderer::Rendered walked = DMXRenderer::render(state, p.profile, {}, {});
            FixtureState byHand = state;
            const auto& names = p.profile.modes.front().channels;
            // values runs parallel to the mode's channel list, so index i pairs a slot with its
            // byte. An entry without a name could not be dereferenced here, so profiles added to
            // this test need a name for every slot.
            for (size_t i = 0; i < names.size(); ++i) byHand.raw[*names[i]] = walked.values[i];
            const DMXRenderer::Rendered readBack = DMXRenderer::render(byHand, p.profile, {}, {});
            // If the bytes differed, comparing the emissions would say nothing about how they were
            // obtained, so the test stops here.
            ASSERT_EQ(readBack.values, walked.values);
            EXPECT_EQ(walked.emission, readBack.emission);
            // Two empty cell lists would also be equal, so this makes sure the comparison above
            // covered some cells.
            EXPECT_FALSE(walked.emission.cells.empty());
        }
    }
}
