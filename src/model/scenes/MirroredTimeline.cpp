/*
 * Works out when scenes start and how long they last from a scene list, its timing and the live
 * state. The timing and the live scene are checked against the list, since either may refer to
 * something it does not hold. plannedSeconds supplies the lengths for both liveTiming and
 * timeSlots, and secondsUntilStart uses one or the other depending on whether a listed scene is
 * live.
 */
#include "model/scenes/MirroredTimeline.h"

namespace lumora {

using ShowTimeline::fromUnix;

MirroredTimeline::MirroredTimeline(SharedSceneList list_, std::optional<SharedShowTiming> timing_,
                                   std::optional<SharedSceneLive> live_)
    : list(std::move(list_)), live(std::move(live_)) {
    // The test reads the member list because list_ has already been moved from. A timing that
    // names no show is accepted; one that names another show is dropped and timing stays empty.
    if (timing_ && (!timing_->showID || (list.show && list.show->id == *timing_->showID))) timing = std::move(timing_);
}

std::vector<ShowTimeline::Entry> MirroredTimeline::entries() const {
    std::vector<ShowTimeline::Entry> out;
    out.reserve(list.scenes.size());
    for (const SharedScene& s : list.scenes)
        out.push_back({s.id, std::nullopt, s.planItemID, ShowTimeline::planPositionFromText(s.planPosition),
                       s.lengthSeconds ? std::optional<int64_t>(*s.lengthSeconds) : std::nullopt});
    return out;
}

std::optional<QString> MirroredTimeline::liveSceneID() const {
    if (!live || !live->sceneID || !list.scene(live->sceneID)) return std::nullopt;
    return live->sceneID;
}

std::optional<Date> MirroredTimeline::liveSceneStart() const {
    // Passing this test also means that live is set, which the lines below rely on.
    if (!liveSceneID()) return std::nullopt;
    if (live->sceneStartedAt) return fromUnix(*live->sceneStartedAt);
    if (live->startedAt) return fromUnix(*live->startedAt);
    return std::nullopt;
}

std::optional<Date> MirroredTimeline::serviceStartDate() const {
    if (!timing || !timing->serviceStart) return std::nullopt;
    return fromUnix(*timing->serviceStart);
}

std::optional<std::pair<double, bool>> MirroredTimeline::plannedSeconds(const QString& id) const {
    if (!timing) return std::nullopt;
    // A length of 0 or less counts as none, so the search goes on to the scene's own length and
    // then to a guess: 180 s for a video, 300 s for other types, marked true as an estimate.
    if (const auto length = timing->lengths.find(id); length != timing->lengths.end() && length->second.seconds > 0)
        return std::pair(length->second.seconds, length->second.estimate);
    const SharedScene* scene = list.scene(id);
    if (!scene) return std::nullopt;
    if (scene->lengthSeconds && *scene->lengthSeconds > 0) return std::pair(double(*scene->lengthSeconds), false);
    return std::pair(scene->type == SceneType::video ? 180.0 : 300.0, true);
}

std::optional<ShowTimeline::LiveTiming> MirroredTimeline::liveTiming() const {
    const std::optional<QString> id = liveSceneID();
    const std::optional<Date> start = liveSceneStart();
    if (!id || !start) return std::nullopt;
    const auto planned = plannedSeconds(*id);
    if (!planned) return std::nullopt;
    return ShowTimeline::LiveTiming{*start, planned->first, planned->second};
}

ShowTimeline::Slots MirroredTimeline::timeSlots(Date now) const {
    if (!timing) return {};
    const std::vector<ShowTimeline::Entry> rows = entries();
    // A fixed service start settles the slots by itself; actual starts and the live scene matter
    // only for the estimate below.
    if (const std::optional<Date> start = serviceStartDate()) return ShowTimeline::plannedSlots(rows, *start);
    // Until the service has a recorded start, the estimate is anchored at now and so moves with
    // each call.
    const Date anchor = timing->serviceStartedAt ? fromUnix(*timing->serviceStartedAt) : now;
    std::optional<std::pair<QString, Date>> livePair;
    if (const auto id = liveSceneID(); id)
        if (const auto start = liveSceneStart()) livePair = std::pair(*id, *start);
    std::map<QString, Date> started;
    for (const auto& [id, t] : timing->startedAt) started.emplace(id, fromUnix(t));
    return ShowTimeline::estimatedSlots(rows, anchor, livePair, started, now, [this](const QString& id) {
        const auto planned = plannedSeconds(id);
        return planned ? planned->first : 0.0;
    });
}

std::optional<double> MirroredTimeline::secondsUntilStart(const std::optional<QString>& id, Date now) const {
    if (!id) return std::nullopt;
    // With a listed scene live, the wait comes from that scene's remaining time and not from the
    // slots.
    if (const std::optional<QString> liveID = liveSceneID()) {
        if (*id == *liveID) return std::nullopt;
        const std::optional<ShowTimeline::LiveTiming> timing = liveTiming();
        if (!timing) return std::nullopt;
        return timing->remaining(now);
    }
    const ShowTimeline::Slots all = timeSlots(now);
    const auto slot = all.find(*id);
    if (slot == all.end()) return std::nullopt;
    const double until = slot->second.start.seconds - now.seconds;
    // A start that is now or past gives nothing: a slot at 1000 gives 60 when now is 940, and none
    // when now is 1000.
    return until > 0 ? std::optional(until) : std::nullopt;
}

}  // namespace lumora
