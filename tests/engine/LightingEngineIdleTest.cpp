#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "EngineRigs.h"
#include "dmx/SerialQueue.h"

using namespace lumora;
using namespace lumora::test;
using namespace std::chrono_literals;

namespace {

// An engine with one par lit and output off, after one timer frame.
struct IdleEngine {
    IdleEngine() {
        h.pushRig(rigOf({par}, {parProfile()}));
        LookState look;
        look.states[par.id] = lit(0.6);
        h.setLook(look, 0, 10);
        frame(10);
    }
    // One frame as the timer runs it, at uptime t.
    void frame(double t) {
        h.clock.set(t);
        h.engine.queue().sync([&] { h.engine.timerFrame(); });
    }
    EngineHarness h{120, 10};
    PatchedFixture par = patched(1, "par", 1, 1);
};

LightEffect dimmerEffect(const QUuid& fixture) {
    LightEffect e;
    e.id = QUuid::createUuid();
    e.kind = LightEffect::Kind::dimmer;
    e.fixtureIDs = {fixture};
    e.beats = 1;
    e.depth = 1;
    e.enabled = true;
    return e;
}

TEST(EngineIdle, WithNothingSentAndNothingMovingTheTimerIdles) {
    struct Case {
        const char* name;
        std::function<void(IdleEngine&)> make;
        bool idles;
    };
    const Case cases[] = {
        {"a still look with output off", [](IdleEngine&) {}, true},
        {"output on with no route", [](IdleEngine& e) {
             OutputSettings s;
             s.enabled = true;
             s.universes.clear();
             e.h.engine.applyOutputSettings(s);
             e.h.drain();
         }, true},
        {"output on", [](IdleEngine& e) {
             OutputSettings s;
             s.enabled = true;
             e.h.engine.applyOutputSettings(s);
             e.h.drain();
         }, false},
        {"a fade", [](IdleEngine& e) {
             LookState look;
             look.states[e.par.id] = lit(1);
             e.h.setLook(look, 2, 10);
         }, false},
        {"an effect", [](IdleEngine& e) {
             LookState look;
             look.states[e.par.id] = lit(1);
             look.effects.push_back(dimmerEffect(e.par.id));
             e.h.setLook(look, 0, 10);
         }, false},
        {"Blind", [](IdleEngine& e) { e.h.locked([](LightingEngine& engine) { engine.preview = LookState{}; }); }, false},
        {"haze on", [](IdleEngine& e) { e.h.engine.setHaze(HazeMode::continuous, 10); }, false},
    };
    for (const Case& c : cases) {
        IdleEngine e;
        EXPECT_TRUE(e.h.engine.idling()) << c.name;
        c.make(e);
        e.frame(10.5);
        EXPECT_EQ(e.h.engine.idling(), c.idles) << c.name;
    }
}

TEST(EngineIdle, AFadeKeepsTheFullRateUntilItEnds) {
    IdleEngine e;
    LookState look;
    look.states[e.par.id] = lit(1);
    e.h.setLook(look, 2, 11);
    const uint64_t before = e.h.engine.frameMoves();
    for (double t = 11; t < 13; t += 0.025) {
        e.frame(t);
        ASSERT_FALSE(e.h.engine.idling()) << "at " << t;
    }
    EXPECT_GE(e.h.engine.frameMoves() - before, 79u) << "every frame of the fade moves";
    e.frame(13.01);
    EXPECT_TRUE(e.h.engine.idling());
    EXPECT_DOUBLE_EQ(e.h.latest().emissions.at(e.par.id).level, 1);
    // Alike frames after it are not counted.
    const uint64_t settled = e.h.engine.frameMoves();
    e.frame(13.5);
    e.frame(14);
    EXPECT_EQ(e.h.engine.frameMoves(), settled);
}

// Reading the frame wakes nothing; a change made under the lock wakes the timer as it is let go,
// and the next frame shows it.
TEST(EngineIdle, AChangeWhileIdleWakesTheTimerAtOnceAndAReadDoesNot) {
    IdleEngine e;
    ASSERT_TRUE(e.h.engine.idling());
    (void)e.h.latest();
    e.h.locked([](LightingEngine& engine) { return engine.blackout; });
    EXPECT_EQ(e.h.engine.wakes(), 0u);
    EXPECT_TRUE(e.h.engine.idling());

    const struct {
        const char* name;
        std::function<void(IdleEngine&)> change;
    } changes[] = {
        {"a new look", [](IdleEngine& e) {
             LookState look;
             look.states[e.par.id] = lit(0.2);
             e.h.setLook(look, 0, 11);
         }},
        {"the grand master", [](IdleEngine& e) { e.h.locked([](LightingEngine& engine) { engine.setGrandMaster(0.5); }); }},
        {"blackout", [](IdleEngine& e) { e.h.locked([](LightingEngine& engine) { engine.blackout = true; }); }},
        {"the rig", [](IdleEngine& e) { e.h.pushRig(rigOf({e.par, patched(2, "par", 1, 20)}, {parProfile()})); }},
        {"the tempo", [](IdleEngine& e) { e.h.engine.setTempo(90, BeatClock::Source::manual); }},
    };
    uint64_t wakes = 0;
    double t = 11;
    for (const auto& c : changes) {
        ASSERT_TRUE(e.h.engine.idling()) << c.name;
        const Bytes before = e.h.latest().universes.at(1);
        const uint64_t moves = e.h.engine.frameMoves();
        c.change(e);
        EXPECT_EQ(e.h.engine.wakes(), ++wakes) << c.name;
        EXPECT_FALSE(e.h.engine.idling()) << c.name;
        e.frame(t += 0.5);
        EXPECT_EQ(e.h.engine.frameMoves(), moves + 1) << c.name;
        if (std::string(c.name) != "the rig" && std::string(c.name) != "the tempo")
            EXPECT_NE(e.h.latest().universes.at(1), before) << c.name << " not in the next frame";
        EXPECT_TRUE(e.h.engine.idling()) << c.name;
    }
}

// The tempo display reads the beat from the last frame: while idle it is the beat of now.
TEST(EngineIdle, TheBeatKeepsTimeWhileIdle) {
    IdleEngine e;
    const double beats = e.h.latest().beats;
    e.h.clock.set(10.25);
    EXPECT_DOUBLE_EQ(e.h.latest().beats, beats + 0.5);
}

TEST(EngineIdle, AWatchIsRungAfterTheNextFrameThatMovesOnly) {
    IdleEngine e;
    LightingEngine& engine = e.h.engine;
    int rung = 0;
    const int key = 0;
    engine.ringWhenFramesMove(&key, engine.frameMoves(), [&] { ++rung; });
    e.frame(10.5);
    EXPECT_EQ(rung, 0) << "an alike frame";
    engine.ringWhenFramesMove(&key, engine.frameMoves(), [&] { rung += 10; });  // replaces the first
    LookState look;
    look.states[e.par.id] = lit(0.1);
    e.h.setLook(look, 0, 11);
    e.frame(11);
    EXPECT_EQ(rung, 10);
    e.frame(11.5);
    EXPECT_EQ(rung, 10) << "rung once";
    engine.ringWhenFramesMove(&key, engine.frameMoves() - 1, [&] { ++rung; });
    EXPECT_EQ(rung, 11) << "a watch that saw an older count is rung at once";
}

// With the timer running: changes and reads from another thread while it idles and wakes, each
// change shown by the running timer; the thread sanitizer watches the hand-over.
TEST(EngineIdle, TheRunningTimerTakesEachChangeMadeWhileItIdles) {
    IdleEngine e;
    e.h.engine.start(OutputSettings{});
    for (int i = 1; i <= 20; ++i) {
        const double level = i / 20.0;
        LookState look;
        look.states[e.par.id] = lit(level);
        e.h.setLook(look, 0, 10);
        (void)e.h.latest().beats;
        // Bounded: the frame at the wake shows it, where an idle timer would take half a second.
        const auto until = std::chrono::steady_clock::now() + 5s;
        double shown = -1;
        while (std::chrono::steady_clock::now() < until) {
            shown = e.h.latest().emissions.at(e.par.id).level;
            if (std::abs(shown - level) < 0.003) break;  // to a DMX step
            std::this_thread::yield();
        }
        ASSERT_NEAR(shown, level, 0.003) << "change " << i;
    }
    EXPECT_GE(e.h.engine.wakes(), 1u);
    e.h.engine.stop();
    EXPECT_FALSE(e.h.engine.timerRunning());
}

// A fire delayed by its own handler waits; a wake makes it fire at once.
TEST(EngineQueueIdle, AWakeFiresADelayedTimerAtOnce) {
    SerialQueue queue("com.orvane.lumora.idle-test");
    std::atomic<int> fires = 0;
    queue.startTimer(1ms, [&] {
        ++fires;
        queue.delayTimer(SerialQueue::Clock::now() + 1h);
    });
    queue.sync([] {});  // the first fire, at once, goes before it
    EXPECT_EQ(fires.load(), 1);
    ASSERT_TRUE(queue.nextFire());
    EXPECT_GT(*queue.nextFire(), SerialQueue::Clock::now() + 50min);
    queue.sync([] {});
    EXPECT_EQ(fires.load(), 1);
    queue.wakeTimer();
    queue.sync([] {});
    EXPECT_EQ(fires.load(), 2);
    EXPECT_EQ(queue.timerInterval(), std::optional(SerialQueue::Clock::duration(1ms)));
    queue.cancelTimer();
    queue.wakeTimer();  // off: nothing
    EXPECT_FALSE(queue.nextFire());
}

}  // namespace
