#pragma once

#include <map>
#include <vector>

#include <QString>

#include "midi/MidiLight.h"
#include "midi/PadLightBytes.h"
#include "model/busking/MidiFeedbackOutput.h"
#include "model/busking/MidiMessage.h"

namespace lumora {

using PadLights = std::map<MidiMessage, MidiLight>;  // in message order

// Where the sender's messages go.
class MidiFeedbackSink {
public:
    virtual ~MidiFeedbackSink() = default;
    virtual std::vector<QString> destinations() const = 0;
    virtual void send(const std::vector<MidiBytes>& messages, const QString& destination) = 0;
};

// Remembers what each controller was last sent and sends only what changed; sets a controller up
// on first contact and clears the ones that stop being fed.
class MidiFeedbackSender {
public:
    struct Shown {
        MidiFeedbackStyle style = MidiFeedbackStyle::off;
        bool exact = false;
        PadLights lights;  // only messages the style can show
        bool operator==(const Shown&) const = default;
    };

    explicit MidiFeedbackSender(MidiFeedbackSink& sink) : sink(sink) {}

    void send(const std::vector<MidiFeedbackOutput>& outputs, const PadLights& lights);
    // At quit: every lit controller still connected goes dark (a Launchpad back to its live mode).
    void clearPads();
    // The set-up changed: every controller is set up again from scratch at the next update.
    void forget() { shown.clear(); }

    static std::vector<MidiBytes> clearMessages(MidiFeedbackStyle style, bool exact, const PadLights& lights);

    const std::map<QString, Shown>& remembered() const { return shown; }

private:
    MidiFeedbackSink& sink;
    std::map<QString, Shown> shown;
};

}  // namespace lumora
