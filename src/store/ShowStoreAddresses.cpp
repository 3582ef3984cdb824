#include "store/ShowStore.h"

namespace lumora {

std::optional<int> ShowStore::firstFreeStart(int universe, int footprint, const UsedSlots& used) {
    const auto found = used.find(universe);
    const std::vector<bool>* flags = found == used.end() ? nullptr : &found->second;
    // 64 bits: start + footprint must not overflow for any footprint.
    int64_t start = 1;
    for (;;) {
        const int64_t last = start + int64_t(footprint) - 1;
        if (last > dmxSlots) return std::nullopt;
        if (!flags) return int(start);
        int64_t blocked = 0;
        for (int64_t slot = start; slot <= last; ++slot)
            if (size_t(slot) < flags->size() && (*flags)[size_t(slot)]) {
                blocked = slot;
                break;
            }
        if (!blocked) return int(start);
        start = blocked + 1;
    }
}

bool ShowStore::claimBlock(int universe, int start, AddressPlan& plan, int footprint, UsedSlots& used) {
    // A start below 1 or an empty block would mark flags before the list; refuse it whole.
    if (start < 1 || footprint < 1) return false;
    plan.emplace_back(universe, start);
    std::vector<bool>& flags = used[universe];
    if (flags.size() < size_t(dmxSlots) + 1) flags.resize(size_t(dmxSlots) + 1, false);
    const int64_t last = std::min<int64_t>(int64_t(start) + footprint - 1, dmxSlots);
    for (int64_t slot = start; slot <= last; ++slot) flags[size_t(slot)] = true;
    return true;
}

}  // namespace lumora
