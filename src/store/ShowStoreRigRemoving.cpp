#include "store/ShowStore.h"

#include <algorithm>

#include "store/StoreLog.h"

namespace lumora {

namespace {

void dropIDs(std::vector<QUuid>& list, const std::set<QUuid>& ids) {
    std::erase_if(list, [&](const QUuid& id) { return ids.contains(id); });
}

void scrubLook(LookState& look, const std::set<QUuid>& ids) {
    for (const QUuid& id : ids) look.states.erase(id);
    for (LightEffect& effect : look.effects) dropIDs(effect.fixtureIDs, ids);
    std::erase_if(look.effects, [](const LightEffect& e) { return e.fixtureIDs.empty(); });
}

}  // namespace

void ShowStore::handOnFollowers(const std::set<QUuid>& ids, std::vector<PatchedFixture>& fixtures) {
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(fixtures);
    if (leaders.empty()) return;
    std::map<QUuid, std::optional<QUuid>> follows;  // fixture id → its new leader (none: leads)
    for (const QUuid& gone : ids) {
        if (leaders.contains(gone)) continue;
        std::vector<const PatchedFixture*> staying;
        for (const PatchedFixture& f : fixtures) {
            const auto leader = leaders.find(f.id);
            if (leader != leaders.end() && leader->second == gone && !ids.contains(f.id)) staying.push_back(&f);
        }
        if (staying.empty()) continue;
        std::stable_sort(staying.begin(), staying.end(),
                         [](const PatchedFixture* a, const PatchedFixture* b) { return a->number < b->number; });
        const QUuid heir = staying.front()->id;
        follows[heir] = std::nullopt;
        for (size_t i = 1; i < staying.size(); ++i) follows[staying[i]->id] = heir;
    }
    for (PatchedFixture& f : fixtures)
        if (const auto found = follows.find(f.id); found != follows.end()) f.follows = found->second;
}

void ShowStore::removeFixtures(const std::set<QUuid>& ids) {
    // One change of the show: the hand-over, the patch and every reference to the fixtures it names.
    changeShow([&](ShowFile& show) {
        handOnFollowers(ids, show.fixtures);
        std::erase_if(show.fixtures, [&](const PatchedFixture& f) { return ids.contains(f.id); });
        scrubLook(show.live, ids);
        for (VazarIcene& scene : show.scenes) {
            scrubLook(scene.look, ids);
            if (scene.owned)
                for (const QUuid& id : ids) scene.owned->erase(id);
        }
        for (LightPreset& preset : show.presets) scrubLook(preset.look, ids);
        for (FixtureGroup& group : show.groups) dropIDs(group.fixtureIDs, ids);
        for (HouseZone& zone : show.houseZones) dropIDs(zone.fixtureIDs, ids);
        // A mapping that acts on one removed fixture would act on nothing.
        std::erase_if(show.buskMappings, [&](const BuskMapping& m) {
            const auto* one = std::get_if<BuskTarget::Fixture>(&m.target.value);
            return one && ids.contains(one->id);
        });
        std::set<QString> used;
        for (const PatchedFixture& f : show.fixtures) used.insert(f.profileID);
        std::erase_if(show.profiles, [&](const auto& entry) { return !used.contains(entry.first); });
    });
    if (std::optional<LookState> blind = this->blind()) {
        scrubLook(*blind, ids);
        setBlind(std::move(blind));
    }
    std::set<QUuid> selected = selection();
    for (const QUuid& id : ids) selected.erase(id);
    setSelection(std::move(selected));
    lookChanged(true, true, false);
    qCInfo(lcStoreShow).noquote() << "removed" << ids.size() << "fixtures";
}

}  // namespace lumora
