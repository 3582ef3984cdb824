#pragma once

#include <map>
#include <memory>
#include <vector>

#include "midi/MidiBackend.h"

class RtMidiIn;
class RtMidiOut;
struct _jack_client;

namespace lumora {

class JackMidiInput;

// RtMidi over the ALSA sequencer when the machine has one, JACK otherwise; on JACK the input is
// the console's own (JackMidiInput) and RtMidi only sends.
class RtMidiBackend : public MidiBackend {
public:
    RtMidiBackend();
    ~RtMidiBackend() override;

    int openClient(const QString& name) override;
    bool isOpen() const override;
    std::vector<std::optional<QString>> connectSources(const Receive& receive,
                                                       const std::set<QString>& leaveOut) override;
    int openVirtualInput(const QString& name, const Receive& receive) override;
    std::set<QString> sourcesSendingToVirtualInput() override;
    std::vector<Destination> destinations() override;
    void send(const QString& destinationID, const std::vector<std::vector<uint8_t>>& messages) override;
    // Also notices a JACK server that stopped: every port closes and the client is open no more.
    bool setupChanged() override;

    struct Input;

private:
    std::vector<QString> sourcePorts();
    // Whether a source already sends to the virtual input (then it would be heard twice).
    bool sendsToVirtualInput(const QString& sourcePort);
    // JACK's input, opened on first use; null when no server answers.
    JackMidiInput* jackInput();
    std::vector<QString> destinationPorts();
    // The JACK client that lists and looks up ports (never activated), opened on first use; null
    // when no server answers.
    _jack_client* jackClient();
    // Whether the JACK server still answers the port-listing client.
    bool serverAnswers();
    void closeEverything();

    QString client;
    int api = 0;
    std::unique_ptr<RtMidiIn> inProbe;
    std::unique_ptr<RtMidiOut> outProbe;
    std::map<QString, std::unique_ptr<Input>> inputs;  // by source port name (ALSA)
    std::unique_ptr<Input> virtualInput;              // ALSA
    std::unique_ptr<JackMidiInput> jackIn;
    std::map<QString, std::unique_ptr<RtMidiOut>> outputs;  // by destination port name
    std::vector<QString> lastSeen;
    QString virtualName;
    // The operator has heard that no server runs: asking again says nothing until one answered.
    bool saidNoServer = false;
    struct JackQuery;
    std::unique_ptr<JackQuery> jack;
};

}  // namespace lumora
