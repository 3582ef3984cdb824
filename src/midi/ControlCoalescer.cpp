/*
 * Pairs a map of latest values with a list of first arrivals.
 */
#include "midi/ControlCoalescer.h"

namespace lumora {

bool ControlCoalescer::add(const MidiMessage& m, int value) {
    const bool wasEmpty = order.empty();
    const auto [at, added] = values.insert_or_assign(m, value);
    // A repeated controller keeps its place: A=1, B=5, A=9 drains as A=9, B=5.
    if (added) order.push_back(m);
    return wasEmpty;
}

std::vector<std::pair<MidiMessage, int>> ControlCoalescer::drain() {
    std::vector<std::pair<MidiMessage, int>> out;
    out.reserve(order.size());
    for (const MidiMessage& m : order)
        if (const auto it = values.find(m); it != values.end()) out.emplace_back(m, it->second);
    values.clear();
    order.clear();
    return out;
}

}  // namespace lumora
