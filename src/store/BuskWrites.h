#pragma once

// The look writes and the live/instant wrapping busking shares between its store files.

#include "model/look/FixtureState.h"
#include "store/ShowStore.h"

namespace lumora {

// Busking writes through the look setters' one road (followers widened, one store and one push).
template <class Change>
void ShowStore::buskUpdateStates(const std::set<QUuid>& ids, Change&& change) {
    updateStates(ids, StateChange(std::forward<Change>(change)));
}

template <class Step>
void ShowStore::buskLive(bool instant, Step&& step) {
    // Put back however the step ends; only an instant step touches the fade, and it puts back the
    // override it found, none included.
    struct Restore {
        ShowStore* store;
        bool live;
        bool instant;
        std::optional<double> fade;
        ~Restore() {
            if (instant) store->setFadeOverride(fade);
            store->setForcedLive(live);
        }
    } restore{this, forcedLive(), instant, fadeOverride()};
    setForcedLive(true);
    if (instant) setFadeOverride(0.0);
    step();
}

}  // namespace lumora
