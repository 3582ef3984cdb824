#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QUuid>

#include "model/screens/Backdrop.h"
#include "model/look/FixtureState.h"
#include "model/look/LookState.h"
#include "model/look/OwnedAttributes.h"

// How scenes and presets stack: an own look with what it owns, laid over a running look; and the
// reverse, what a full look owns over a base.
namespace lumora::layering {

// Lays an own look over the running one. Without `owned` the own look replaces the running one
// as a whole (its states fixture by fixture, its effects and backdrops entirely); with it only the
// owned groups, the effects when owned and the owned backdrop targets are taken.
void layer(const LookState& own, const std::optional<OwnedAttributes>& owned, bool ownsEffects,
           const std::vector<BackdropTarget>& ownedBackdrops, LookState& running);

// Per fixture of `states`, the groups that differ from its state in `base` (else the default
// state), in group order; fixtures without a difference get no entry.
OwnedAttributes changedAttributes(const std::map<QUuid, FixtureState>& states,
                                  const std::map<QUuid, FixtureState>& base);

// The look without the states of these fixtures.
LookState without(LookState look, const std::set<QUuid>& fixtures);

// Stores `full` as the record's look, owning what differs from `base`: laying the record over
// `base` gives `full` back.
template <class Record>
void rebase(Record& record, LookState full, const LookState& base) {
    record.owned = changedAttributes(full.states, base.states);
    record.ownsEffects = full.effects != base.effects;
    record.ownedBackdrops = changedBackdropTargets(base.backdrops, full.backdrops);
    record.look = std::move(full);
}

// The record keeps a complete look of its own.
template <class Record>
void makeComplete(Record& record) {
    record.owned.reset();
    record.ownsEffects = false;
    record.ownedBackdrops.clear();
}

template <class Record>
void layer(const Record& record, LookState& running) {
    layer(record.look, record.owned, record.ownsEffects, record.ownedBackdrops, running);
}

// The backdrops alone of `layer`, for questions that need no fixture states.
void layerBackdrops(const std::vector<Backdrop>& own, bool partial, const std::vector<BackdropTarget>& ownedBackdrops,
                    std::vector<Backdrop>& running);
template <class Record>
void layerBackdrops(const Record& record, std::vector<Backdrop>& running) {
    layerBackdrops(record.look.backdrops, record.owned.has_value(), record.ownedBackdrops, running);
}

}  // namespace lumora::layering
