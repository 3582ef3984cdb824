#include "engine/LightingEngine.h"

#include <algorithm>

#include "engine/EngineRigData.h"
#include "model/core/Numbers.h"
#include "model/geometry/StageGeometry.h"

namespace lumora {

std::shared_ptr<const LightingEngine::RigData> LightingEngine::RigData::make(Rig rig) {
    auto data = std::make_shared<RigData>();
    data->rig = std::move(rig);
    const auto& fixtures = data->rig.fixtures;
    const size_t n = fixtures.size();
    data->profiles.assign(n, nullptr);
    data->leaderIndex.assign(n, -1);
    data->isLightless.assign(n, 0);
    data->isHazer.assign(n, 0);
    data->firstOfID.assign(n, 0);

    std::map<QUuid, size_t> firstIndex;
    for (size_t i = 0; i < n; ++i) {
        const PatchedFixture& f = fixtures[i];
        if (!firstIndex.emplace(f.id, i).second) continue;
        data->firstOfID[i] = 1;
        data->fixturesByID.emplace(f.id, &f);
        data->defaults.emplace(f.id, f.restingState());
    }
    for (const auto& [id, index] : firstIndex) data->byID.push_back(index);

    for (size_t i = 0; i < n; ++i) {
        const PatchedFixture& f = fixtures[i];
        const auto profile = data->rig.profiles.find(f.profileID);
        if (profile == data->rig.profiles.end()) continue;
        const FixtureProfile& p = profile->second;
        data->profiles[i] = &p;
        data->cellCounts[f.id] = p.highestCell(f.mode);
        bool hazer = p.kind == FixtureKind::haze;
        if (hazer) {
            data->lightless.insert(f.id);
        } else {
            const auto functions = p.functions(f.mode);
            hazer = functions.count(ChannelFunction::haze) || functions.count(ChannelFunction::fan);
        }
        if (hazer) data->hazers.insert(f.id);
    }
    // Tables are by id, so a second fixture with an id shares the first one's entries.
    for (size_t i = 0; i < n; ++i) {
        data->isLightless[i] = data->lightless.count(fixtures[i].id) ? 1 : 0;
        data->isHazer[i] = data->hazers.count(fixtures[i].id) ? 1 : 0;
    }

    data->leaders = PatchedFixture::leaders(fixtures);
    for (size_t i = 0; i < n; ++i) {
        const auto leader = data->leaders.find(fixtures[i].id);
        if (leader == data->leaders.end()) continue;
        const auto index = firstIndex.find(leader->second);
        if (index != firstIndex.end()) data->leaderIndex[i] = int(index->second);
    }

    if (data->rig.stage) data->deck = deckOutline(*data->rig.stage);
    return data;
}

void LightingEngine::pushRig(Rig rig, double fade, double now) {
    const double f = fade >= 0 ? fade : 0;
    std::map<QUuid, const std::optional<FixtureState>*> wasHeld;
    for (const PatchedFixture& old : rigData->rig.fixtures) wasHeld.emplace(old.id, &old.held);

    for (const PatchedFixture& fixture : rig.fixtures) {
        const auto before = wasHeld.find(fixture.id);
        if (before == wasHeld.end()) continue;
        const std::optional<FixtureState>& oldHeld = *before->second;
        if (!oldHeld && fixture.held) {
            disabling_[fixture.id] = Fade{std::make_shared<const FixtureState>(*fixture.held), now, f, false};
        } else if (oldHeld && !fixture.held) {
            FixtureState from = *oldHeld;
            from.intensity = disablingLevel(fixture.id, from.intensity, now);
            disabling_.erase(fixture.id);
            fades_[fixture.id][FixtureAttribute::intensity] =
                Fade{std::make_shared<const FixtureState>(std::move(from)), now, f, false};
        }
    }
    fadesChanged();
    // The old rig's held states are read above; only now may it go.
    rigData = RigData::make(std::move(rig));
}

double LightingEngine::disablingLevel(const QUuid& id, double intensity, double now) const {
    const auto it = disabling_.find(id);
    if (it == disabling_.end()) return 0;
    const Fade& fade = it->second;
    double x = 0;
    if (now >= fade.start) x = fade.duration > 0 ? std::clamp((now - fade.start) / fade.duration, 0.0, 1.0) : 1;
    return intensity * (1 - num::smoothstep(x));
}

const LightingEngine::Rig& LightingEngine::rig() const { return rigData->rig; }
const LightingEngine::States& LightingEngine::defaults() const { return rigData->defaults; }
const std::set<QUuid>& LightingEngine::lightless() const { return rigData->lightless; }
const std::set<QUuid>& LightingEngine::hazers() const { return rigData->hazers; }
const std::map<QUuid, QUuid>& LightingEngine::leaders() const { return rigData->leaders; }
const std::map<QUuid, int>& LightingEngine::cellCounts() const { return rigData->cellCounts; }

const PatchedFixture* LightingEngine::fixture(const QUuid& id) const {
    const auto it = rigData->fixturesByID.find(id);
    return it == rigData->fixturesByID.end() ? nullptr : it->second;
}

}  // namespace lumora
