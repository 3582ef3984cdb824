#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBackend.h"
#include "midi/MidiTempoTarget.h"
#include "model/busking/MidiMessage.h"

namespace lumora::test {

inline MidiMessage note(int n, int channel = 0) { return {MidiMessage::Kind::note, channel, n}; }
inline MidiMessage cc(int n, int channel = 0) { return {MidiMessage::Kind::controlChange, channel, n}; }

// The main thread, run by hand: tasks wait until the manual clock reaches their time.
class ManualMainThread : public MainScheduler {
public:
    explicit ManualMainThread(ManualClock& clock) : clock(clock) {}
    void post(std::function<void()> task) override { postAfter(0, std::move(task)); }
    void postAfter(double seconds, std::function<void()> task) override {
        std::lock_guard hold(lock);
        tasks.push_back({clock.uptime() + seconds, next++, std::move(task)});
    }
    // Runs every task due by now, earliest first, then in posting order.
    void runDue() {
        for (;;) {
            Task task;
            {
                std::lock_guard hold(lock);
                auto due = std::min_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
                    return a.at != b.at ? a.at < b.at : a.order < b.order;
                });
                if (due == tasks.end() || due->at > clock.uptime()) return;
                task = std::move(*due);
                tasks.erase(due);
            }
            task.run();
        }
    }
    size_t waiting() {
        std::lock_guard hold(lock);
        return tasks.size();
    }

private:
    struct Task {
        double at = 0;
        long order = 0;
        std::function<void()> run;
    };
    ManualClock& clock;
    std::mutex lock;
    std::vector<Task> tasks;
    long next = 0;
};

// Records what MIDI moved on the beat clock, and when.
class FakeTempo : public MidiTempoTarget {
public:
    struct Call {
        char what;  // 't' tap, 'c' clock tick, 's' start
        double at;
        bool operator==(const Call&) const = default;
    };
    void tap(double t) override { calls.push_back({'t', t}); }
    void clockTick(double t) override { calls.push_back({'c', t}); }
    void restart(double t) override { calls.push_back({'s', t}); }
    std::vector<Call> calls;
};

// A MIDI system in memory: sources that can play into whatever connected them, destinations that
// record what they were sent.
class FakeBackend : public MidiBackend {
public:
    int clientStatus = 0;
    int virtualStatus = 0;
    std::vector<std::optional<QString>> sources;
    std::vector<Destination> listed;
    std::vector<std::pair<QString, std::vector<std::vector<uint8_t>>>> sent;  // one entry per event list
    Receive fromSources;
    Receive fromVirtual;
    QString virtualName;
    int connects = 0;
    int clientOpens = 0;
    bool opened = false;

    int openClient(const QString&) override {
        ++clientOpens;
        opened = clientStatus == 0;
        return clientStatus;
    }
    bool isOpen() const override { return opened; }
    std::vector<std::optional<QString>> connectSources(const Receive& receive,
                                                       const std::set<QString>& leaveOut) override {
        ++connects;
        fromSources = receive;
        connected.clear();
        for (const auto& s : sources)
            if (s && !leaveOut.contains(*s)) connected.insert(*s);
        return sources;
    }
    std::set<QString> sourcesSendingToVirtualInput() override { return sendingToVirtual; }
    int openVirtualInput(const QString& name, const Receive& receive) override {
        if (virtualStatus != 0) return virtualStatus;
        virtualName = name;
        fromVirtual = receive;
        return 0;
    }
    std::vector<Destination> destinations() override { return listed; }
    void send(const QString& id, const std::vector<std::vector<uint8_t>>& messages) override {
        sent.emplace_back(id, messages);
    }
    bool changed = false;
    bool setupChanged() override { return std::exchange(changed, false); }

    void play(std::vector<uint8_t> bytes) { fromVirtual(bytes); }
    // A source plays: heard through every road it has to the input, once per road.
    void playFrom(const QString& source, const std::vector<uint8_t>& bytes) {
        if (connected.contains(source) && fromSources) fromSources(bytes);
        if (sendingToVirtual.contains(source) && fromVirtual) fromVirtual(bytes);
    }

    // Sources the input connected itself, and those joined to its virtual input from outside (a
    // patchbay); re-patching changes no port name, so setupChanged() says nothing of it.
    std::set<QString> connected;
    std::set<QString> sendingToVirtual;

    // Like a JACK server that stops: every port of the client closes with it, and the next
    // client cannot open until it starts again.
    void serverStops(int status = 2) {
        clientStatus = status;
        opened = false;
        fromSources = {};
        fromVirtual = {};
        virtualName.clear();
        changed = true;
    }
    // Nothing announces it: the owner has to ask again.
    void serverStarts() { clientStatus = 0; }
};

}  // namespace lumora::test
