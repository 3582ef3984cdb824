/*
 * Exercises how the lighting engine limits its frame rate and tempo, runs its frame timer, puts
 * new output settings in force and winds the output down. A test drives an EngineHarness, which
 * pairs the engine with a settable clock and a fake network that keeps the datagrams sent. Frames
 * come either from the engine's own timer after start() or from h.tick(), which the hazer tests
 * use so that the number of datagrams is predictable. State that belongs to the engine's queue is
 * read inside queue().sync(), usually after h.drain().
 */
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "support/Eventually.h"

#include "EngineHarness.h"
#include "EngineRigs.h"
#include "dmx/ArtNet.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using namespace std::chrono_literals;

// Output stays off unless asked for, so tests of the rate and the timer put no frames on the
// network. The other fields keep their defaults.
OutputSettings outputAt(double rate, bool enabled = false) {
    OutputSettings s;
    s.enabled = enabled;
    s.frameRate = rate;
    return s;
}

// Datagrams that do not parse as DMX, such as polls, are dropped, so the size of the result counts
// DMX frames alone. The sending order is kept.
std::vector<ArtNet::Dmx> artDmxOf(const std::vector<FakeNetwork::Datagram>& sent) {
    std::vector<ArtNet::Dmx> frames;
    for (const auto& d : sent)
        if (const auto dmx = ArtNet::parseArtDmx(d.data)) frames.push_back(*dmx);
    return frames;
}

using lumora::test::eventually;

TEST(EngineOutput, FrameRateIsLimited) {
    struct Case {
        double given;
        double rate;
    };
    // The rate is held between 10 and 44, and both ends are allowed values. NaN compares false
    // with everything, so it has to be caught on purpose: it lands on the lower limit and never
    // reaches the interval.
    const Case cases[] = {{60, 44}, {5, 10}, {std::nan(""), 10}, {40, 40}, {44, 44}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EngineHarness h;
        h.engine.start(outputAt(c.given));
        EXPECT_EQ(h.engine.frameRate(), c.rate);
        const auto interval = h.engine.queue().timerInterval();
        ASSERT_TRUE(interval.has_value());
        // The interval is the reciprocal of the limited rate, not of the given one: 60 becomes 44,
        // so 1/44 s, about 22.7 ms.
        EXPECT_NEAR(std::chrono::duration<double>(*interval).count(), 1 / c.rate, 1e-9);
        h.engine.stop();
    }
}

TEST(EngineOutput, OnlyANewRateReschedulesTheTimer) {
    EngineHarness h;
    h.engine.applyOutputSettings(outputAt(25));  // before start: only the rate changes
    // Read without a drain: the new rate must be visible to the caller as soon as
    // applyOutputSettings returns.
    EXPECT_EQ(h.engine.frameRate(), 25);
    EXPECT_FALSE(h.engine.timerRunning());
    EXPECT_EQ(h.engine.queue().timerSchedules(), 0u);

    // The rate is already 25 here, yet start must still schedule the timer, since nothing was
    // running before.
    h.engine.start(outputAt(25));
    EXPECT_EQ(h.engine.queue().timerSchedules(), 1u);
    h.engine.applyOutputSettings(outputAt(25.0));
    h.engine.applyOutputSettings(outputAt(99));  // limited to 44
    EXPECT_EQ(h.engine.queue().timerSchedules(), 2u);
    // Rates are compared after limiting: 99 and 50 both become 44, so the second of them is no
    // change and the count stays at 2.
    h.engine.applyOutputSettings(outputAt(50));  // also 44
    EXPECT_EQ(h.engine.queue().timerSchedules(), 2u);
    // A second start re-applies the settings and keeps the one timer.
    h.engine.start(outputAt(44));
    EXPECT_EQ(h.engine.queue().timerSchedules(), 2u);
    EXPECT_TRUE(h.engine.timerRunning());
    h.engine.stop();
    EXPECT_FALSE(h.engine.timerRunning());
}

TEST(EngineOutput, SettingsTakeEffectOnTheQueueInOrder) {
    EngineHarness h;
    OutputSettings first = outputAt(30);
    first.sourceName = QStringLiteral("First");
    OutputSettings second = outputAt(30);
    second.sourceName = QStringLiteral("Second");
    h.engine.applyOutputSettings(first);
    h.engine.applyOutputSettings(second);
    h.drain();
    // The rates are equal, so the two settings differ in the source name alone. The later one must
    // win both in the engine's record and in the output it drives.
    h.engine.queue().sync([&] {
        EXPECT_EQ(h.engine.outputInForce(), second);
        EXPECT_EQ(h.engine.output().settings(), second);
    });
}

