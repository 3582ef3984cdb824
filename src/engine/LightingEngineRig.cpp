#include "engine/LightingEngine.h"

#include <algorithm>
#include <array>
#include <compare>
#include <numeric>

#include "engine/EngineRigData.h"
#include "model/core/Numbers.h"
#include "model/geometry/StageGeometry.h"

namespace lumora {

namespace {

// QUuid's own order (its variant, then its fields), with the variant worked out once per id rather
// than twice a comparison: the rig's tables are maps in that order, and a push of a rig of
// thousands of fixtures sorts its ids once instead of searching the maps for each.
struct RigIdKey {
    int variant = 0;
    uint d1 = 0;
    ushort d2 = 0;
    ushort d3 = 0;
    std::array<uchar, 8> d4{};

    explicit RigIdKey(const QUuid& id) : variant(int(id.variant())), d1(id.data1), d2(id.data2), d3(id.data3) {
        std::copy(std::begin(id.data4), std::end(id.data4), d4.begin());
    }
    auto operator<=>(const RigIdKey&) const = default;
};

// What a profile's mode says about the fixtures in it, worked out once per profile and mode.
struct RigModeFacts {
    int highestCell = 0;
    bool lightless = false;
    bool hazer = false;
};

}  // namespace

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

    // The fixtures in id order; a stable sort keeps the first of an id first.
    std::vector<RigIdKey> keys;
    keys.reserve(n);
    for (const PatchedFixture& f : fixtures) keys.emplace_back(f.id);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });

    std::map<std::pair<const FixtureProfile*, QString>, RigModeFacts> factsOf;
    const FixtureProfile* lastProfile = nullptr;
    const QString* lastProfileID = nullptr;
    std::vector<const RigModeFacts*> facts(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        const PatchedFixture& f = fixtures[i];
        if (!lastProfileID || *lastProfileID != f.profileID) {
            const auto found = data->rig.profiles.find(f.profileID);
            lastProfile = found == data->rig.profiles.end() ? nullptr : &found->second;
            lastProfileID = &f.profileID;
        }
        if (!lastProfile) continue;
        const FixtureProfile& p = *lastProfile;
        data->profiles[i] = &p;
        auto [at, fresh] = factsOf.try_emplace({&p, f.mode});
        if (fresh) {
            RigModeFacts& m = at->second;
            m.highestCell = p.highestCell(f.mode);
            m.lightless = p.kind == FixtureKind::haze;
            if (m.lightless) {
                m.hazer = true;
            } else {
                const auto functions = p.functions(f.mode);
                m.hazer = functions.count(ChannelFunction::haze) || functions.count(ChannelFunction::fan);
            }
        }
        facts[i] = &at->second;
    }

    // Tables are by id, so a second fixture with an id shares the first one's entries; the cell
    // count is the last one's of an id that has a profile, and an id is lightless or a hazer when
    // any of its fixtures is. Built in id order, each insert at the maps' end.
    for (size_t k = 0; k < n;) {
        size_t j = k + 1;
        while (j < n && keys[order[j]] == keys[order[k]]) ++j;
        const size_t first = order[k];
        const PatchedFixture& f = fixtures[first];
        data->firstOfID[first] = 1;
        data->byID.push_back(first);
        data->fixturesByID.emplace_hint(data->fixturesByID.end(), f.id, &f);
        data->defaults.emplace_hint(data->defaults.end(), f.id, f.restingState());
        bool lightless = false, hazer = false;
        const RigModeFacts* lastFacts = nullptr;
        for (size_t m = k; m < j; ++m)
            if (const RigModeFacts* mf = facts[order[m]]) {
                lightless = lightless || mf->lightless;
                hazer = hazer || mf->hazer;
                lastFacts = mf;  // members run in index order
            }
        if (lastFacts) data->cellCounts.emplace_hint(data->cellCounts.end(), f.id, lastFacts->highestCell);
        if (lightless) data->lightless.emplace_hint(data->lightless.end(), f.id);
        if (hazer) data->hazers.emplace_hint(data->hazers.end(), f.id);
        for (size_t m = k; m < j; ++m) {
            data->isLightless[order[m]] = lightless ? 1 : 0;
            data->isHazer[order[m]] = hazer ? 1 : 0;
        }
        k = j;
    }

    data->leaders = PatchedFixture::leaders(fixtures);
    if (!data->leaders.empty())
        for (size_t i = 0; i < n; ++i) {
            const auto leader = data->leaders.find(fixtures[i].id);
            if (leader == data->leaders.end()) continue;
            const RigIdKey wanted(leader->second);
            const auto at = std::lower_bound(data->byID.begin(), data->byID.end(), wanted,
                                             [&](size_t index, const RigIdKey& key) { return keys[index] < key; });
            if (at != data->byID.end() && keys[*at] == wanted) data->leaderIndex[i] = int(*at);
        }

    if (data->rig.stage) data->deck = deckOutline(*data->rig.stage);
    return data;
}

void LightingEngine::pushRig(Rig rig, double fade, double now) {
    const double f = fade >= 0 ? fade : 0;
    // The held state the first fixture of each id had: at the same place in the old rig when the
    // patch kept its order (the usual edit), else found by id.
    const RigData& was = *rigData;
    const auto oldFixture = [&](size_t i, const QUuid& id) -> const PatchedFixture* {
        if (i < was.rig.fixtures.size() && was.firstOfID[i] && was.rig.fixtures[i].id == id) return &was.rig.fixtures[i];
        const auto found = was.fixturesByID.find(id);
        return found == was.fixturesByID.end() ? nullptr : found->second;
    };

    for (size_t i = 0; i < rig.fixtures.size(); ++i) {
        const PatchedFixture& fixture = rig.fixtures[i];
        const PatchedFixture* before = oldFixture(i, fixture.id);
        if (!before) continue;
        const std::optional<FixtureState>& oldHeld = before->held;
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
