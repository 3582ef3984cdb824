// One frame of a 2,000-fixture rig through warm render plans into 512-slot universes.
#include <bitset>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/FixtureState.h"

using namespace lumora;

namespace {

ChannelDef channel(const QString& name, ChannelFunction f, std::optional<int> cell = std::nullopt) {
    ChannelDef c;
    c.name = name;
    c.function = f;
    c.cell = cell;
    return c;
}

Capability capability(int min, int max, Capability::Kind kind) {
    Capability c;
    c.min = min;
    c.max = max;
    c.kind = kind;
    return c;
}

// Channel order in the list becomes the order in the mode, while definitions are keyed by name, so
// names must be unique within a profile: a repeat would overwrite the earlier definition yet be
// listed twice.
FixtureProfile profile(const QString& id, const std::vector<ChannelDef>& channels, double panRange = 0) {
    FixtureProfile p;
    p.id = id;
    p.physical.panRange = panRange;
    // Tilt gets half the pan range: 540 for the spot gives 270, and the default of 0 leaves both
    // at 0.
    p.physical.tiltRange = panRange / 2;
    FixtureProfile::ModeDef mode;
    mode.name = QStringLiteral("Standard");
    for (const ChannelDef& c : channels) {
        p.channels[c.name] = c;
        mode.channels.push_back(c.name);
    }
    p.modes.push_back(mode);
    return p;
}

std::vector<FixtureProfile> profiles() {
    using F = ChannelFunction;
    ChannelDef panFine = channel(QStringLiteral("panFine"), F::pan);
    // Must equal the name of the coarse channel in the same profile, here the one added just
    // before it.
    panFine.fineOf = QStringLiteral("pan");
    ChannelDef shutter = channel(QStringLiteral("shutter"), F::shutter);
    // The ranges are inclusive and adjoin without overlap; values from 132 up have no capability.
    shutter.capabilities = {capability(0, 7, Capability::Kind::closed), capability(8, 15, Capability::Kind::open),
                            capability(16, 131, Capability::Kind::strobe)};
    const FixtureProfile spot = profile(QStringLiteral("spot"),
                                        {channel(QStringLiteral("dimmer"), F::intensity), channel(QStringLiteral("pan"), F::pan),
                                         panFine, channel(QStringLiteral("tilt"), F::tilt), shutter,
                                         channel(QStringLiteral("cyan"), F::cyan), channel(QStringLiteral("magenta"), F::magenta),
                                         channel(QStringLiteral("yellow"), F::yellow), channel(QStringLiteral("zoom"), F::zoom)},
                                        540);
    // One shared dimmer plus three colours for each of 8 cells makes 25 channels, the widest
    // profile here. The address step in the benchmark loop relies on that width.
    std::vector<ChannelDef> barChannels{channel(QStringLiteral("dimmer"), F::intensity)};
    for (int cell = 1; cell <= 8; ++cell)
        for (auto [prefix, f] : {std::pair{"r", F::red}, std::pair{"g", F::green}, std::pair{"b", F::blue}})
            barChannels.push_back(channel(QString::fromLatin1(prefix) + QString::number(cell), f, cell));
    const FixtureProfile bar = profile(QStringLiteral("bar"), barChannels);
    const FixtureProfile par = profile(QStringLiteral("par"),
                                       {channel(QStringLiteral("red"), F::red), channel(QStringLiteral("green"), F::green),
                                        channel(QStringLiteral("blue"), F::blue), channel(QStringLiteral("white"), F::white)});
    return {spot, bar, par};
}

void RenderTwoThousandFixtures(benchmark::State& run) {
    const auto types = profiles();
    DMXRenderer renderer;
    struct Fixture {
        std::shared_ptr<const RenderPlan> plan;
        FixtureState state;
    };
    std::vector<Fixture> rig;
    for (int i = 0; i < 2000; ++i) {
        // Plans are fetched before the timed loop and held by the rig, so fetching them is not
        // measured. The mode name must match the one set in profile(). Types alternate by index:
        // 667 spots, 667 bars and 666 pars.
        Fixture f{renderer.plan(types[size_t(i) % types.size()], QStringLiteral("Standard")), {}};
        f.state.intensity = 0.8;
        f.state.color = {1, 0.05 * (i % 20), 0.5};
        f.state.pan = i % 180;
        // Only the bar has channels tagged with a cell, so only there does this entry have a
        // channel to match.
        f.state.cells[2] = {0.5, RGB{0, 1, 0}};
        rig.push_back(std::move(f));
    }
    std::vector<DMXRenderer::Universe> universes(rig.size() / 20 + 1);
    std::vector<std::bitset<512>> written(universes.size()), overlapped(universes.size());
    // One per fixture, kept from frame to frame and always passed with the same fixture.
    std::vector<DMXRenderer::Emission> emissions(rig.size());
    const DMXRenderer::Patch patch;
    for (auto _ : run) {
        for (size_t u = 0; u < universes.size(); ++u) {
            // Clearing is inside the timed loop, so it counts towards the frame, and no frame
            // starts with values or marks from the last.
            universes[u].fill(0);
            written[u].reset();
            overlapped[u].reset();
        }
        for (size_t i = 0; i < rig.size(); ++i) {
            const auto values = renderer.render(*rig[i].plan, rig[i].state, patch, std::nullopt, emissions[i]);
            // Twenty fixtures share a universe, 25 slots apart from address 1. The last starts at
            // 476, so even a bar ends at 500, within 512, and no two overlap. Fixture 45 lands in
            // universe index 2 at address 126.
            DMXRenderer::place(values, int(i % 20) * 25 + 1, universes[i / 20], written[i / 20], overlapped[i / 20]);
        }
        benchmark::DoNotOptimize(universes.data());
    }
    // Counts fixtures, not frames, so the reported rate is fixtures per second.
    run.SetItemsProcessed(int64_t(run.iterations()) * int64_t(rig.size()));
}
BENCHMARK(RenderTwoThousandFixtures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
