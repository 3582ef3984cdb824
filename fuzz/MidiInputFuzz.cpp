// MIDI as a device sends it: byte messages into the input (as they are, or as JACK events read
// into whole messages), and packets of words whose stated sizes may lie. Every press, release and
// controller value stays within MIDI's ranges, nothing is read past a packet's end, and words
// turned back into bytes are well-formed MIDI.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Check.h"
#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBackend.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiByteMessages.h"
#include "midi/MidiPackets.h"
#include "midi/MidiTempoTarget.h"

using namespace lumora;

namespace {

class QueueNow : public MainScheduler {
public:
    void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void postAfter(double, std::function<void()> task) override {
        FUZZ_CHECK(++windows <= 1);  // one delivery waits at a time, however many values came
        tasks.push_back(std::move(task));
    }
    void run() {
        for (size_t i = 0; i < tasks.size(); ++i) tasks[i]();
        tasks.clear();
        windows = 0;
    }
    std::vector<std::function<void()>> tasks;
    int windows = 0;
};

class NoBackend : public MidiBackend {
public:
    int openClient(const QString&) override { return 0; }
    bool isOpen() const override { return true; }
    std::vector<std::optional<QString>> connectSources(const Receive&, const std::set<QString>&) override { return {}; }
    int openVirtualInput(const QString&, const Receive&) override { return 0; }
    std::set<QString> sourcesSendingToVirtualInput() override { return {}; }
    std::vector<Destination> destinations() override { return {}; }
    void send(const QString&, const std::vector<std::vector<uint8_t>>&) override {}
    bool setupChanged() override { return false; }
};

class CountingTempo : public MidiTempoTarget {
public:
    void tap(double) override { ++calls; }
    void clockTick(double) override { ++calls; }
    void restart(double) override { ++calls; }
    int calls = 0;
};

bool inRange(const MidiMessage& m, int value) {
    return m.channel >= 0 && m.channel <= 15 && m.number >= 0 && m.number <= 127 && value >= 0 && value <= 127;
}

void checkBytes(const std::vector<std::vector<uint8_t>>& messages) {
    for (const auto& m : messages) {
        FUZZ_CHECK(!m.empty() && m[0] >= 0x80);
        if (m[0] == 0xF0) {
            FUZZ_CHECK(m.size() >= 2 && m.back() == 0xF7);
            for (size_t i = 1; i + 1 < m.size(); ++i) FUZZ_CHECK(m[i] < 0x80);
        } else {
            FUZZ_CHECK(m[0] <= 0xEF && m.size() <= 3);
            for (size_t i = 1; i < m.size(); ++i) FUZZ_CHECK(m[i] < 0x80);
        }
        const auto again = midi1FromUmp(feedbackWords(m));
        FUZZ_CHECK(again.size() == 1 && again[0] == m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManualClock clock;
    QueueNow main;
    NoBackend backend;
    auto tempo = std::make_shared<CountingTempo>();
    auto input = MidiBeatInput::create(tempo, backend, main, clock);
    int events = 0;
    input->onPress = [&](const MidiMessage& m, int v, bool) { FUZZ_CHECK(inRange(m, v)); ++events; };
    input->onRelease = [&](const MidiMessage& m) { FUZZ_CHECK(inRange(m, 0)); ++events; };
    input->onControl = [&](const MidiMessage& m, int v) {
        FUZZ_CHECK(inRange(m, v) && m.kind == MidiMessage::Kind::controlChange);
        ++events;
    };
    input->start(QStringLiteral("Lumora"));
    if (size > 0 && data[0] & 1) input->setConfig({{{MidiMessage::Kind::note, 0, 36}}, true, (data[0] & 2) != 0});

    // Records: a kind byte, a stated length, then that many bytes or words (or what is left).
    for (size_t at = size > 0 ? 1 : 0; at + 2 <= size;) {
        const uint8_t kind = data[at];
        const size_t stated = data[at + 1];
        at += 2;
        if (kind & 1) {
            const size_t available = (size - at) / 4;
            const size_t count = std::min(stated, available);
            // Exactly sized, so that a read past the stated end is caught.
            std::vector<uint32_t> words(count);
            if (count) std::memcpy(words.data(), data + at, count * 4);
            at += count * 4;
            input->receivePacket(words);
            checkBytes(midi1FromUmp(words));
        } else {
            const size_t count = std::min(stated, size - at);
            std::vector<uint8_t> bytes(data + at, data + at + count);
            at += count;
            if (kind & 4) {
                // As JACK's input reads an event: whole messages, each within MIDI's form.
                forEachMidiMessage(bytes, [&](std::span<const uint8_t> m) {
                    FUZZ_CHECK(!m.empty() && m[0] >= 0x80 && m[0] != 0xF0 && m[0] != 0xF7);
                    FUZZ_CHECK(m.size() == 1 + midiDataBytes(m[0]));
                    for (size_t i = 1; i < m.size(); ++i) FUZZ_CHECK(m[i] < 0x80);
                    input->receiveBytes(m);
                });
            } else {
                input->receiveBytes(bytes);
            }
        }
        if (kind & 2) main.run();
    }
    main.run();
    return 0;
}
