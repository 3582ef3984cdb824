#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QString>

#include "ui/timeline/TimelineTexts.h"

namespace lumora {

// One item of the run of show as its caller knows it: what it is, and when it starts.
struct RunItem {
    QString symbol;
    QColor color;
    QString number;
    QString name;
    bool isSub = false;
    std::optional<QDateTime> start;
    bool startIsEstimate = false;
    QString subtitle;
    bool operator==(const RunItem&) const = default;
};

// What one timeline row draws.
struct TimelineRowRecord {
    Timeline::Phase phase = Timeline::Phase::upcoming;
    bool isSub = false;
    bool isFirst = false;
    bool isLast = false;
    bool litBelow = false;
    QString symbol;
    QColor color;
    QString number;
    QString name;
    bool isLiveRow = false;
    bool groupIsLive = false;
    QString subtitle;
    std::optional<QDateTime> start;
    bool startIsEstimate = false;
    bool operator==(const TimelineRowRecord&) const = default;
};

namespace TimelineRows {

// The rows of a run of show with the item on air at `live` (none: nothing has started): items
// before it are done, the rail is lit down to it, and its group (its top-level item and that item's
// sub-items) is on air.
std::vector<TimelineRowRecord> build(const std::vector<RunItem>& items, std::optional<size_t> live);

}  // namespace TimelineRows
}  // namespace lumora
