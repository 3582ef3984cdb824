// A thousand warm renders of one fixture kind of the benchmark rig inside renderMany(), for
// callgrind's --toggle-collect. Argument: 0 dimmer, 1 RGBW par, 2 moving head, 7 pixel bar (the
// rig's blocks of 64 fixtures take the kinds in turn).
#include <cstdlib>

#include "GeneratedRig.h"
#include "engine/DMXRenderer.h"
#include "engine/EffectEvaluator.h"
#include "engine/RenderPlan.h"

using namespace lumora;

void renderSome(DMXRenderer& renderer, const RenderPlan& plan, FixtureState state,
                                          const DMXRenderer::Patch& patch, int count) {
    DMXRenderer::Emission emission;
    for (int i = 0; i < count; ++i) {
        state.intensity = 0.3 + i * 1e-4;
        renderer.render(plan, state, patch, std::nullopt, emission);
    }
}

__attribute__((noinline)) void renderMany(DMXRenderer& renderer, const RenderPlan& plan, const FixtureState& state,
                                          const DMXRenderer::Patch& patch, int count) {
    renderSome(renderer, plan, state, patch, count);
}

int main(int argc, char** argv) {
    const bench::GeneratedShow show = bench::generatedShow(false);
    const int block = argc > 1 ? std::atoi(argv[1]) : 0;
    const PatchedFixture& f = show.rig.fixtures.at(size_t(block) * 64);
    DMXRenderer renderer;
    const auto plan = renderer.plan(show.rig.profiles.at(f.profileID), f.mode);
    FixtureState state = show.to.states.at(f.id);
    // The pixel bars run a rainbow across their cells: every cell its own colour.
    for (auto& [cell, c] : state.cells) c.color = rainbowColor(cell / 12.5);
    renderSome(renderer, *plan, state, DMXRenderer::Patch::of(f), 1000);  // warm
    renderMany(renderer, *plan, state, DMXRenderer::Patch::of(f), 1000);
    return 0;
}