TEST(EngineOutput, TheTimerRunsFramesUntilStoppedAndAgainAfterAStart) {
    // At 120 bpm from time 0 the beat count is twice the clock's seconds, so the beats of the
    // latest frame tell which clock time that frame saw.
    EngineHarness h(120, 0);
    const auto beatsNow = [&] { return h.latest().beats; };
    h.engine.start(outputAt(44));
    h.clock.set(10);
    // The timer fires on its own schedule, not on the test's, so the result is waited for.
    EXPECT_TRUE(eventually([&] { return beatsNow() == 20; }));
    h.engine.stop();
    h.clock.set(20);
    // No frame after the stop: a frame of our own shows the clock moved, and the timer's would too.
    h.engine.queue().sync([] {});
    // A frame run at 20 s would have published 40 beats.
    EXPECT_EQ(beatsNow(), 20);
    h.engine.start(outputAt(44));
    EXPECT_TRUE(eventually([&] { return beatsNow() == 40; }));
    h.engine.stop();
}

TEST(EngineOutput, StopOnTheEnginesOwnThreadIsAProgrammingError) {
    EngineHarness h;
    // The call to stop is made from a job on the queue. sync hands the exception back to the
    // calling thread, where EXPECT_THROW can see it.
    EXPECT_THROW(h.engine.queue().sync([&] { h.engine.stop(); }), std::logic_error);
}

