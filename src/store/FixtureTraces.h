#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QUuid>

#include "model/busking/BuskMapping.h"
#include "model/look/LookState.h"
#include "model/look/OwnedAttributes.h"

namespace lumora {

struct ShowFile;

// What a show holds about some fixtures beyond the patch: their states in every look, their places
// in effects, groups and zones, the attributes scenes own of them and the busking mappings aimed
// at one of them. Taken just before the fixtures are removed, it puts every reference back with
// them, so that removing and putting back leaves the show as it was.
struct FixtureTraces {
    // One look's part: the fixtures' states, and each effect that ran over any of them, as it
    // was and where it stood in the look's list.
    struct LookPart {
        std::map<QUuid, FixtureState> states;
        std::vector<std::pair<size_t, LightEffect>> effects;
        bool operator==(const LookPart&) const = default;
    };

    std::set<QUuid> ids;
    LookPart live;
    std::optional<LookPart> blind;
    std::map<QUuid, LookPart> scenes;  // by scene id
    std::map<QUuid, OwnedAttributes> owned;  // by scene id: the owned entries of the fixtures
    std::map<QUuid, LookPart> presets;  // by preset id
    std::map<QUuid, std::vector<QUuid>> groups;  // by group id: its members as they were
    std::map<QUuid, std::vector<QUuid>> zones;  // by house zone id: likewise
    std::vector<std::pair<size_t, BuskMapping>> mappings;  // aimed at one of the fixtures, with their place

    bool operator==(const FixtureTraces&) const = default;
};

FixtureTraces tracesOf(const ShowFile& show, const std::optional<LookState>& blind, const std::set<QUuid>& ids);
// Puts the traces back into the show. What is there already (a state set since, a mapping of the
// same id) stays as it is; things the show no longer has (a scene deleted since) are skipped.
void restoreTraces(ShowFile& show, const FixtureTraces& traces);
// The same for one look, the Blind look for instance.
void restoreLookPart(LookState& look, const FixtureTraces::LookPart& part, const std::set<QUuid>& ids);

}  // namespace lumora
