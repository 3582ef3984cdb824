#include "engine/LightingEngine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <set>

#include "engine/DarkMoves.h"
#include "engine/EngineFrameWork.h"
#include "engine/EngineLayerBuilder.h"
#include "engine/EngineLog.h"
#include "engine/EngineRigData.h"
#include "engine/RenderInput.h"
#include "engine/RenderPlan.h"
#include "engine/RenderSteps.h"
#include "engine/StateWalk.h"
#include "model/core/AssignKeepingStorage.h"

namespace lumora {

namespace {

using RigData = LightingEngine::RigData;
using FrameWork = LightingEngine::FrameWork;

bool keyBefore(int a, int b) { return a < b; }
bool keyBefore(const QUuid& a, const QUuid& b) { return idBefore(a, b); }

// Gives `map` exactly the ascending `keys`, keeping the entries it already has (and their storage).
template <class Map, class Key>
void keyWith(Map& map, const std::vector<Key>& keys) {
    auto it = map.begin();
    for (const Key& key : keys) {
        if (it != map.end() && it->first == key) {
            ++it;
            continue;
        }
        while (it != map.end() && keyBefore(it->first, key)) it = map.erase(it);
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
        while (it != map.end() && idBefore(it->first, id)) ++it;
        if (it != map.end() && it->first == id) out[index] = &it->second;
    }
}

std::vector<QUuid> rigIDs(const RigData& data) {
    std::vector<QUuid> ids;
    ids.reserve(data.byID.size());
    for (size_t index : data.byID) ids.push_back(data.rig.fixtures[index].id);
    return ids;
}

void followLeaders(const RigData& r, const std::vector<size_t>& followers, std::vector<FixtureState*>& byIndex) {
    // A leader is a fixture of the rig, so it always has a state here.
    for (size_t i : followers)
        if (byIndex[i]) *byIndex[i] = *byIndex[size_t(r.leaderIndex[i])];
}

// DMXRenderer::place() without its marks: the same bytes in the same slots, later wins.
void placeInto(std::span<const uint8_t> values, int address, DMXRenderer::Universe& universe) {
    const int64_t first = int64_t(address) - 1;
    if (first >= 0 && first + int64_t(values.size()) <= 512) {
        // Wholly inside the universe, as every sound patch is.
        copyBytes(universe.data() + first, values.data(), values.size());
        return;
    }
    for (size_t k = 0; k < values.size(); ++k) {
        const int64_t slot = first + int64_t(k);
        if (slot >= 0 && slot <= 511) universe[size_t(slot)] = values[k];
    }
}

// DMXRenderer::place()'s marks of `count` bytes from a 1-based address.
void markPlaced(size_t count, int address, FrameWork::SlotMarks& written, FrameWork::SlotMarks& overlapped) {
    const int64_t first = int64_t(address) - 1;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(first + int64_t(count), 512);
    if (from < to) written.mark(size_t(from), size_t(to - from), overlapped);
}

bool sameHaze(const std::optional<DMXRenderer::Haze>& a, const std::optional<DMXRenderer::Haze>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (renderinput::same(a->output, b->output) && renderinput::same(a->fan, b->fan)));
}

}  // namespace

bool FrameWork::SlotMarks::any() const {
    uint64_t all = 0;
    for (const uint64_t w : words) all |= w;
    return all != 0;
}

void FrameWork::SlotMarks::mark(size_t first, size_t count, SlotMarks& twice) {
    const size_t end = first + count;
    for (size_t w = first / 64; w * 64 < end; ++w) {
        const size_t lo = std::max(first, w * 64) - w * 64;
        const size_t hi = std::min(end, w * 64 + 64) - w * 64;  // 1...64
        const uint64_t bits = (hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1) & ~((uint64_t(1) << lo) - 1);
        twice.words[w] |= words[w] & bits;
        words[w] |= bits;
    }
}

