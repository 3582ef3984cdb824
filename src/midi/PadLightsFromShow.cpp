/*
 * Works out which colour each mapped pad has and whether it is lit, from a snapshot of the show.
 * wantedPadLights() walks the triggers and then the busking mappings, and asks padLight() about
 * each mapping that can have a light. padLight() resolves the mapping's target to fixtures and
 * their states, then tests whether the action is already in effect on them. An unlit pad still
 * carries its colour, whereas no light at all means the message gets no entry.
 */
#include "midi/PadLightsFromShow.h"

#include <algorithm>
#include <cmath>

#include "model/busking/BuskAction.h"

namespace lumora {
namespace {

using Action = BuskAction;

// Merges lambdas into one visitor with overloaded call operators, so std::visit picks the one for
// the alternative held. An alternative that no lambda accepts is a compile error.
template <class... F>
struct Cases : F... {
    using F::operator()...;
};
template <class... F>
Cases(F...) -> Cases<F...>;  // clang 14 does not deduce it for aggregates yet

// None has two meanings: a paint action without a value mode, or an action that is no paint.
// Callers that need to tell them apart ask isPaintAction() first.
std::optional<BuskValue> valueMode(const Action& a) {
    if (const auto* c = std::get_if<Action::Color>(&a.value)) return c->value;
    if (const auto* w = std::get_if<Action::White>(&a.value)) return w->value;
    if (const auto* g = std::get_if<Action::Gradient>(&a.value)) return g->value;
    return std::nullopt;
}

bool isPaintAction(const Action& a) {
    return std::holds_alternative<Action::Color>(a.value) || std::holds_alternative<Action::White>(a.value) ||
           std::holds_alternative<Action::Gradient>(a.value);
}

// A fader's actions have no light on a control change.
bool lightsOnController(const Action& a) {
    // A paint with a value mode follows the controller's value and gets no light; one without is
    // applied like a button. Actions not named here, such as Intensity and Strobe, get none
    // either.
    if (isPaintAction(a)) return !valueMode(a);
    return std::holds_alternative<Action::Pick>(a.value) || std::holds_alternative<Action::Effect>(a.value) ||
           std::holds_alternative<Action::Flash>(a.value) || std::holds_alternative<Action::Select>(a.value);
}

// At least one target, and every target's state passes.
template <class Test>
bool allTargets(const std::vector<FixtureState>& states, Test test) {
    return !states.empty() && std::all_of(states.begin(), states.end(), test);
}

}  // namespace

RGB padColor(const BuskPaint& paint) {
    const RGB c = std::visit(Cases{[](const BuskPaint::Color& p) { return p.rgb; },
                                   [](const BuskPaint::White& p) { return RGB::fromKelvin(p.kelvin); },
                                   [](const BuskPaint::Gradient& p) {
                                       return p.fill.stops.empty() ? RGB{1, 1, 1} : p.fill.stops.front();
                                   }},
                             paint.value);
    // Scaling by the largest channel keeps the ratios: {0.5, 0.25, 0} becomes {1, 0.5, 0}. Black
    // has no largest channel to divide by and is returned as it is.
    const double top = std::max({c.r, c.g, c.b});
    return top > 0 ? RGB{c.r / top, c.g / top, c.b / top} : c;
}

bool showsPaint(const FixtureState& s, const BuskPaint& paint) {
    return std::visit(Cases{[&](const BuskPaint::Color& p) {
                                // A gradient or white temperature on the fixture takes precedence
                                // over its plain colour, so the colour is not compared then.
                                if (s.gradient || s.cct) return false;
                                const double dr = s.color.r - p.rgb.r, dg = s.color.g - p.rgb.g, db = s.color.b - p.rgb.b;
                                // The squared differences are weighted by how bright each channel
                                // looks. A green difference of 0.02 gives 0.000236 and matches;
                                // 0.03 gives 0.000531 and does not.
                                return 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db < 0.0005;
                            },
                            [&](const BuskPaint::White& p) {
                                return !s.gradient && s.cct && std::abs(*s.cct - p.kelvin) < 1;
                            },
                            [&](const BuskPaint::Gradient& p) { return s.gradient && s.gradient->fill == p.fill; }},
                      paint.value);
}

std::optional<MidiLight> padLight(const BuskMapping& mapping, const PadLightShow& show) {
    const std::vector<QUuid> targets = show.targetFixtures ? show.targetFixtures(mapping.target) : std::vector<QUuid>{};
    std::vector<FixtureState> states;
    states.reserve(targets.size());
    // One state per target in the same order, so states[k] belongs to targets[k] in the Pick case
    // below.
    for (const QUuid& id : targets) states.push_back(show.liveState ? show.liveState(id) : FixtureState{});
    const auto lit = [](const FixtureState& s) { return s.intensity > 0; };
    const Action& a = mapping.action;

    if (const auto* i = std::get_if<Action::Intensity>(&a.value)) {
        const RGB warm{1, 0.78, 0.5};
        // Without a level, the pad is lit when every target has some intensity.
        if (!i->level) return MidiLight{warm, allTargets(states, lit)};
        const double level = *i->level;
        // The tolerance absorbs rounding: for a level of 0.5, an intensity of 0.497 matches and
        // 0.49 does not.
        return MidiLight{warm, allTargets(states, [&](const FixtureState& s) { return std::abs(s.intensity - level) < 0.005; })};
    }
    if (std::holds_alternative<Action::Strobe>(a.value))
        return MidiLight{{0.8, 0.9, 1.0}, allTargets(states, [](const FixtureState& s) { return s.strobe > 0; })};
    if (const auto* p = std::get_if<Action::Pick>(&a.value)) {
        // Targets with another profile are skipped rather than counted as failures. `any` keeps
        // the pad dark when no target has the profile, since `every` would still be true.
        bool any = false, every = true;
        for (size_t k = 0; k < targets.size(); ++k) {
            if (!show.profileOf || show.profileOf(targets[k]) != p->profileID) continue;
            any = true;
            const auto pick = states[k].picks.find(p->channel);
            every = every && pick != states[k].picks.end() && pick->second == p->value;
        }
        return MidiLight{{1, 1, 0}, any && every};
    }
    if (const auto* e = std::get_if<Action::Effect>(&a.value)) {
        bool on = false;
        // The effect this mapping added is looked up by id first, so it counts even if its
        // fixtures no longer equal the target's.
        if (const auto added = show.effectAdded.find(mapping.id); added != show.effectAdded.end())
            on = std::any_of(show.live.effects.begin(), show.live.effects.end(),
                             [&](const LightEffect& x) { return x.id == added->second; });
        if (!on && !targets.empty()) {
            // Otherwise an effect of the same kind on exactly these fixtures counts, wherever it
            // came from. Comparing sets ignores order and duplicates; an effect on only some of
            // the targets does not match.
            const std::set<QUuid> wanted(targets.begin(), targets.end());
            on = std::any_of(show.live.effects.begin(), show.live.effects.end(), [&](const LightEffect& x) {
                return x.kind == e->kind && std::set<QUuid>(x.fixtureIDs.begin(), x.fixtureIDs.end()) == wanted;
            });
        }
        return MidiLight{{0.6, 0, 1}, on};
    }
    if (std::holds_alternative<Action::Flash>(a.value))
        return MidiLight{{1, 1, 1}, show.flashing.contains(mapping.message)};
    // The selection must equal the target exactly. An empty target is ruled out first, as it would
    // equal an empty selection.
    if (std::holds_alternative<Action::Select>(a.value))
        return MidiLight{{0.2, 0.6, 1.0},
                         !targets.empty() && show.selection == std::set<QUuid>(targets.begin(), targets.end())};
    if (const auto paint = BuskPaint::of(a)) {
        // A mix pad follows its own stored amount, not the fixtures; a mapping with no amount yet
        // is unlit.
        if (valueMode(a) == BuskValue::mix) {
            const auto amount = show.amounts.find(mapping.id);
            return MidiLight{padColor(*paint), amount != show.amounts.end() && amount->second > 0};
        }
        // A dark fixture does not count, even when it holds the right colour.
        return MidiLight{padColor(*paint),
                         allTargets(states, [&](const FixtureState& s) { return lit(s) && showsPaint(s, *paint); })};
    }
    return std::nullopt;  // live change time and grand master
}

PadLights wantedPadLights(const PadLightShow& show) {
    PadLights lights;
    for (const MidiTrigger& t : show.triggers) {
        if (t.message.kind == MidiMessage::Kind::programChange) continue;
        using TA = MidiTrigger::Action;
        // A scene pad is lit only while its scene is active; with no active scene the comparison
        // is false. Tap, next and previous are momentary, so they show their colour unlit.
        lights[t.message] = std::visit(
            Cases{[&](const TA::Scene& s) { return MidiLight{{0, 1, 0}, show.activeSceneID == s.id}; },
                  [](const TA::Tap&) { return MidiLight{{1, 0.6, 0}, false}; },
                  [&](const TA::Blackout&) { return MidiLight{{1, 0, 0}, show.blackout}; },
                  [](const TA::NextScene&) { return MidiLight{{1, 1, 1}, false}; },
                  [](const TA::PreviousScene&) { return MidiLight{{1, 1, 1}, false}; }},
            t.action.value);
    }
    for (const BuskMapping& m : show.mappings) {
        if (m.message.kind == MidiMessage::Kind::programChange) continue;
        if (m.message.kind == MidiMessage::Kind::controlChange && !lightsOnController(m.action)) continue;
        // A mapping without a light leaves an earlier entry for the same message in place.
        if (auto light = padLight(m, show)) lights[m.message] = *light;
    }
    return lights;
}

}  // namespace lumora
