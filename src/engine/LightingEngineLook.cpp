#include "engine/LightingEngine.h"

#include <algorithm>
#include <array>

#include "engine/DarkMoves.h"
#include "engine/EffectEvaluator.h"
#include "engine/EngineFrameWork.h"
#include "engine/EngineLayerBuilder.h"
#include "engine/EngineRigData.h"
#include "engine/RenderInput.h"
#include "engine/StateInterpolation.h"
#include "engine/StateWalk.h"
#include "model/core/AssignKeepingStorage.h"

namespace lumora {

namespace {

RGB mix(const RGB& from, const RGB& to, double p) {
    return {from.r + (to.r - from.r) * p, from.g + (to.g - from.g) * p, from.b + (to.b - from.b) * p};
}

RGB limited(const RGB& c) { return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)}; }

bool sameSourceState(const FixtureState* x, const FixtureState* y) { return x == y || (x && y && sameRenderInput(*x, *y)); }

// Whether two fixtures fade alike: the same fades, faded from the same state.
bool sameFades(const LightingEngine::FadeGroups* ga, const LightingEngine::FadeGroups* gb) {
    using renderinput::same;
    const auto sameState = sameSourceState;
    if (!ga || !gb) return !ga && !gb;
    if (ga == gb) return true;
    if (ga->size() != gb->size()) return false;
    // A fixture's groups mostly share one state faded from, and fixtures that showed the same
    // state share it too: each pair of states is compared once.
    const FixtureState* fromA = nullptr;
    const FixtureState* fromB = nullptr;
    for (auto x = ga->begin(), y = gb->begin(); x != ga->end(); ++x, ++y) {
        const LightingEngine::Fade& f = x->second;
        const LightingEngine::Fade& g = y->second;
        if (x->first != y->first || !same(f.start, g.start) || !same(f.duration, g.duration) || f.retarget != g.retarget)
            return false;
        if (f.from.get() == fromA && g.from.get() == fromB) continue;
        if (!sameState(f.from.get(), g.from.get())) return false;
        fromA = f.from.get();
        fromB = g.from.get();
    }
    return true;
}

}  // namespace

std::vector<ScreenLayer> LightingEngine::layersOf(const std::vector<Backdrop>& backdrops) const {
    if (!layerBuilder) return {};
    return layerBuilder->engineLayers(backdrops, rigData->rig.screens.canvases);
}

