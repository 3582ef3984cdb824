#pragma once

// The look writes and the live/instant wrapping busking shares between its store files.

#include "model/FixtureState.h"
#include "store/ShowStore.h"

namespace lumora {

// Lamps on a shared address go with their leader: the set is widened to them, the patched
// fixtures are visited in patch order, and nothing is stored or sent for an empty set.
template <class Change>
void ShowStore::buskUpdateStates(const std::set<QUuid>& ids, Change&& change) {
    const std::set<QUuid> widened = PatchedFixture::widenToFollowers(ids, show().fixtures);
    if (widened.empty()) return;
    LookState look = currentLook();
    for (const PatchedFixture& f : show().fixtures) {
        if (!widened.contains(f.id)) continue;
        FixtureState s = state(f.id);
        change(f.id, s);
        look.states[f.id] = std::move(s);
    }
    setLook(std::move(look));
    lookChanged(false, true, false);
}

template <class Step>
void ShowStore::buskLive(bool instant, Step&& step) {
    // Put back however the step ends.
    struct Restore {
        ShowStore* store;
        bool live;
        std::optional<std::optional<double>> fade;
        ~Restore() {
            if (fade) store->setFadeOverride(*fade);
            store->setForcedLive(live);
        }
    } restore{this, forcedLive(), instant ? std::optional(fadeOverride()) : std::nullopt};
    setForcedLive(true);
    if (instant) setFadeOverride(0.0);
    step();
}

}  // namespace lumora
