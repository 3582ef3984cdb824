/*
 * Runs the house lights: zones of fixtures, their levels, saved presets and the fixtures' house
 * styles. A level given for a zone is turned into one per fixture and written to the live look, so
 * presets and the all-zones call both end in setHouseLevels. Edits change the show and then
 * schedule a save, and those that restyle selected fixtures push the rig and screens as well.
 * Deleting a zone or preset registers its restore as the undo, and the restore registers the
 * delete again, so the two can alternate.
 */
#include <algorithm>
#include <cmath>

#include "model/rig/HouseLightPositions.h"
#include "model/core/Numbers.h"
#include "store/FadeBounds.h"
#include <QPointer>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora {

// Answers from the live look, not from whatever look is being edited, and falls back to the
// fixture's resting level when it has no live state. An id that is not patched gives no level.
std::optional<double> ShowStore::houseLevel(const QUuid& id) const {
    const PatchedFixture* f = fixture(id);
    if (!f) return std::nullopt;
    if (const auto live = show().live.states.find(id); live != show().live.states.end()) return live->second.intensity;
    return f->restingState().intensity;
}

double ShowStore::houseZoneLevel(const HouseZone& zone) const {
    double sum = 0;
    int count = 0;
    for (const QUuid& id : zone.fixtureIDs)
        if (const std::optional<double> level = houseLevel(id)) {
            sum += *level;
            ++count;
        }
    // The mean of the patched fixtures: 1, 0.5 and an unpatched id give 0.75, and an empty zone
    // gives 0 rather than dividing by zero.
    return count ? sum / count : 0;
}

void ShowStore::setHouseLevels(const std::map<QUuid, double>& levels, std::optional<double> fade) {
    std::map<QUuid, double> targets;
    for (const HouseZone& zone : show().houseZones) {
        const auto given = levels.find(zone.id);
        if (given == levels.end()) continue;
        const double level = num::clamp(given->second, 0, 1);
        // A fixture in two of the given zones takes the level of the zone later in the show's
        // list.
        for (const QUuid& id : zone.fixtureIDs) targets[id] = level;
    }
    if (targets.empty()) return;

    // House lights always change on stage, with the house fade, whatever Blind is doing.
    const std::optional<double> wasOverride = fadeOverride_;
    setFadeOverride(fades::bounded(fade.value_or(show().houseFade)));
    const bool wasForced = forcedLive_;
    setForcedLive(true);
    std::set<QUuid> ids;
    for (const auto& [id, level] : targets) ids.insert(id);
    updateStates(ids, [&](const QUuid& id, FixtureState& s) {
        if (const auto level = targets.find(id); level != targets.end()) s.intensity = level->second;
    });
    // Both settings outlive this call, so they are put back to what they were, not simply cleared;
    // an early return before here would leave later edits forced live.
    setForcedLive(wasForced);
    setFadeOverride(wasOverride);
}

void ShowStore::setAllHouseZones(double level, std::optional<double> fade) {
    std::map<QUuid, double> levels;
    for (const HouseZone& zone : show().houseZones) levels[zone.id] = level;
    setHouseLevels(levels, fade);
}

void ShowStore::recallHousePreset(const QUuid& id) {
    const auto& presets = show().housePresets;
    const auto preset = std::find_if(presets.begin(), presets.end(), [&](const HousePreset& p) { return p.id == id; });
    if (preset == presets.end()) return;
    std::map<QUuid, double> levels;
    for (const HouseZone& zone : show().houseZones) {
        // The preset's own level for a zone wins over its level for all; a zone with neither is
        // left out and stays as it is.
        if (const auto own = preset->levels.find(zone.id); own != preset->levels.end())
            levels[zone.id] = own->second;
        else if (preset->all)
            levels[zone.id] = *preset->all;
    }
    setHouseLevels(levels, std::nullopt);
}

void ShowStore::saveHousePreset(const QString& name) {
    HousePreset preset;
    preset.id = QUuid::createUuid();
    preset.name = name;
    // To the hundredth, halves away from zero.
    for (const HouseZone& zone : show().houseZones) preset.levels[zone.id] = std::round(houseZoneLevel(zone) * 100) / 100;
    changeShow([&](ShowFile& show) { show.housePresets.push_back(std::move(preset)); });
    scheduleSave();
}

