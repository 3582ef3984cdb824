/*
 * Replaces the program's malloc, calloc and realloc with counting versions, then renders a large
 * mixed rig twice and expects the second frame to add nothing to the count. The rig, the universes
 * and the emissions are set up beforehand, so what is counted is the rendering and placing alone.
 * The first frame has to come before the measured one, because it grows the buffers that the
 * second reuses.
 */
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "model/look/FixtureState.h"

// Every heap allocation of this program goes through malloc, Qt's included; counting them on the
// test's own thread shows whether a frame of a warm rig allocates.
extern "C" {
// The C library's own allocators under their internal names; calling malloc from the replacement
// would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {
// One count per thread, so allocations on other threads don't disturb the test and no lock is
// needed.
thread_local long allocations = 0;
}  // namespace

extern "C" {
// free is not replaced: the memory comes from the C library, whose own free takes it back.
void* malloc(size_t n) {
    ++allocations;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}
// Counts the call even when the block stays where it is, so a buffer growing in place shows up
// too.
void* realloc(void* p, size_t n) {
    ++allocations;
    return __libc_realloc(p, n);
}
}

using namespace lumora;
using namespace lumora::test;

namespace {

struct RigFixture {
    std::shared_ptr<const RenderPlan> plan;
    DMXRenderer::Patch patch;
    FixtureState state;
    int universe = 0;
    int address = 1;
};

// The three differ in what they exercise: 16-bit movement with wheels and ranges, a dimmer with
// eight RGBW cells making 33 channels, and plain color mixing without a dimmer.
std::vector<FixtureProfile> sampleProfiles() {
    FixtureProfile spot = profileOf({
        channel("dimmer", F::intensity), fine("dimmerFine", "dimmer", F::intensity),
        channel("pan", F::pan), fine("panFine", "pan", F::pan), channel("tilt", F::tilt), fine("tiltFine", "tilt", F::tilt),
        channel("wheel", F::colorWheel, {colored(capability(0, 9, Kind::open), "#ffffff"), colored(capability(10, 19, Kind::color), "#ff0000")}),
        channel("gobo", F::gobo, {capability(0, 7, Kind::open, "Open"), capability(8, 15, Kind::gobo, "Stars")}),
        channel("rot", F::goboRotation, {capability(0, 9, Kind::stop), capability(10, 127, Kind::rotateCW)}),
        channel("shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 15, Kind::open), capability(16, 131, Kind::strobe)}),
        channel("cct", F::colorTemperature, {capability(0, 255, Kind::other, "2700K - 6500K")}),
        channel("zoom", F::zoom, {capability(10, 200, Kind::continuous)}), channel("macro", F::colorMacro),
    });
    spot.id = QStringLiteral("spot");
    spot.physical.panRange = 540;
    spot.physical.tiltRange = 270;
    spot.physical.beamMin = 10;
    spot.physical.beamMax = 40;

    std::vector<ChannelDef> barChannels{channel("dimmer", F::intensity)};
    for (int cell = 1; cell <= 8; ++cell) {
        for (auto [suffix, function] : {std::pair{"r", F::red}, std::pair{"g", F::green}, std::pair{"b", F::blue}, std::pair{"w", F::white}}) {
            // The bytes need to live just until channel has copied them into a QString.
            const QByteArray name = QByteArray(suffix) + QByteArray::number(cell);
            barChannels.push_back(inCell(channel(name.constData(), function), cell));
        }
    }
    FixtureProfile bar = profileOf(barChannels);
    bar.id = QStringLiteral("bar");

    FixtureProfile par = profileOf({channel("red", F::red), channel("green", F::green), channel("blue", F::blue),
                                    channel("amber", F::amber), channel("uv", F::uv), channel("cyan", F::cyan)});
    par.id = QStringLiteral("par");
    return {spot, bar, par};
}

}  // namespace

TEST(DMXRendererWarm, AFrameOfAWarmRigAllocatesNothing) {
    const std::vector<FixtureProfile> profiles = sampleProfiles();
    DMXRenderer renderer;
    std::vector<RigFixture> rig;
    for (int i = 0; i < 2000; ++i) {
        RigFixture f;
        // The profiles take turns: fixture 0 is a spot, 1 a bar, 2 a par, 3 a spot again.
        f.plan = renderer.plan(profiles[size_t(i) % profiles.size()], QStringLiteral("Standard"));
        f.patch.invertPan = i % 2;
        f.state.intensity = 0.5 + (i % 5) * 0.1;
        f.state.color = {1, 0.1 * (i % 10), 0.3};
        f.state.pan = i % 360 - 180;
        f.state.strobe = i % 3 == 0 ? 0.4 : 0;
        f.state.goboSpin = 0.3;
        f.state.cct = i % 4 == 0 ? std::optional<double>(3200) : std::nullopt;
        f.state.picks[QStringLiteral("gobo")] = 8;
        f.state.raw[QStringLiteral("macro")] = 20;
        // Filling the maps allocates, so it is done here and not inside the frame. The gobo and
        // macro names belong to the spot and cell 3 to the bar; the other fixtures carry entries
        // their profile has no channel for.
        f.state.cells[3] = {0.5, RGB{0, 1, 0}};
        f.universe = i / 40;
        // Starts are 12 apart, from 1 to 469, while a bar takes 33 channels, so fixtures overlap.
        // The last possible bar ends at 501, within the 512 of a universe.
        f.address = (i % 40) * 12 + 1;
        rig.push_back(std::move(f));
    }
    std::vector<DMXRenderer::Universe> universes(rig.size() / 40 + 1);
    std::vector<std::bitset<512>> written(universes.size()), overlapped(universes.size());
    std::vector<DMXRenderer::Emission> emissions(rig.size());

    auto frame = [&] {
        for (size_t u = 0; u < universes.size(); ++u) {
            // Clearing in place keeps the storage, so the frame's own upkeep adds nothing to the
            // count.
            universes[u].fill(0);
            written[u].reset();
            overlapped[u].reset();
        }
        for (size_t i = 0; i < rig.size(); ++i) {
            const RigFixture& f = rig[i];
            const auto values = renderer.render(*f.plan, f.state, f.patch, std::nullopt, emissions[i]);
            DMXRenderer::place(values, f.address, universes[size_t(f.universe)], written[size_t(f.universe)],
                               overlapped[size_t(f.universe)]);
        }
    };
    const long cold = allocations;
    frame();
    EXPECT_GT(allocations - cold, 0) << "the first frame sizes the emissions' cell lists";
    // Copying allocates, so both copies must be made before the second count begins.
    const std::vector<DMXRenderer::Universe> first = universes;
    const std::vector<DMXRenderer::Emission> firstEmissions = emissions;

    const long before = allocations;
    frame();
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(universes, first);
    EXPECT_EQ(emissions, firstEmissions);
    // Fixture 1 is a bar; this shows that cell lists were in use while nothing was allocated.
    EXPECT_GT(emissions[1].cells.size(), 0u);
}
