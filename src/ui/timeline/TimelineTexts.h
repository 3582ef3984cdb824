#pragma once

#include <optional>

#include <QColor>
#include <QDateTime>
#include <QString>

namespace lumora {

// The run of show as the timeline views draw it: texts, colours and sizes worked out from what
// the caller passes in. Times are seconds on the caller's clock (dates as seconds since 2001).
namespace Timeline {

enum class Phase { done, live, upcoming };

// Whole seconds (rounded down, negatives and non-numbers as 0): "03:25" below an hour, "1:02:05" from one.
QString clockText(double seconds);
// The same as "3:25" below an hour.
QString durationText(double seconds);

struct LiveTiming {
    double startedAt = 0;
    double planned = 0;
    bool plannedIsEstimate = false;
    bool operator==(const LiveTiming&) const = default;
};
// e⁺: time on air, never negative.
double elapsed(const LiveTiming& timing, double now);
// Over time once e⁺ exceeds the planned length; a planned length of 0 is over as soon as it starts.
bool isOverTime(const LiveTiming& timing, double now);
// "03:25 / ~05:00 · Verse 2"
QString liveClockText(const LiveTiming& timing, double now, const std::optional<QString>& partName);
QColor liveClockColor(const LiveTiming& timing, double now);
// 0…1 of the bar; 0 for a planned length of 0.
double barFraction(const LiveTiming& timing, double now);
QColor barColor(const LiveTiming& timing, double now);

// The footer's elapsed time: "—" without a start.
QString elapsedText(std::optional<double> since, double now);
QColor elapsedColor(std::optional<double> since);

// Sizes that differ between a top-level row and a sub-item row.
struct RowMetrics {
    double dot = 16.25;
    double tile = 32.5;
    double tileRadius = 9;
    double tileSymbol = 16.25;
    double spacing = 8;
    double indent = 0;
    double verticalInset = 7;
    double numberSize = 13.75;
    double nameSize = 16.875;
    double subtitleSize = 13.125;
    bool operator==(const RowMetrics&) const = default;
};
RowMetrics rowMetrics(bool isSub);

// The rail: a live row's gap is 10 taller so its ring never meets the lines.
double railGap(Phase phase, bool isSub);
// No colour: the line is not drawn.
std::optional<QColor> upperLine(Phase phase, bool isFirst);
std::optional<QColor> lowerLine(bool isLast, bool litBelow);
QString railLabel(Phase phase);
// A top-level done dot carries a checkmark; a top-level live dot a dark centre.
bool dotHasCheckmark(Phase phase, bool isSub);
bool dotHasCentre(Phase phase, bool isSub);

// Behind the row: the row on air is accented, the rest of its group raised.
std::optional<QColor> rowFill(bool isLiveRow, bool groupIsLive);
std::optional<QColor> rowOutline(bool isLiveRow);
double tileFillOpacity(bool emphasised);

// "9:05 AM", "9:05 AM~" when estimated.
QString startText(const QDateTime& start, bool isEstimate);
QString startHelp(bool isEstimate);
double startOpacity(Phase phase);
QString liveBadgeText();
QString liveBadgeLabel();

// "Hide its sub-scenes", "Show its 3 sub-scenes", "Show its 1 sub-scene".
QString groupToggleHelp(int count, bool isExpanded, const QString& noun);

// The next button at the end of the show.
QString endOfShowText();
double nextChevronOpacity(bool hasNext);

struct HoldLook {
    QString symbol;
    QString title;
    QColor text;
    QColor fill;
    std::optional<QColor> outline;
    bool operator==(const HoldLook&) const = default;
};
HoldLook holdLook(bool held);

}  // namespace Timeline
}  // namespace lumora
