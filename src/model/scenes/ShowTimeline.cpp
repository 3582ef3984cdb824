/*
 * Works on a flat list of entries in show order, in which a sub row stands after its own parent
 * and before the next top row. Numbering, phases and visible rows go by that position, so a list
 * in another order gives other results. plannedSlots serves a show with a known service start,
 * estimatedSlots one without; both place just the rows that topLevel picks, so a sub row gets no
 * slot. Date texts pass through formatted and running lengths through wholeSeconds, which absorb
 * odd numbers. No state is kept between calls.
 */
#include "model/scenes/ShowTimeline.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QDateTime>

namespace lumora::ShowTimeline {

namespace {

// A Date counts seconds from 1 January 2001 UTC, so adding 978,307,200 gives Unix time. A NaN or
// infinite date is shown as that first day rather than passed on.
QString formatted(Date d, const char* pattern, const TextSettings& settings) {
    // Dates from outside may be anything: keep them within some thousand years.
    const double seconds = std::isfinite(d.seconds) ? std::clamp(d.seconds, -1e11, 1e11) : 0;
    // The clamp must come first: 1e11 seconds make about 1e14 milliseconds, which fit a qint64,
    // while casting an unbounded double would be undefined. floor also rounds down for times
    // before 1970, where a plain cast would round up.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(std::floor((seconds + 978'307'200) * 1000)), settings.zone);
    // One of the patterns holds a "·", so the bytes have to be read as UTF-8.
    return settings.locale.toString(t, QString::fromUtf8(pattern));
}

// Drops the fraction: 59.9 gives 59. Written as !(seconds > 0) so that NaN ends up at 0 together
// with negative values; the upper test keeps the cast within int64_t.
int64_t wholeSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    return seconds >= 9.2e18 ? INT64_MAX : int64_t(std::floor(seconds));
}

// The pointers lead into `entries`, so the result must not outlive that vector or a change to it.
std::vector<const Entry*> topLevel(const std::vector<Entry>& entries) {
    std::vector<const Entry*> top;
    for (const Entry& e : entries)
        if (!e.isSub()) top.push_back(&e);
    return top;
}

}  // namespace

// Absent text and unknown text both give none; the comparison is case-sensitive, so "Pre" is none
// as well.
std::optional<PlanPosition> planPositionFromText(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    if (*text == QLatin1String("pre")) return PlanPosition::pre;
    if (*text == QLatin1String("during")) return PlanPosition::during;
    if (*text == QLatin1String("post")) return PlanPosition::post;
    return std::nullopt;
}

QString weekdayText(Date d, const TextSettings& s) { return formatted(d, "dddd", s); }
QString dayText(Date d, const TextSettings& s) { return formatted(d, "dddd, MMM d", s); }
QString timeText(Date d, const TextSettings& s) { return formatted(d, "h:mm AP", s); }
QString dayTimeText(Date d, const TextSettings& s) { return formatted(d, "ddd, MMM d · h:mm AP", s); }

QString Slot::timeText(const TextSettings& settings) const {
    // The qualified name is needed: inside the member, a plain timeText would find the member
    // itself and not the free function.
    const QString time = ShowTimeline::timeText(start, settings);
    return isEstimate ? QStringLiteral("~") + time : time;
}

// A start that lies after `now` counts as no time elapsed, not as negative time.
double LiveTiming::elapsed(Date now) const { return std::max(0.0, now.seconds - startedAt.seconds); }
// Goes below zero once the scene overruns: planned 300 with 360 elapsed gives -60, while progress
// stays at 1.
double LiveTiming::remaining(Date now) const { return planned - elapsed(now); }
// The test for a positive plan avoids dividing by zero; such a scene shows no progress.
double LiveTiming::progress(Date now) const { return planned > 0 ? std::min(elapsed(now) / planned, 1.0) : 0; }

// A top row, two subs and another top row become "1", "1.1", "1.2" and "2". Subs are numbered by
// position under the last top row, without a look at their parentID; one ahead of the first top
// row would get "0.1".
std::map<QString, QString> rowNumbers(const std::vector<Entry>& entries) {
    std::map<QString, QString> numbers;
    int n = 0, m = 0;
    for (const Entry& e : entries) {
        if (!e.isSub()) {
            ++n;
            m = 0;
            numbers[e.id] = QString::number(n);
        } else {
            ++m;
            numbers[e.id] = QStringLiteral("%1.%2").arg(n).arg(m);
        }
    }
    return numbers;
}

