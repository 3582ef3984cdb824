/*
 * Checks how the engine's beat clock takes a new tempo and how haze mode changes treat the start
 * time that the auto-off is measured from. Calls go to the engine as a user's would, and the clock
 * and atmosphere are then read under the lock.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "EngineHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

TEST(EngineTempo, ANewTempoKeepsTheBeatCountWhereItIs) {
    EngineHarness h(120, 0);
    h.clock.set(5.25);  // beat 10.5
    // The clock must be anchored anew at the current beat. Beat 10.5 is kept, and from there 60
    // bpm adds one beat a second: 12.5 at 7.25 s. Changing only the tempo would jump back to 5.25.
    h.engine.setTempo(60, BeatClock::Source::song);
    h.locked([](LightingEngine& e) {
        EXPECT_DOUBLE_EQ(e.clock.beats(5.25), 10.5);
        EXPECT_DOUBLE_EQ(e.clock.beats(6.25), 11.5);
        EXPECT_EQ(e.clock.bpm, 60);
        EXPECT_EQ(e.clock.source, BeatClock::Source::song);
    });
    h.tick(7.25);
    EXPECT_DOUBLE_EQ(h.latest().beats, 12.5);
    EXPECT_EQ(h.latest().source, BeatClock::Source::song);
}

TEST(EngineTempo, IsLimited) {
    struct Case {
        double given;
        double bpm;
    };
    // The limits are 30 and 300, as at construction.
    const Case cases[] = {{20, 30}, {400, 300}, {std::nan(""), 30}, {95.5, 95.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EngineHarness h;
        h.engine.setTempo(c.given, BeatClock::Source::manual);
        h.locked([&](LightingEngine& e) { EXPECT_EQ(e.clock.bpm, c.bpm); });
    }
}

TEST(EngineHaze, ModeChangesKeepOrRestartTheAutoOffTimer) {
    struct Step {
        HazeMode mode;
        // The moment of the change; startedAt is what the engine must hold afterwards. Going off
        // leaves the old start in place, and only the next change from off to a running mode
        // replaces it.
        double at;
        double startedAt;
        bool stoppedByAutoOff;
    };
    struct Case {
        const char* name;
        AtmosphereRun before;
        std::vector<Step> steps;
    };
    const AtmosphereRun fresh;
    AtmosphereRun autoStopped;
    autoStopped.stoppedByAutoOff = true;
    const Case cases[] = {
        {"the same running mode again keeps the timer", fresh,
         {{HazeMode::continuous, 10, 10, false}, {HazeMode::continuous, 20, 10, false}}},
        {"switching between running modes keeps it", fresh,
         {{HazeMode::interval, 10, 10, false}, {HazeMode::continuous, 20, 10, false}}},
        {"off and on again restarts it", fresh,
         {{HazeMode::continuous, 10, 10, false}, {HazeMode::off, 20, 10, false}, {HazeMode::interval, 30, 30, false}}},
        {"on after the auto-off clears the flag", autoStopped, {{HazeMode::continuous, 40, 40, false}}},
        {"off while off leaves the flag", autoStopped, {{HazeMode::off, 40, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        // Sets the starting run directly, so the flag needs no real auto-off.
        h.locked([&](LightingEngine& e) { e.atmosphere = c.before; });
        for (const Step& s : c.steps) {
            h.engine.setHaze(s.mode, s.at);
            h.locked([&](LightingEngine& e) {
                EXPECT_EQ(e.atmosphere.mode, s.mode);
                EXPECT_EQ(e.atmosphere.startedAt, s.startedAt);
                EXPECT_EQ(e.atmosphere.stoppedByAutoOff, s.stoppedByAutoOff);
            });
        }
    }
}

}  // namespace
