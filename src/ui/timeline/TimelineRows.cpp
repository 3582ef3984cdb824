#include "ui/timeline/TimelineRows.h"

namespace lumora {

std::vector<TimelineRowRecord> TimelineRows::build(const std::vector<RunItem>& items, std::optional<size_t> live) {
    if (live && *live >= items.size()) live.reset();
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
        r.phase = !live || i > *live ? Timeline::Phase::upcoming : i == *live ? Timeline::Phase::live : Timeline::Phase::done;
        r.isSub = item.isSub;
        r.isFirst = i == 0;
        r.isLast = i + 1 == items.size();
        r.litBelow = live && i < *live;
        r.symbol = item.symbol;
        r.color = item.color;
        r.number = item.number;
        r.name = item.name;
        r.isLiveRow = live && i == *live;
        r.groupIsLive = live && group[i] == group[*live];
        r.subtitle = item.subtitle;
        r.start = item.start;
        r.startIsEstimate = item.startIsEstimate;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace lumora
