/*
 * Stacks looks and works out their differences. `layer` writes into the running look in place, so
 * looks are laid bottom first and a later one wins where both set the same thing.
 * `changedAttributes` goes the other way, comparing two sets of states group by group to find what
 * a partial look has to own.
 */
#include "model/look/LookLayering.h"

#include "model/rig/FixtureAttribute.h"

namespace lumora::layering {

void layer(const LookState& own, const std::optional<OwnedAttributes>& owned, bool ownsEffects,
           const std::vector<BackdropTarget>& ownedBackdrops, LookState& running) {
    if (!owned) {
        for (const auto& [id, state] : own.states) running.states[id] = state;
        // Effects and backdrops are replaced even when the own lists are empty; `ownsEffects` and
        // `ownedBackdrops` play no part here.
        running.effects = own.effects;
        running.backdrops = own.backdrops;
        return;
    }
    for (const auto& [id, groups] : *owned) {
        const auto ownState = own.states.find(id);
        // This must come before `running.states[id]`, which would add an entry for a fixture the
        // own look says nothing about.
        if (ownState == own.states.end()) continue;
        // A fixture the running look lacks starts dark, not at its home: the home is the rig's.
        FixtureState& state = running.states[id];
        for (FixtureAttribute group : groups) copy(group, ownState->second, state);
    }
    if (ownsEffects) running.effects = own.effects;
    layerBackdrops(own.backdrops, true, ownedBackdrops, running.backdrops);
}

void layerBackdrops(const std::vector<Backdrop>& own, bool partial, const std::vector<BackdropTarget>& ownedBackdrops,
                    std::vector<Backdrop>& running) {
    if (!partial) {
        running = own;
        return;
    }
    for (const BackdropTarget& target : ownedBackdrops) {
        const Backdrop* mine = Backdrop::find(own, target);
        // An owned target without an own backdrop passes an empty optional instead of being
        // skipped, since having none there is also something a look can own.
        Backdrop::setting(running, mine ? std::optional(*mine) : std::nullopt, target);
    }
}

OwnedAttributes changedAttributes(const std::map<QUuid, FixtureState>& states,
                                  const std::map<QUuid, FixtureState>& base) {
    static const FixtureState dark;
    OwnedAttributes changed;
    for (const auto& [id, state] : states) {
        const auto b = base.find(id);
        const FixtureState& under = b == base.end() ? dark : b->second;
        std::vector<FixtureAttribute> groups;
        for (const auto& entry : fixtureAttributeNames)
            if (!matches(entry.value, state, under)) groups.push_back(entry.value);
        if (!groups.empty()) changed.emplace(id, std::move(groups));
    }
    return changed;
}

LookState without(LookState look, const std::set<QUuid>& fixtures) {
    for (const QUuid& id : fixtures) look.states.erase(id);
    return look;
}

}  // namespace lumora::layering