// The live states are keyed by every id of fixtureIDs(): anew only when the rig or the look changed.
// Notes which states the frame writes again after filling them; the look and the rig decide that.
void FrameWork::keyLiveStates(const LightingEngine& engine, const std::shared_ptr<const RigData>& data) {
    if (liveKeyed && liveRig == data && liveTarget == engine.targetGeneration) return;
    const RigData& r = *data;
    const std::vector<QUuid> ids = engine.sortedFixtureIDs();
    keyWith(live, ids);
    pointByIndex(live, r, liveByIndex);
    // The map's entries stay where they are until it is keyed again.
    findEffectTargets(engine.target_.effects, live, r.cellCounts, liveEffects);
    liveRig = data;
    liveTarget = engine.targetGeneration;
    liveKeyed = true;
    liveNotes.clear();

    // Ids mostly come in ascending runs: the place after the last one found is tried first.
    size_t next = 0;
    const auto placeOf = [&](const QUuid& id) {
        if (next < ids.size() && sameId(ids[next], id)) return int(next++);
        const auto before = [](const QUuid& a, const QUuid& b) { return idBefore(a, b); };
        const auto it = std::lower_bound(ids.begin(), ids.end(), id, before);
        if (it == ids.end() || !sameId(*it, id)) return -1;
        next = size_t(it - ids.begin()) + 1;
        return int(next - 1);
    };
    const size_t n = r.rig.fixtures.size();
    livePosition.assign(n, -1);
    liveIndex.assign(ids.size(), -1);
    for (size_t index : r.byID) {
        livePosition[index] = placeOf(r.rig.fixtures[index].id);
        if (livePosition[index] >= 0) liveIndex[size_t(livePosition[index])] = int(index);
    }
    settling.clear();
    following.clear();
    hazing.clear();
    for (size_t i = 0; i < n; ++i) {
        if (r.firstOfID[i] && r.profiles[i] && (r.isLightless[i] || r.rig.fixtures[i].held)) settling.push_back(i);
        if (r.leaderIndex[i] >= 0) following.push_back(i);
        if (r.isHazer[i] && r.firstOfID[i]) hazing.push_back(i);
    }
    using Footprint = FillNotes::Footprint;
    std::vector<uint8_t>& touched = liveNotes.touched;
    std::vector<uint8_t>& footprint = liveNotes.footprint;
    std::vector<uint8_t>& aimOnly = liveNotes.aimOnly;
    touched.assign(ids.size(), 0);
    footprint.assign(ids.size(), 0);
    aimOnly.assign(ids.size(), 1);
    // `writes`: Footprint bits of what is written from what was there; `aiming`: all it writes is
    // where the fixture points.
    const auto touch = [&](const QUuid& id, uint8_t writes, bool aiming) {
        if (const int at = placeOf(id); at >= 0) {
            touched[size_t(at)] = 1;
            footprint[size_t(at)] |= writes;
            if (!aiming) aimOnly[size_t(at)] = 0;
        }
    };
    // What an effect writes of its fixtures' states from what it reads there. A colour effect and
    // a position effect set what they write whatever it held, the same fields every frame: run
    // again over what they left, they leave the same, and nothing of theirs needs giving back.
    const auto writesOf = [](const LightEffect& e) -> uint8_t {
        using K = LightEffect::Kind;
        const bool pixels = e.pixels.value_or(false) && isDimmerOrColor(e.kind);
        switch (e.kind) {
        case K::circle: case K::panSweep: case K::tiltSweep: return Footprint::aim;
        case K::dimmer: return pixels ? Footprint::whole : Footprint::level;
        case K::strobeHit: return Footprint::level;
        case K::colorStep: case K::colorFade: case K::rainbow: case K::position: return 0;
        }
        return Footprint::whole;
    };
    // Whether all an effect writes is where its fixtures point.
    const auto aims = [](const LightEffect& e) {
        using K = LightEffect::Kind;
        return e.kind == K::circle || e.kind == K::panSweep || e.kind == K::tiltSweep || e.kind == K::position;
    };
    // Effects of the look and of the one it fades from; every effect, running or not.
    for (const LightEffect& e : engine.target_.effects)
        for (const QUuid& id : e.fixtureIDs) touch(id, writesOf(e), aims(e));
    if (engine.effectsFrom_)
        for (const LightEffect& e : *engine.effectsFrom_)
            for (const QUuid& id : e.fixtureIDs) touch(id, Footprint::whole, false);
    for (const auto& [id, point] : r.rig.screenPoints) touch(id, Footprint::whole, false);
    const auto touchIndex = [&](size_t index, uint8_t writes, bool aiming) {
        if (const int at = livePosition[index]; at >= 0) {
            touched[size_t(at)] = 1;
            footprint[size_t(at)] |= writes;
            if (!aiming) aimOnly[size_t(at)] = 0;
        }
    };
    for (size_t index : settling) touchIndex(index, Footprint::whole, false);
    // A leader's state is read for its followers: it must be made, and stay as made.
    for (size_t index : following) {
        touchIndex(index, Footprint::whole, false);
        touchIndex(size_t(r.leaderIndex[index]), 0, true);
    }
}

