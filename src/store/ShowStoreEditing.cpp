/*
 * Writes one channel's pick into a fixture state; no value erases the entry.
 */
#include "store/ShowStore.h"

namespace lumora {

void ShowStore::applyPick(FixtureState& state, const QString& channel, std::optional<int> value) {
    if (value)
        state.picks[channel] = *value;
    else
        state.picks.erase(channel);
}

}  // namespace lumora
