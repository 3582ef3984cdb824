// Twenty steady frames of the benchmark rig inside runTicks(), for callgrind's --toggle-collect.
// Arguments: "blind" (the default), "live", or "steady" (live, the cross-fade long over: only the
// effects move); then the fixtures, 2000 (the default, on 64 universes) or 4000 (on 128).
#include <cstring>

#include "GeneratedRig.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"

using namespace lumora;

void ticks(LightingEngine& engine, double& t, int frames) {
    for (int i = 0; i < frames; ++i) {
        engine.tick(t);
        t += 1.0 / 44;
    }
}

__attribute__((noinline)) void runTicks(LightingEngine& engine, double& t, int frames) { ticks(engine, t, frames); }

int main(int argc, char** argv) {
    const bool steady = argc > 1 && std::strcmp(argv[1], "steady") == 0;
    const bool blind = !steady && (argc < 2 || std::strcmp(argv[1], "live") != 0);
    const uint fixtures = argc > 2 && std::strcmp(argv[2], "4000") == 0 ? 4000 : 2000;
    const bench::GeneratedShow show = bench::generatedShow(false, fixtures);
    ManualClock clock(0);
    FakeNetwork network;
    LightingEngine engine(120, clock, network);
    bench::takeShow(engine, show, blind, steady ? -100 : 10);
    double t = 11;
    ticks(engine, t, 5);  // warm: working storage keyed, plans compiled
    runTicks(engine, t, 20);
    return 0;
}