void ShowStore::deleteHousePreset(const QUuid& id, const std::shared_ptr<UndoRegistrar>& undo) {
    const auto& presets = show().housePresets;
    const auto found = std::find_if(presets.begin(), presets.end(), [&](const HousePreset& p) { return p.id == id; });
    if (found == presets.end()) return;
    // Copied before the erase, which ends the life of what found points to; the index lets the
    // undo put it back in the same place.
    const HousePreset gone = *found;
    const size_t index = size_t(found - presets.begin());
    changeShow([&](ShowFile& show) { std::erase_if(show.housePresets, [&](const HousePreset& p) { return p.id == id; }); });
    scheduleSave();
    if (!undo) return;
    // Weak, because the registrar holds this closure and a shared pointer would keep the registrar
    // alive through itself. The guarded store pointer turns the undo into nothing once the store
    // is gone.
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    QPointer<ShowStore> store(this);
    undo->registerUndo(tr("Delete House Look"), [store, weakUndo, gone, index] {
        if (store) store->restoreHousePreset(gone, index, weakUndo.lock());
    });
}

void ShowStore::restoreHousePreset(const HousePreset& preset, size_t index, const std::shared_ptr<UndoRegistrar>& undo) {
    changeShow([&](ShowFile& show) {
        auto& presets = show.housePresets;
        // The list may have shrunk since the delete, so the index is capped at its end: index 5 in
        // a list of 3 inserts at 3.
        presets.insert(presets.begin() + qsizetype(std::min(index, presets.size())), preset);
    });
    scheduleSave();
    if (!undo) return;
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    QPointer<ShowStore> store(this);
    const QUuid id = preset.id;
    undo->registerUndo(tr("Delete House Look"), [store, weakUndo, id] {
        if (store) store->deleteHousePreset(id, weakUndo.lock());
    });
}

void ShowStore::makeHouseZone(const QString& name) {
    std::vector<QUuid> ids;
    std::set<QUuid> idSet;
    for (const PatchedFixture& f : selectedFixtures()) {
        ids.push_back(f.id);
        idSet.insert(f.id);
    }
    bool styled = false;
    // One change of the show: the zones and the new house lights' style together.
    changeShow([&](ShowFile& show) {
        // Taken out of the other zones first, so the new zone is the only one holding them.
        for (HouseZone& zone : show.houseZones) std::erase_if(zone.fixtureIDs, [&](const QUuid& id) { return idSet.contains(id); });
        show.houseZones.push_back(HouseZone{QUuid::createUuid(), name, ids, false});
        for (PatchedFixture& f : show.fixtures)
            if (idSet.contains(f.id) && !f.houseStyle) {
                // Only fixtures without a style get one; when none needed it, the fixtures are
                // unchanged and the pushes below are skipped.
                f.houseStyle = HouseStyle::can;
                styled = true;
            }
    });
    if (styled) {
        syncFollowerAddresses();
        pushRig();
        pushScreens();
    }
    scheduleSave();
}

// Replaces the whole stored zone, its fixture list included, and does nothing for an unknown id.
// The find inside the change is dereferenced unchecked, so it relies on the test up front.
void ShowStore::updateHouseZone(const HouseZone& zone) {
    const auto& zones = show().houseZones;
    if (std::none_of(zones.begin(), zones.end(), [&](const HouseZone& z) { return z.id == zone.id; })) return;
    changeShow([&](ShowFile& show) {
        *std::find_if(show.houseZones.begin(), show.houseZones.end(), [&](const HouseZone& z) { return z.id == zone.id; }) = zone;
    });
    scheduleSave();
}

void ShowStore::deleteHouseZone(const QUuid& id, const std::shared_ptr<UndoRegistrar>& undo) {
    const auto& zones = show().houseZones;
    const auto found = std::find_if(zones.begin(), zones.end(), [&](const HouseZone& z) { return z.id == id; });
    if (found == zones.end()) return;
    const HouseZone gone = *found;
    const size_t index = size_t(found - zones.begin());
    // Keyed by preset id, since deleting the zone also strips its level from the presets and the
    // restore must hand each its own back.
    std::map<QUuid, double> levels;
    for (const HousePreset& p : show().housePresets)
        if (const auto level = p.levels.find(id); level != p.levels.end()) levels.emplace(p.id, level->second);
    changeShow([&](ShowFile& show) {
        std::erase_if(show.houseZones, [&](const HouseZone& z) { return z.id == id; });
        for (HousePreset& p : show.housePresets) p.levels.erase(id);
    });
    scheduleSave();
    if (!undo) return;
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    QPointer<ShowStore> store(this);
    undo->registerUndo(tr("Delete Zone"), [store, weakUndo, gone, index, levels] {
        if (store) store->restoreHouseZone(gone, index, levels, weakUndo.lock());
    });
}

