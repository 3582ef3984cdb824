// Ten whole-look changes of the benchmark rig, each inside handOver() for callgrind's
// --toggle-collect: the engine's side of a look change, with its lock held, as the store makes it.
#include <mutex>
#include <vector>

#include "GeneratedRig.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"

using namespace lumora;

// The look is copied before, as the store copies it before it takes the lock, and what the
// engine hands back is freed after.
__attribute__((noinline)) LightingEngine::States handOver(LightingEngine& engine, LookState& look, double t) {
    std::lock_guard guard(engine.lock);
    return engine.setLook(true, std::move(look), 2, t);
}

int main() {
    const bench::GeneratedShow show = bench::generatedShow(false);
    ManualClock clock(0);
    FakeNetwork network;
    LightingEngine engine(120, clock, network);
    bench::takeShow(engine, show, false, 10);
    double t = 11;
    std::vector<LookState> looks;
    for (int i = 0; i < 10; ++i) looks.push_back(i % 2 ? show.from : show.to);
    // A frame between changes, as the engine's timer runs them.
    for (LookState& look : looks) {
        handOver(engine, look, t);
        engine.tick(t);
        t += 0.025;
    }
    return 0;
}
