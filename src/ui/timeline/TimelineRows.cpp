#include "ui/timeline/TimelineRows.h"

namespace lumora {

std::vector<TimelineRowRecord> TimelineRows::build(const std::vector<RunItem>& items, std::optional<size_t> live) {
    if (live && *live >= items.size()) live.reset();
    // The live row as a plain index, which the compiler can follow (gcc took the optional for unset).
    const bool anyLive = live.has_value();
    const size_t liveRow = live.value_or(0);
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
        r.phase = !anyLive || i > liveRow ? Timeline::Phase::upcoming
                  : i == liveRow          ? Timeline::Phase::live
                                          : Timeline::Phase::done;
        r.isSub = item.isSub;
        r.isFirst = i == 0;
        r.isLast = i + 1 == items.size();
        r.litBelow = anyLive && i < liveRow;
        r.symbol = item.symbol;
        r.color = item.color;
        r.number = item.number;
        r.name = item.name;
        r.isLiveRow = anyLive && i == liveRow;
        r.groupIsLive = anyLive && group[i] == group[liveRow];
        r.subtitle = item.subtitle;
        r.start = item.start;
        r.startIsEstimate = item.startIsEstimate;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace lumora
