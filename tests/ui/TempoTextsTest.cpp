/*
 * Pins down the functions behind a tempo control: reading a typed BPM, wording its texts, choosing
 * which of four beat dots is lit and how brightly, timing the next redraw, and applying a typed
 * tempo to a running BeatClock. A beat count drives both the dots and the redraw wait, so the two
 * tables depend on the same change points, a quarter beat and a whole beat. Table rows run under
 * SCOPED_TRACE so that a failure names its input.
 */
#include <limits>

#include <gtest/gtest.h>

#include "ui/scenes/TempoTexts.h"

using namespace lumora;

// Both limits are included, and a number outside them is refused rather than clamped: 29.9 gives
// nothing, not 30. One stray space, unit or comma refuses the whole text.
TEST(TempoTexts, TypedTempoIsTheWholeTextInTheCLocaleWithin30To300) {
    struct Case {
        const char* text;
        std::optional<double> bpm;
    };
    const Case cases[] = {
        {"300", 300},   {"30", 30},         {"120.5", 120.5},     {"300.5", std::nullopt}, {"29.9", std::nullopt},
        {"", std::nullopt},  {"fast", std::nullopt}, {"120,5", std::nullopt}, {" 120", std::nullopt},
        {"120 ", std::nullopt}, {"120bpm", std::nullopt}, {"nan", std::nullopt},  {"inf", std::nullopt},
        {"1,200", std::nullopt}, {"-120", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TempoTexts::typedTempo(QString::fromUtf8(c.text)), c.bpm);
    }
}

TEST(TempoTexts, Texts) {
    EXPECT_EQ(TempoTexts::bpmText(120), "120.0");
    EXPECT_EQ(TempoTexts::typingText(120.4), "120");
    EXPECT_EQ(TempoTexts::sourceName(BeatClock::Source::midiClock), "MIDI clock");
    EXPECT_EQ(TempoTexts::sourceName(BeatClock::Source::song), "Song");
    EXPECT_EQ(TempoTexts::tapHelp(std::nullopt), QString::fromUtf8("Tap in time (a learned MIDI pad — right-click to learn one)"));
    EXPECT_EQ(TempoTexts::tapHelp(QString("T")), QString::fromUtf8("Tap in time (T, or a learned MIDI pad — right-click to learn one)"));
    EXPECT_EQ(TempoTexts::removeTitle("Note 36 ch 1"), "Remove MIDI Trigger (Note 36 ch 1)");
}

TEST(TempoTexts, LitDotStepsOnceABeatAndFlashesOnItsFirstQuarter) {
    struct Case {
        double beats;
        TempoTexts::BeatDots dots;
    };
    // The beat is floored and wrapped to four dots: 13.5 floors to 13, which is dot 1, and its
    // half beat is past the flash, so 0.45. Flooring also holds below zero, where -0.5 belongs to
    // beat -1, dot 3.
    const Case cases[] = {{0, {0, 1}},      {0.24, {0, 1}},   {0.25, {0, 0.45}}, {1.1, {1, 1}},
                          {3.9, {3, 0.45}}, {4.0, {0, 1}},    {13.5, {1, 0.45}}, {-0.5, {3, 0.45}},
                          {-1, {3, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beats);
        EXPECT_EQ(TempoTexts::beatDots(c.beats), c.dots);
    }
}

TEST(TempoTexts, StripWaitsUntilTheDotsNextChange) {
    struct Case {
        double beats, bpm;
        int ms;
    };
    // The wait is the beats left to the next change times 60000 / bpm, held between 10 and 100 ms:
    // 0.0625 beat at 60 BPM is 62.5 ms, given as 63. A tempo that is zero or not a number gets the
    // longest wait.
    const Case cases[] = {
        {0, 60, 100},        // a quarter beat off: longer than the longest wait
        {0.1875, 60, 63},    // the flash ends at 0.25
        {0.9375, 60, 63},    // the next dot lights at 1
        {0.249, 120, 10},    // never sooner than the frame can change
        {2.5, 300, 100},     // 0.5 beat at 300 BPM is 100 ms
        {1.875, 120, 63},
        {-0.5, 120, 100},    // counting on from the last whole beat
        {1, std::numeric_limits<double>::quiet_NaN(), 100},
        {1, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beats << " beats at " << c.bpm);
        EXPECT_EQ(TempoTexts::refreshWaitMs(c.beats, c.bpm), c.ms);
    }
}

TEST(TempoTexts, TypedTempoKeepsTheBeatCountGoing) {
    BeatClock clock = BeatClock::started(120, 10);
    clock.source = BeatClock::Source::song;
    const double before = clock.beats(14);  // 8 beats in
    // Time 14 must still read 8 beats. Counting from the old start at 60 BPM would give 4, and the
    // dots would jump.
    TempoTexts::setTypedTempo(clock, 60, 14);
    EXPECT_DOUBLE_EQ(clock.beats(14), before);
    EXPECT_DOUBLE_EQ(clock.beats(15), before + 1);
    EXPECT_EQ(clock.bpm, 60);
    EXPECT_EQ(clock.source, BeatClock::Source::manual);
}
