#include "midi/RtMidiBackend.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <RtMidi.h>
#include <jack/jack.h>

#include "midi/JackMidiInput.h"
#include "midi/MidiLog.h"

namespace lumora {

// One RtMidi input and the callback it calls; RtMidi keeps only a pointer to it.
struct RtMidiBackend::Input {
    Receive receive;
    std::unique_ptr<RtMidiIn> in;  // last: closed, so no more calls, before `receive` goes

    static void deliver(double, std::vector<unsigned char>* message, void* self) {
        if (message && !message->empty()) static_cast<Input*>(self)->receive(*message);
    }
};

// A JACK client of its own, only to ask which ports are connected to which.
struct RtMidiBackend::JackQuery {
    jack_client_t* client = nullptr;
    ~JackQuery() {
        if (client) jack_client_close(client);
    }
};

namespace {

RtMidi::Api chosenApi() {
    // The sequencer's device node is there exactly when the kernel has ALSA MIDI.
    return ::access("/dev/snd/seq", R_OK | W_OK) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

constexpr int noJackServer = int(RtMidiError::DRIVER_ERROR) + 1;

// libjack prints every failed attempt to reach a server on standard error; while the console
// asks again each second for a server that is not there yet, the attempts are kept quiet.
void quietJack(const char*) {}

class QuietJack {
public:
    explicit QuietJack(bool on) : was(jack_error_callback), on(on) {
        if (on) jack_set_error_function(quietJack);
    }
    ~QuietJack() {
        if (on) jack_set_error_function(was);
    }
    QuietJack(const QuietJack&) = delete;
    QuietJack& operator=(const QuietJack&) = delete;

private:
    void (*was)(const char*);
    bool on;
};

// When a JACK server stops, the threads of its clients write to its closed socket; with SIGPIPE
// at its default that would end the console. The writes fail with EPIPE instead and are handled.
void surviveServerStop() {
    struct sigaction now {};
    if (::sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
}

// The console's own ports are never sources: its feedback output would otherwise feed its input.
bool ownPort(const QString& name) { return name.startsWith(u"Lumora"); }

// JACK's MIDI ports of one direction, in the order RtMidi numbers them.
std::vector<QString> jackPortNames(jack_client_t* client, unsigned long flags) {
    std::vector<QString> names;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    for (const char** p = ports; p && *p; ++p) names.push_back(QString::fromUtf8(*p));
    if (ports) jack_free(ports);
    return names;
}

// The number a fresh RtMidi object gives `port` now: ports may have come or gone since the list.
template <class Port>
std::optional<unsigned> numberOf(Port& midi, const QString& port) {
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        if (QString::fromStdString(midi.getPortName(i)) == port) return i;
    return std::nullopt;
}

template <class Port>
std::vector<QString> portNames(Port& port) {
    std::vector<QString> names;
    try {
        const unsigned count = port.getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(QString::fromStdString(port.getPortName(i)));
    } catch (const RtMidiError& e) {
        qCWarning(lcMidi) << "couldn't list MIDI ports:" << e.what();
    }
    return names;
}

}  // namespace

RtMidiBackend::RtMidiBackend() = default;
RtMidiBackend::~RtMidiBackend() {
    // RtMidi's outputs wait, as they close, for their last messages to go out (the pads cleared
    // at quit): the port-listing client is closed after them.
    outputs.clear();
    inputs.clear();
    virtualInput.reset();
    jackIn.reset();
    jack.reset();
}

int RtMidiBackend::openClient(const QString& name) {
    try {
        api = int(chosenApi());
        client = name;
        if (api == int(RtMidi::UNIX_JACK)) {
            surviveServerStop();
            // Ports are listed through one client that never joins the process graph: RtMidi's
            // objects are a JACK client each, and every idle one in the graph costs a wake-up each
            // period and can make JACK order the console's input after its sender, a period late.
            // RtMidi only warns when no server answers, and opening a port after that dereferences
            // the client it never got: the server is asked first.
            const QuietJack quiet(saidNoServer);
            if (!jackClient()) {
                if (!saidNoServer) qCWarning(lcMidi) << "couldn't open MIDI: no JACK server is running";
                saidNoServer = true;
                return noJackServer;
            }
            saidNoServer = false;
            return 0;
        }
        inProbe = std::make_unique<RtMidiIn>(RtMidi::Api(api), name.toStdString());
        outProbe = std::make_unique<RtMidiOut>(RtMidi::Api(api), name.toStdString());
        return 0;
    } catch (const RtMidiError& e) {
        qCWarning(lcMidi) << "couldn't open MIDI:" << e.what();
        return int(e.getType()) + 1;
    }
}

jack_client_t* RtMidiBackend::jackClient() {
    if (!jack) jack = std::make_unique<JackQuery>();
    if (!jack->client) jack->client = jack_client_open("Lumora ports", JackNoStartServer, nullptr);
    return jack->client;
}

bool RtMidiBackend::isOpen() const {
    return api == int(RtMidi::UNIX_JACK) ? jack && jack->client : inProbe != nullptr;
}

bool RtMidiBackend::serverAnswers() {
    // The port-listing client never joins the graph, so it hears nothing when the server stops,
    // and its port lists live in memory the dead server leaves behind: only a request to the
    // server tells. Asking for its own id changes nothing there.
    const QuietJack quiet(true);
    char* id = jack_get_uuid_for_client_name(jack->client, jack_get_client_name(jack->client));
    if (!id) return false;
    jack_free(id);
    return true;
}

void RtMidiBackend::closeEverything() {
    // As at destruction: RtMidi's objects first, the port-listing client after them.
    outputs.clear();
    inputs.clear();
    virtualInput.reset();
    jackIn.reset();
    virtualName.clear();
    jack.reset();
    lastSeen.clear();
}

std::vector<QString> RtMidiBackend::sourcePorts() {
    if (!isOpen()) return {};
    if (api == int(RtMidi::UNIX_JACK)) return jackPortNames(jack->client, JackPortIsOutput);
    return portNames(*inProbe);
}

bool RtMidiBackend::sendsToVirtualInput(const QString& sourcePort) {
    if (virtualName.isEmpty() || api != int(RtMidi::UNIX_JACK)) return false;
    if (!jackClient()) return false;
    jack_port_t* port = jack_port_by_name(jack->client, sourcePort.toUtf8().constData());
    if (!port) return false;
    const char** connections = jack_port_get_all_connections(jack->client, port);
    bool found = false;
    for (const char** c = connections; c && *c; ++c) {
        const QString other = QString::fromUtf8(*c);
        found = found || (ownPort(other) && other.section(u':', 1) == virtualName);
    }
    if (connections) jack_free(connections);
    return found;
}

std::vector<QString> RtMidiBackend::destinationPorts() {
    if (!isOpen()) return {};
    if (api == int(RtMidi::UNIX_JACK)) return jackPortNames(jack->client, JackPortIsInput);
    return portNames(*outProbe);
}

JackMidiInput* RtMidiBackend::jackInput() {
    if (!jackIn && isOpen()) jackIn = JackMidiInput::open(client);
    return jackIn.get();
}

std::set<QString> RtMidiBackend::sourcesSendingToVirtualInput() {
    // Only JACK lets a source reach the virtual input by a connection of its own.
    if (virtualName.isEmpty() || api != int(RtMidi::UNIX_JACK)) return {};
    std::set<QString> sending;
    for (const QString& port : sourcePorts())
        if (!ownPort(port) && !ownPort(port.section(u':', 0, 0)) && sendsToVirtualInput(port)) sending.insert(port);
    return sending;
}

std::vector<std::optional<QString>> RtMidiBackend::connectSources(const Receive& receive,
                                                                 const std::set<QString>& leaveOut) {
    std::vector<std::optional<QString>> names;
    const std::vector<QString> ports = sourcePorts();
    if (api == int(RtMidi::UNIX_JACK)) {
        JackMidiInput* in = jackInput();
        if (!in || !in->openSources(receive)) {
            if (isOpen()) qCWarning(lcMidi) << "couldn't open the MIDI input";
            return {};
        }
        for (const QString& port : ports) {
            if (ownPort(port) || ownPort(port.section(u':', 0, 0))) continue;
            names.push_back(port);
            // JACK lets go of a port that went away by itself; one that comes back is joined again.
            if (leaveOut.contains(port)) in->part(port);
            else if (!in->hears(port)) in->join(port);
        }
        return names;
    }
    // A source that went away is closed, so that it is connected afresh when it comes back.
    std::erase_if(inputs, [&](const auto& entry) {
        return std::find(ports.begin(), ports.end(), entry.first) == ports.end() || leaveOut.contains(entry.first);
    });
    for (unsigned i = 0; i < ports.size(); ++i) {
        const QString& port = ports[i];
        if (ownPort(port) || ownPort(port.section(u':', 0, 0))) continue;
        names.push_back(port);
        if (inputs.contains(port) || leaveOut.contains(port)) continue;
        try {
            auto input = std::make_unique<Input>();
            input->receive = receive;
            input->in = std::make_unique<RtMidiIn>(RtMidi::Api(api), client.toStdString());
            input->in->ignoreTypes(true, false, true);  // system exclusive and active sensing are never read
            input->in->setCallback(&Input::deliver, input.get());
            const auto number = numberOf(*input->in, port);
            if (!number) continue;  // gone since the list was made
            input->in->openPort(*number, "In");
            inputs.emplace(port, std::move(input));
        } catch (const RtMidiError& e) {
            qCWarning(lcMidi) << "couldn't connect a MIDI source:" << e.what();
        }
    }
    return names;
}

int RtMidiBackend::openVirtualInput(const QString& name, const Receive& receive) {
    if (!isOpen()) return noJackServer;  // openClient() failed or was never called
    if (api == int(RtMidi::UNIX_JACK)) {
        JackMidiInput* in = jackInput();
        if (!in || !in->openVirtual(name, receive)) {
            qCWarning(lcMidi) << "couldn't open the virtual MIDI input";
            return noJackServer;
        }
        virtualName = name;
        return 0;
    }
    try {
        auto input = std::make_unique<Input>();
        input->receive = receive;
        input->in = std::make_unique<RtMidiIn>(RtMidi::Api(api), client.toStdString());
        input->in->ignoreTypes(true, false, true);
        input->in->setCallback(&Input::deliver, input.get());
        input->in->openVirtualPort(name.toStdString());
        virtualInput = std::move(input);
        virtualName = name;
        return 0;
    } catch (const RtMidiError& e) {
        qCWarning(lcMidi) << "couldn't open the virtual MIDI input:" << e.what();
        return int(e.getType()) + 1;
    }
}

std::vector<MidiBackend::Destination> RtMidiBackend::destinations() {
    std::vector<Destination> out;
    for (const QString& port : destinationPorts()) out.push_back({port, port, std::nullopt, std::nullopt});
    return out;
}

void RtMidiBackend::send(const QString& destinationID, const std::vector<std::vector<uint8_t>>& messages) {
    try {
        auto it = outputs.find(destinationID);
        if (it == outputs.end()) {
            const std::vector<QString> ports = destinationPorts();
            if (std::find(ports.begin(), ports.end(), destinationID) == ports.end()) return;
            auto out = std::make_unique<RtMidiOut>(RtMidi::Api(api), client.toStdString());
            const auto number = numberOf(*out, destinationID);
            if (!number) return;
            out->openPort(*number, "Feedback");
            it = outputs.emplace(destinationID, std::move(out)).first;
        }
        for (const auto& m : messages) it->second->sendMessage(m.data(), m.size());
    } catch (const RtMidiError& e) {
        outputs.erase(destinationID);
        qCWarning(lcMidi) << "couldn't send MIDI:" << e.what();
    }
}

bool RtMidiBackend::setupChanged() {
    if (api == int(RtMidi::UNIX_JACK) && isOpen() && !serverAnswers()) {
        // Every port went with the server; a new server is a new start.
        closeEverything();
        saidNoServer = true;  // the owners say MIDI is off; asking again stays quiet
        return true;
    }
    // The console's own ports come and go with its connections; they change nothing for it.
    std::vector<QString> seen;
    for (auto& p : sourcePorts())
        if (!ownPort(p)) seen.push_back(std::move(p));
    for (auto& p : destinationPorts())
        if (!ownPort(p)) seen.push_back(std::move(p));
    if (seen == lastSeen) return false;
    lastSeen = std::move(seen);
    // Outputs to ports that went away are reopened on the next send.
    outputs.clear();
    return true;
}

}  // namespace lumora