// Fixtures without light show dark, disabled fixtures their held look fading out, followers their
// leader.
void FrameWork::settleFixtures(const LightingEngine& engine, const RigData& r, double t) {
    const auto& fixtures = r.rig.fixtures;
    for (size_t i : settling) {
        const PatchedFixture& f = fixtures[i];
        FixtureState& s = *liveByIndex[i];
        if (r.isLightless[i]) {
            s = darkState;
        } else if (f.held) {
            const auto fade = engine.disabling_.find(f.id);
            const double level = fade == engine.disabling_.end() ? 0 : f.held->intensity * (1 - fade->second.eased(t));
            s = DMXRenderer::dimmedState(*f.held, *r.profiles[i], DMXRenderer::Patch::of(f), level);
        }
    }
    followLeaders(r, following, liveByIndex);
}

// The Blind look's states; disabled fixtures preview what they really show. Gives its screen layers.
std::vector<ScreenLayer> FrameWork::previewLook(const LightingEngine& engine, const std::shared_ptr<const RigData>& data,
                                                double t) {
    const RigData& r = *data;
    if (previewRig != data) {
        keyWith(previewStates, rigIDs(r));
        pointByIndex(previewStates, r, previewByIndex);
        previewRig = data;
    }
    engine.fillBlindStates(*engine.preview, t, previewStates);
    for (size_t i = 0; i < r.rig.fixtures.size(); ++i)
        if (r.firstOfID[i] && r.rig.fixtures[i].held) *previewByIndex[i] = *liveByIndex[i];
    followLeaders(r, following, previewByIndex);
    return engine.layersOf(engine.preview->backdrops);
}

void FrameWork::takeHazeLevels(const LightingEngine& engine, const RigData& r, double t) {
    const auto& fixtures = r.rig.fixtures;
    if (hazeRig != liveRig || haze.size() != fixtures.size()) {
        haze.assign(fixtures.size(), std::nullopt);
        hazeRig = liveRig;
    }
    for (size_t i : hazing) {
        const HazerLevel level = fixtures[i].held ? HazerLevel{0, 0} : engine.atmosphere.levels(fixtures[i].id, t);
        haze[i] = DMXRenderer::Haze{level.output, level.fan};
    }
}

