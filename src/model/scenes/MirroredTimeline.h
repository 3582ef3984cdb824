#pragma once

#include <optional>
#include <utility>

#include "model/scenes/SharedSceneList.h"
#include "model/scenes/SharedSceneLive.h"
#include "model/scenes/SharedShowTiming.h"
#include "model/scenes/ShowTimeline.h"

namespace lumora {

// The controller's list with its timing and live state: the time questions of the run of show.
struct MirroredTimeline {
    SharedSceneList list;
    std::optional<SharedShowTiming> timing;  // only a timing of the list's show
    std::optional<SharedSceneLive> live;

    MirroredTimeline() = default;
    MirroredTimeline(SharedSceneList list, std::optional<SharedShowTiming> timing, std::optional<SharedSceneLive> live);
    bool operator==(const MirroredTimeline&) const = default;

    std::vector<ShowTimeline::Entry> entries() const;
    // The live scene, when the list holds it.
    std::optional<QString> liveSceneID() const;
    std::optional<Date> liveSceneStart() const;
    std::optional<Date> serviceStartDate() const;
    // Seconds and whether they are only an estimate.
    std::optional<std::pair<double, bool>> plannedSeconds(const QString& id) const;
    std::optional<ShowTimeline::LiveTiming> liveTiming() const;
    ShowTimeline::Slots timeSlots(Date now) const;  // "slots" is a Qt word
    std::optional<double> secondsUntilStart(const std::optional<QString>& id, Date now) const;
};

}  // namespace lumora
