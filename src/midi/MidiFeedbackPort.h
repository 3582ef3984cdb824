#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "midi/MidiFeedbackSender.h"

namespace lumora {

class MidiBackend;

// The console's MIDI output: the usable destinations (not the console's own ports, not
// inter-application buses, not offline devices) and sending byte messages to one by name.
// Main thread only.
class MidiFeedbackPort : public MidiFeedbackSink {
public:
    explicit MidiFeedbackPort(MidiBackend& backend) : backend(backend) {}

    // Called after the list was refreshed because the MIDI set-up changed.
    std::function<void()> onSetupChanged;
    // Called when the list of destinations changes.
    std::function<void()> onDestinationsChanged;

    void start();  // idempotent; what fails is logged
    void refreshDestinations();
    // The MIDI set-up changed (the owner's rescan timer found it so), or the owner asks again
    // while the port is not started: a port that could not start tries again, quietly, and one
    // whose MIDI system went away empties its list until it is back.
    void setupChanged();
    bool isStarted() const { return started; }

    std::vector<QString> destinations() const override { return listed; }
    void send(const std::vector<MidiBytes>& messages, const QString& destination) override;

private:
    bool open(bool tell);

    MidiBackend& backend;
    bool started = false;
    std::vector<QString> listed;
    std::map<QString, QString> endpoints;  // name → the backend's id
};

}  // namespace lumora
