/*
 * Keeps controller pads in step with the show and edits the list of feedback outputs. Changes
 * reach schedule(), which folds a burst into one delayed send(); that reads outputs and lights
 * afresh through the Show callbacks and hands both to the sender.
 */
#include "midi/PadLightUpdates.h"

#include <algorithm>

#include "midi/MainScheduler.h"

namespace lumora {

std::optional<MidiFeedbackOutput> feedbackOutputFor(const std::vector<MidiFeedbackOutput>& outputs,
                                                    const QString& destination) {
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [&](const MidiFeedbackOutput& o) { return o.destination == destination; });
    if (it == outputs.end()) return std::nullopt;
    return *it;
}

std::optional<std::vector<MidiFeedbackOutput>> withFeedbackOutput(const std::vector<MidiFeedbackOutput>& outputs,
                                                                  const QString& destination, MidiFeedbackStyle style,
                                                                  std::optional<bool> exactColors) {
    // An explicit choice wins, then the destination's current setting, then the default of a new
    // output.
    const bool exact = exactColors.value_or(feedbackOutputFor(outputs, destination).value_or(MidiFeedbackOutput{}).exactColors);
    std::vector<MidiFeedbackOutput> changed = outputs;
    const auto it = std::find_if(changed.begin(), changed.end(),
                                 [&](const MidiFeedbackOutput& o) { return o.destination == destination; });
    if (it != changed.end()) {
        if (style == MidiFeedbackStyle::off) changed.erase(it);
        else *it = {destination, style, exact};
    } else if (style != MidiFeedbackStyle::off) {
        changed.push_back({destination, style, exact});
    }
    // Switching off an unlisted destination or picking the same settings again ends here.
    if (changed == outputs) return std::nullopt;
    return changed;
}

// Shared ownership is required: without it weak_from_this() is empty and a scheduled update would
// do nothing.
std::shared_ptr<PadLightUpdates> PadLightUpdates::create(MainScheduler& main, MidiFeedbackSender& sender, Show show) {
    return std::shared_ptr<PadLightUpdates>(new PadLightUpdates(main, sender, std::move(show)));
}

void PadLightUpdates::schedule() {
    if (pending) return;
    pending = true;
    // A weak pointer lets the object go while a task waits; the task then does nothing.
    std::weak_ptr<PadLightUpdates> weak = weak_from_this();
    main.postAfter(interval, [weak] {
        if (auto self = weak.lock()) self->send();
    });
}

void PadLightUpdates::send() {
    // Cleared before the show is read, so a change arriving meanwhile can schedule another update.
    pending = false;
    const std::vector<MidiFeedbackOutput> outputs = show.outputs ? show.outputs() : std::vector<MidiFeedbackOutput>{};
    const bool fed = std::any_of(outputs.begin(), outputs.end(),
                                 [](const MidiFeedbackOutput& o) { return o.style != MidiFeedbackStyle::off; });
    // The sender is called even when nothing is fed, with no lights.
    sender.send(outputs, fed && show.lights ? show.lights() : PadLights{});
}

void PadLightUpdates::setupChanged() {
    sender.forget();
    send();
}

}  // namespace lumora
