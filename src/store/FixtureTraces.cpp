/*
 * Copies out of a show what refers to a set of fixtures, and later merges it back into the show as
 * it then is. The traces hold copies, so they outlast the removal, but they have to be taken
 * before it. Restoring walks the present show and looks up scenes, presets, groups and zones by
 * id, so order and number may have changed in between. Places in lists are kept as ascending
 * indexes and put back in that order.
 */
#include "store/FixtureTraces.h"

#include <algorithm>

#include "model/show/ShowFile.h"

namespace lumora {

namespace {

bool namesAny(const std::vector<QUuid>& list, const std::set<QUuid>& ids) {
    return std::any_of(list.begin(), list.end(), [&](const QUuid& id) { return ids.contains(id); });
}

// An effect is copied whole, with the members outside `ids` too, because its full member list
// later tells where each fixture stood.
FixtureTraces::LookPart lookPartOf(const LookState& look, const std::set<QUuid>& ids) {
    FixtureTraces::LookPart part;
    for (const QUuid& id : ids)
        if (const auto found = look.states.find(id); found != look.states.end()) part.states.insert(*found);
    // The index counts every effect of the look, not just the copied ones, so it is the place to
    // insert at later.
    for (size_t i = 0; i < look.effects.size(); ++i)
        if (namesAny(look.effects[i].fixtureIDs, ids)) part.effects.emplace_back(i, look.effects[i]);
    return part;
}

// Puts each of `ids` that `was` held and `now` lacks back after the nearest member that stood
// before it and is still there (at the front when none is), so the list keeps its order.
void putBackMembers(std::vector<QUuid>& now, const std::vector<QUuid>& was, const std::set<QUuid>& ids) {
    // With was A B C D, ids B and C, and now A D, B goes in after A, then C finds the B just put
    // back and goes in after it: A B C D.
    for (size_t i = 0; i < was.size(); ++i) {
        // A member already there is not added twice, and one that is gone but not in `ids` was
        // taken out for another reason and stays out.
        if (!ids.contains(was[i]) || std::find(now.begin(), now.end(), was[i]) != now.end()) continue;
        auto at = now.begin();
        // The test comes before the decrement, so the unsigned index visits i - 1 down to 0 and
        // stops without wrapping.
        for (size_t k = i; k-- > 0;)
            if (const auto before = std::find(now.begin(), now.end(), was[k]); before != now.end()) {
                at = before + 1;
                break;
            }
        now.insert(at, was[i]);
    }
}

template <class T>
void putBackAt(std::vector<T>& list, size_t index, T item) {
    // When the list has become shorter than the index, the item goes at the end.
    list.insert(list.begin() + qsizetype(std::min(index, list.size())), std::move(item));
}

}  // namespace

FixtureTraces tracesOf(const ShowFile& show, const std::optional<LookState>& blind, const std::set<QUuid>& ids) {
    FixtureTraces traces;
    traces.ids = ids;
    traces.live = lookPartOf(show.live, ids);
    if (blind) traces.blind = lookPartOf(*blind, ids);
    for (const VazarIcene& scene : show.scenes) {
        FixtureTraces::LookPart part = lookPartOf(scene.look, ids);
        // A scene without any trace gets no entry, so restoring passes over it.
        if (!part.states.empty() || !part.effects.empty()) traces.scenes.emplace(scene.id, std::move(part));
        if (!scene.owned) continue;
        OwnedAttributes owned;
        for (const QUuid& id : ids)
            if (const auto found = scene.owned->find(id); found != scene.owned->end()) owned.insert(*found);
        if (!owned.empty()) traces.owned.emplace(scene.id, std::move(owned));
    }
    for (const LightPreset& preset : show.presets) {
        FixtureTraces::LookPart part = lookPartOf(preset.look, ids);
        if (!part.states.empty() || !part.effects.empty()) traces.presets.emplace(preset.id, std::move(part));
    }
    // The whole member list is kept, since the neighbours decide where a fixture goes back.
    for (const FixtureGroup& group : show.groups)
        if (namesAny(group.fixtureIDs, ids)) traces.groups.emplace(group.id, group.fixtureIDs);
    for (const HouseZone& zone : show.houseZones)
        if (namesAny(zone.fixtureIDs, ids)) traces.zones.emplace(zone.id, zone.fixtureIDs);
    for (size_t i = 0; i < show.buskMappings.size(); ++i) {
        // Mappings aimed at another kind of target are not traced.
        const auto* one = std::get_if<BuskTarget::Fixture>(&show.buskMappings[i].target.value);
        if (one && ids.contains(one->id)) traces.mappings.emplace_back(i, show.buskMappings[i]);
    }
    return traces;
}

void restoreLookPart(LookState& look, const FixtureTraces::LookPart& part, const std::set<QUuid>& ids) {
    // An entry that exists by now wins over the traced one.
    for (const auto& [id, state] : part.states) look.states.try_emplace(id, state);
    for (const auto& [index, was] : part.effects) {
        // Found by id and not by index, as the list may have been reordered or cut since.
        const auto same = std::find_if(look.effects.begin(), look.effects.end(),
                                       [&was = was](const LightEffect& e) { return e.id == was.id; });
        if (same != look.effects.end()) {
            putBackMembers(same->fixtureIDs, was.fixtureIDs, ids);
            continue;
        }
        // Gone whole only when every fixture it ran over went; one deleted since stays deleted.
        const bool emptiedByRemoval = std::all_of(was.fixtureIDs.begin(), was.fixtureIDs.end(),
                                                  [&](const QUuid& id) { return ids.contains(id); });
        // With A removed, a missing effect that ran over A alone comes back, while a missing one
        // that ran over A and B does not.
        if (emptiedByRemoval) putBackAt(look.effects, index, was);
    }
}

void restoreTraces(ShowFile& show, const FixtureTraces& traces) {
    restoreLookPart(show.live, traces.live, traces.ids);
    for (VazarIcene& scene : show.scenes) {
        if (const auto part = traces.scenes.find(scene.id); part != traces.scenes.end())
            restoreLookPart(scene.look, part->second, traces.ids);
        // The entries go only into a scene that still has an owned map; none is created for one
        // without.
        if (const auto owned = traces.owned.find(scene.id); owned != traces.owned.end() && scene.owned)
            for (const auto& [id, attributes] : owned->second) scene.owned->try_emplace(id, attributes);
    }
    for (LightPreset& preset : show.presets)
        if (const auto part = traces.presets.find(preset.id); part != traces.presets.end())
            restoreLookPart(preset.look, part->second, traces.ids);
    for (FixtureGroup& group : show.groups)
        if (const auto was = traces.groups.find(group.id); was != traces.groups.end())
            putBackMembers(group.fixtureIDs, was->second, traces.ids);
    for (HouseZone& zone : show.houseZones)
        if (const auto was = traces.zones.find(zone.id); was != traces.zones.end())
            putBackMembers(zone.fixtureIDs, was->second, traces.ids);
    // Lower places go first: for traces from places 1 and 3, filling 1 moves the later mappings
    // back up, so 3 again means the place it did before.
    for (const auto& [index, mapping] : traces.mappings) {
        const bool there = std::any_of(show.buskMappings.begin(), show.buskMappings.end(),
                                       [&mapping = mapping](const BuskMapping& m) { return m.id == mapping.id; });
        if (!there) putBackAt(show.buskMappings, index, mapping);
    }
}

}  // namespace lumora
