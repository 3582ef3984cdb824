/*
 * Checks how a BeatClock counts beats over time and how taps, MIDI clock ticks and tempo changes
 * act on it. The tests pass in times as plain seconds, so no real clock is read. A tap rounds the
 * count to a whole beat and may set the tempo, while a tick or setTempo alters the rate and leaves
 * the count where it is.
 */
#include "engine/BeatClock.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace lumora;
using Source = BeatClock::Source;

namespace {

// MIDI clock ticks from `start`, `count` of them, each `gap` seconds apart; returns the last time.
double ticks(BeatClock& clock, double start, int count, double gap) {
    // Times are worked out from start, not by adding gap again and again, so rounding errors do
    // not pile up over a long run.
    double t = start;
    for (int i = 0; i < count; ++i) {
        t = start + i * gap;
        clock.clockTick(t);
    }
    return t;
}

// MIDI clock sends 24 ticks per quarter note, so 120 BPM gives 60 / 2880, about 0.0208 s.
double tickGap(double bpm) { return 60 / (bpm * 24); }

}  // namespace

TEST(BeatClockTap, Table) {
    struct Case {
        const char* what;
        double startBpm;
        std::vector<double> taps;
        double bpm;
        Source source;
        // Left out where an earlier tap falls on a tie: 0.9 s at 100 BPM is 1.5 beats and 0.1 s at
        // 300 BPM is 0.5, so floating-point rounding decides which whole beat is reached.
        std::optional<double> beatsAtLastTap;  // none: only whole
    } cases[] = {
        {"two taps half a second apart", 100, {10, 10.5}, 120, Source::tap, 18},
        {"a single tap snaps 7.5 up", 120, {3.75}, 120, Source::manual, 8},
        {"a single tap snaps 7.49 down", 120, {3.745}, 120, Source::manual, 7},
        {"a tap after more than two seconds starts afresh", 120, {1, 3.2}, 120, Source::manual, 6},
        {"a ninth tap drops the oldest", 100, {0, 0.9, 1.4, 1.9, 2.4, 2.9, 3.4, 3.9, 4.4}, 120, Source::tap, std::nullopt},
        {"taps an eighth of a second apart are held at 300", 120, {1, 1.125, 1.25}, 300, Source::tap, 3},
        {"taps a tenth of a second apart too", 120, {1, 1.1, 1.2}, 300, Source::tap, std::nullopt},
        {"taps exactly two seconds apart give 30 and keep the list", 100, {0, 2, 4}, 30, Source::tap, 4},
        {"two taps at one time only snap", 100, {1.2, 1.2}, 100, Source::manual, 2},
    };
    // In the first row 10 s at 100 BPM is 16.67 beats, which the first tap rounds to 17. Half a
    // second later the count is 17.83 and becomes 18, and the 0.5 s between the taps sets 120.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BeatClock clock = BeatClock::started(c.startBpm, 0);
        for (double t : c.taps) clock.tap(t);
        EXPECT_DOUBLE_EQ(clock.bpm, c.bpm);
        EXPECT_EQ(clock.source, c.source);
        const double beats = clock.beats(c.taps.back());
        // Exact equality holds because the last tap is also the anchor, so no time has passed
        // since the rounded count.
        EXPECT_EQ(beats, std::round(beats));
        if (c.beatsAtLastTap) {
            EXPECT_DOUBLE_EQ(beats, *c.beatsAtLastTap);
        }
        EXPECT_EQ(clock.anchorTime, c.taps.back());
    }
}

TEST(BeatClockTap, EveryTapLandsOnAWholeBeatWithoutJumpingMoreThanHalfABeat) {
    BeatClock clock = BeatClock::started(97, 0);
    for (double t : {0.31, 0.93, 1.5, 2.17, 2.71}) {
        const double before = clock.beats(t);
        clock.tap(t);
        const double after = clock.beats(t);
        EXPECT_EQ(after, std::round(after));
        EXPECT_LE(std::abs(after - before), 0.5);
    }
}

TEST(BeatClockMidi, TwentyFiveTicksMakeTheFirstEstimate) {
    BeatClock clock = BeatClock::started(90, 0);
    const double gap = tickGap(120);
    // These 24 ticks enclose only 23 gaps; the 25th completes 24 gaps, one whole beat.
    ticks(clock, 1, 24, gap);
    EXPECT_EQ(clock.bpm, 90);
    EXPECT_EQ(clock.source, Source::manual);
    clock.clockTick(1 + 24 * gap);
    EXPECT_NEAR(clock.bpm, 120, 1e-9);
    EXPECT_EQ(clock.source, Source::midiClock);
    ticks(clock, 1 + 25 * gap, 100, gap);
    // The list stops at 49 ticks, which enclose 48 gaps or two beats, although 125 were sent.
    EXPECT_EQ(clock.clockTicks.size(), 49u);
}

