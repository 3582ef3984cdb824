/*
 * Turns timings and row states into the texts, colours and sizes that the timeline views draw. The
 * functions keep no state and read no clock: the caller passes `now` on the same clock as the
 * start times and asks again for each redraw. The live clock and the bar share elapsed(), so their
 * figures and their over-time colours agree. Lengths in seconds become text through
 * wholeSeconds(), which settles odd input once for them all.
 */
#include "ui/timeline/TimelineTexts.h"

#include <cmath>

#include <QLocale>

#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// Whole seconds for display; the cap keeps the conversion defined for absurd inputs.
long long wholeSeconds(double seconds) {
    // NaN needs its own test: it compares false with everything, so it would pass `<= 0` and reach
    // a cast that is undefined for it.
    if (std::isnan(seconds) || seconds <= 0) return 0;
    // The cap shows as 99999:59:59, and infinity ends there too.
    return static_cast<long long>(std::floor(std::min(seconds, 359999999.0)));
}

// 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "1:02:05".
QString hoursText(long long s) {
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

}  // namespace

// Fractions are dropped before the hour test: 3599.9 shows as "59:59", and 3600 is the first to
// show as "1:00:00".
QString Timeline::clockText(double seconds) {
    const long long s = wholeSeconds(seconds);
    if (s >= 3600) return hoursText(s);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

QString Timeline::durationText(double seconds) {
    const long long s = wholeSeconds(seconds);
    if (s >= 3600) return hoursText(s);
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

// NaN is caught first because std::max(e, 0.0) would hand it back. A `now` before the start counts
// as 0.
double Timeline::elapsed(const LiveTiming& timing, double now) {
    const double e = now - timing.startedAt;
    return std::isnan(e) ? 0 : std::max(e, 0.0);
}

// Strictly greater: 300 seconds into a planned 300 is still on time. At 300.5 it is over, though
// the clock still reads "05:00".
bool Timeline::isOverTime(const LiveTiming& timing, double now) { return elapsed(timing, now) > timing.planned; }

QString Timeline::liveClockText(const LiveTiming& timing, double now, const std::optional<QString>& partName) {
    QString text = clockText(elapsed(timing, now)) + QStringLiteral(" / ") +
                   (timing.plannedIsEstimate ? QStringLiteral("~") : QString()) + clockText(timing.planned);
    if (partName) text += QStringLiteral(" · ") + *partName;
    return text;
}

QColor Timeline::liveClockColor(const LiveTiming& timing, double now) {
    return isOverTime(timing, now) ? Color::warning() : Color::withOpacity(Color::textPrimary(), 0.85);
}

// Written as a negated test so that a NaN length gives 0 as well as zero and negative ones. 90 of
// 300 seconds fill 0.3; beyond 300 the bar stays at 1 and barColor() shows the overrun.
double Timeline::barFraction(const LiveTiming& timing, double now) {
    if (!(timing.planned > 0)) return 0;
    return std::min(elapsed(timing, now) / timing.planned, 1.0);
}

QColor Timeline::barColor(const LiveTiming& timing, double now) {
    return isOverTime(timing, now) ? Color::warning() : Color::accent();
}

// A start later than `now` gives a negative difference, which durationText() shows as "0:00".
QString Timeline::elapsedText(std::optional<double> since, double now) {
    if (!since) return QStringLiteral("—");
    return durationText(now - *since);
}

QColor Timeline::elapsedColor(std::optional<double> since) {
    return since ? Color::textPrimary() : Color::textSecondary();
}

// The values follow the order in which RowMetrics declares its fields, so moving a field there
// shifts these sizes without an error. Empty braces take the struct's defaults, which are the
// top-level sizes.
Timeline::RowMetrics Timeline::rowMetrics(bool isSub) {
    if (isSub) return {11.25, 25, 7, 12.5, 6, 17.5, 5, 12.5, 15, 11.875};
    return {};
}

// A live top-level row gets 16.25 + 10 = 26.25, a live sub-item 11.25 + 10 = 21.25.
double Timeline::railGap(Phase phase, bool isSub) {
    const double d = rowMetrics(isSub).dot;
    return phase == Phase::live ? d + 10 : d;
}

// Lit for the live row as well as the done ones. It has to match the lower line of the row above,
// which TimelineRows::build lights for rows before the live one, so both halves of a joint get the
// same colour.
std::optional<QColor> Timeline::upperLine(Phase phase, bool isFirst) {
    if (isFirst) return std::nullopt;
    if (phase == Phase::upcoming) return Color::hairline();
    return Color::withOpacity(Color::accent(), 0.7);
}

std::optional<QColor> Timeline::lowerLine(bool isLast, bool litBelow) {
    if (isLast) return std::nullopt;
    return litBelow ? Color::withOpacity(Color::accent(), 0.7) : Color::hairline();
}

QString Timeline::railLabel(Phase phase) {
    switch (phase) {
    case Phase::done: return QStringLiteral("Done");
    case Phase::live: return QStringLiteral("Live");
    case Phase::upcoming: return QStringLiteral("Still to come");
    }
    return {};
}

bool Timeline::dotHasCheckmark(Phase phase, bool isSub) { return phase == Phase::done && !isSub; }

bool Timeline::dotHasCentre(Phase phase, bool isSub) { return phase == Phase::live && !isSub; }

// The live row belongs to the live group too, so it has to be tested first or it would get the
// group's fill.
std::optional<QColor> Timeline::rowFill(bool isLiveRow, bool groupIsLive) {
    if (isLiveRow) return Color::withOpacity(Color::accent(), 0.1);
    if (groupIsLive) return Color::withOpacity(Color::raised(), 0.5);
    return std::nullopt;
}

std::optional<QColor> Timeline::rowOutline(bool isLiveRow) {
    if (isLiveRow) return Color::withOpacity(Color::accent(), 0.85);
    return std::nullopt;
}

double Timeline::tileFillOpacity(bool emphasised) { return emphasised ? 0.3 : 0.16; }

// The time is read in the zone that `start` carries; nothing is converted here. The tilde follows
// the time, whereas liveClockText() puts it before the planned length.
QString Timeline::startText(const QDateTime& start, bool isEstimate) {
    // English hours and AM/PM whatever the machine's locale, as the planning service writes them.
    const QString t = QLocale(QLocale::English, QLocale::UnitedStates).toString(start.time(), QStringLiteral("h:mm AP"));
    return isEstimate ? t + QStringLiteral("~") : t;
}

QString Timeline::startHelp(bool isEstimate) {
    return isEstimate ? QStringLiteral("Estimated") : QStringLiteral("Planning Center's time for this item");
}

double Timeline::startOpacity(Phase phase) { return phase == Phase::done ? 0.7 : 1.0; }

QString Timeline::liveBadgeText() { return QStringLiteral("LIVE"); }

QString Timeline::liveBadgeLabel() { return QStringLiteral("Live scene"); }

// The plural is formed by adding "s", so the noun must be a singular that allows it. A count of 0
// takes the plural, and an expanded group ignores the count.
QString Timeline::groupToggleHelp(int count, bool isExpanded, const QString& noun) {
    if (isExpanded) return QStringLiteral("Hide its ") + noun + QStringLiteral("s");
    return QStringLiteral("Show its ") + QString::number(count) + QLatin1Char(' ') + noun +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString Timeline::endOfShowText() { return QStringLiteral("End of the show"); }

double Timeline::nextChevronOpacity(bool hasNext) { return hasNext ? 1.0 : 0.4; }

// The look names what a press would do, not the present state: while held it offers Resume, on the
// warning fill and without an outline.
Timeline::HoldLook Timeline::holdLook(bool held) {
    if (held) return {QStringLiteral("play.fill"), QStringLiteral("Resume"), Color::appBackground(), Color::warning(), std::nullopt};
    return {QStringLiteral("pause.fill"), QStringLiteral("Hold"), Color::textPrimary(), Color::raised(), Color::hairline()};
}

}  // namespace lumora
