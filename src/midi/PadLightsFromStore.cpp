/*
 * Gathers what the pads reflect from the store. Lists and flags are copied as they are now, while
 * the three functions keep a reference to the store and look fixtures up when called.
 */
#include "midi/PadLightsFromStore.h"

#include "store/ShowStore.h"

namespace lumora {

PadLightShow padLightShow(ShowStore& store) {
    const ShowFile& show = store.show();
    PadLightShow s;
    s.triggers = show.midiTriggers;
    s.mappings = show.buskMappings;
    s.activeSceneID = show.activeSceneID;
    s.blackout = store.blackout();
    s.selection = store.selection();
    s.live = show.live;
    // Passing through a set gives each fixture once, in id order.
    s.targetFixtures = [&store](const BuskTarget& target) {
        const std::set<QUuid> ids = store.fixtureIDs(target);
        return std::vector<QUuid>(ids.begin(), ids.end());
    };
    // A fixture the live look leaves alone stands at its home values on stage.
    s.liveState = [&store](const QUuid& id) {
        const auto& states = store.show().live.states;
        if (const auto it = states.find(id); it != states.end()) return it->second;
        const PatchedFixture* f = store.fixture(id);
        // An id with no patched fixture gets a default state.
        return f ? f->restingState() : FixtureState{};
    };
    s.profileOf = [&store](const QUuid& id) -> std::optional<QString> {
        const PatchedFixture* f = store.fixture(id);
        // None equals no profile id, so an unpatched fixture is skipped for picks.
        return f ? std::optional(f->profileID) : std::nullopt;
    };
    s.flashing = store.busking().flashing;
    s.effectAdded = store.busking().effectAdded;
    s.amounts = store.busking().amounts;
    return s;
}

}  // namespace lumora
