#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <QString>

#include "midi/MidiBackend.h"

struct _jack_client;
struct _jack_port;

namespace lumora {

// The console's MIDI input on a JACK server: one client in the process graph, with an input port
// ("In") that every source is joined to and the virtual input that other programs join themselves
// to. Each JACK event is read on its own, so a sender's unterminated system-exclusive message
// ends with its event and never makes the input deaf to what comes after, from anyone.
class JackMidiInput {
public:
    // None when no server answers.
    static std::unique_ptr<JackMidiInput> open(const QString& clientName);
    ~JackMidiInput();
    JackMidiInput(const JackMidiInput&) = delete;
    JackMidiInput& operator=(const JackMidiInput&) = delete;

    // Each once; later calls keep the first `receive`. `receive` runs on JACK's process thread, one
    // whole message at a time. False when the port cannot be made.
    bool openSources(MidiBackend::Receive receive);
    bool openVirtual(const QString& name, MidiBackend::Receive receive);

    // Whether a source port is joined to "In"; joining and parting it (quietly nothing when the
    // port is gone).
    bool hears(const QString& source) const;
    void join(const QString& source);
    void part(const QString& source);

private:
    struct Port {
        MidiBackend::Receive receive;
        std::atomic<_jack_port*> port{nullptr};  // published after `receive` is set
    };
    explicit JackMidiInput(_jack_client* client) : client(client) {}
    static int process(uint32_t frames, void* self);
    static void read(const Port& port, uint32_t frames);
    bool openPort(Port& port, const QString& name, MidiBackend::Receive receive);

    _jack_client* client;
    Port sources;
    Port virtualInput;
};

}  // namespace lumora
