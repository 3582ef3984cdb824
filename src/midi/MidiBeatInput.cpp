/*
 * Turns incoming MIDI into presses, releases, controller values and tempo events. Bytes from the
 * sources and from the virtual input meet in receiveBytes(), are converted to packet words and are
 * sorted in receiveWord(). Tempo goes straight to the target on the receiving thread, while the
 * callbacks are posted to the main thread, with controller values gathered for a short window
 * first. The lock guards what both threads use: the configuration, the remembered controller
 * values, the pending ones and the names. start() sets the wanted name, and setupChanged() retries
 * with it until everything is open.
 */
#include "midi/MidiBeatInput.h"

#include "dmx/UptimeClock.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBackend.h"
#include "midi/MidiLog.h"
#include "midi/MidiPackets.h"
#include "midi/MidiTempoTarget.h"

namespace lumora {

std::shared_ptr<MidiBeatInput> MidiBeatInput::create(std::weak_ptr<MidiTempoTarget> tempo, MidiBackend& backend,
                                                     MainScheduler& main, const UptimeClock& uptime) {
    // The constructor is called here directly, and the object must be owned by a shared_ptr
    // because the callbacks are made from weak_from_this().
    return std::shared_ptr<MidiBeatInput>(new MidiBeatInput(std::move(tempo), backend, main, uptime));
}

MidiBeatInput::MidiBeatInput(std::weak_ptr<MidiTempoTarget> tempo, MidiBackend& backend, MainScheduler& main,
                             const UptimeClock& uptime)
    : tempo(std::move(tempo)), backend(backend), main(main), uptime(uptime) {}

void MidiBeatInput::start(const QString& name) {
    wantedName = name;
    open(true);
}

void MidiBeatInput::setupChanged() {
    if (clientOpen && !backend.isOpen()) {
        // The MIDI system went away with every port; it is opened afresh when it is back.
        clientOpen = false;
        heardThroughVirtual.clear();
        std::lock_guard hold(lock);
        sources.clear();
        destination.reset();
    }
    // Before start() there is no name and nothing is opened. These retries pass false, so a
    // failure that persists is not logged each time.
    if (wantedName) open(false);
}

bool MidiBeatInput::isOpen() const {
    std::lock_guard hold(lock);
    return clientOpen && destination;
}

// Can be called again at any stage: an open client is kept, the sources are connected anew, and
// the virtual input is made only while there is none.
void MidiBeatInput::open(bool tell) {
    if (!clientOpen) {
        if (const int status = backend.openClient(QStringLiteral("Lumora")); status != 0) {
            if (tell) qCCritical(lcMidi, "MIDI client failed: %d", status);
            return;
        }
        clientOpen = true;
    }
    connectSources();
    if (destinationName()) return;
    // The backend may hold the callback longer than this object lives; the weak pointer turns a
    // late message into nothing.
    std::weak_ptr<MidiBeatInput> weak = weak_from_this();
    const int status = backend.openVirtualInput(*wantedName, [weak](std::span<const uint8_t> bytes) {
        if (auto self = weak.lock()) self->receiveBytes(bytes);
    });
    if (status != 0) {
        if (tell) qCCritical(lcMidi, "MIDI destination failed: %d", status);
        return;
    }
    // The name is stored only after success, so it also serves as the mark that the virtual input
    // exists.
    std::lock_guard hold(lock);
    destination = wantedName;
}

// Compares the outside connections of this moment with those seen by the last connectSources(); a
// difference means a source may now be heard twice or not at all.
bool MidiBeatInput::isInStep() {
    return isOpen() && backend.sourcesSendingToVirtualInput() == heardThroughVirtual;
}

void MidiBeatInput::connectSources() {
    std::weak_ptr<MidiBeatInput> weak = weak_from_this();
    std::vector<QString> names;
    // A source that also sends to the virtual input is heard there alone: connected here too, one
    // press would toggle twice and the clock would run at double speed.
    heardThroughVirtual = backend.sourcesSendingToVirtualInput();
    for (const auto& name : backend.connectSources(
             [weak](std::span<const uint8_t> bytes) {
                 if (auto self = weak.lock()) self->receiveBytes(bytes);
             },
             heardThroughVirtual))
        if (name && !name->isEmpty()) names.push_back(*name);
    // The backend is called before the lock is taken, which keeps the lock short for the receiving
    // thread.
    std::lock_guard hold(lock);
    sources = std::move(names);
}

void MidiBeatInput::setConfig(Config c) {
    std::lock_guard hold(lock);
    config = std::move(c);
}

std::vector<QString> MidiBeatInput::sourceNames() const {
    std::lock_guard hold(lock);
    return sources;
}

std::optional<QString> MidiBeatInput::destinationName() const {
    std::lock_guard hold(lock);
    return destination;
}

void MidiBeatInput::receiveBytes(std::span<const uint8_t> bytes) {
    const std::vector<uint32_t> words = umpFromMidi1(bytes);
    receivePacket(words);
}

void MidiBeatInput::receivePacket(std::span<const uint32_t> words) {
    walkUmpPacket(words, [this](uint32_t word) { receiveWord(word); });
}

void MidiBeatInput::receiveWord(uint32_t word) {
    Config now;
    {
        // One copy serves the whole message, so a setConfig() in between cannot mix two
        // configurations, and the lock is free again before press() and the others run.
        std::lock_guard hold(lock);
        now = config;
    }
    const uint32_t type = word >> 28;  // the group, bits 24 to 27, is ignored: every group alike
    const int status = int((word >> 16) & 0xFF);
    // Type 2 is a MIDI 1.0 channel voice message: 0x20903C64 is a note-on for channel 0, note 60,
    // velocity 100.
    if (type == 2) {
        const int command = status & 0xF0;
        const int channel = status & 0x0F;
        const int data1 = int((word >> 8) & 0x7F);
        const int data2 = int(word & 0x7F);
        switch (command) {
        // A note-on with velocity 0 is MIDI's other way of saying note-off.
        case 0x90:
            if (data2 > 0) press({MidiMessage::Kind::note, channel, data1}, data2, now);
            else release({MidiMessage::Kind::note, channel, data1});
            break;
        case 0x80: release({MidiMessage::Kind::note, channel, data1}); break;
        // A program change carries no strength and has no counterpart for letting go, so it counts
        // as a full press and gives no release.
        case 0xC0: press({MidiMessage::Kind::programChange, channel, data1}, 127, now); break;
        case 0xB0: {
            const MidiMessage m{MidiMessage::Kind::controlChange, channel, data1};
            // Read before receiveControl(), which overwrites the remembered value.
            std::optional<int> remembered;
            {
                std::lock_guard hold(lock);
                if (const auto it = ccValues.find(m); it != ccValues.end()) remembered = it->second;
            }
            // A controller acts as a button with its threshold at 64. The values 0, 100, 120, 30
            // give one press at 100 and one release at 30. A first value of 64 or more presses,
            // while a first low value releases nothing.
            const bool pressDue = data2 >= 64 && (!remembered || *remembered < 64);
            const bool releaseDue = remembered && *remembered >= 64 && data2 < 64;
            receiveControl(m, data2);
            if (releaseDue) release(m);
            if (pressDue) press(m, data2, now);
            break;
        }
        default: break;
        }
    } else if (type == 1 && now.followClock && (status == 0xFA || status == 0xF8)) {
        // System real-time messages: 0xFA is start and 0xF8 a clock tick. The target is held
        // weakly, so a tick after its end is dropped.
        if (auto target = tempo.lock()) {
            const double t = uptime.uptime();
            if (status == 0xFA) target->restart(t);
            else target->clockTick(t);
        }
    }
}

void MidiBeatInput::receiveControl(const MidiMessage& m, int value) {
    bool opensWindow;
    {
        std::lock_guard hold(lock);
        ccValues[m] = value;
        // Only the first value after a drain opens a window. Values 10, 20 and 30 of one
        // controller within it lead to a single onControl with 30.
        opensWindow = pendingControls.add(m, value);
    }
    if (opensWindow) {
        std::weak_ptr<MidiBeatInput> weak = weak_from_this();
        main.postAfter(controlWindow, [weak] {
            if (auto self = weak.lock()) self->flushControls();
        });
    }
}

void MidiBeatInput::release(const MidiMessage& m) {
    std::weak_ptr<MidiBeatInput> weak = weak_from_this();
    main.post([weak, m] {
        // The callback is looked up when the task runs, on the main thread, not when the message
        // arrives.
        if (auto self = weak.lock(); self && self->onRelease) self->onRelease(m);
    });
}

void MidiBeatInput::press(const MidiMessage& m, int value, const Config& now) {
    bool tapped = false;
    // The tap is timed here, before the post, so a busy main thread does not shift the beat. While
    // learning, the message is only reported and does not tap.
    if (!now.learning && now.tapMessages.contains(m)) {
        tapped = true;
        if (auto target = tempo.lock()) target->tap(uptime.uptime());
    }
    std::weak_ptr<MidiBeatInput> weak = weak_from_this();
    main.post([weak, m, value, tapped] {
        if (auto self = weak.lock(); self && self->onPress) self->onPress(m, value, tapped);
    });
}

void MidiBeatInput::flushControls() {
    std::vector<std::pair<MidiMessage, int>> due;
    {
        // Drained under the lock but delivered outside it, so onControl may call back into this
        // object. A value that arrives during delivery opens a new window.
        std::lock_guard hold(lock);
        due = pendingControls.drain();
    }
    for (const auto& [m, value] : due)
        if (onControl) onControl(m, value);
}

}  // namespace lumora