TEST(BeatClockMidi, AGapStartsTheCountOfTicksAfresh) {
    BeatClock clock = BeatClock::started(90, 0);
    const double last = ticks(clock, 0, 25, tickGap(120));
    EXPECT_NEAR(clock.bpm, 120, 1e-9);
    // The pause must outlast the clock's limit between ticks. Had the old ticks been kept, the
    // slower ones would have moved the tempo before the new run had 25.
    const double resumed = last + 0.6;
    ticks(clock, resumed, 24, tickGap(60));
    EXPECT_NEAR(clock.bpm, 120, 1e-9);
    clock.clockTick(resumed + 24 * tickGap(60));
    EXPECT_NEAR(clock.bpm, 60, 1e-9);
}

TEST(BeatClockMidi, SmallWanderIsIgnoredOnlyWhileTheClockLeads) {
    struct Case { const char* what; Source before; double estimate; double bpm; } cases[] = {
        {"120.2 under the clock is ignored", Source::midiClock, 120.2, 120},
        {"120.3 under the clock is taken", Source::midiClock, 120.3, 120.3},
        {"120.1 after a tempo set by hand is taken", Source::manual, 120.1, 120.1},
        {"after a tap too", Source::tap, 120.1, 120.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BeatClock clock = BeatClock::started(120, 0);
        // Set directly because started leaves the source at manual, and the tolerance for small
        // changes applies only under midiClock.
        clock.source = c.before;
        ticks(clock, 0, 25, tickGap(c.estimate));
        EXPECT_NEAR(clock.bpm, c.bpm, 1e-9);
        EXPECT_EQ(clock.source, Source::midiClock);
    }
}

TEST(BeatClockMidi, NeverMovesTheCount) {
    BeatClock clock = BeatClock::started(100, 0);
    const double gap = tickGap(140);
    for (int i = 0; i < 80; ++i) {
        const double t = 3 + i * gap;
        const double before = clock.beats(t);
        clock.clockTick(t);
        // The tempo goes from 100 to 140 during the run, so the count has to be carried over at
        // the moment the rate changes.
        EXPECT_NEAR(clock.beats(t), before, 1e-9);
    }
    EXPECT_NEAR(clock.bpm, 140, 1e-9);
}

TEST(BeatClockTempo, ChangeKeepsTheCountAndLimitsTheTempo) {
    struct Case { double asked; double bpm; } cases[] = {
        {60, 60}, {10, 30}, {500, 300}, {std::numeric_limits<double>::quiet_NaN(), 30},
        {std::numeric_limits<double>::infinity(), 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        BeatClock clock = BeatClock::started(120, 10);
        // One entry in each list shows that setTempo leaves the tap and tick histories alone.
        clock.taps.push(11);
        clock.clockTicks.push(11.5);
        EXPECT_DOUBLE_EQ(clock.beats(12), 4);
        clock.setTempo(c.asked, Source::song, 12);
        EXPECT_DOUBLE_EQ(clock.beats(12), 4);
        // Asking for 10 gives 30 BPM, so two more seconds add one beat; NaN ends at the same lower
        // limit.
        EXPECT_DOUBLE_EQ(clock.beats(14), 4 + 2 * c.bpm / 60);
        EXPECT_EQ(clock.bpm, c.bpm);
        EXPECT_EQ(clock.source, Source::song);
        EXPECT_EQ(clock.taps.size(), 1u);
        EXPECT_EQ(clock.clockTicks.size(), 1u);
    }
}

TEST(BeatClockTempo, StartsAndRestartsAtZero) {
    BeatClock clock = BeatClock::started(400, 5);
    EXPECT_EQ(clock.bpm, 300);
    EXPECT_EQ(clock.source, Source::manual);
    EXPECT_EQ(clock.beats(5), 0);
    clock.setTempo(90, Source::tap, 7);
    clock.restart(9);
    EXPECT_EQ(clock.beats(9), 0);
    // The restart keeps the 90 BPM, so two seconds make three beats.
    EXPECT_DOUBLE_EQ(clock.beats(11), 3);
    EXPECT_EQ(clock.source, Source::tap);
}

TEST(BeatClockSource, CodesAsItsName) {
    for (const auto& [source, name] : beatSourceNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(toJson(source), QJsonValue(QString::fromLatin1(name)));
        EXPECT_EQ(beatSourceFromJson(QString::fromLatin1(name)), source);
    }
    EXPECT_THROW(beatSourceFromJson(QStringLiteral("metronome")), JsonError);
    EXPECT_THROW(beatSourceFromJson(QJsonValue(3)), JsonError);
}