std::map<QString, Phase> phases(const std::vector<Entry>& entries, const std::optional<QString>& liveID) {
    std::map<QString, Phase> out;
    const auto live = liveID ? std::ranges::find(entries, *liveID, &Entry::id) : entries.end();
    if (live == entries.end()) {
        for (const Entry& e : entries) out[e.id] = Phase::upcoming;
        return out;
    }
    const size_t at = size_t(live - entries.begin());
    const std::optional<QString> parent = live->parentID;
    for (size_t d = 0; d < entries.size(); ++d) {
        const Entry& e = entries[d];
        // The parent stands before its live sub and would otherwise count as done.
        if (d == at || (parent && e.id == *parent))
            out[e.id] = Phase::live;
        else
            out[e.id] = d < at ? Phase::done : Phase::upcoming;
    }
    return out;
}

// A first pass counts the subs of each parent, so a collapsed row still knows its number of subs.
// The second pass emits the top rows, and the subs of a row while that row is the open one.
std::vector<VisibleRow> visibleRows(const std::vector<Entry>& entries, const std::function<bool(const QString&)>& isExpanded) {
    std::map<QString, int> subs;
    for (const Entry& e : entries)
        if (e.parentID) ++subs[*e.parentID];
    std::vector<VisibleRow> rows;
    std::optional<QString> open;
    for (const Entry& e : entries) {
        if (!e.isSub()) {
            const bool expanded = isExpanded(e.id);
            // A collapsed top row clears `open`, which hides the subs that follow. A sub placed
            // below a top row other than its parent stays hidden too, though it is counted.
            open = expanded ? std::optional(e.id) : std::nullopt;
            const auto count = subs.find(e.id);
            rows.push_back({e, count == subs.end() ? 0 : count->second, expanded});
        } else if (open && *e.parentID == *open) {
            rows.push_back({e, 0, false});
        }
    }
    return rows;
}

// The number may be that of a sub row while the total counts top rows: the first sub of the second
// of five top rows gives "2.1" and 5.
std::optional<std::pair<QString, int>> numberAndTotal(const std::optional<QString>& id, const std::vector<Entry>& entries) {
    if (!id) return std::nullopt;
    const std::map<QString, QString> numbers = rowNumbers(entries);
    const auto found = numbers.find(*id);
    if (found == numbers.end()) return std::nullopt;
    return std::pair(found->second, int(topLevel(entries).size()));
}

// Gives a sub row's parent id as stored, without checking that the parent is in the list; a top
// row gives its own id.
std::optional<QString> topID(const std::optional<QString>& id, const std::vector<Entry>& entries) {
    if (!id) return std::nullopt;
    const auto found = std::ranges::find(entries, *id, &Entry::id);
    if (found == entries.end()) return std::nullopt;
    return found->parentID ? found->parentID : std::optional(found->id);
}

// With the service at 10:00 and pre items of 5 and 10 minutes, these start at 9:45 and 9:50 and
// the next item at 10:00. Several entries may belong to one plan item: its length counts once and
// they share one start.
Slots plannedSlots(const std::vector<Entry>& entries, Date serviceStart) {
    const std::vector<const Entry*> top = topLevel(entries);
    double pre = 0;
    std::set<QString> counted;
    for (const Entry* e : top)
        if (e->planPosition == PlanPosition::pre && e->planItemID && counted.insert(*e->planItemID).second)
            pre += double(e->lengthSeconds.value_or(0));
    double cursor = serviceStart.seconds - pre;
    bool reached = false;
    std::map<QString, double> itemStarts;
    Slots placed;
    for (const Entry* e : top) {
        // An entry outside the plan has no length to reserve, so it sits at the cursor as an
        // estimate and the next item starts at the same time.
        if (!e->planItemID) {
            placed[e->id] = {Date{cursor}, true};
            continue;
        }
        if (const auto met = itemStarts.find(*e->planItemID); met != itemStarts.end()) {
            placed[e->id] = {Date{met->second}, false};
            continue;
        }
        // Happens once, at the first item not marked pre, which includes items without a position.
        // Setting the cursor outright ties that item to the service start whatever was summed
        // before; later items simply follow on.
        if (!reached && e->planPosition != PlanPosition::pre) {
            cursor = serviceStart.seconds;
            reached = true;
        }
        itemStarts[*e->planItemID] = cursor;
        placed[e->id] = {Date{cursor}, false};
        cursor += double(e->lengthSeconds.value_or(0));
    }
    return placed;
}

