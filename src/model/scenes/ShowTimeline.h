#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include "model/core/Date.h"

// The run of show as a timeline: row numbers, phases, visible rows, start times and their texts.
// Pure functions; the current time is always passed in.
namespace lumora::ShowTimeline {

enum class PlanPosition { pre, during, post };
// Exactly "pre", "during" or "post"; anything else is none.
std::optional<PlanPosition> planPositionFromText(const std::optional<QString>& text);

struct Entry {
    QString id;
    std::optional<QString> parentID;
    std::optional<QString> planItemID;
    std::optional<PlanPosition> planPosition;
    std::optional<int64_t> lengthSeconds;
    bool operator==(const Entry&) const = default;
    bool isSub() const { return parentID.has_value(); }
};

struct VisibleRow {
    Entry entry;
    int subCount = 0;
    bool isExpanded = false;
    bool operator==(const VisibleRow&) const = default;
};

enum class Phase { done, live, upcoming };

// Where the times are shown: the user's locale and time zone unless a test fixes them.
struct TextSettings {
    QLocale locale;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

struct Slot {
    Date start;
    bool isEstimate = false;
    bool operator==(const Slot&) const = default;
    // "~9:42 AM" for an estimate, "10:00 AM" otherwise.
    QString timeText(const TextSettings& settings = {}) const;
};

struct LiveTiming {
    Date startedAt;
    double planned = 0;
    bool plannedIsEstimate = false;
    bool operator==(const LiveTiming&) const = default;
    double elapsed(Date now) const;
    double remaining(Date now) const;
    double progress(Date now) const;
};

using Slots = std::map<QString, Slot>;

std::map<QString, QString> rowNumbers(const std::vector<Entry>& entries);
std::map<QString, Phase> phases(const std::vector<Entry>& entries, const std::optional<QString>& liveID);
std::vector<VisibleRow> visibleRows(const std::vector<Entry>& entries, const std::function<bool(const QString&)>& isExpanded);
std::optional<std::pair<QString, int>> numberAndTotal(const std::optional<QString>& id, const std::vector<Entry>& entries);
std::optional<QString> topID(const std::optional<QString>& id, const std::vector<Entry>& entries);

// From the planned service start: pre-service items end at it, the service's first item starts at it.
Slots plannedSlots(const std::vector<Entry>& entries, Date serviceStart);
// Without a planned start: from the anchor, around the live scene and the recorded starts.
Slots estimatedSlots(const std::vector<Entry>& entries, Date anchor, const std::optional<std::pair<QString, Date>>& live,
                     const std::map<QString, Date>& startedAt, Date now,
                     const std::function<double(const QString&)>& plannedSeconds);

QString durationText(double seconds);
QString clockText(double seconds);
// "in 4:05", "due now · 1:15 over" (over), or the day and time from twelve hours on.
std::pair<QString, bool> countdownText(Date from, double seconds, const TextSettings& settings = {});
std::optional<QString> timelineStatus(std::optional<Date> serviceStart, std::optional<Date> startedAt, bool hasLengths,
                                      Date now, const TextSettings& settings = {});

// The dates of the views, in the given settings.
QString weekdayText(Date d, const TextSettings& settings = {});
QString dayText(Date d, const TextSettings& settings = {});
QString timeText(Date d, const TextSettings& settings = {});
QString dayTimeText(Date d, const TextSettings& settings = {});

// Seconds since 1970, as the controller sends them, as a date of the show.
inline Date fromUnix(double seconds) { return Date{seconds - 978'307'200}; }

}  // namespace lumora::ShowTimeline
