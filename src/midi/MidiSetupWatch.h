#pragma once

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace lumora {

class MidiBackend;

// The MIDI system announces no changes here: asks each backend on a timer, on the main thread,
// and calls its handler when its ports changed (the input reconnects, the feedback port relists),
// and on every look while its owner is not open (no MIDI system yet: the owner asks again) or no
// longer in step with the connections.
class MidiSetupWatch {
public:
    // 0 or less: no timer; only check() looks.
    explicit MidiSetupWatch(int intervalMs = 1000);
    ~MidiSetupWatch();
    MidiSetupWatch(const MidiSetupWatch&) = delete;
    MidiSetupWatch& operator=(const MidiSetupWatch&) = delete;

    // `open` tells whether the owner is open and in step with the MIDI system; none: it always is.
    void watch(MidiBackend& backend, std::function<void()> changed, std::function<bool()> open = {});
    // One look now; the timer calls it.
    void check();

private:
    struct Watched {
        MidiBackend* backend;
        std::function<void()> changed;
        std::function<bool()> open;
    };
    std::vector<Watched> watched;
    std::unique_ptr<QTimer> timer;
};

}  // namespace lumora