// Without a live top row, the rows are laid end to end from the anchor, and recorded starts and
// `now` play no part. With one, its start is the fixed point: earlier rows are worked out
// backwards from it, later rows forwards. A live id of a sub row is not found here, so the caller
// needs the top row's id, as topID gives it.
Slots estimatedSlots(const std::vector<Entry>& entries, Date anchor, const std::optional<std::pair<QString, Date>>& live,
                     const std::map<QString, Date>& startedAt, Date now,
                     const std::function<double(const QString&)>& plannedSeconds) {
    const std::vector<const Entry*> top = topLevel(entries);
    Slots placed;
    const auto liveAt = live ? std::ranges::find_if(top, [&](const Entry* e) { return e->id == live->first; }) : top.end();
    if (liveAt == top.end()) {
        double cursor = anchor.seconds;
        for (const Entry* e : top) {
            placed[e->id] = {Date{cursor}, true};
            cursor += plannedSeconds(e->id);
        }
        return placed;
    }
    const size_t at = size_t(liveAt - top.begin());
    const double liveStart = live->second.seconds;
    placed[top[at]->id] = {live->second, false};
    double pos = liveStart;
    // The decrement sits in the condition because the index is unsigned: it runs from at - 1 down
    // to 0, and not at all when the live row is first.
    for (size_t i = at; i-- > 0;) {
        pos -= plannedSeconds(top[i]->id);
        const auto recorded = startedAt.find(top[i]->id);
        // A recorded start at or after the live start cannot belong to a row before it in this
        // order, so the estimate is used instead. An accepted one becomes the new base: with live
        // at 1000 and a row of 120 before it, that row is estimated at 880; if recorded at 900,
        // the rows above count back from 900.
        if (recorded != startedAt.end() && recorded->second.seconds < liveStart) {
            placed[top[i]->id] = {recorded->second, false};
            pos = recorded->second.seconds;
        } else {
            placed[top[i]->id] = {Date{pos}, true};
        }
    }
    const double liveEnd = liveStart + plannedSeconds(top[at]->id);
    // While the live row is within its plan, the next starts at the planned end; once it overruns,
    // the next moves along with `now`. A start of 1000 and a length of 300 give 1300 at time 1100,
    // but 1400 at time 1400.
    double cursor = now.seconds >= liveEnd ? now.seconds : liveEnd;
    for (size_t i = at + 1; i < top.size(); ++i) {
        placed[top[i]->id] = {Date{cursor}, true};
        cursor += plannedSeconds(top[i]->id);
    }
    return placed;
}

// 245 gives "4:05" and 3725 gives "1:02:05"; the casts to qlonglong match %lld where int64_t is
// another type.
QString durationText(double seconds) {
    const int64_t s = wholeSeconds(seconds);
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", qlonglong(s / 3600), qlonglong(s / 60 % 60), qlonglong(s % 60));
    return QString::asprintf("%lld:%02lld", qlonglong(s / 60), qlonglong(s % 60));
}

// Pads the minutes, so 245 gives "04:05"; from one hour on the text is that of durationText.
QString clockText(double seconds) {
    const int64_t s = wholeSeconds(seconds);
    if (s >= 3600) return durationText(seconds);
    return QString::asprintf("%02lld:%02lld", qlonglong(s / 60), qlonglong(s % 60));
}

// The flag tells that the time has passed: -75 gives "due now · 1:15 over" and true. NaN is
// treated as due this moment, "in 0:00".
std::pair<QString, bool> countdownText(Date from, double seconds, const TextSettings& settings) {
    if (std::isnan(seconds)) seconds = 0;
    if (seconds < 0) return {QStringLiteral("due now · ") + durationText(-seconds) + QStringLiteral(" over"), true};
    if (seconds < 43200) return {QStringLiteral("in ") + durationText(seconds), false};
    return {dayTimeText(Date{from.seconds + seconds}, settings), false};
}

// A planned start wins over everything else. Without it and without lengths there is nothing to
// estimate from, so there is no status, even for a started show.
std::optional<QString> timelineStatus(std::optional<Date> serviceStart, std::optional<Date> startedAt, bool hasLengths,
                                      Date now, const TextSettings& settings) {
    if (serviceStart) {
        // Less than six days away, before or after, the weekday alone is shown; beyond that the
        // date is added.
        const bool thisWeek = std::abs(serviceStart->seconds - now.seconds) < 518400;
        const QString day = thisWeek ? weekdayText(*serviceStart, settings) : dayText(*serviceStart, settings);
        return day + QStringLiteral(" · ") + timeText(*serviceStart, settings);
    }
    if (!hasLengths) return std::nullopt;
    if (!startedAt) return QStringLiteral("Not started · times estimated from now");
    return QStringLiteral("Started ") + timeText(*startedAt, settings) + QStringLiteral(" · times estimated");
}

}  // namespace lumora::ShowTimeline
