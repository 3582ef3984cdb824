#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include <QString>

namespace lumora {

// One MIDI client of the machine's MIDI system: its sources and destinations, an input that hears
// every source, a virtual input others can send to, and sending to a destination. Statuses are 0
// for success. `receive` callbacks run on the backend's own thread, one whole MIDI 1.0 message at
// a time. Nothing here notices changes by itself: the owner rescans on a timer. The MIDI system
// may be missing at the start (no JACK server yet) or go away later: the owner asks again.
class MidiBackend {
public:
    using Receive = std::function<void(std::span<const uint8_t>)>;

    struct Destination {
        QString id;                          // how send() finds it again
        std::optional<QString> name;         // for showing; none when it cannot be read
        std::optional<bool> offline;         // none when unknown
        std::optional<QString> driverOwner;  // none when unknown
    };

    virtual ~MidiBackend() = default;

    virtual int openClient(const QString& name) = 0;
    // Whether the client is open: false before openClient() succeeded, and again once the MIDI
    // system went away, when every port of this client has closed; openClient() then starts afresh.
    virtual bool isOpen() const = 0;
    // Connects every source not yet connected to `receive`, except those of `leaveOut`, which are
    // disconnected when they were; the display names of the sources now, none for one whose name
    // cannot be read.
    virtual std::vector<std::optional<QString>> connectSources(const Receive& receive,
                                                               const std::set<QString>& leaveOut) = 0;
    virtual int openVirtualInput(const QString& name, const Receive& receive) = 0;
    // The sources (by display name) that a connection made outside the console also joins to the
    // virtual input: connected to the input too, each of their messages would be heard twice.
    virtual std::set<QString> sourcesSendingToVirtualInput() = 0;

    virtual std::vector<Destination> destinations() = 0;
    // One event list: the messages go out in order.
    virtual void send(const QString& destinationID, const std::vector<std::vector<uint8_t>>& messages) = 0;

    // Whether the machine's sources or destinations changed since the last call; also true when
    // the MIDI system went away.
    virtual bool setupChanged() = 0;
};

}  // namespace lumora