void LightingEngine::fillTargetStates(double t, States& states, FillNotes* kept) const {
    // Without notes from an earlier frame, this call's own.
    FillNotes own;
    FillNotes& notes = kept ? *kept : own;
    const size_t n = states.size();
    // The maps the states come from are walked once per keying, not per frame.
    if (notes.entries.size() != n) {
        notes.ids.clear();
        notes.entries.clear();
        notes.sources.clear();
        notes.moves.clear();
        notes.groupsKnown = false;
        IdWalk targets(target_.states);
        IdWalk defaultStates(rigData->defaults);
        IdWalk moves(prepositions_);
        for (auto& [id, s] : states) {
            const FixtureState* source = targets.find(id);
            if (!source) source = defaultStates.find(id);
            notes.ids.push_back(&id);
            notes.entries.push_back(&s);
            notes.sources.push_back(source);
            notes.moves.push_back(moves.find(id));
        }
    }
    if (!notes.groupsKnown || notes.groupsFor != fadesGeneration || notes.groups.size() != n) {
        notes.groups.clear();
        IdWalk running(fades_);
        for (auto& [id, s] : states) notes.groups.push_back(running.find(id));
        // Whether each fixture fades as the one before: compared once while the fades stay.
        notes.fadesAlike.assign(n, 0);
        for (size_t at = 1; at < n; ++at) notes.fadesAlike[at] = sameFades(notes.groups[at], notes.groups[at - 1]);
        notes.groupsFor = fadesGeneration;
        notes.groupsKnown = true;
        // A fade that began or ended since: no entry is known to hold its source.
        notes.restorable.assign(n, 0);
    }
    const bool aimsAlongFloor = rigData->rig.stage.has_value();
    // Fixtures of a kind mostly lie next to each other, share their look and fade together: a
    // fixture whose state and fades are those of the one before takes its result. Whether a
    // state is that of the one before holds as long as the look and the keys do.
    const bool known = notes.alike.size() == n;
    if (!known) notes.alike.assign(n, 0);
    // A state with nothing faded into it and nothing written over it afterwards is, while the look
    // and the keys hold, the same frame after frame: it is left as it is. The effects' cross-fade
    // writes over every state.
    const bool noted = notes.touched.size() == n;
    const bool keep = noted && notes.plain.size() == n && !effectsFrom_;
    if (notes.plain.size() != n) notes.plain.assign(n, 0);
    // The effects' cross-fade writes over every state, and no entry holds its source after it.
    const bool footprinted = noted && notes.footprint.size() == n && !effectsFrom_;
    if (notes.restorable.size() != n || effectsFrom_) notes.restorable.assign(n, 0);
    if (notes.restoredSince.size() != n) notes.restoredSince.assign(n, 0);
    const uint64_t fill = ++notes.fills;
    notes.kept.assign(n, 0);
    notes.copiedFrom.assign(n, -1);
    notes.deferred.assign(n, 0);
    notes.madeFrom.assign(n, -1);
    // The notes in locals: a byte written into them could alias any of their tables as far as the
    // compiler knows, and would have them read afresh for every entry.
    FixtureState* const* const entryOf = notes.entries.data();
    const FixtureState* const* const sourceOf = notes.sources.data();
    const FixtureState* const* const moveOf = notes.moves.data();
    const FadeGroups* const* const groupsOf = notes.groups.data();
    const QUuid* const* const idOf = notes.ids.data();
    uint8_t* const alikeTo = notes.alike.data();
    const uint8_t* const fadesAlike = notes.fadesAlike.data();
    const uint8_t* const touched = notes.touched.data();
    const uint8_t* const footprint = notes.footprint.data();
    uint8_t* const plain = notes.plain.data();
    uint8_t* const restorable = notes.restorable.data();
    uint64_t* const restoredSince = notes.restoredSince.data();
    uint8_t* const keptAt = notes.kept.data();
    int* const copiedFrom = notes.copiedFrom.data();
    uint8_t* const deferred = notes.deferred.data();
    int* const madeFrom = notes.madeFrom.data();
    // The state the entry before holds, or would hold were its copy made; its place.
    const FixtureState* lastResult = nullptr;
    int lastAt = -1;
    for (size_t at = 0; at < n; ++at) {
        FixtureState& s = *entryOf[at];
        const FixtureState* source = sourceOf[at];
        if (!known) alikeTo[at] = at > 0 && sameSourceState(source, sourceOf[at - 1]);
        const bool alike = alikeTo[at];
        const FixtureState* move = moveOf[at];
        const FadeGroups* groups = groupsOf[at];
        const bool untouched = noted && !groups && !touched[at];
        if (keep && untouched && plain[at]) {
            keptAt[at] = 1;
            lastResult = move ? nullptr : &s;
            lastAt = int(at);
            continue;
        }
        plain[at] = untouched && !effectsFrom_;
        // Written after the fill from what it held only where it points or in its intensity, and
        // elsewhere only set outright: while its source and keys hold and nothing fades into it,
        // those two are all it needs back. Entries fading are not restorable: the fades' every
        // change clears them all.
        if (!groups && footprinted && touched[at]) {
            const uint8_t writes = footprint[at];
            const bool restores = !move && !(writes & FillNotes::whole);
            if (restores && restorable[at]) {
                const FixtureState& from = source ? *source : darkState;
                if (writes & FillNotes::aim) {
                    s.pan = from.pan;
                    s.tilt = from.tilt;
                }
                if (writes & FillNotes::level) s.intensity = from.intensity;
                lastResult = &s;
                lastAt = int(at);
                continue;
            }
            // Made afresh below from its source, or from the entry before's when that is alike.
            restorable[at] = restores;
            if (restores) restoredSince[at] = fill;
        }
        // The fades of the state taken are those of the one before: the same or alike.
        if (lastResult && !move && alike && fadesAlike[at]) {
            copiedFrom[at] = int(at) - 1;
            // Nothing reads the copy but the render, and the render mostly needs no more than to
            // know whose it is: while it fades, it is made there when needed. Without fades it is
            // made now and kept from frame to frame. The effects' cross-fade reads every state.
            if (groups && noted && !effectsFrom_ && !touched[at] && !touched[size_t(lastAt)]) {
                deferred[at] = 1;
                madeFrom[at] = lastAt;
                plain[at] = 0;
                continue;
            }
            s = *lastResult;
            lastResult = &s;
            lastAt = int(at);
            continue;
        }
        s = source ? *source : darkState;
        if (move && isDark(s))
            for (FixtureAttribute group : darkMoveGroups) copy(group, *move, s);
        fadeInto(*idOf[at], groups, t, s);
        // A dark move or a position fade along the floor depends on the fixture itself.
        const bool shareable = !move && !(aimsAlongFloor && groups && groups->contains(FixtureAttribute::position));
        lastResult = shareable ? &s : nullptr;
        lastAt = int(at);
    }
}

