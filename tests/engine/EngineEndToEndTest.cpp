// The engine on its own thread, sending ArtDmx to a listener of the test's on 127.0.0.1.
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

#include "support/ArtDmxListener.h"
#include "dmx/ArtNet.h"
#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"

using namespace lumora;
using lumora::test::ArtDmxListener;
using lumora::test::freePort;

namespace {

using namespace std::chrono_literals;

PatchedFixture fixtureAt(int n, const FixtureProfile& profile, int address) {
    PatchedFixture f;
    f.id = QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    f.number = n;
    f.profileID = profile.id;
    f.universe = 1;
    f.address = address;
    return f;
}

uint8_t dimmerByte(double intensity, const PatchedFixture& dimmer) {
    FixtureState s;
    s.intensity = intensity;
    return DMXRenderer::render(s, builtInDimmer(), DMXRenderer::Patch::of(dimmer), std::nullopt).values.at(0);
}

double eased(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return (3 - 2 * x) * x * x;
}

// Every fire of the frame timer, with when it began; each one sends one ArtDmx once output is on.
class FireLog {
public:
    explicit FireLog(EngineQueue& queue) {
        queue.setFireObserver([this](EngineQueue::Clock::time_point, EngineQueue::Clock::time_point started) {
            std::lock_guard guard(mutex);
            starts.push_back(std::chrono::duration<double>(started.time_since_epoch()).count());
        });
    }
    std::vector<double> all() {
        std::lock_guard guard(mutex);
        return starts;
    }

private:
    std::mutex mutex;
    std::vector<double> starts;
};

// A received frame and the span of uptime in which its tick read the time: from its timer fire
// to the next one.
struct Placed {
    double from = 0;
    double to = 0;
    Bytes values;
};

TEST(EngineEndToEnd, ACrossFadeAndTheMastersReachTheWireFrameByFrame) {
    ArtDmxListener listener;
    ASSERT_NE(listener.port(), 0);
    SystemUptimeClock uptime;
    LightingEngine engine(120, uptime, PosixNetwork::shared(), DMXPorts{freePort(), freePort(), listener.port(), std::nullopt});
    FireLog fires(engine.queue());

    const PatchedFixture dimmer = fixtureAt(1, builtInDimmer(), 1);
    const PatchedFixture par = fixtureAt(2, builtInRGBWPar(), 10);
    const PatchedFixture wash = fixtureAt(3, builtInMovingWash(), 30);
    LightingEngine::Rig rig;
    rig.fixtures = {dimmer, par, wash};
    for (const FixtureProfile* p : {&builtInDimmer(), &builtInRGBWPar(), &builtInMovingWash()}) rig.profiles[p->id] = *p;

    FixtureState parLook;
    parLook.intensity = 1;
    parLook.color = {1, 0, 0};
    FixtureState washLook;
    washLook.intensity = 0.5;
    washLook.pan = 45;
    LookState look;
    look.states[dimmer.id] = FixtureState{};
    look.states[par.id] = parLook;
    look.states[wash.id] = washLook;
    {
        std::lock_guard guard(engine.lock);
        engine.pushRig(rig, 0, uptime.uptime());
        engine.setLook(true, look, 0, uptime.uptime());
    }

    OutputSettings settings;
    settings.enabled = true;
    settings.frameRate = 40;
    UniverseRoute route(1);
    route.artNetUnicast = QStringLiteral("127.0.0.1");
    settings.universes = {route};
    // Output is on before the first fire, so fire k sends the k-th packet.
    engine.applyOutputSettings(settings);
    engine.queue().sync([] {});
    engine.start(settings);
    const double step = 1 / engine.frameRate();

    // Each packet placed at its fire, checked against the ArtDmx sequence so none went missing.
    const auto placed = [&] {
        const auto packets = listener.all();
        const auto starts = fires.all();
        std::vector<Placed> out;
        for (size_t k = 0; k < packets.size() && k < starts.size(); ++k) {
            EXPECT_EQ(packets[k].sequence, k % 255 + 1);
            out.push_back({starts[k], k + 1 < starts.size() ? starts[k + 1] : packets[k].at, packets[k].values});
        }
        return out;
    };

    // The look is on the wire.
    ASSERT_TRUE(listener.waitFor(0, [](const auto& frames) { return frames.size() >= 2; }));
    const Bytes settled = placed().back().values;
    EXPECT_EQ(settled[0], 0);
    const auto parBytes = DMXRenderer::render(parLook, builtInRGBWPar(), DMXRenderer::Patch::of(par), std::nullopt).values;
    EXPECT_EQ(Bytes(settled.begin() + 9, settled.begin() + 9 + long(parBytes.size())), parBytes);

    // A 1.5 s cross-fade of the dimmer from 0 to full.
    const double fade = 1.5;
    look.states[dimmer.id].intensity = 1;
    double start = 0;
    {
        start = uptime.uptime();
        std::lock_guard guard(engine.lock);
        engine.setLook(true, look, fade, start);
    }
    ASSERT_TRUE(listener.waitFor(start, [&](const auto& frames) {
        return !frames.empty() && frames.back().at > start + fade + 3 * step;
    }));
    bool sawStart = false, sawMiddle = false, sawEnd = false;
    for (const Placed& frame : placed()) {
        if (frame.from < start) continue;
        const double from = frame.from - start, to = frame.to - start;
        const uint8_t low = dimmerByte(eased(from / fade), dimmer);
        const uint8_t high = dimmerByte(eased(to / fade), dimmer);
        SCOPED_TRACE(testing::Message() << "tick between " << from << " and " << to << " s: " << int(frame.values[0])
                                        << ", expected " << int(low) << "..." << int(high));
        EXPECT_GE(frame.values[0], low);
        EXPECT_LE(frame.values[0], high);
        // Early in the fade; not necessarily the first step, as a loaded machine may run that fire
        // late (missed deadlines collapse into one fire).
        sawStart |= from < fade / 4;
        sawMiddle |= from <= fade / 2 && fade / 2 <= to;
        if (from >= fade) {
            sawEnd = true;
            EXPECT_EQ(frame.values[0], 255);
        }
    }
    EXPECT_TRUE(sawStart);
    EXPECT_TRUE(sawMiddle);
    EXPECT_TRUE(sawEnd);

    // Blackout and grand master act on the next frame: every frame whose fire comes after the
    // change shows it.
    const auto afterChange = [&](auto set, uint8_t want) {
        double changed = 0;
        {
            std::lock_guard guard(engine.lock);
            set();
            changed = uptime.uptime();
        }
        ASSERT_TRUE(listener.waitFor(changed, [](const auto& frames) { return frames.size() >= 3; }));
        int shown = 0;
        for (const Placed& frame : placed()) {
            if (frame.from <= changed) continue;
            EXPECT_EQ(frame.values[0], want);
            ++shown;
        }
        EXPECT_GE(shown, 1);
    };
    afterChange([&] { engine.blackout = true; }, 0);
    afterChange(
        [&] {
            engine.blackout = false;
            engine.setGrandMaster(0.5);
        },
        dimmerByte(0.5, dimmer));

    engine.stop();
    EXPECT_FALSE(engine.timerRunning());
}

}  // namespace
