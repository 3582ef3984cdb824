// The demo show's busiest look, "Up-tempo" (the washes on a position and a dimmer effect, the
// uplights on a colour fade), ticked as the engine's timer would at 40 frames a second with both
// universes sent and the backdrops' layers built as the console builds them, each frame inside
// `upTempoFrame` for callgrind's --toggle-collect. Argument: the frames counted (default 200),
// after 40 of warm-up. The network records what is sent; that is dropped between frames, outside
// the count (FakeUDPSocket::send stays in it).
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "screens/ScreenLookBuilder.h"
#include "support/QuietStore.h"

using namespace lumora;

__attribute__((noinline)) void upTempoFrame(test::QuietStore& quiet, double t) {
    quiet.clock.set(t);
    quiet.store->engine().tick(t);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    {
        // The backdrops' layers, as the console builds them every frame.
        LightingEngine& engine = store.engine();
        std::lock_guard hold(engine.lock);
        engine.layerBuilder = std::make_shared<ScreenLookBuilder>();
    }
    makeDemoShow(store);
    bool taken = false;
    for (const VazarIcene& s : store.show().scenes)
        if (s.name == QLatin1String("Up-tempo")) {
            store.takeScene(s.id, 0);
            taken = true;
        }
    if (!taken) {
        std::fprintf(stderr, "the demo has no scene Up-tempo\n");
        return 1;
    }
    LightingEngine& engine = store.engine();
    // The output settings reach the engine on its own thread.
    engine.queue().sync([] {});
    double t = quiet.clock.uptime() + 5;
    for (int i = 0; i < 40 + frames; ++i) {
        if (i < 40) {
            quiet.clock.set(t);
            engine.tick(t);
        } else {
            upTempoFrame(quiet, t);
        }
        quiet.network.sent.clear();
        t += 0.025;
    }
    std::lock_guard guard(engine.lock);
    std::printf("%zu universes, %lld packets sent\n", engine.latest().universes.size(),
                static_cast<long long>(engine.latest().output.packetsSent));
    return 0;
}
