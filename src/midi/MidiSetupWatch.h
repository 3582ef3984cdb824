#pragma once

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace lumora {

class MidiBackend;

// The MIDI system announces no changes here: asks each backend on a timer, on the main thread,
// and calls its handler when its ports changed (the input reconnects, the feedback port relists).
class MidiSetupWatch {
public:
    explicit MidiSetupWatch(int intervalMs = 1000);
    ~MidiSetupWatch();
    MidiSetupWatch(const MidiSetupWatch&) = delete;
    MidiSetupWatch& operator=(const MidiSetupWatch&) = delete;

    void watch(MidiBackend& backend, std::function<void()> changed);
    // One look now; the timer calls it.
    void check();

private:
    struct Watched {
        MidiBackend* backend;
        std::function<void()> changed;
    };
    std::vector<Watched> watched;
    std::unique_ptr<QTimer> timer;
};

}  // namespace lumora
