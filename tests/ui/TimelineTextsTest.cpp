/*
 * Covers the wording, colours and sizes the timeline draws with, all as plain functions of
 * seconds, phases and flags, so no widget is needed. The live clock's text, its bar and both of
 * their colours are worked out from one LiveTiming and the current time, and the table checks them
 * together so that they cannot disagree about when an item runs over. An empty optional stands for
 * something that is not drawn at all.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui/kit/Palette.h"
#include "ui/timeline/TimelineTexts.h"

using namespace lumora;
using Timeline::Phase;

TEST(TimelineTexts, ClockAndDurationTexts) {
    struct Case {
        double seconds;
        const char* clock;
        const char* duration;
    };
    // Seconds are cut, not rounded, so 59.99 still reads 0:59. Negative and NaN inputs read as
    // zero and huge ones stop at 99999:59:59. The two forms differ only below an hour, where the
    // clock pads its minutes to two digits.
    const Case cases[] = {
        {0, "00:00", "0:00"},         {-5, "00:00", "0:00"},          {std::nan(""), "00:00", "0:00"},
        {59.99, "00:59", "0:59"},     {75, "01:15", "1:15"},          {3599.9, "59:59", "59:59"},
        {3600, "1:00:00", "1:00:00"}, {3725, "1:02:05", "1:02:05"},   {1e300, "99999:59:59", "99999:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Timeline::clockText(c.seconds), c.clock);
        EXPECT_EQ(Timeline::durationText(c.seconds), c.duration);
    }
}

TEST(TimelineTexts, LiveClockAgainstThePlannedLength) {
    struct Case {
        Timeline::LiveTiming timing;
        double now;
        std::optional<QString> part;
        const char* text;
        bool over;
        double fraction;
    };
    // A timing holds the start, the planned length and a flag that puts "~" before the length. At
    // 1205 the first case is 205 s in, 03:25, and 205/300 of the bar. A time before the start
    // counts as zero. Exactly 300 s is not yet over, but 300.5 is, although the text still reads
    // 05:00. A planned length of 0 keeps the bar at 0 instead of dividing by it.
    const Case cases[] = {
        {{1000, 300, true}, 1205, QString("Verse 2"), "03:25 / ~05:00 · Verse 2", false, 205.0 / 300},
        {{1000, 300, true}, 1040, std::nullopt, "00:40 / ~05:00", false, 40.0 / 300},
        {{1000, 300, false}, 900, std::nullopt, "00:00 / 05:00", false, 0},
        {{1000, 300, false}, 1300, std::nullopt, "05:00 / 05:00", false, 1},
        {{1000, 300, false}, 1300.5, std::nullopt, "05:00 / 05:00", true, 1},
        {{1000, 300, false}, 1900, std::nullopt, "15:00 / 05:00", true, 1},
        {{1000, 0, false}, 1000, std::nullopt, "00:00 / 00:00", false, 0},
        {{1000, 0, false}, 1001, std::nullopt, "00:01 / 00:00", true, 0},
        {{0, 600, false}, 3725, std::nullopt, "1:02:05 / 10:00", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Timeline::liveClockText(c.timing, c.now, c.part), QString::fromUtf8(c.text));
        EXPECT_EQ(Timeline::isOverTime(c.timing, c.now), c.over);
        EXPECT_DOUBLE_EQ(Timeline::barFraction(c.timing, c.now), c.fraction);
        // Running over changes the clock and the bar to the same warning colour at the same
        // moment.
        EXPECT_EQ(Timeline::liveClockColor(c.timing, c.now),
                  c.over ? Color::warning() : Color::withOpacity(Color::textPrimary(), 0.85));
        EXPECT_EQ(Timeline::barColor(c.timing, c.now), c.over ? Color::warning() : Color::accent());
    }
}

TEST(TimelineTexts, FooterElapsed) {
    EXPECT_EQ(Timeline::elapsedText(std::nullopt, 500), QString::fromUtf8("—"));
    EXPECT_EQ(Timeline::elapsedColor(std::nullopt), Color::textSecondary());
    // The start comes first and the current time second: 500 - 425 is 75 s, so 1:15.
    EXPECT_EQ(Timeline::elapsedText(425.0, 500), "1:15");
    EXPECT_EQ(Timeline::elapsedColor(425.0), Color::textPrimary());
}

TEST(TimelineTexts, RailLinesAndGap) {
    const QColor lit = Color::withOpacity(Color::accent(), 0.7);
    struct Case {
        Phase phase;
        bool first, last, litBelow;
        std::optional<QColor> upper, lower;
    };
    // The end rows win over everything: a first row has no upper line and a last row no lower one,
    // whatever is lit. Otherwise the upper line goes by the phase, lit for done and live, and the
    // lower line goes by litBelow alone, so an upcoming row can still have a lit line under it.
    const Case cases[] = {
        {Phase::done, true, true, true, std::nullopt, std::nullopt},
        {Phase::done, false, false, false, lit, Color::hairline()},
        {Phase::live, false, false, true, lit, lit},
        {Phase::upcoming, false, false, true, Color::hairline(), lit},
        {Phase::upcoming, false, true, false, Color::hairline(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.phase));
        EXPECT_EQ(Timeline::upperLine(c.phase, c.first), c.upper);
        EXPECT_EQ(Timeline::lowerLine(c.last, c.litBelow), c.lower);
    }
    // The live phase widens the gap by 10, and the second argument narrows it by 5: 26.25 against
    // 16.25, and 26.25 against 21.25. That same flag takes away the checkmark and the centre of
    // the dot.
    EXPECT_EQ(Timeline::railGap(Phase::live, false), 26.25);
    EXPECT_EQ(Timeline::railGap(Phase::done, false), 16.25);
    EXPECT_EQ(Timeline::railGap(Phase::live, true), 21.25);
    EXPECT_EQ(Timeline::railGap(Phase::upcoming, true), 11.25);
    EXPECT_TRUE(Timeline::dotHasCheckmark(Phase::done, false));
    EXPECT_FALSE(Timeline::dotHasCheckmark(Phase::done, true));
    EXPECT_TRUE(Timeline::dotHasCentre(Phase::live, false));
    EXPECT_FALSE(Timeline::dotHasCentre(Phase::live, true));
    EXPECT_EQ(Timeline::railLabel(Phase::upcoming), "Still to come");
}

TEST(TimelineTexts, RowFillsAndSizes) {
    // The first flag decides when both are set, giving the accent tint rather than the raised one.
    EXPECT_EQ(Timeline::rowFill(true, true), Color::withOpacity(Color::accent(), 0.1));
    EXPECT_EQ(Timeline::rowFill(false, true), Color::withOpacity(Color::raised(), 0.5));
    EXPECT_EQ(Timeline::rowFill(false, false), std::nullopt);
    EXPECT_EQ(Timeline::rowOutline(true), Color::withOpacity(Color::accent(), 0.85));
    EXPECT_EQ(Timeline::rowOutline(false), std::nullopt);
    const auto sub = Timeline::rowMetrics(true);
    EXPECT_EQ(sub.tile, 25);
    EXPECT_EQ(sub.indent, 17.5);
    EXPECT_EQ(sub.nameSize, 15);
    EXPECT_EQ(Timeline::rowMetrics(false).nameSize, 16.875);
}

TEST(TimelineTexts, StartTimeLabels) {
    // Morning and evening cover both halves of the 12-hour clock: 9:05 has no leading zero and
    // 18:30 becomes 6:30 PM. The flag adds "~" after the time, not before it as in the live clock.
    const QDateTime nineOhFive(QDate(2026, 12, 20), QTime(9, 5));
    const QDateTime evening(QDate(2026, 12, 20), QTime(18, 30));
    EXPECT_EQ(Timeline::startText(nineOhFive, false), "9:05 AM");
    EXPECT_EQ(Timeline::startText(nineOhFive, true), "9:05 AM~");
    EXPECT_EQ(Timeline::startText(evening, false), "6:30 PM");
    EXPECT_EQ(Timeline::startHelp(true), "Estimated");
    EXPECT_EQ(Timeline::startHelp(false), "Planning Center's time for this item");
    EXPECT_EQ(Timeline::startOpacity(Phase::done), 0.7);
    EXPECT_EQ(Timeline::startOpacity(Phase::upcoming), 1.0);
    EXPECT_EQ(Timeline::liveBadgeLabel(), "Live scene");
}

TEST(TimelineTexts, GroupToggleHelp) {
    struct Case {
        int count;
        bool expanded;
        const char* help;
    };
    // Only a count of exactly 1 takes the singular, so 0 reads "sub-scenes". Once expanded, the
    // help leaves the count out and is plural even for 1.
    for (const Case& c : {Case{1, false, "Show its 1 sub-scene"}, Case{3, false, "Show its 3 sub-scenes"},
                          Case{0, false, "Show its 0 sub-scenes"}, Case{1, true, "Hide its sub-scenes"},
                          Case{3, true, "Hide its sub-scenes"}}) {
        SCOPED_TRACE(c.help);
        EXPECT_EQ(Timeline::groupToggleHelp(c.count, c.expanded, "sub-scene"), c.help);
    }
}

TEST(TimelineTexts, NextAndHoldButtons) {
    EXPECT_EQ(Timeline::endOfShowText(), "End of the show");
    EXPECT_EQ(Timeline::nextChevronOpacity(false), 0.4);
    EXPECT_EQ(Timeline::nextChevronOpacity(true), 1.0);
    // The flag is the present state, while the title and symbol name what a click would do next:
    // not held offers "Hold", held offers "Resume".
    const auto hold = Timeline::holdLook(false);
    EXPECT_EQ(hold.title, "Hold");
    EXPECT_EQ(hold.symbol, "pause.fill");
    EXPECT_EQ(hold.fill, Color::raised());
    EXPECT_EQ(hold.outline, Color::hairline());
    const auto resume = Timeline::holdLook(true);
    EXPECT_EQ(resume.title, "Resume");
    EXPECT_EQ(resume.symbol, "play.fill");
    EXPECT_EQ(resume.text, Color::appBackground());
    EXPECT_EQ(resume.fill, Color::warning());
    EXPECT_EQ(resume.outline, std::nullopt);
}
