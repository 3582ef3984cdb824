#pragma once

// The look writes and the live/instant wrapping busking shares between its store files.

#include "model/FixtureState.h"
#include "store/ShowStore.h"

namespace lumora {

template <class Change>
void ShowStore::buskUpdateStates(const std::set<QUuid>& ids, Change&& change) {
    LookState look = currentLook();
    for (const QUuid& id : ids) {
        FixtureState s = state(id);
        change(id, s);
        look.states[id] = std::move(s);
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
