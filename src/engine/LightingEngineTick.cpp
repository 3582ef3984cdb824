#include "engine/LightingEngine.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/EngineFrameWork.h"
#include "engine/EngineLayerBuilder.h"
#include "engine/EngineLog.h"
#include "engine/EngineRigData.h"
#include "engine/RenderPlan.h"
#include "engine/StateWalk.h"

namespace lumora {

namespace {

using RigData = LightingEngine::RigData;
using FrameWork = LightingEngine::FrameWork;

const FixtureState darkState{};

// Gives `map` exactly the ascending `keys`, keeping the entries it already has (and their storage).
template <class Map, class Key>
void keyWith(Map& map, const std::vector<Key>& keys) {
    auto it = map.begin();
    for (const Key& key : keys) {
        if (it != map.end() && it->first == key) {
            ++it;
            continue;
        }
        while (it != map.end() && it->first < key) it = map.erase(it);
        if (it != map.end() && it->first == key) ++it;
        else it = std::next(map.emplace_hint(it, key, typename Map::mapped_type{}));
    }
    map.erase(it, map.end());
}

// Points each rig index (the first fixture of its id) at its entry in an id-keyed map.
template <class Map>
void pointByIndex(Map& map, const RigData& data, std::vector<typename Map::mapped_type*>& out) {
    out.assign(data.rig.fixtures.size(), nullptr);
    auto it = map.begin();
    for (size_t index : data.byID) {
        const QUuid& id = data.rig.fixtures[index].id;
        if (it != map.end() && it->first == id) {
            out[index] = &it->second;
            continue;
        }
        while (it != map.end() && it->first < id) ++it;
        if (it != map.end() && it->first == id) out[index] = &it->second;
    }
}

std::vector<QUuid> rigIDs(const RigData& data) {
    std::vector<QUuid> ids;
    ids.reserve(data.byID.size());
    for (size_t index : data.byID) ids.push_back(data.rig.fixtures[index].id);
    return ids;
}

// The tables the render needs of a rig, made once per rig on the engine's thread.
void prepareRender(FrameWork& w, const std::shared_ptr<const RigData>& data) {
    const RigData& r = *data;
    const auto& fixtures = r.rig.fixtures;
    const size_t n = fixtures.size();
    w.renderRig = data;
    w.plans.assign(n, nullptr);
    w.patches.assign(n, DMXRenderer::Patch{});
    w.universeSlot.assign(n, -1);
    std::set<int> numbers;
    for (size_t i = 0; i < n; ++i) {
        if (!r.firstOfID[i] || !r.profiles[i]) continue;
        w.plans[i] = w.renderer.plan(*r.profiles[i], fixtures[i].mode);
        w.patches[i] = DMXRenderer::Patch::of(fixtures[i]);
        // A follower listens to its leader's address and writes nothing.
        if (r.leaderIndex[i] < 0) numbers.insert(fixtures[i].universe);
    }
    w.universeNumbers.assign(numbers.begin(), numbers.end());
    w.universes.assign(w.universeNumbers.size(), DMXRenderer::Universe{});
    w.written.assign(w.universeNumbers.size(), {});
    w.overlapped.assign(w.universeNumbers.size(), {});
    w.hazeOff.clear();
    for (size_t i = 0; i < n; ++i) {
        if (!w.plans[i] || r.leaderIndex[i] >= 0) continue;
        const PatchedFixture& f = fixtures[i];
        w.universeSlot[i] = int(std::lower_bound(w.universeNumbers.begin(), w.universeNumbers.end(), f.universe) -
                                w.universeNumbers.begin());
        if (!r.isHazer[i]) continue;
        for (const DMXRenderer::OffSlot& off : DMXRenderer::hazerOffSlots(*r.profiles[i], w.patches[i])) {
            const int64_t slot = int64_t(f.address) - 1 + off.slot;
            if (slot >= 0 && slot <= 511) w.hazeOff[f.universe].push_back({int(slot), off.off});
        }
    }
    w.renderedIDs.clear();
    for (size_t index : r.byID)
        if (w.plans[index]) w.renderedIDs.push_back(fixtures[index].id);
    w.renderer.dropUnusedPlans();
    w.hazeOffChanged = true;
}

void followLeaders(const RigData& r, std::vector<FixtureState*>& byIndex) {
    // A leader is a fixture of the rig, so it always has a state here.
    for (size_t i = 0; i < byIndex.size(); ++i)
        if (r.leaderIndex[i] >= 0 && byIndex[i]) *byIndex[i] = *byIndex[size_t(r.leaderIndex[i])];
}

}  // namespace

void LightingEngine::tick(double t) {
    FrameWork& w = *work;
    std::unique_lock guard(lock);

    const std::optional<double> fadeProgress = advanceFades(t);
    ScreensNow screens = screensNow(t);
    const std::shared_ptr<const RigData> data = rigData;
    const RigData& r = *data;
    const auto& fixtures = r.rig.fixtures;
    const size_t n = fixtures.size();

    if (!w.liveKeyed || w.liveRig != data || w.liveTarget != targetGeneration) {
        std::vector<QUuid> ids = rigIDs(r);
        std::vector<QUuid> all;
        all.reserve(ids.size() + target_.states.size());
        auto looked = target_.states.begin();
        for (const QUuid& id : ids) {
            for (; looked != target_.states.end() && looked->first < id; ++looked) all.push_back(looked->first);
            if (looked != target_.states.end() && looked->first == id) ++looked;
            all.push_back(id);
        }
        for (; looked != target_.states.end(); ++looked) all.push_back(looked->first);
        keyWith(w.live, all);
        pointByIndex(w.live, r, w.liveByIndex);
        w.liveRig = data;
        w.liveTarget = targetGeneration;
        w.liveKeyed = true;
    }
    fillTargetStates(t, w.live);
    applyEffectsAt(t, w.live, &w.base);
    colorFromScreens(w.live, screens.layers, screens.from, screens.progress, t, &w.readings);

    for (size_t i = 0; i < n; ++i) {
        if (!r.firstOfID[i] || !r.profiles[i]) continue;
        const PatchedFixture& f = fixtures[i];
        FixtureState& s = *w.liveByIndex[i];
        if (r.isLightless[i]) {
            s = darkState;
        } else if (f.held) {
            // The held look fades to dark along the disabling fade and then stays dark.
            const auto fade = disabling_.find(f.id);
            const double level = fade == disabling_.end() ? 0 : f.held->intensity * (1 - fade->second.eased(t));
            s = DMXRenderer::dimmedState(*f.held, *r.profiles[i], DMXRenderer::Patch::of(f), level);
        }
    }
    followLeaders(r, w.liveByIndex);

    const bool blind = preview.has_value();
    std::optional<std::vector<ScreenLayer>> previewScreens;
    if (blind) {
        if (w.previewRig != data) {
            keyWith(w.previewStates, rigIDs(r));
            pointByIndex(w.previewStates, r, w.previewByIndex);
            w.previewRig = data;
        }
        fillBlindStates(*preview, t, w.previewStates);
        // Disabled fixtures preview what they really show.
        for (size_t i = 0; i < n; ++i)
            if (r.firstOfID[i] && fixtures[i].held) *w.previewByIndex[i] = *w.liveByIndex[i];
        followLeaders(r, w.previewByIndex);
        previewScreens = layersOf(preview->backdrops);
    }

    const double master = blackout ? 0 : grandMaster;
    const BeatClock beat = clock;
    const bool autoOff = atmosphere.autoOffIfDue(t);
    if (w.haze.size() != n) w.haze.assign(n, std::nullopt);
    for (size_t i = 0; i < n; ++i) {
        if (!r.isHazer[i] || !r.firstOfID[i]) {
            w.haze[i].reset();
            continue;
        }
        const HazerLevel level = fixtures[i].held ? HazerLevel{0, 0} : atmosphere.levels(fixtures[i].id, t);
        w.haze[i] = DMXRenderer::Haze{level.output, level.fan};
    }
    const AtmosphereStatus atmosphereStatus = atmosphere.status(t);
    guard.unlock();
    if (autoOff) qCInfo(lcEngine) << "haze off: the auto-off time passed";

    if (w.renderRig != data) prepareRender(w, data);
    Frame& frame = w.building;
    FrameWork::Keys& keys = w.buildingKeys;
    if (keys.rig != data) {
        keyWith(frame.universes, w.universeNumbers);
        for (auto& [number, bytes] : frame.universes) bytes.resize(512);
        keyWith(frame.emissions, w.renderedIDs);
        pointByIndex(frame.emissions, r, keys.emissions);
        keys.rig = data;
        keys.preview = false;
    }
    const bool previewRendered = blind && !w.renderedIDs.empty();
    if (!previewRendered) {
        frame.previewEmissions.reset();
        keys.preview = false;
    } else if (!keys.preview || !frame.previewEmissions) {
        if (!frame.previewEmissions) frame.previewEmissions.emplace();
        keyWith(*frame.previewEmissions, w.renderedIDs);
        pointByIndex(*frame.previewEmissions, r, keys.previewEmissions);
        keys.preview = true;
    }
    for (size_t u = 0; u < w.universes.size(); ++u) {
        w.universes[u].fill(0);
        w.written[u].reset();
        w.overlapped[u].reset();
    }

    for (size_t i = 0; i < n; ++i) {
        if (!w.plans[i]) continue;
        // Only intensity takes the master: colours, haze and fan stay as they are.
        FixtureState& s = *w.liveByIndex[i];
        const double own = s.intensity;
        s.intensity *= master;
        const auto values = w.renderer.render(*w.plans[i], s, w.patches[i], w.haze[i], *keys.emissions[i]);
        s.intensity = own;
        if (const int u = w.universeSlot[i]; u >= 0)
            DMXRenderer::place(values, fixtures[i].address, w.universes[size_t(u)], w.written[size_t(u)],
                               w.overlapped[size_t(u)]);
        if (!previewRendered) continue;
        // Only the preview's emission is kept; its bytes go nowhere.
        if (r.isLightless[i]) {
            w.renderer.render(*w.plans[i], darkState, w.patches[i], w.haze[i], *keys.previewEmissions[i]);
        } else {
            FixtureState& p = *w.previewByIndex[i];
            const double previewOwn = p.intensity;
            p.intensity *= master;
            w.renderer.render(*w.plans[i], p, w.patches[i], w.haze[i], *keys.previewEmissions[i]);
            p.intensity = previewOwn;
        }
    }

    frame.overlaps.clear();
    size_t u = 0;
    for (auto& [number, bytes] : frame.universes) {
        std::memcpy(bytes.data(), w.universes[u].data(), 512);
        if (w.overlapped[u].any()) {
            std::set<int>& addresses = frame.overlaps[number];
            for (size_t slot = 0; slot < 512; ++slot)
                if (w.overlapped[u].test(slot)) addresses.insert(int(slot) + 1);
        }
        ++u;
    }

    output_.send(frame.universes, t);
    assignKeepingStorage(lastUniverses_, frame.universes);
    if (w.hazeOffChanged) {
        hazeOff_ = w.hazeOff;
        w.hazeOffChanged = false;
    }
    DMXOutput::Status status = output_.status();

    frame.beats = beat.beats(t);
    frame.bpm = beat.bpm;
    frame.source = beat.source;
    frame.fadeProgress = fadeProgress;
    frame.output = std::move(status);
    frame.atmosphere = atmosphereStatus;
    frame.screens = std::move(screens);
    frame.previewScreens = std::move(previewScreens);
    frame.screenReadings = w.readings;

    guard.lock();
    std::swap(latest_, frame);
    guard.unlock();
    std::swap(w.buildingKeys, w.latestKeys);
}

}  // namespace lumora
