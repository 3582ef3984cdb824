#include <gtest/gtest.h>

#include "ui/main/TempoTexts.h"

using namespace lumora;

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
    const Case cases[] = {{0, {0, 1}},      {0.24, {0, 1}},   {0.25, {0, 0.45}}, {1.1, {1, 1}},
                          {3.9, {3, 0.45}}, {4.0, {0, 1}},    {13.5, {1, 0.45}}, {-0.5, {3, 0.45}},
                          {-1, {3, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beats);
        EXPECT_EQ(TempoTexts::beatDots(c.beats), c.dots);
    }
}

TEST(TempoTexts, TypedTempoKeepsTheBeatCountGoing) {
    BeatClock clock = BeatClock::started(120, 10);
    clock.source = BeatClock::Source::song;
    const double before = clock.beats(14);  // 8 beats in
    TempoTexts::setTypedTempo(clock, 60, 14);
    EXPECT_DOUBLE_EQ(clock.beats(14), before);
    EXPECT_DOUBLE_EQ(clock.beats(15), before + 1);
    EXPECT_EQ(clock.bpm, 60);
    EXPECT_EQ(clock.source, BeatClock::Source::manual);
}
