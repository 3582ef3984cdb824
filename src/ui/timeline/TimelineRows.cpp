#include "ui/timeline/TimelineRows.h"

namespace lumora {

std::vector<TimelineRowRecord> TimelineRows::build(const std::vector<RunItem>& items, std::optional<size_t> live) {
    if (live && *live >= items.size()) live.reset();
    // A plain index past the end stands for "none": gcc's uninitialised-use analysis misreads the
    // optional in some unity batches.
    const size_t at = live.value_or(items.size());
    const bool hasLive = at < items.size();
    // The group of a row is the nearest top-level item at or above it.
    std::vector<size_t> group(items.size());
    size_t top = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].isSub) top = i;
        group[i] = top;
    }
    std::vector<TimelineRowRecord> rows;
    rows.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const RunItem& item = items[i];
        TimelineRowRecord r;
        r.phase = !hasLive || i > at ? Timeline::Phase::upcoming : i == at ? Timeline::Phase::live : Timeline::Phase::done;
        r.isSub = item.isSub;
        r.isFirst = i == 0;
        r.isLast = i + 1 == items.size();
        r.litBelow = hasLive && i < at;
        r.symbol = item.symbol;
        r.color = item.color;
        r.number = item.number;
        r.name = item.name;
        r.isLiveRow = hasLive && i == at;
        r.groupIsLive = hasLive && group[i] == group[at];
        r.subtitle = item.subtitle;
        r.start = item.start;
        r.startIsEstimate = item.startIsEstimate;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace lumora
