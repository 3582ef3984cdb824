#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "midi/MidiFeedbackSender.h"
#include "model/busking/MidiFeedbackOutput.h"

namespace lumora {

class MainScheduler;

// The output for a destination: the first one naming it.
std::optional<MidiFeedbackOutput> feedbackOutputFor(const std::vector<MidiFeedbackOutput>& outputs,
                                                    const QString& destination);
// The outputs after the operator picks a style (off removes the output) or switches exact colours
// (none keeps the current setting); none when nothing changes, so nothing needs saving.
std::optional<std::vector<MidiFeedbackOutput>> withFeedbackOutput(const std::vector<MidiFeedbackOutput>& outputs,
                                                                  const QString& destination, MidiFeedbackStyle style,
                                                                  std::optional<bool> exactColors);

// Pad-light updates at most once per 1/60 s, however fast the show changes; the lights are worked
// out only when some output is fed. Main thread only.
class PadLightUpdates : public std::enable_shared_from_this<PadLightUpdates> {
public:
    static constexpr double interval = 1.0 / 60;

    struct Show {
        std::function<std::vector<MidiFeedbackOutput>()> outputs;
        std::function<PadLights()> lights;
    };

    static std::shared_ptr<PadLightUpdates> create(MainScheduler& main, MidiFeedbackSender& sender, Show show);

    // A change that pads may reflect: one update 1/60 s after the first change of a burst.
    void schedule();
    // Sends an update now.
    void send();
    // The MIDI set-up changed: every controller is set up again, at once.
    void setupChanged();

private:
    PadLightUpdates(MainScheduler& main, MidiFeedbackSender& sender, Show show)
        : main(main), sender(sender), show(std::move(show)) {}
    MainScheduler& main;
    MidiFeedbackSender& sender;
    Show show;
    bool pending = false;
};

}  // namespace lumora
