/*
 * Adds, edits and removes the light effects of the current look. Each edit copies the look,
 * changes the copy and puts it back with setLook, then reports the change through lookChanged or,
 * for a new effect, through bringUpDark. Position effects also carry a pan and tilt box per
 * fixture, and their entry is fitted to the fixtures' stage states and the engine's current beat.
 */
#include <algorithm>
#include <mutex>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Starting values for a new effect. The scale of depth depends on the kind: 1 for dimmer and the
// colour kinds, but 20 for circle and 30 for the sweeps.
struct EffectDefaults {
    double beats;
    double spread;
    double depth;
    LightEffect::Waveform waveform;
    std::vector<RGB> colors;
};

EffectDefaults defaultsOf(LightEffect::Kind kind) {
    using K = LightEffect::Kind;
    using W = LightEffect::Waveform;
    switch (kind) {
    case K::dimmer: return {1, 0, 1, W::ramp, {}};
    case K::colorStep: return {1, 0, 1, W::sine, {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}}};
    case K::colorFade: return {8, 1, 1, W::sine, {{1, 0, 0.4}, {0.2, 0, 1}, {0, 0.8, 1}}};
    case K::rainbow: return {16, 1, 1, W::sine, {}};
    case K::strobeHit: return {1, 0, 1, W::sine, {}};
    case K::circle: return {4, 1, 20, W::sine, {}};
    case K::panSweep: return {4, 1, 30, W::sine, {}};
    case K::tiltSweep: return {4, 1, 30, W::sine, {}};
    case K::position: return {8, 1, 1, W::sine, {}};
    }
    return {1, 1, 1, W::sine, {}};
}

// Half the travel each way, the path's box 25° of pan and 15° of tilt about where it points.
PanTiltBox boxAround(const FixtureProfile::Physical& physical, double pan, double tilt) {
    // Ranges are centred on zero, so a pan range of 540 runs from -270 to 270. An aim of 260 gives
    // a box from 235 to 270: it is cut at the end of travel, not shifted, and so gets narrower. An
    // aim of 300 is clamped to 270 first and gives 245 to 270; unclamped it would give 275 to 270,
    // with the minimum above the maximum.
    const double hp = physical.panRange / 2, ht = physical.tiltRange / 2;
    const double p = std::clamp(pan, -hp, hp), t = std::clamp(tilt, -ht, ht);
    PanTiltBox box;
    box.panMin = std::max(p - 25, -hp);
    box.panMax = std::min(p + 25, hp);
    box.tiltMin = std::max(t - 15, -ht);
    box.tiltMax = std::min(t + 15, ht);
    return box;
}

}  // namespace

void ShowStore::addEffect(LightEffect::Kind kind, const FixtureIDs& ids) {
    // Without ids the selection is used. A set that is given but empty matches no fixture, and
    // nothing is added.
    const std::set<QUuid>& wanted = ids ? *ids : selection_;
    std::vector<const PatchedFixture*> fixtures;
    for (const PatchedFixture& f : show().fixtures)
        if (wanted.contains(f.id)) fixtures.push_back(&f);
    // Ordered by x, then by number where x is equal. The order matters beyond this method because
    // it is stored in the effect's fixtureIDs.
    std::stable_sort(fixtures.begin(), fixtures.end(), [](const PatchedFixture* a, const PatchedFixture* b) {
        if (a->position.x != b->position.x) return a->position.x < b->position.x;
        return a->number < b->number;
    });
    if (fixtures.empty()) return;

    const EffectDefaults d = defaultsOf(kind);
    LightEffect effect;
    effect.id = QUuid::createUuid();
    effect.kind = kind;
    effect.beats = d.beats;
    effect.spread = d.spread;
    effect.depth = d.depth;
    effect.waveform = d.waveform;
    effect.colors = d.colors;
    effect.enabled = true;
    for (const PatchedFixture* f : fixtures) effect.fixtureIDs.push_back(f->id);
    // Only fixtures with a moving profile can take part, each with a box around its present aim.
    // If there are none, the method leaves before the look is touched.
    if (kind == LightEffect::Kind::position) {
        std::vector<QUuid> movers;
        std::map<QUuid, PanTiltBox> boxes;
        for (const PatchedFixture* f : fixtures)
            if (const FixtureProfile* p = movingProfile(*f)) {
                movers.push_back(f->id);
                const FixtureState s = state(f->id);
                boxes.emplace(f->id, boxAround(p->physical, s.pan, s.tilt));
            }
        if (movers.empty()) return;
        effect.fixtureIDs = std::move(movers);
        effect.pattern = PositionPattern::circle;
        effect.boxes = std::move(boxes);
        // Comes after fixtureIDs is narrowed to the movers, because the fit collects its stage
        // states from that list.
        fitPositionEntry(effect);
    }
    LookState look = currentLook();
    look.effects.push_back(effect);
    setLook(std::move(look));
    // Bringing the dark ones up reports the change for both.
    bringUpDark(std::set<QUuid>(effect.fixtureIDs.begin(), effect.fixtureIDs.end()));
}