// The tables the render needs of a rig, made once per rig.
void FrameWork::prepareRender(const std::shared_ptr<const RigData>& data) {
    if (renderRig == data) return;
    const RigData& r = *data;
    const auto& fixtures = r.rig.fixtures;
    const size_t n = fixtures.size();
    renderRig = data;
    plans.assign(n, nullptr);
    patches.assign(n, DMXRenderer::Patch{});
    placements.assign(n, Placement{});
    std::set<int> numbers;
    for (size_t i = 0; i < n; ++i) {
        if (!r.firstOfID[i] || !r.profiles[i]) continue;
        plans[i] = renderer.plan(*r.profiles[i], fixtures[i].mode);
        patches[i] = DMXRenderer::Patch::of(fixtures[i]);
        // A follower listens to its leader's address and writes nothing.
        if (r.leaderIndex[i] < 0) numbers.insert(fixtures[i].universe);
    }
    universeNumbers.assign(numbers.begin(), numbers.end());
    universes.assign(universeNumbers.size(), DMXRenderer::Universe{});
    written.assign(universeNumbers.size(), {});
    overlapped.assign(universeNumbers.size(), {});
    hazeOff.clear();
    for (size_t i = 0; i < n; ++i) {
        if (!plans[i] || r.leaderIndex[i] >= 0) continue;
        const PatchedFixture& f = fixtures[i];
        placements[i] = {
            int(std::lower_bound(universeNumbers.begin(), universeNumbers.end(), f.universe) - universeNumbers.begin()),
            f.address};
        if (!r.isHazer[i]) continue;
        for (const DMXRenderer::OffSlot& off : DMXRenderer::hazerOffSlots(*r.profiles[i], patches[i])) {
            const int64_t slot = int64_t(f.address) - 1 + off.slot;
            if (slot >= 0 && slot <= 511) hazeOff[f.universe].push_back({int(slot), off.off});
        }
    }
    renderedIDs.clear();
    for (size_t index : r.byID)
        if (plans[index]) renderedIDs.push_back(fixtures[index].id);
    renderings.assign(n, Rendering{});
    placedSize.assign(n, 0);
    marksMade = false;
    twin.assign(n, -1);
    kind.assign(n, -1);
    // Bit for bit: two patches that compare equal but differ in a 0's sign render apart.
    using Key = std::tuple<const RenderPlan*, QString, bool, bool, uint64_t, uint64_t, bool, uint64_t>;
    std::map<Key, int> kinds;
    std::vector<int> lastOfKind;  // by kind: the last fixture of it so far, in rig order
    for (size_t i = 0; i < n; ++i) {
        if (!plans[i]) continue;
        const DMXRenderer::Patch& p = patches[i];
        const Key key{plans[i].get(), p.mode, p.invertPan, p.invertTilt, std::bit_cast<uint64_t>(p.restPan),
                      std::bit_cast<uint64_t>(p.restTilt), p.beamAngle.has_value(),
                      p.beamAngle ? std::bit_cast<uint64_t>(*p.beamAngle) : 0};
        const auto [at, added] = kinds.try_emplace(key, int(kinds.size()));
        kind[i] = at->second;
        if (added) lastOfKind.push_back(-1);
        // The nearest fixture before it of its kind.
        twin[i] = std::exchange(lastOfKind[size_t(kind[i])], int(i));
    }
    renderer.dropUnusedPlans();
    hazeOffChanged = true;
}

// Keys the frame being built for the rig, and finds where each fixture's emissions go.
void FrameWork::keyFrame(const std::shared_ptr<const RigData>& data, bool previewRendered) {
    Keys& keys = buildingKeys;
    if (keys.rig != data) {
        keyWith(building.universes, universeNumbers);
        for (auto& [number, bytes] : building.universes) bytes.resize(512);
        keyWith(building.emissions, renderedIDs);
        pointByIndex(building.emissions, *data, keys.emissions);
        keys.emissionGenerations.assign(keys.emissions.size(), 0);
        keys.rig = data;
        keys.preview = false;
    }
    if (!previewRendered) {
        building.previewEmissions.reset();
        keys.preview = false;
    } else if (!keys.preview || !building.previewEmissions) {
        if (!building.previewEmissions) building.previewEmissions.emplace();
        keyWith(*building.previewEmissions, renderedIDs);
        pointByIndex(*building.previewEmissions, *data, keys.previewEmissions);
        keys.previewDrawn.assign(keys.previewEmissions.size(), std::nullopt);
        keys.preview = true;
    }
}

