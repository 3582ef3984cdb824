/*
 * Exercises the timeline widgets without a running timer. Each clock, bar and footer is given
 * functions for its timing and for the current time, so a test moves time by changing a local
 * variable and calling tick(). The widgets read those functions once when built and again on each
 * tick.
 */
#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

#include "ui/timeline/TimelineViews.h"

using namespace lumora;

TEST(TimelineViews, TheClockAndBarFollowTheirTimingOnEachTick) {
    double now = 1000;
    // The lambdas hold references to now and timing, so both are declared before the widgets and
    // outlive them.
    std::optional<Timeline::LiveTiming> timing;
    TimelineLiveClock clock([&] { return timing; }, QString("Verse 2"), [&] { return now; });
    TimelineLiveBar bar([&] { return timing; }, [&] { return now; });
    EXPECT_TRUE(clock.label()->isHidden());
    EXPECT_FALSE(bar.fraction().has_value());

    // 205 s into a planned 300 s. The later jump of 1000 s makes it 1205 of 300, which the bar
    // holds at 1.
    timing = Timeline::LiveTiming{1000 - 205, 300, true};
    clock.tick();
    bar.tick();
    EXPECT_EQ(clock.label()->text(), "03:25 / ~05:00 · Verse 2");
    EXPECT_NEAR(*bar.fraction(), 205.0 / 300, 1e-9);
    now += 1000;
    bar.tick();
    EXPECT_DOUBLE_EQ(*bar.fraction(), 1.0);
}

TEST(TimelineViews, TheFooterShowsADashWithoutAStart) {
    double now = 500;
    std::optional<double> since;
    TimelineFooter footer(nullptr, nullptr, [&] { return since; }, "Elapsed", true, [&] { return now; });
    EXPECT_EQ(footer.elapsedText()->text(), "—");
    since = now - 75;
    footer.tick();
    EXPECT_EQ(footer.elapsedText()->text(), "1:15");
}

TEST(TimelineViews, ButtonsReportClicksAndTheEndOfTheShowDisablesNext) {
    // No next item is what disables the button; it still takes its title and help.
    TimelineNextButton end("Next", std::nullopt, std::nullopt, "Bring up the next item");
    EXPECT_FALSE(end.isEnabled());
    int clicks = 0;
    TimelineNextButton next("Next", TimelineNextButton::Next{"music.note", Qt::cyan, "Song 2"}, std::nullopt, "help");
    QObject::connect(&next, &QAbstractButton::clicked, [&] { ++clicks; });
    next.click();
    TimelineHoldButton hold(false, "Hold the cues");
    QObject::connect(&hold, &QAbstractButton::clicked, [&] { ++clicks; });
    hold.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(hold.text(), "Hold");
    EXPECT_EQ(TimelineHoldButton(true, "").text(), "Resume");
}

TEST(TimelineViews, TheLiveBadgeIsLabelledLiveScene) {
    LiveBadge badge("ON AIR");
    EXPECT_EQ(badge.accessibleName(), "Live scene");
    TimelineRowRecord row;
    row.isLiveRow = true;
    row.start = QDateTime::currentDateTime();
    // With no parent given, the label belongs to the caller and is deleted below. A row that is
    // neither live nor has a start gets no label, just null.
    QWidget* label = timelineTimeLabel(true, row.start, false, Timeline::Phase::live, nullptr);
    EXPECT_NE(dynamic_cast<LiveBadge*>(label), nullptr);
    delete label;
    EXPECT_EQ(timelineTimeLabel(false, std::nullopt, false, Timeline::Phase::upcoming, nullptr), nullptr);
}