void LightingEngine::applyEffectsAt(double t, States& states, States* base, const EffectTargets* found) const {
    const double beats = clock.beats(t);
    const double g = effectsFrom_ ? effectsFade_.eased(t) : 1;
    if (g < 1) assignKeepingStorage(*base, states);
    if (found) applyEffects(target_.effects, *found, beats);
    else applyEffects(target_.effects, states, rigData->cellCounts, beats);
    if (g >= 1) return;
    // `base` becomes the look under the old effects, then each state blends from it.
    applyEffects(*effectsFrom_, *base, rigData->cellCounts, beats);
    auto old = base->begin();
    for (auto& [id, s] : states) {
        while (old != base->end() && idBefore(old->first, id)) ++old;
        if (old != base->end() && old->first == id) interpolateInto(old->second, s, g);
    }
}

LightingEngine::States LightingEngine::targetStates(double t) const {
    States states;
    for (const QUuid& id : sortedFixtureIDs()) states.emplace_hint(states.end(), id, FixtureState{});
    fillTargetStates(t, states);
    States base;
    applyEffectsAt(t, states, &base);
    return states;
}

LightingEngine::ScreensNow LightingEngine::screensNow(double t) const {
    ScreensNow now;
    now.layers = layersOf(target_.backdrops);
    if (backdropsFrom_) {
        const double e = backdropsFade_.eased(t);
        if (e < 1) {
            now.from = layersOf(*backdropsFrom_);
            now.progress = e;
        }
    }
    return now;
}

std::map<QUuid, ScreenColorReading> LightingEngine::screenColors(States& states,
                                                                 const std::optional<std::vector<ScreenLayer>>& layers,
                                                                 const std::optional<std::vector<ScreenLayer>>& from,
                                                                 double progress, double t) const {
    std::map<QUuid, ScreenColorReading> readings;
    if (rigData->rig.screenPoints.empty()) return readings;
    if (layers) {
        colorFromScreens(states, *layers, from, progress, t, &readings);
    } else {
        const ScreensNow now = screensNow(t);
        colorFromScreens(states, now.layers, now.from, now.progress, t, &readings);
    }
    return readings;
}