bool FrameWork::madeFrom(const Rendering& made, const FixtureState& s, bool butAim) {
    const auto same = [&](const FixtureState& input) {
        return butAim ? sameRenderInputButAim(input, s) : sameRenderInput(input, s);
    };
    if (made.stateKept) return same(made.state);
    if (!(made.generation > frameStart)) return false;
    // Made this frame from a live state that has not changed since: that state with the master.
    FixtureState& input = *liveByIndex[size_t(&made - renderings.data())];
    const double own = input.intensity;
    input.intensity *= frameMaster;
    const bool alike = same(input);
    input.intensity = own;
    return alike;
}

// Fixture i's bytes and emission for state `s`: last frame's when its input is the same, those of
// a fixture before it when their inputs are the same, else rendered now.
const FrameWork::Rendering& FrameWork::renderingOf(size_t i, const FixtureState& s, bool twinButAimKnown,
                                                    uint64_t restoredSince, bool ownButAimKnown) {
    Rendering& done = renderings[i];
    const Rendering* made = madeFor(i);
    // Its own rendering is compared once: the same but for the aim, it is re-aimed below.
    const bool own = made == &done;
    const bool ownButAim =
        own && sameHaze(done.haze, haze[i]) && ((ownButAimKnown && done.stateKept) || madeFrom(done, s, true));
    if (own ? ownButAim && renderinput::same(done.state.pan, s.pan) && renderinput::same(done.state.tilt, s.tilt)
            : made && sameHaze(made->haze, haze[i]) && madeFrom(*made, s, false)) {
        if (own) {
            done.streak = 0;
            done.restoredSince = restoredSince;
        }
        return *made;
    }
    // The twin's rendering is compared once too: aimed alike first, the cheap part.
    const Rendering* twinMade = twin[i] >= 0 ? madeFor(size_t(twin[i])) : nullptr;
    const FixtureState* twinInput = twinMade ? inputOf(*twinMade) : nullptr;
    const bool twinAimed =
        twinInput && renderinput::same(twinInput->pan, s.pan) && renderinput::same(twinInput->tilt, s.tilt);
    const auto twinButAim = [&] {
        return sameHaze(twinMade->haze, haze[i]) && (twinButAimKnown || madeFrom(*twinMade, s, true));
    };
    if (twinAimed && twinButAim()) return borrow(i, *twinMade);
    // Its own state is kept unless its own rendering was just made anew from a changed input too.
    const auto keep = [&] {
        done.streak = own ? done.streak + 1 : 0;
        done.stateKept = done.streak < 2 || done.streak % 8 == 0;
        if (done.stateKept) done.state = s;
    };
    if (ownButAim && s.raw.empty()) {
        // A moving head running a position effect: only where it points changes, and the rest of
        // the state is the same bit for bit.
        reaimBytes(*plans[i], s, patches[i], done.bytes);
        DMXRenderer::aimEmission(*plans[i], s, patches[i], done.emission);
        done.state.pan = s.pan;
        done.state.tilt = s.tilt;
        done.streak = 0;
    } else if (twinInput && !twinAimed && s.raw.empty() && twinButAim()) {
        // Heads of a kind under a position effect, each a step along it: the twin's bytes and
        // emission, pointed anew. The twin has the same plan and patch.
        assignBytes(done.bytes, twinMade->bytes);
        reaimBytes(*plans[i], s, patches[i], done.bytes);
        assignEmission(done.emission, twinMade->emission);
        DMXRenderer::aimEmission(*plans[i], s, patches[i], done.emission);
        keep();
    } else {
        const auto values = renderer.render(*plans[i], s, patches[i], haze[i], done.emission);
        assignBytes(done.bytes, values);
        keep();
    }
    done.haze = haze[i];
    done.borrowed = -1;
    done.restoredSince = restoredSince;
    done.generation = ++renderingsMade;
    return done;
}

