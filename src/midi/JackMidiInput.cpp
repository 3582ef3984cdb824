/*
 * Receives MIDI through a JACK client with up to two input ports. open() activates the client
 * before any port exists, so process() runs from then on and skips ports not yet made. openPort()
 * publishes a port through an atomic pointer, which lets the process thread read it without a
 * lock.
 */
#include "midi/JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include "midi/MidiByteMessages.h"

namespace lumora {

std::unique_ptr<JackMidiInput> JackMidiInput::open(const QString& clientName) {
    jack_client_t* client = jack_client_open(clientName.toUtf8().constData(), JackNoStartServer, nullptr);
    if (!client) return nullptr;
    std::unique_ptr<JackMidiInput> input(new JackMidiInput(client));
    // JACK takes a process callback only while the client is inactive, so it is set before
    // activation.
    if (jack_set_process_callback(client, &JackMidiInput::process, input.get()) != 0 || jack_activate(client) != 0)
        return nullptr;  // the destructor closes the client
    return input;
}

// Closing comes before the members are destroyed, so the process thread no longer uses the ports
// when they go.
JackMidiInput::~JackMidiInput() { jack_client_close(client); }

int JackMidiInput::process(uint32_t frames, void* self) {
    const auto* input = static_cast<const JackMidiInput*>(self);
    read(input->sources, frames);
    read(input->virtualInput, frames);
    return 0;
}

void JackMidiInput::read(const Port& port, uint32_t frames) {
    // Pairs with the release store in openPort(): a thread that sees the pointer also sees the
    // finished `receive`.
    jack_port_t* p = port.port.load(std::memory_order_acquire);
    if (!p) return;
    // The buffer is valid for this cycle only and has to be fetched anew each time.
    void* buffer = jack_port_get_buffer(p, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || !event.buffer) continue;
        forEachMidiMessage(std::span<const uint8_t>(event.buffer, event.size),
                           [&](std::span<const uint8_t> message) { port.receive(message); });
    }
}

bool JackMidiInput::openPort(Port& port, const QString& name, MidiBackend::Receive receive) {
    if (port.port.load(std::memory_order_acquire)) return true;
    // Set before the port is registered and published, as process() may call it at once.
    port.receive = std::move(receive);
    jack_port_t* p = jack_port_register(client, name.toUtf8().constData(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!p) return false;
    port.port.store(p, std::memory_order_release);
    return true;
}

bool JackMidiInput::openSources(MidiBackend::Receive receive) {
    return openPort(sources, QStringLiteral("In"), std::move(receive));
}

bool JackMidiInput::openVirtual(const QString& name, MidiBackend::Receive receive) {
    return openPort(virtualInput, name, std::move(receive));
}

bool JackMidiInput::hears(const QString& source) const {
    jack_port_t* in = sources.port.load(std::memory_order_acquire);
    return in && jack_port_connected_to(in, source.toUtf8().constData());
}

void JackMidiInput::join(const QString& source) {
    jack_port_t* in = sources.port.load(std::memory_order_acquire);
    // JACK connects from output to input, so the source comes first.
    if (in) jack_connect(client, source.toUtf8().constData(), jack_port_name(in));
}

void JackMidiInput::part(const QString& source) {
    jack_port_t* in = sources.port.load(std::memory_order_acquire);
    if (in) jack_disconnect(client, source.toUtf8().constData(), jack_port_name(in));
}

}  // namespace lumora
