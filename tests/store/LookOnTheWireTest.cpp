// A setter's change on the real engine thread, read back as ArtDmx on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "StoreHarness.h"
#include "support/ArtDmxListener.h"
#include "dmx/ArtNet.h"
#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using namespace std::chrono_literals;

// When each fire of the engine's timer began, on the uptime clock; fire k sends packet k.
class FireStarts {
public:
    // The observer keeps a pointer to this object, so the engine must have stopped firing before
    // it is destroyed. It has to be set before output starts, or the count of fires would lag
    // behind the count of packets.
    explicit FireStarts(EngineQueue& queue) {
        queue.setFireObserver([this](EngineQueue::Clock::time_point, EngineQueue::Clock::time_point started) {
            std::lock_guard guard(mutex);
            starts.push_back(std::chrono::duration<double>(started.time_since_epoch()).count());
        });
    }
    // Returns a copy taken under the mutex, because the engine can add a start while the test
    // reads the list.
    std::vector<double> all() {
        std::lock_guard guard(mutex);
        return starts;
    }

private:
    std::mutex mutex;
    std::vector<double> starts;
};

TEST(LookOnTheWire, ASetterReachesTheWireAfterItsFadeWithinOneFrame) {
    ArtDmxListener listener;
    ASSERT_NE(listener.port(), 0);
    SystemUptimeClock uptime;
    // This clock is never moved, so the store's scheduled tasks wait on a time that stands still,
    // while the engine runs on real uptime.
    ManualClock idle(0);
    ManualScheduler tasks(idle);
    InMemorySettingsStore settings;
    QTemporaryDir folder(sandboxFolder() + "/wire-XXXXXX");

    ShowStore::Options options;
    options.library = std::make_unique<FixtureLibrary>(folder.path() + "/Profiles");
    options.engine = std::make_unique<LightingEngine>(120, uptime, PosixNetwork::shared(),
                                                      DMXPorts{freePort(), freePort(), listener.port(), std::nullopt});
    // The environment holds plain pointers. The settings, clock and scheduler are declared before
    // the store and therefore outlive it.
    ShowStore::Environment env;
    env.settings = &settings;
    env.uptime = &uptime;
    env.tasks = &tasks;
    ShowStore store(std::move(options), std::move(env));

    ShowFile show = store.show();
    show.profiles[builtInDimmer().id] = builtInDimmer();
    PatchedFixture dimmer;
    dimmer.id = QUuid::createUuid();
    dimmer.number = 1;
    dimmer.profileID = builtInDimmer().id;
    dimmer.mode = builtInDimmer().modes.front().name;
    show.fixtures.push_back(dimmer);
    store.setShow(std::move(show));
    store.pushRig();

    OutputSettings output;
    output.enabled = true;
    output.frameRate = 40;
    UniverseRoute route(1);
    route.artNetUnicast = QStringLiteral("127.0.0.1");
    output.universes = {route};
    store.setOutputSettings(output);
    // An empty job waits for its turn on the engine's queue, so work queued by the settings above
    // is finished before fires are counted.
    store.engine().queue().sync([] {});
    FireStarts fires(store.engine().queue());
    store.startOutput();
    const double frame = 1 / store.engine().frameRate();

    // Fire k's packet, with when that fire began.
    const auto placed = [&] {
        // Pairs packets and fires by position and stops at the shorter list, since one may be an
        // entry ahead while a frame is under way.
        std::vector<std::pair<double, uint8_t>> out;
        const auto packets = listener.all();
        const auto starts = fires.all();
        for (size_t k = 0; k < packets.size() && k < starts.size(); ++k) out.push_back({starts[k], packets[k].values.at(0)});
        return out;
    };
    // Waits for a packet whose fire began after t, looking every 2 ms. It gives up after 5
    // seconds, so a silent output fails the test instead of hanging it.
    const auto waitUntil = [&](double t) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto p = placed();
            if (!p.empty() && p.back().first > t) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(uptime.uptime()));
    EXPECT_EQ(placed().back().second, 0);

    // Each change is fully on the wire in every frame from the fade's end: within one frame of it.
    for (const auto& [level, fade, wire] : {std::tuple{1.0, 0.0, 255}, std::tuple{0.0, 0.3, 0}, std::tuple{1.5, 0.0, 255}}) {
        SCOPED_TRACE(fade);
        store.setLiveFadeSeconds(fade);
        // The change is made somewhere between asked and handed. Counting the fade from handed
        // gives the latest moment it can end, so a frame after that has no excuse to differ.
        const double asked = uptime.uptime();
        store.setSelectionIntensity(std::set<QUuid>{dimmer.id}, level);
        const double handed = uptime.uptime();
        // Three frames past the fade leave room for the two full frames required below. At 40
        // frames a second, a fade of 0.3 seconds means waiting 0.375 seconds after handed.
        ASSERT_TRUE(waitUntil(handed + fade + 3 * frame));
        int after = 0;
        bool changing = false;
        for (const auto& [start, value] : placed()) {
            if (start >= handed + fade) {
                EXPECT_EQ(value, wire) << "fire at " << start - asked << " s";
                ++after;
            } else if (start > handed && fade > 0 && value != wire && value != 255 - wire) {
                changing = true;  // a frame inside the fade shows a level on the way
            }
        }
        // Without this, a run in which no frame fell after the fade would pass with nothing
        // compared.
        EXPECT_GE(after, 2);
        if (fade > 0) {
            EXPECT_TRUE(changing);
        }
    }
    // The timer is stopped while the fire observer and the listener still exist, as both are
    // destroyed before the store.
    store.engine().stop();
}

}  // namespace
