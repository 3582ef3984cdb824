#include "engine/EffectEvaluator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/StateWalk.h"
#include "model/look/ColorGradient.h"
#include "model/look/FixtureState.h"
#include "model/look/LightEffect.h"
#include "model/core/Numbers.h"
#include "model/geometry/PanTiltBox.h"
#include "model/look/PositionPattern.h"

namespace lumora {

namespace {

using EffectKind = LightEffect::Kind;
using Waveform = LightEffect::Waveform;
constexpr double twoPi = 2 * std::numbers::pi;

// The factor a dimmer effect multiplies intensity by at phase X; `targets` sizes a chase's window.
double dimmerFactor(const LightEffect& e, double x, size_t targets) {
    const double m = num::clamp(e.depth, 0, 1);
    double h = 0;
    switch (e.waveform) {
    case Waveform::sine: h = 0.5 - 0.5 * std::cos(twoPi * x); break;
    case Waveform::ramp: h = 1 - x; break;
    case Waveform::square: h = x < 0.5 ? 1 : 0; break;
    case Waveform::chase: {
        const double window = e.spread > 0 ? 1.0 / double(std::max<size_t>(targets, 1)) : 1;
        h = x < window ? 1 : 0;
        break;
    }
    }
    return h * m + 1 - m;
}

// The colour a colour effect shows at phase X; none when its list is empty.
std::optional<RGB> effectColor(const LightEffect& e, double x) {
    switch (e.kind) {
    case EffectKind::colorStep: {
        const size_t q = e.colors.size();
        if (q == 0) return std::nullopt;
        return e.colors[std::min(q - 1, size_t(std::floor(x * double(q))))];
    }
    case EffectKind::colorFade:
        if (e.colors.empty()) return std::nullopt;
        return ColorGradient::color(e.colors, x, true);
    case EffectKind::rainbow: return rainbowColor(x);
    default: return std::nullopt;
    }
}

// The lag of target `index` of `count` behind the first, in turns.
double lag(const LightEffect& e, size_t index, size_t count) {
    return count < 2 ? 0 : double(index) * e.spread / double(count);
}

// Effect lists mostly name fixtures in id order, so a short step on from just after the last one
// found usually lands on the next; a full search otherwise.
template <class Map, class It>
It findSteppingFrom(Map& map, It from, const QUuid& id) {
    It it = from;
    // The equal test first: it is the cheap one, and the usual answer.
    for (int step = 0; step < 3 && it != map.end(); ++step) {
        if (sameId(it->first, id)) return it;
        if (!idBefore(it->first, id)) break;
        ++it;
    }
    if (it != map.end() && sameId(it->first, id)) return it;
    // A small map, as a position effect's boxes, is looked through with the cheap equal test: the
    // tree's search goes through QUuid::operator<, an out-of-line call.
    if (map.size() <= 16) {
        for (It at = map.begin(); at != map.end(); ++at)
            if (sameId(at->first, id)) return at;
        return map.end();
    }
    return map.find(id);
}

// Where the last fixture's box and phase shift were found: a position effect's fixtures come in
// list order, mostly that of the maps, so the next is found by a step or two on.
struct PositionHints {
    std::optional<std::map<QUuid, PanTiltBox>::const_iterator> box;
    std::optional<std::map<QUuid, double>::const_iterator> offset;
};

void applyToFixture(const LightEffect& e, const QUuid& id, FixtureState& s, double cycles, size_t count, double beats,
                    PositionHints& hints) {
    const double x = num::fraction(cycles);
    switch (e.kind) {
    case EffectKind::dimmer: s.intensity *= dimmerFactor(e, x, count); break;
    case EffectKind::colorStep:
    case EffectKind::colorFade:
    case EffectKind::rainbow: {
        const auto color = effectColor(e, x);
        if (!color) break;
        s.color = *color;
        s.white.reset();
        for (auto& [index, cell] : s.cells) cell.color.reset();
        s.cells.eraseIf([](const auto& entry) { return entry.second.isEmpty(); });
        break;
    }
    case EffectKind::strobeHit: {
        const double m = num::clamp(e.depth, 0, 1);
        s.intensity = x < 0.12 ? std::max(s.intensity, m) : s.intensity * (1 - m);
        break;
    }
    case EffectKind::circle:
        s.pan += e.depth * std::cos(twoPi * x);
        s.tilt += e.depth * std::sin(twoPi * x);
        break;
    case EffectKind::panSweep: s.pan += e.depth * std::sin(twoPi * x); break;
    case EffectKind::tiltSweep: s.tilt += e.depth * std::sin(twoPi * x); break;
    case EffectKind::position: {
        if (!e.boxes) break;
        const auto& boxes = *e.boxes;
        const auto box = findSteppingFrom(boxes, hints.box.value_or(boxes.begin()), id);
        if (box == boxes.end()) break;
        hints.box = std::next(box);
        double z = cycles;
        if (e.entry) {
            // Fitted to where the fixture pointed: ease from there back to its place in the chase.
            const auto& offsets = e.entry->offsets;
            const auto offset = findSteppingFrom(offsets, hints.offset.value_or(offsets.begin()), id);
            if (offset != offsets.end()) {
                z += e.entry->weight(beats, e.beats) * offset->second;
                hints.offset = std::next(offset);
            }
        }
        z = num::fraction(z);
        if (e.reversed.value_or(false)) z = num::fraction(1 - z);
        const PatternPoint p = patternPoint(e.pattern.value_or(PositionPattern::circle), z);
        const PanTilt placed = box->second.place(p.x, p.y);
        s.pan = placed.pan;
        s.tilt = placed.tilt;
        break;
    }
    }
}

}  // namespace

namespace {

// rainbowColor() of a hue already in [0, 1), where num::fraction() would change nothing.
[[gnu::always_inline]] inline RGB rainbowOfFraction(double hue) {
    const double h6 = 6 * hue;
    const int sector = std::min(int(h6), 5);
    // h6 less the even whole below it: exact, as std::fmod(h6, 2) is, without the library call.
    const double v = 1 - std::abs(h6 - 2 * double(int(h6 / 2)) - 1);
    switch (sector) {
    case 0: return {1, v, 0};
    case 1: return {v, 1, 0};
    case 2: return {0, 1, v};
    case 3: return {0, v, 1};
    case 4: return {v, 0, 1};
    default: return {1, 0, v};
    }
}

}  // namespace

RGB rainbowColor(double hue) { return rainbowOfFraction(num::fraction(hue)); }

namespace {


// The effect's fixtures that have a state, in list order, into `targets`.
void findTargets(const LightEffect& e, std::map<QUuid, FixtureState>& states, const std::map<QUuid, int>* cellCounts,
                 std::vector<EffectTarget>& targets) {
    targets.clear();
    auto next = states.begin();
    auto nextCount = cellCounts ? cellCounts->begin() : std::map<QUuid, int>::const_iterator{};
    for (const QUuid& id : e.fixtureIDs) {
        const auto it = findSteppingFrom(states, next, id);
        if (it == states.end()) continue;
        next = std::next(it);
        int cells = 0;
        if (cellCounts) {
            if (const auto count = findSteppingFrom(*cellCounts, nextCount, id); count != cellCounts->end()) {
                cells = count->second;
                nextCount = std::next(count);
            }
        }
        targets.push_back({&id, &it->second, cells});
    }
}

// Cell counts matter only to the pixel form.
bool pixelForm(const LightEffect& e) { return e.pixels.value_or(false) && isDimmerOrColor(e.kind); }

// The vector is reused from call to call, so once warm this allocates nothing.
std::vector<EffectTarget>& targetsOf(const LightEffect& e, std::map<QUuid, FixtureState>& states,
                                     const std::map<QUuid, int>& cellCounts) {
    thread_local std::vector<EffectTarget> targets;
    findTargets(e, states, pixelForm(e) ? &cellCounts : nullptr, targets);
    return targets;
}

// `cellValue(cell, x)` sets one cell at phase x; a colour effect's `colorAt(x)` gives its colour.
template <class CellValue, class ColorAt>
void runOnCellsWith(const LightEffect& e, const std::vector<EffectTarget>& found, double cycles, size_t targets,
                    CellValue cellValue, ColorAt colorAt) {
    const bool dimmer = e.kind == EffectKind::dimmer;
    // lag() with the effect read once: the cells written below could alias it as far as the
    // compiler knows.
    const double spread = e.spread;
    const double count = double(targets);
    const bool lags = targets >= 2;
    const auto phase = [&](size_t index) {
        return num::fraction(cycles - (lags ? double(index) * spread / count : 0));
    };
    size_t index = 0;
    for (const EffectTarget& t : found) {
        FixtureState& s = *t.state;
        const int cells = t.cells;
        if (cells <= 1) {
            const double x = phase(index++);
            if (dimmer) {
                s.intensity *= dimmerFactor(e, x, targets);
            } else {
                s.color = colorAt(x);
                s.white.reset();
            }
            continue;
        }
        // Every cell takes a value: all are placed at once, and then lie side by side in order.
        s.cells.addRange(1, cells);
        if (!dimmer) s.white.reset();
        auto cell = s.cells.lower_bound(1);
        for (int n = 0; n < cells; ++n, ++cell) cellValue(cell->second, phase(index++));
    }
}

void runOnCells(const LightEffect& e, const std::vector<EffectTarget>& found, double beats) {
    size_t targets = 0;
    for (const EffectTarget& t : found) targets += t.cells > 1 ? size_t(t.cells) : 1;
    const double cycles = beats / effectCycleBeats(e.beats);
    if (e.kind == EffectKind::dimmer) {
        const auto dim = [&](CellState& c, double x) { c.intensity = dimmerFactor(e, x, targets) * c.intensity.value_or(1); };
        runOnCellsWith(e, found, cycles, targets, dim, [](double) { return RGB{}; });
        return;
    }
    // A colour effect gives a colour at every phase or at none; with none it changes nothing.
    if (!effectColor(e, 0)) return;
    if (e.kind == EffectKind::rainbow) {
        // Every cell of every frame asks: straight to the colour, not through the choice of kind.
        runOnCellsWith(e, found, cycles, targets, [](CellState& c, double x) { c.color = rainbowOfFraction(x); },
                       rainbowOfFraction);
        return;
    }
    const auto colorAt = [&](double x) { return *effectColor(e, x); };
    runOnCellsWith(e, found, cycles, targets, [&](CellState& c, double x) { c.color = colorAt(x); }, colorAt);
}

void applyEffect(const LightEffect& e, const std::vector<EffectTarget>& found, double beats) {
    const size_t count = found.size();
    if (count == 0) return;
    if (pixelForm(e) && std::any_of(found.begin(), found.end(), [](const EffectTarget& t) { return t.cells > 1; })) {
        runOnCells(e, found, beats);
        return;
    }
    const double cycles = beats / effectCycleBeats(e.beats);
    PositionHints hints;
    for (size_t index = 0; index < count; ++index)
        applyToFixture(e, *found[index].id, *found[index].state, cycles - lag(e, index, count), count, beats, hints);
}

}  // namespace

void applyEffectToCells(const LightEffect& e, std::map<QUuid, FixtureState>& states,
                        const std::map<QUuid, int>& cellCounts, double beats) {
    thread_local std::vector<EffectTarget> found;
    findTargets(e, states, &cellCounts, found);
    runOnCells(e, found, beats);
}

void applyEffects(const std::vector<LightEffect>& effects, std::map<QUuid, FixtureState>& states,
                  const std::map<QUuid, int>& cellCounts, double beats) {
    for (const LightEffect& e : effects)
        if (e.enabled) applyEffect(e, targetsOf(e, states, cellCounts), beats);
}

void findEffectTargets(const std::vector<LightEffect>& effects, std::map<QUuid, FixtureState>& states,
                       const std::map<QUuid, int>& cellCounts, EffectTargets& out) {
    out.resize(effects.size());
    for (size_t k = 0; k < effects.size(); ++k)
        findTargets(effects[k], states, pixelForm(effects[k]) ? &cellCounts : nullptr, out[k]);
}

void applyEffects(const std::vector<LightEffect>& effects, const EffectTargets& targets, double beats) {
    for (size_t k = 0; k < effects.size() && k < targets.size(); ++k)
        if (effects[k].enabled) applyEffect(effects[k], targets[k], beats);
}

}  // namespace lumora