// Renders every fixture in rig order into fresh universes; the later fixture wins a shared slot.
void FrameWork::render(const RigData& r, double master, bool previewRendered) {
    for (size_t u = 0; u < universes.size(); ++u) universes[u].fill(0);
    // Which slots are written, and which twice, holds while the rig and each fixture's byte count do.
    bool remark = !marksMade;
    Keys& keys = buildingKeys;
    const FillNotes& notes = liveNotes;
    const bool noted = notes.kept.size() == liveIndex.size() && notes.touched.size() == liveIndex.size() &&
                       notes.deferred.size() == liveIndex.size() && notes.aimOnly.size() == liveIndex.size() &&
                       notes.restorable.size() == liveIndex.size() && notes.restoredSince.size() == liveIndex.size() &&
                       livePosition.size() == plans.size();
    const bool sameMaster = std::bit_cast<uint64_t>(master) == renderedMaster;
    frameStart = renderingsMade;
    frameMaster = master;
    // The tables the loop reads, in locals: a byte written into a universe could alias any of them
    // as far as the compiler knows, and would have them read afresh for every fixture.
    const size_t count = plans.size();
    const std::shared_ptr<const RenderPlan>* const planOf = plans.data();
    const int* const positionOf = livePosition.data();
    const uint8_t* const touched = notes.touched.data();
    const uint8_t* const kept = notes.kept.data();
    const int* const copiedFrom = notes.copiedFrom.data();
    const uint8_t* const deferred = notes.deferred.data();
    const int* const madeFromAt = notes.madeFrom.data();
    const int* const indexAt = liveIndex.data();
    const int* const kindOf = kind.data();
    const int* const twinOf = twin.data();
    const uint8_t* const aimOnly = notes.aimOnly.data();
    const uint8_t* const restorable = notes.restorable.data();
    const uint64_t* const restoredSince = notes.restoredSince.data();
    const std::optional<DMXRenderer::Haze>* const hazeOf = haze.data();
    Rendering* const rendering = renderings.data();
    const Placement* const placing = placements.data();
    size_t* const placed = placedSize.data();
    uint64_t* const emissionGeneration = keys.emissionGenerations.data();
    DMXRenderer::Emission* const* const emissionOf = keys.emissions.data();
    DMXRenderer::Universe* const universe = universes.data();
    // madeFor() over the locals.
    const auto shownBy = [rendering](size_t i) -> const Rendering* {
        const Rendering& own = rendering[i];
        if (own.borrowed < 0) return own.generation != 0 ? &own : nullptr;
        const Rendering& from = rendering[size_t(own.borrowed)];
        return from.generation == own.borrowedGeneration ? &from : nullptr;
    };
    for (size_t i = 0; i < count; ++i) {
        if (!planOf[i]) continue;
        const Rendering* known = nullptr;
        int deferredFrom = -1;  // the place in `live` the fill left this state to be copied from
        if (noted) {
            if (const int at = positionOf[i]; at >= 0 && !touched[size_t(at)]) {
                if (sameMaster && kept[size_t(at)]) {
                    // Its state is last frame's, and so is its rendering.
                    if (const Rendering* made = shownBy(i); made && sameHaze(made->haze, hazeOf[i])) known = made;
                } else if (const int from = copiedFrom[size_t(at)]; from >= 0 && !touched[size_t(from)]) {
                    // A fixture before it in the rig, given the same state, that renders alike:
                    // rendered already this frame.
                    if (const int k = indexAt[size_t(from)]; k >= 0 && size_t(k) < i && kindOf[k] == kindOf[i])
                        if (const Rendering* other = shownBy(size_t(k)); other && sameHaze(other->haze, hazeOf[i])) {
                            Rendering& own = rendering[i];
                            own.borrowed = int(other - rendering);
                            own.borrowedGeneration = other->generation;
                            known = other;
                        }
                }
                if (!known && deferred[size_t(at)]) deferredFrom = madeFromAt[size_t(at)];
            }
        }
        if (!known) {
            // Copied from the entry before, its twin's, and since written by either only where they
            // point: the two differ there alone. The twin, written after the fill, was rendered
            // from its state this frame.
            const int at = noted ? positionOf[i] : -1;
            const bool twinButAim = at > 0 && copiedFrom[size_t(at)] == at - 1 && touched[size_t(at)] &&
                                    touched[size_t(at) - 1] && aimOnly[size_t(at)] && aimOnly[size_t(at) - 1] &&
                                    twinOf[i] >= 0 && indexAt[size_t(at) - 1] == twinOf[i];
            // Holding its source but where it points, as it did when its own rendering was made or
            // found alike, under the same master: the two differ there alone.
            const uint64_t since = at >= 0 && restorable[size_t(at)] ? restoredSince[size_t(at)] : 0;
            const bool ownButAim = since != 0 && sameMaster && aimOnly[size_t(at)] && rendering[i].restoredSince == since;
            FixtureState& s = *liveByIndex[i];
            if (deferredFrom >= 0) s = *notes.entries[size_t(deferredFrom)];
            // Only intensity takes the master: colours, haze and fan stay as they are.
            const double own = s.intensity;
            s.intensity *= master;
            known = &renderingOf(i, s, twinButAim, since, ownButAim);
            s.intensity = own;
        }
        const Rendering& done = *known;
        if (emissionGeneration[i] != done.generation) {
            assignEmission(*emissionOf[i], done.emission);
            emissionGeneration[i] = done.generation;
        }
        if (const Placement at = placing[i]; at.universe >= 0) {
            placeInto(done.bytes, at.address, universe[size_t(at.universe)]);
            if (placed[i] != done.bytes.size()) {
                placed[i] = done.bytes.size();
                remark = true;
            }
        }
        if (!previewRendered) continue;
        // Only the preview's emission is kept; its bytes go nowhere.
        FixtureState& p = r.isLightless[i] ? lightlessState : *previewByIndex[i];
        const double previewOwn = p.intensity;
        p.intensity *= master;
        std::optional<FixtureState>& drawn = keys.previewDrawn[i];
        if (!drawn || !sameRenderInputButAim(*drawn, p)) {
            renderer.renderEmission(*plans[i], p, patches[i], *keys.previewEmissions[i]);
            drawn = p;
        } else if (!renderinput::same(drawn->pan, p.pan) || !renderinput::same(drawn->tilt, p.tilt)) {
            // A moving head running a position effect: only where it points changes.
            DMXRenderer::aimEmission(*plans[i], p, patches[i], *keys.previewEmissions[i]);
            drawn->pan = p.pan;
            drawn->tilt = p.tilt;
        }
        p.intensity = previewOwn;
    }
    renderedMaster = std::bit_cast<uint64_t>(master);
    if (remark) {
        for (size_t u = 0; u < universes.size(); ++u) {
            written[u].clear();
            overlapped[u].clear();
        }
        for (size_t i = 0; i < plans.size(); ++i)
            if (const Placement at = placements[i]; plans[i] && at.universe >= 0)
                markPlaced(placedSize[i], at.address, written[size_t(at.universe)], overlapped[size_t(at.universe)]);
        marksMade = true;
    }
}