TEST(EngineOutput, TempoIsLimitedAtConstruction) {
    struct Case {
        double bpm;
        double kept;
    };
    // The tempo is held between 30 and 300, with NaN going to the lower limit. The beat count
    // starts at 0 at the clock time the harness was given, here 7.
    const Case cases[] = {{500, 300}, {10, 30}, {std::nan(""), 30}, {128, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        EngineHarness h(c.bpm, 7);
        h.locked([&](LightingEngine& e) {
            EXPECT_EQ(e.clock.bpm, c.kept);
            EXPECT_EQ(e.clock.anchorTime, 7);
            EXPECT_EQ(e.clock.anchorBeats, 0);
            EXPECT_EQ(e.clock.source, BeatClock::Source::manual);
        });
    }
}

TEST(EngineOutput, BeforeTheFirstFrameLatestIsEmpty) {
    EngineHarness h(90);
    const auto f = h.latest();
    EXPECT_EQ(f, LightingEngine::Frame::empty());
    // The empty frame has a tempo of its own, 120, so the engine's 90 is not seen until a frame
    // has run.
    EXPECT_EQ(f.bpm, 120);
    EXPECT_TRUE(f.universes.empty());
    EXPECT_EQ(f.screens.progress, 1);
    EXPECT_FALSE(f.output.enabled);
}

// A par and a hazer on the air, one frame sent.
struct HazerOnAir {
    HazerOnAir() {
        h.pushRig(rigOf({patched(1, "par"), patched(2, "hazer", 1, 10)}, {parProfile(), hazerProfile()}));
        LookState look;
        look.states[idOf(1)] = lit(1, {1, 0, 0});
        h.setLook(look, 0, 0);
        h.engine.setHaze(HazeMode::continuous, 0);
        on.enabled = true;
        // The engine is not started, so no timer adds frames: the one tick below is the only
        // frame.
        h.engine.applyOutputSettings(on);
        h.tick(1);
        lastSent = h.latest().universes.at(1);
        // Taken and thrown away, so that a test counts only what its own action sends.
        h.takeSent();
    }
    EngineHarness h{120, 0};
    // The settings in force after construction. Tests copy them and alter a single field.
    OutputSettings on;
    // Universe 1 as rendered with the hazer running, from which the expected switch-off frame is
    // built.
    Bytes lastSent;
};

TEST(EngineOutput, ChangesThatTakeRoutesAwaySwitchHazersOffFirst) {
    struct Case {
        const char* name;
        std::function<void(OutputSettings&)> change;
        bool hazersOff;
    };
    const Case cases[] = {
        {"output off", [](OutputSettings& s) { s.enabled = false; }, true},
        {"routes changed", [](OutputSettings& s) { s.universes = {UniverseRoute(2)}; }, true},
        {"interface changed", [](OutputSettings& s) { s.interface = QStringLiteral("eth1"); }, true},
        {"frame rate only", [](OutputSettings& s) { s.frameRate = 30; }, false},
        {"source name only", [](OutputSettings& s) { s.sourceName = QStringLiteral("Other"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HazerOnAir air;
        EngineHarness& h = air.h;
        OutputSettings next = air.on;
        c.change(next);
        h.engine.applyOutputSettings(next);
        h.drain();
        const auto frames = artDmxOf(h.takeSent());
        // No tick follows the change, so a change that leaves the routes alone must send no DMX at
        // all.
        if (!c.hazersOff) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        Bytes off = air.lastSent;
        // The slots are relative to the fixture. The hazer sits at address 10, counted from 1, so
        // its slot 0 is index 9 of the universe. The par's bytes stay as they were: only the haze
        // stops.
        for (const auto& o : DMXRenderer::hazerOffSlots(hazerProfile(), DMXRenderer::Patch::of(patched(2, "hazer"))))
            off[size_t(9 + o.slot)] = o.off;
        // Without a difference here, the comparison below would also pass for a hazer that was
        // never switched off.
        EXPECT_NE(off, air.lastSent);
        // The switch-off frame goes out three times, on the old route, before the new settings
        // come into force.
        ASSERT_EQ(frames.size(), 3u);
        for (const auto& f : frames) EXPECT_EQ(f.slotValues, off);
        h.engine.queue().sync([&] {
            EXPECT_EQ(h.engine.lastUniverses().at(1), off);
            EXPECT_EQ(h.engine.outputInForce(), next);
        });
    }
}

TEST(EngineOutput, StopSwitchesHazersOffAndClosesTheOutput) {
    HazerOnAir air;
    EngineHarness& h = air.h;
    // stop must do this work even though the timer was never started.
    h.engine.stop();
    EXPECT_EQ(artDmxOf(h.takeSent()).size(), 3u);
    h.engine.queue().sync([&] { EXPECT_EQ(h.network.socketOn(ArtNet::kPort), nullptr); });
}

TEST(EngineOutput, WithOutputOffStopSendsNothing) {
    HazerOnAir air;
    EngineHarness& h = air.h;
    OutputSettings offSettings = air.on;
    offSettings.enabled = false;
    h.engine.applyOutputSettings(offSettings);
    h.tick(2);
    // Disabling the output has already sent its own switch-off frames. They are taken here, so
    // that what is left belongs to stop.
    h.takeSent();
    h.engine.stop();
    EXPECT_TRUE(h.takeSent().empty());
    EXPECT_FALSE(h.engine.timerRunning());
    h.engine.queue().sync([&] { EXPECT_EQ(h.network.socketOn(ArtNet::kPort), nullptr); });
}

TEST(EngineOutput, PollNowAsksForNodesAtOnce) {
    HazerOnAir air;
    EngineHarness& h = air.h;
    h.engine.pollNow();
    h.drain();
    int polls = 0;
    // A comparison adds 1 for a poll and 0 for anything else.
    for (const auto& d : h.takeSent()) polls += ArtNet::artNetKind(d.data) == ArtNet::Kind::poll;
    EXPECT_EQ(polls, 1);
}

// Each frame's output status is copied into the storage of a frame before it: an error gone by
// now is gone from the frame, and the count is this frame's.
TEST(EngineOutput, EachFramesStatusIsTheOutputsNowNotAnEarlierFramesLeftOver) {
    HazerOnAir air;
    EngineHarness& h = air.h;
    h.engine.queue().sync([&] { h.network.sendError = ENETUNREACH; });
    h.tick(2);
    // Two failing frames, so that the error has been written into more than one frame's storage.
    h.tick(2.025);
    ASSERT_TRUE(h.latest().output.lastError.has_value());
    const int64_t sentBefore = h.latest().output.packetsSent;
    h.engine.queue().sync([&] { h.network.sendError.reset(); });
    // The last failure was at 2.025 s, so one second past the error's life it must have lapsed.
    const double later = 2.025 + DMXOutput::kErrorLife + 1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        h.tick(later + i * 0.025);
        const LightingEngine::Frame f = h.latest();
        EXPECT_EQ(f.output.lastError, std::nullopt);
        // One universe is routed, so each good frame adds one packet: sentBefore + 1 for the
        // first, sentBefore + 3 for the third.
        EXPECT_EQ(f.output.packetsSent, sentBefore + i + 1);
        EXPECT_EQ(f.output, h.engine.output().status());
    }
}

}  // namespace

TEST(EngineOutput, AFrameRateChangeAloneReopensNothing) {
    EngineHarness h;
    OutputSettings on = outputAt(40, true);
    // With sACN on as well as Art-Net, the snapshot covers the multicast joins too.
    on.universes[0].sacn = true;
    h.engine.applyOutputSettings(on);
    h.drain();
    struct Counts {
        int sockets, lookups;
        size_t joins;
        bool operator==(const Counts&) const = default;
    };
    const auto counts = [&] {
        Counts c{};
        h.engine.queue().sync([&] { c = {h.network.socketsOpened, h.network.interfaceLookups, h.network.joins.size()}; });
        return c;
    };
    const Counts before = counts();
    OutputSettings faster = on;
    faster.frameRate = 44;
    h.engine.applyOutputSettings(faster);
    h.drain();
    EXPECT_EQ(counts(), before);
    h.engine.queue().sync([&] { EXPECT_EQ(h.engine.outputInForce(), faster); });

    // A change of the routes is applied to the sockets.
    OutputSettings moved = faster;
    moved.universes[0].sacnUniverse = 7;
    h.engine.applyOutputSettings(moved);
    h.drain();
    // Some count must have moved; which one is left open.
    EXPECT_NE(counts(), before);
    h.engine.queue().sync([&] { EXPECT_EQ(h.engine.output().settings(), moved); });
}