void ShowStore::restoreHouseZone(const HouseZone& zone, size_t index, const std::map<QUuid, double>& levels,
                                 const std::shared_ptr<UndoRegistrar>& undo) {
    changeShow([&](ShowFile& show) {
        auto& zones = show.houseZones;
        zones.insert(zones.begin() + qsizetype(std::min(index, zones.size())), zone);
        // Presets deleted in the meantime are skipped; those that had a level for the zone get it
        // back.
        for (HousePreset& p : show.housePresets)
            if (const auto level = levels.find(p.id); level != levels.end()) p.levels[zone.id] = level->second;
    });
    scheduleSave();
    if (!undo) return;
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    QPointer<ShowStore> store(this);
    const QUuid id = zone.id;
    undo->registerUndo(tr("Delete Zone"), [store, weakUndo, id] {
        if (store) store->deleteHouseZone(id, weakUndo.lock());
    });
}

void ShowStore::setHouseStyle(std::optional<HouseStyle> style) {
    std::map<QUuid, PatchedFixture> edited;
    std::set<QUuid> ids;
    for (const PatchedFixture& stored : selectedFixtures()) {
        ids.insert(stored.id);
        PatchedFixture f = stored;
        f.houseStyle = style;
        f.mount.reset();
        // Sconces and coves stand, the other styles hang; with no style the mounting is kept.
        if (style)
            f.mounting = *style == HouseStyle::sconce || *style == HouseStyle::cove ? PatchedFixture::Mounting::standing
                                                                                  : PatchedFixture::Mounting::hanging;
        if (!(f == stored)) edited.emplace(f.id, keepMountHonest(stored, f));
    }
    // Clearing the style goes on even without edits, as fixtures that never had one may still sit
    // in a zone.
    if (edited.empty() && style) return;
    // One change of the show: the fixtures and, for stage lights, the zones they leave.
    changeShow([&](ShowFile& show) {
        std::set<QUuid> done;
        // The done set lets only the first fixture with a given id take the edit.
        for (PatchedFixture& f : show.fixtures)
            if (const auto e = edited.find(f.id); e != edited.end() && done.insert(f.id).second) f = e->second;
        if (!style) {
            for (HouseZone& zone : show.houseZones) std::erase_if(zone.fixtureIDs, [&](const QUuid& id) { return ids.contains(id); });
        }
    });
    if (!edited.empty()) {
        syncFollowerAddresses();
        pushRig();
        pushScreens();
    }
    scheduleSave();
}

std::set<QUuid> ShowStore::fixturesScenesLeaveAlone() const {
    std::set<QUuid> ids;
    // One zone that does not follow scenes is enough to put a fixture in the result, whatever its
    // other zones say.
    for (const HouseZone& zone : show().houseZones)
        if (!zone.followsScenes) ids.insert(zone.fixtureIDs.begin(), zone.fixtureIDs.end());
    return ids;
}

AddedFixtures ShowStore::addHouseVazari(const FixtureProfile& profile, const QString& mode, int count, int universe,
                                        std::optional<int> start, AddShortfall shortfall,
                                        std::optional<QString> baseName, HouseStyle style) {
    AddedFixtures added = addFixtures(profile, mode, count, universe, start, baseName ? baseName : houseStyleName(style),
                                      std::nullopt, shortfall);
    // Places are asked for by the number of fixtures really added, not by count, so none is
    // reserved for a fixture that does not exist.
    const std::vector<HousePlacement> places = houseLightPositions(show().stage, int(added.fixtures.size()), style);
    // A fixture beyond the last place keeps the state addFixtures gave it.
    for (size_t i = 0; i < added.fixtures.size() && i < places.size(); ++i) {
        const PatchedFixture* stored = fixture(added.fixtures[i].id);
        if (!stored) continue;
        PatchedFixture f = *stored;
        f.houseStyle = style;
        f.mount.reset();
        f.position = places[i].position;
        f.yaw = places[i].yaw;
        f.mounting = isSconceOrCove(style) ? PatchedFixture::Mounting::standing : PatchedFixture::Mounting::hanging;
        f.restPan = 0;
        f.restTilt = 0;
        updateFixture(f);
    }
    if (!added.fixtures.empty()) {
        const QString zoneName = houseZoneName(style);
        changeShow([&](ShowFile& show) {
            for (HouseZone& zone : show.houseZones)
                if (zone.name == zoneName) {
                    for (const PatchedFixture& f : added.fixtures) zone.fixtureIDs.push_back(f.id);
                    // Leaves the lambda, not the method; the first zone of that name takes the
                    // fixtures and no second one is made.
                    return;
                }
            HouseZone zone{QUuid::createUuid(), zoneName, {}, false};
            for (const PatchedFixture& f : added.fixtures) zone.fixtureIDs.push_back(f.id);
            show.houseZones.push_back(std::move(zone));
        });
    }
    scheduleSave();
    return added;
}

}  // namespace lumora