// Copies the rendered universes into the frame and notes the addresses written twice.
void FrameWork::layUniverses() {
    building.overlaps.clear();
    size_t u = 0;
    for (auto& [number, bytes] : building.universes) {
        std::memcpy(bytes.data(), universes[u].data(), 512);
        if (overlapped[u].any()) {
            std::set<int>& addresses = building.overlaps[number];
            for (size_t slot = 0; slot < 512; ++slot)
                if (overlapped[u].test(slot)) addresses.insert(int(slot) + 1);
        }
        ++u;
    }
}

void LightingEngine::tick(double t) { tick(t, false); }

void LightingEngine::tick(double t, bool timed) {
    FrameWork& w = *work;
    std::unique_lock guard(lock);
    const std::optional<double> fadeProgress = advanceFades(t);
    ScreensNow screens = screensNow(t);
    const std::shared_ptr<const RigData> data = rigData;
    w.keyLiveStates(*this, data);
    fillTargetStates(t, w.live, &w.liveNotes);
    applyEffectsAt(t, w.live, &w.base, &w.liveEffects);
    colorFromScreens(w.live, screens.layers, screens.from, screens.progress, t, &w.readings);
    w.settleFixtures(*this, *data, t);
    const bool blind = preview.has_value();
    std::optional<std::vector<ScreenLayer>> previewScreens;
    if (blind) previewScreens = w.previewLook(*this, data, t);
    const double master = blackout ? 0 : grandMaster;
    const BeatClock beat = clock;
    const bool autoOff = atmosphere.autoOffIfDue(t);
    w.takeHazeLevels(*this, *data, t);
    const AtmosphereStatus atmosphereStatus = atmosphere.status(t);
    // What changes the frame with time alone; colours from the screens follow what they play.
    const RigData& rigNow = *data;
    const bool moving = fadeProgress.has_value() || !target_.effects.empty() || preview.has_value() ||
                        atmosphere.mode != HazeMode::off || !rigNow.rig.screenPoints.empty() ||
                        !rigNow.rig.screenCellPoints.empty();
    Inputs& inputs = w.inputs;
    takeInputs(inputs);
    std::optional<LookState> retired = std::exchange(retired_, std::nullopt);
    guard.unlock();
    retired.reset();
    if (autoOff) qCInfo(lcEngine) << "haze off: the auto-off time passed";

    w.prepareRender(data);
    const bool previewRendered = blind && !w.renderedIDs.empty();
    w.keyFrame(data, previewRendered);
    w.render(*data, master, previewRendered);
    w.layUniverses();
    Frame& frame = w.building;
    output_.send(frame.universes, t);
    assignKeepingStorage(lastUniverses_, frame.universes);
    if (w.hazeOffChanged) {
        hazeOff_ = w.hazeOff;
        w.hazeOffChanged = false;
    }
    // Into the frame built two frames ago, whose storage it reuses.
    output_.statusInto(frame.output);

    frame.beats = beat.beats(t);
    frame.bpm = beat.bpm;
    frame.source = beat.source;
    frame.fadeProgress = fadeProgress;
    frame.atmosphere = atmosphereStatus;
    frame.screens = std::move(screens);
    frame.previewScreens = std::move(previewScreens);
    frame.screenReadings = w.readings;

    const OutputSettings& sending = output_.settings();
    const bool sends = sending.enabled && !sending.universes.empty();

    guard.lock();
    std::swap(latest_, frame);
    const bool moved = moving || framesMoving_ || !(frameInputs_ == inputs);
    std::swap(frameInputs_, inputs);
    // Idle only when nothing changed while this frame was made; a change after this is seen by
    // the lock as it is let go.
    const bool idle = timed && !sends && !moving && sameInputs(frameInputs_);
    if (idle)
        queue_.delayTimer(EngineQueue::Clock::now() + std::chrono::duration_cast<EngineQueue::Clock::duration>(
                                                            std::chrono::duration<double>(idleInterval)));
    idling_.store(idle, std::memory_order_relaxed);
    guard.unlock();
    framesMoving_ = moving;
    std::swap(w.buildingKeys, w.latestKeys);
    if (moved) {
        frameMoves_.fetch_add(1, std::memory_order_release);
        std::map<const void*, std::function<void()>> due;
        {
            std::lock_guard hold(ringsLock);
            due.swap(rings);
        }
        for (auto& [key, ring] : due) ring();
    }
}

}  // namespace lumora