void ShowStore::removeEffect(const QUuid& id) {
    LookState look = currentLook();
    std::erase_if(look.effects, [&](const LightEffect& e) { return e.id == id; });
    setLook(std::move(look));
    lookChanged(false, true, false);
}

void ShowStore::updateEffect(const LightEffect& effect) {
    const auto& effects = currentLook().effects;
    const auto found = std::find_if(effects.begin(), effects.end(), [&](const LightEffect& e) { return e.id == effect.id; });
    if (found == effects.end()) return;
    // The position is kept as an index because the iterator belongs to the stored effects, while
    // the change is made in a copy of the look. An effect whose id is no longer there is not added
    // back.
    const size_t index = size_t(found - effects.begin());
    LookState look = currentLook();
    look.effects[index] = effect;
    setLook(std::move(look));
    lookChanged(false, true, false);
}

void ShowStore::fitPositionEntry(LightEffect& effect) const {
    const LookState& look = currentLook();
    // Stage states are asked for only where the look holds a state for the fixture.
    std::vector<QUuid> held;
    for (const QUuid& id : effect.fixtureIDs)
        if (look.states.contains(id)) held.push_back(id);
    const std::map<QUuid, PanTilt> stage = stageStates(held);
    double beats = 0;
    {
        // Held just long enough to copy the beat count, so the engine doesn't wait for the fit.
        std::lock_guard guard(engine_->lock);
        beats = engine_->latest().beats;
    }
    effect.fitPositionEntry(look.states, stage, beats);
}

void ShowStore::aimToSet(PanTiltBox::Edge edge, const QUuid& effectID) {
    const auto& effects = currentLook().effects;
    const auto found = std::find_if(effects.begin(), effects.end(), [&](const LightEffect& e) { return e.id == effectID; });
    if (found == effects.end() || found->kind != LightEffect::Kind::position) return;
    LightEffect effect = *found;
    std::map<QUuid, PanTiltBox> boxes = effect.boxes.value_or(std::map<QUuid, PanTiltBox>{});
    for (const QUuid& id : effect.fixtureIDs) {
        if (!selection_.contains(id)) continue;
        const FixtureState s = state(id);
        // A fixture that has a box keeps its other three edges: pan -10 to 30 with panMax set at
        // an aim of 40 becomes -10 to 40. One without a box starts from a box of no size at its
        // aim, and later calls for the other edges widen it.
        PanTiltBox box;
        if (const auto own = boxes.find(id); own != boxes.end())
            box = own->second;
        else
            box = PanTiltBox{s.pan, s.pan, s.tilt, s.tilt};
        switch (edge) {
        case PanTiltBox::Edge::panMin: box.panMin = s.pan; break;
        case PanTiltBox::Edge::panMax: box.panMax = s.pan; break;
        case PanTiltBox::Edge::tiltMin: box.tiltMin = s.tilt; break;
        case PanTiltBox::Edge::tiltMax: box.tiltMax = s.tilt; break;
        }
        boxes[id] = box;
    }
    effect.boxes = std::move(boxes);
    // Fitted again because the boxes have changed, and before updateEffect, so the look receives
    // both together.
    fitPositionEntry(effect);
    updateEffect(effect);
}

void ShowStore::backToDefaults() {
    resetToDefaults(std::nullopt);
    // Copied after the reset, so that putting the copy back can't undo what the reset wrote to the
    // look.
    LookState look = currentLook();
    for (LightEffect& e : look.effects) std::erase_if(e.fixtureIDs, [&](const QUuid& id) { return selection_.contains(id); });
    // An effect that has lost its last fixture goes too; one that still has unselected fixtures
    // stays with those.
    std::erase_if(look.effects, [](const LightEffect& e) { return e.fixtureIDs.empty(); });
    setLook(std::move(look));
    lookChanged(false, true, false);
}

}  // namespace lumora
