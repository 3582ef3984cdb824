/*
 * Works out which DMX channels the patch occupies and where another fixture fits. channelsInUse
 * builds a map from universe to flags, and nextFreeAddress searches it through firstFreeStart and
 * marks the block it hands out. Placing several fixtures with the same map therefore gives
 * addresses that do not overlap.
 */
#include "store/ShowStore.h"

namespace lumora {

namespace {

constexpr int lastUniverse = 64;

// Flags are indexed by channel number from 1, so index 0 is unused and the list has one entry more
// than there are slots. Parts of a block outside the universe are cut off.
void markChannels(ChannelMap& used, int universe, qint64 start, qint64 count) {
    std::vector<bool>& flags = used[universe];
    if (flags.size() < size_t(ShowStore::dmxSlots) + 1) flags.resize(size_t(ShowStore::dmxSlots) + 1, false);
    const qint64 end = std::min<qint64>(start + count, ShowStore::dmxSlots + 1);
    for (qint64 c = std::max<qint64>(start, 1); c < end; ++c) flags[size_t(c)] = true;
}

}  // namespace

// An unknown mode counts as one channel, so the fixture still takes up its address.
int ShowStore::footprint(const FixtureProfile& profile, const QString& mode) {
    const FixtureProfile::ModeDef* found = profile.mode(mode);
    return found ? int(found->channels.size()) : 1;
}

int ShowStore::footprint(const PatchedFixture& fixture) const {
    const auto profile = show().profiles.find(fixture.profileID);
    return profile == show().profiles.end() ? 1 : footprint(profile->second, fixture.mode);
}

ChannelMap ShowStore::channelsInUse() const {
    ChannelMap used;
    // Full rigs repeat a few types in runs: the last footprint is asked again before any lookup.
    const PatchedFixture* last = nullptr;
    int lastFootprint = 1;
    std::vector<bool>* flags = nullptr;
    int flagsUniverse = 0;
    for (const PatchedFixture& f : show().fixtures) {
        // A fixture that follows another takes up no channels of its own.
        if (f.follows) continue;
        if (!last || last->profileID != f.profileID || last->mode != f.mode) lastFootprint = footprint(f);
        last = &f;
        if (!flags || flagsUniverse != f.universe) {
            flags = &used[f.universe];
            flagsUniverse = f.universe;
            if (flags->size() < size_t(dmxSlots) + 1) flags->resize(size_t(dmxSlots) + 1, false);
        }
        // Summed in 64 bits, so an extreme address cannot overflow before it is cut to the
        // universe.
        const qint64 end = std::min<qint64>(qint64(f.address) + lastFootprint, dmxSlots + 1);
        for (qint64 c = std::max<qint64>(f.address, 1); c < end; ++c) (*flags)[size_t(c)] = true;
    }
    return used;
}

// Finds the lowest start at or above lowest where the whole footprint is free, or nothing if it no
// longer fits.
std::optional<int> ShowStore::firstFreeStart(int universe, int lowest, const ChannelMap& used, int footprint) {
    if (footprint < 1) return std::nullopt;
    const auto found = used.find(universe);
    const std::vector<bool>* flags = found == used.end() ? nullptr : &found->second;
    qint64 start = std::max(lowest, 1);
    for (;;) {
        const qint64 last = start + qint64(footprint) - 1;
        if (last > dmxSlots) return std::nullopt;
        if (!flags) return int(start);
        // From the top down, so one scan skips past the highest channel in use.
        qint64 blocked = 0;
        // With a footprint of 4 from channel 1 and channels 2 and 3 in use, the scan stops at 3
        // and goes on from 4, since any start up to 3 would cover that channel.
        for (qint64 c = last; c >= start; --c)
            if (size_t(c) < flags->size() && (*flags)[size_t(c)]) {
                blocked = c;
                break;
            }
        if (!blocked) return int(start);
        start = blocked + 1;
    }
}

// Tries the place right behind the fixture first, then later universes from channel 1, then all
// universes from the first. A fixture at address 10 with footprint 5 thus gets 15 if 15 to 19 are
// free.
std::optional<std::pair<int, int>> ShowStore::nextFreeAddress(const PatchedFixture& fixture, int footprint,
                                                               ChannelMap& used) {
    if (footprint < 1 || footprint > dmxSlots) return std::nullopt;
    std::vector<std::pair<int, qint64>> candidates;
    candidates.emplace_back(fixture.universe, qint64(fixture.address) + footprint);
    for (int u = std::max(fixture.universe + 1, 1); u <= lastUniverse; ++u) candidates.emplace_back(u, 1);
    // This last pass also covers gaps in front of the fixture in its own universe.
    for (int u = 1; u <= lastUniverse; ++u) candidates.emplace_back(u, 1);
    for (const auto& [universe, lowest] : candidates) {
        if (lowest > dmxSlots) continue;
        const std::optional<int> start = firstFreeStart(universe, int(std::max<qint64>(lowest, 1)), used, footprint);
        if (!start) continue;
        // Marked in the caller's map, so the next call passes over this block.
        markChannels(used, universe, *start, footprint);
        return std::pair(universe, *start);
    }
    return std::nullopt;
}

}  // namespace lumora
