#pragma once

#include <map>
#include <utility>
#include <vector>

#include "model/busking/MidiMessage.h"

namespace lumora {

// Controller values waiting for the next delivery: the latest value of each controller, in the
// order the controllers first moved. Holds at most one entry per controller (16 × 128), however
// many values arrive.
struct ControlCoalescer {
    std::map<MidiMessage, int> values;
    std::vector<MidiMessage> order;

    bool operator==(const ControlCoalescer&) const = default;

    // True when nothing was waiting before: the caller opens a delivery window.
    bool add(const MidiMessage& m, int value);
    // What to deliver, in order; empties the coalescer.
    std::vector<std::pair<MidiMessage, int>> drain();
};

}  // namespace lumora
