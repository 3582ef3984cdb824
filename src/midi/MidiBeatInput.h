#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include <QString>

#include "midi/ControlCoalescer.h"
#include "model/busking/MidiMessage.h"

namespace lumora {

class MainScheduler;
class MidiBackend;
class MidiTempoTarget;
class UptimeClock;

// The console's one MIDI input: every source plus a virtual input others can send to. Turns what
// it hears into presses, releases and coalesced controller values on the main thread, and moves
// the beat clock itself, on the MIDI thread, for clock, start and tap.
//
// Lock order: `lock` guards the configuration, `ccValues`, `pendingControls` and the names; it is
// held only to copy or update them. The engine's lock (taken inside MidiTempoTarget) is taken only
// after `lock` is released, so the two are never held together.
class MidiBeatInput : public std::enable_shared_from_this<MidiBeatInput> {
public:
    static constexpr double controlWindow = 1.0 / 60;

    struct Config {
        std::set<MidiMessage> tapMessages;  // the messages of the show's tap triggers
        bool followClock = true;            // MIDI clock and start move the beat clock
        bool learning = false;              // tap messages then do not tap
        bool operator==(const Config&) const = default;
    };

    // The tempo target is held weakly: when it has gone, clock, start and tap do nothing.
    static std::shared_ptr<MidiBeatInput> create(std::weak_ptr<MidiTempoTarget> tempo, MidiBackend& backend,
                                                 MainScheduler& main, const UptimeClock& uptime);

    // Set before start(); always called on the main thread.
    std::function<void(const MidiMessage&, int value, bool tapped)> onPress;
    std::function<void(const MidiMessage&)> onRelease;
    std::function<void(const MidiMessage&, int value)> onControl;

    // Once, after the callbacks are set; "Lumora" for the virtual input's name. What cannot open
    // now (no MIDI system yet) is logged and tried again at each setupChanged().
    void start(const QString& destinationName);
    // The MIDI set-up changed, or the owner asks again while the input is not open: connect every
    // source again, and open what is not open yet, quietly when it still cannot.
    void setupChanged();
    // Started, with the client and the virtual input open.
    bool isOpen() const;
    // The MIDI system answered: its client is open, whatever is connected to it. Main thread.
    bool isRunning() const { return clientOpen; }
    // Open, and no source was joined to the virtual input or parted from it outside the console
    // since the sources were last connected: otherwise setupChanged() is due, or a source that
    // also sends to the virtual input is heard twice. Asks the MIDI system; main thread.
    bool isInStep();
    void setConfig(Config config);

    std::vector<QString> sourceNames() const;
    std::optional<QString> destinationName() const;

    // One MIDI 1.0 message from a device, on the MIDI thread.
    void receiveBytes(std::span<const uint8_t> bytes);
    // One packet of Universal MIDI Packet words, read only within its stated size.
    void receivePacket(std::span<const uint32_t> words);
    // One message's first word.
    void receiveWord(uint32_t word);

private:
    MidiBeatInput(std::weak_ptr<MidiTempoTarget> tempo, MidiBackend& backend, MainScheduler& main,
                  const UptimeClock& uptime);
    // Opens what is not open yet; logs what fails when `tell`.
    void open(bool tell);
    void connectSources();
    void receiveControl(const MidiMessage& m, int value);
    void press(const MidiMessage& m, int value, const Config& config);
    void release(const MidiMessage& m);
    void flushControls();

    std::weak_ptr<MidiTempoTarget> tempo;
    MidiBackend& backend;
    MainScheduler& main;
    const UptimeClock& uptime;
    std::optional<QString> wantedName;  // set by start()
    bool clientOpen = false;
    // The sources left unconnected at the last connection: they are heard through the virtual input.
    std::set<QString> heardThroughVirtual;

    mutable std::mutex lock;
    Config config;
    std::map<MidiMessage, int> ccValues;  // at most one entry per controller: bounded
    ControlCoalescer pendingControls;
    std::vector<QString> sources;
    std::optional<QString> destination;
};

}  // namespace lumora