void LightingEngine::colorFromScreens(States& states, const std::vector<ScreenLayer>& layers,
                                      const std::optional<std::vector<ScreenLayer>>& from, double p, double t,
                                      std::map<QUuid, ScreenColorReading>* readings) const {
    const Rig& rig = rigData->rig;
    if (rig.screenPoints.empty() || !screenSource) {
        if (readings) readings->clear();
        return;
    }
    const ScreenColorSource& source = *screenSource;
    const double beats = clock.beats(t);
    const auto read = [&](const ScreenSamplePoint& point, const std::vector<ScreenLayer>& on) {
        return source.reading(point, on, rig.screens, beats);
    };
    // Readings are kept in id order beside the points, so a steady rig reuses their storage.
    auto kept = readings ? readings->begin() : std::map<QUuid, ScreenColorReading>::iterator{};

    for (const auto& [id, point] : rig.screenPoints) {
        if (readings)
            while (kept != readings->end() && idBefore(kept->first, id)) kept = readings->erase(kept);
        const auto found = states.find(id);
        if (found == states.end()) continue;
        FixtureState& s = found->second;

        const ScreenColorReading now = read(point, layers);
        if (readings) {
            if (kept != readings->end() && kept->first == id) kept->second = now;
            else kept = readings->emplace_hint(kept, id, now);
            ++kept;
        }
        const std::optional<RGB> n = now.rgb();
        const RGB own = s.color;
        std::optional<RGB> color;
        if (!from) {
            color = n;
        } else {
            const std::optional<RGB> o = read(point, *from).rgb();
            if (n && o) color = mix(*o, *n, p);
            else if (n) color = mix(own, *n, p);
            else if (o) color = mix(*o, own, p);
        }
        if (color) {
            s.color = limited(*color);
            s.white.reset();
            s.cct.reset();
        }

        static const std::map<int, ScreenSamplePoint> noCells;
        const auto cellEntry = rig.screenCellPoints.find(id);
        const auto& cellPoints = cellEntry == rig.screenCellPoints.end() ? noCells : cellEntry->second;
        if (!color && cellPoints.empty()) continue;

        // Cells without a point lose their own colour; each point's cell takes the colour read
        // there, or loses its own. The point's cells go in with one merge, and cells left
        // carrying nothing go in one pass: one at a time, a large matrix would be quadratic.
        for (auto& [index, cell] : s.cells)
            if (!cellPoints.count(index)) cell.color.reset();
        s.cells.addKeysOf(cellPoints);
        for (const auto& [index, cellPoint] : cellPoints) {
            const std::optional<RGB> nc = read(cellPoint, layers).rgb();
            const std::optional<RGB> oc = from ? read(cellPoint, *from).rgb() : std::nullopt;
            const RGB fixtureColor = s.color;
            std::optional<RGB> cellColor;
            if (nc && oc) cellColor = mix(*oc, *nc, p);
            else if (nc && !from) cellColor = nc;
            else if (nc) cellColor = mix(fixtureColor, *nc, p);
            else if (oc) cellColor = mix(*oc, fixtureColor, p);
            CellState& cell = s.cells.find(index)->second;
            if (!cellColor) {
                cell.color.reset();
                continue;
            }
            cell.color = limited(*cellColor);
            s.white.reset();
            s.cct.reset();
        }
        s.cells.eraseIf([](const auto& entry) { return entry.second.isEmpty(); });
    }
    if (readings) readings->erase(kept, readings->end());
}

void LightingEngine::fillBlindStates(const LookState& look, double t, States& states) const {
    IdWalk previewed(look.states);
    IdWalk defaultStates(rigData->defaults);
    for (auto& [id, s] : states) {
        const FixtureState* source = previewed.find(id);
        if (!source) source = defaultStates.find(id);
        s = source ? *source : darkState;
    }
    applyEffects(look.effects, states, rigData->cellCounts, clock.beats(t));
    if (!rigData->rig.screenPoints.empty())
        colorFromScreens(states, layersOf(look.backdrops), std::nullopt, 1, t, nullptr);
}

LightingEngine::States LightingEngine::blindStates(const LookState& look, double t) const {
    States states;
    for (size_t index : rigData->byID) states.emplace_hint(states.end(), rigData->rig.fixtures[index].id, FixtureState{});
    fillBlindStates(look, t, states);
    return states;
}

}  // namespace lumora
