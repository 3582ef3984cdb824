/*
 * Turns MIDI messages into changes to the show's lights through the mappings stored in the show.
 * buskReceive follows a value as it moves, applyBuskMapping carries out a press and buskRelease
 * lets go of what a press held; all resolve the mapping's target to patched fixtures first and
 * report through writeLastMidi. The busking session is the shared memory between those calls:
 * which message holds which flash, the levels to go back to, and the effect each mapping added.
 * Mappings are looked up by message, and the first match in show order wins.
 */
#include <algorithm>
#include <cmath>

#include "model/busking/BuskTexts.h"
#include "model/core/Numbers.h"
#include "store/BuskWrites.h"

namespace lumora {

namespace {

// Merges several lambdas into one visitor for std::visit. A lambda taking const auto& beside the
// typed ones is the catch-all, since overload resolution prefers an exact non-template match.
template <class... Ts>
struct ActionVisit : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
ActionVisit(Ts...) -> ActionVisit<Ts...>;  // clang 14 does not deduce it for aggregates yet

// Maps a MIDI value to 0 to 1, clamping first: 64 gives about 0.504, and 200 counts as 127 and
// gives 1.
double amountOf(int value) { return double(std::clamp(value, 0, 127)) / 127.0; }

bool isControl(const MidiMessage& m) { return m.kind == MidiMessage::Kind::controlChange; }

// The pointer leads into the show's own mapping list, so copy the mapping before doing anything
// that may change the show. Null when nothing matches.
const BuskMapping* firstMapping(const ShowFile& show, const MidiMessage& message) {
    for (const BuskMapping& m : show.buskMappings)
        if (m.message == message) return &m;
    return nullptr;
}

// The paint's value: absent for actions without one.
std::optional<BuskValue> paintValue(const BuskAction& action) {
    if (const auto* c = std::get_if<BuskAction::Color>(&action.value)) return c->value;
    if (const auto* w = std::get_if<BuskAction::White>(&action.value)) return w->value;
    if (const auto* g = std::get_if<BuskAction::Gradient>(&action.value)) return g->value;
    return std::nullopt;
}

bool isPaint(const BuskAction& action) { return BuskPaint::of(action).has_value(); }

// Actions a controller drives through its values, not its press.
bool fadedByController(const BuskAction& action) {
    // A paint without a value has nothing for a fader to set, so it counts as a press.
    if (isPaint(action)) return paintValue(action).has_value();
    return std::holds_alternative<BuskAction::Intensity>(action.value) ||
           std::holds_alternative<BuskAction::Strobe>(action.value) ||
           std::holds_alternative<BuskAction::LiveChangeTime>(action.value) ||
           std::holds_alternative<BuskAction::GrandMaster>(action.value);
}

}  // namespace

// Dates are stored as seconds since 2001, so a Unix time of 978307260 becomes 60.
void ShowStore::writeLastMidi(const MidiMessage& message, const QString& did) {
    // 978307200 s lie between the Unix epoch and 1 January 2001.
    setLastMidi(LastMidi{message, did, Date{unixNow() - 978307200.0}});
}

// Resolves a target against the fixtures patched right now. Ids left behind in the selection or a
// group by fixtures no longer patched drop out, and a deleted group or fixture gives an empty set,
// which callers must expect.
std::set<QUuid> ShowStore::fixtureIDs(const BuskTarget& target) const {
    std::set<QUuid> patched;
    for (const PatchedFixture& f : show().fixtures) patched.insert(f.id);
    std::set<QUuid> out;
    std::visit(ActionVisit{
                   [&](const BuskTarget::Selection&) {
                       for (const QUuid& id : selection())
                           if (patched.contains(id)) out.insert(id);
                   },
                   [&](const BuskTarget::Group& g) {
                       for (const FixtureGroup& group : show().groups)
                           if (group.id == g.id) {
                               for (const QUuid& id : group.fixtureIDs)
                                   if (patched.contains(id)) out.insert(id);
                               // Ends the search at the first group with this id, even if none of
                               // its fixtures is patched.
                               return;
                           }
                   },
                   [&](const BuskTarget::Fixture& f) {
                       if (patched.contains(f.id)) out.insert(f.id);
                   },
                   [&](const BuskTarget::All&) { out = patched; },
               },
               target.value);
    return out;
}

// Narrows a set to the fixtures of one profile. A pick needs this because its channel is chosen
// from a particular profile.
std::set<QUuid> ShowStore::fixtureIDs(const std::set<QUuid>& ids, const QString& profileID) const {
    std::set<QUuid> out;
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id) && f.profileID == profileID) out.insert(f.id);
    return out;
}

// Names the target for the status text. Mappings can outlive their group or fixture, hence the
// fallback wording.
QString ShowStore::targetText(const BuskTarget& target) const {
    return std::visit(ActionVisit{
                          [](const BuskTarget::Selection&) { return QStringLiteral("selected"); },
                          [&](const BuskTarget::Group& g) {
                              for (const FixtureGroup& group : show().groups)
                                  if (group.id == g.id) return group.name;
                              return QStringLiteral("a deleted group");
                          },
                          [&](const BuskTarget::Fixture& f) {
                              const PatchedFixture* fx = fixture(f.id);
                              return fx ? fx->name : QStringLiteral("a deleted fixture");
                          },
                          [](const BuskTarget::All&) { return QStringLiteral("everything"); },
                      },
                      target.value);
}

QString ShowStore::mappingText(const BuskAction& action, const BuskTarget& target, bool controller) const {
    if (std::holds_alternative<BuskAction::Select>(action.value)) return "Select " + targetText(target);
    // These two act on the whole show, so naming a target would mislead.
    if (std::holds_alternative<BuskAction::LiveChangeTime>(action.value) ||
        std::holds_alternative<BuskAction::GrandMaster>(action.value))
        return busk::label(action, controller);
    return busk::label(action, controller) + " on " + targetText(target);
}

// Carries out a press. The status text S is built up alongside the action and written once at the
// end.
void ShowStore::applyBuskMapping(const BuskMapping& mapping, int value) {
    const bool controller = isControl(mapping.message);
    // buskReceive handles these from the controller's value; going on would apply the same message
    // a second time in a different way.
    if (controller && fadedByController(mapping.action)) return;
    const std::set<QUuid> F = fixtureIDs(mapping.target);
    QString S = mappingText(mapping.action, mapping.target, controller);
    bool status = true;
    std::visit(
        ActionVisit{
            [&](const BuskAction::Intensity& a) {
                // A level fixed in the mapping wins over how hard the pad was hit; without one, a
                // value of 64 gives about 0.504.
                const double L = num::clamp01(a.level ? *a.level : double(value) / 127.0);
                buskUpdateStates(F, [&](const QUuid&, FixtureState& s) { s.intensity = L; });
                if (!a.level) S += " " + busk::percentText(L);
            },
            [&](const BuskAction::Strobe& a) {
                // One unstrobed fixture is enough to switch the whole target on, so a mixed group
                // first becomes uniform and goes off at the next press. An empty target reads as
                // off.
                const bool on = std::any_of(F.begin(), F.end(), [&](const QUuid& id) { return state(id).strobe == 0; });
                buskUpdateStates(F, [&](const QUuid&, FixtureState& s) { s.strobe = on ? a.rate : 0; });
                S += on ? ": on" : ": off";
            },
            [&](const BuskAction::Pick& a) {
                buskUpdateStates(fixtureIDs(F, a.profileID),
                                 [&](const QUuid&, FixtureState& s) { applyPick(s, a.channel, a.value); });
            },
            [&](const BuskAction::Effect& a) {
                S += toggleMappedEffect(mapping, a.kind, F) ? ": on" : ": off";
            },
            [&](const BuskAction::Flash&) { startFlash(mapping.message, F); },
            [&](const BuskAction::Select&) { setSelection(F); },
            [&](const BuskAction::LiveChangeTime&) { status = false; },
            [&](const BuskAction::GrandMaster&) { status = false; },
            [&](const auto&) {
                // A colour, a white or a gradient.
                const std::optional<BuskValue> v = paintValue(mapping.action);
                // Matters for paints that carry a value; for the others paintMappedValue ignores
                // the amount.
                const double A = amountOf(value);
                if (v) S += " " + busk::percentText(A);
                // A mix goes through mixPaint, whose amount buskRelease later takes back to 0.
                // Other paints are set directly, and a press also raises dark fixtures so that the
                // colour shows.
                if (v == BuskValue::mix)
                    mixPaint(mapping, F, A);
                else
                    paintMappedValue(mapping.action, F, true, A);
            },
        },
        mapping.action.value);
    // Fade time and grand master do nothing on a press, so the last status stays in place.
    if (!status) return;
    if (F.empty()) S += " (no fixtures)";
    writeLastMidi(mapping.message, S);
}

// Switches an effect on or off and returns whether it is now on. It first looks for the effect
// this mapping added, then for an equal one from elsewhere, and adds a new one if neither exists.
bool ShowStore::toggleMappedEffect(const BuskMapping& mapping, LightEffect::Kind kind, const std::set<QUuid>& fixtures) {
    BuskingSession& session = busking();
    // A function instead of a stored reference, so each use reads the list as it stands after an
    // effect was added or removed.
    const auto& effects = [this]() -> const std::vector<LightEffect>& { return show().live.effects; };
    if (const auto added = session.effectAdded.find(mapping.id); added != session.effectAdded.end()) {
        const QUuid id = added->second;
        // Forgotten before the check: if the effect has been removed in the meantime, the stale
        // entry is gone and the press goes on as a fresh toggle.
        session.effectAdded.erase(added);
        if (std::any_of(effects().begin(), effects().end(), [&](const LightEffect& e) { return e.id == id; })) {
            buskRemoveEffect(id);
            return false;
        }
    }
    // Comes after the mapping's own effect, which can thus still be switched off once its target
    // has become empty.
    if (fixtures.empty()) return false;
    // Compared as sets, because an effect keeps its fixtures in stage order. The kind must match
    // and the fixtures must be exactly the same, not just overlap.
    for (const LightEffect& e : effects())
        if (e.kind == kind && std::set<QUuid>(e.fixtureIDs.begin(), e.fixtureIDs.end()) == fixtures) {
            buskRemoveEffect(QUuid(e.id));
            return false;
        }
    // buskAddEffect returns no id, so the new effect is recognised as the one that was not in the
    // list before.
    std::set<QUuid> before;
    for (const LightEffect& e : effects()) before.insert(e.id);
    buskAddEffect(kind, fixtures);
    for (const LightEffect& e : effects())
        if (!before.contains(e.id)) {
            session.effectAdded[mapping.id] = e.id;
            return true;
        }
    // Nothing was added, for instance a position effect on fixtures that can neither pan nor tilt.
    return false;
}

// Raises the fixtures to full until endFlash gets the same message. A repeated press while the
// flash is held is ignored.
void ShowStore::startFlash(const MidiMessage& message, const std::set<QUuid>& fixtures) {
    BuskingSession& session = busking();
    if (session.flashing.contains(message) || fixtures.empty()) return;
    // Fixtures already held by another flash stand at full now, and storing that would lose their
    // real level. Example: a fixture at 0.3 is flashed by pad A, then by pad B; its base stays
    // 0.3, letting go of A changes nothing, and letting go of B returns it to 0.3.
    std::set<QUuid> held;
    for (const auto& [_, ids] : session.flashing) held.insert(ids.begin(), ids.end());
    for (const QUuid& id : fixtures)
        if (!held.contains(id)) session.flashBase[id] = state(id).intensity;
    session.flashing[message] = fixtures;
    buskLive(true, [&] { buskUpdateStates(fixtures, [](const QUuid&, FixtureState& s) { s.intensity = 1; }); });
}

// Ends the flash held by this message and returns whether there was one, even if other flashes
// keep all its fixtures at full.
bool ShowStore::endFlash(const MidiMessage& message) {
    BuskingSession& session = busking();
    const auto entry = session.flashing.find(message);
    if (entry == session.flashing.end()) return false;
    const std::set<QUuid> freed = std::move(entry->second);
    session.flashing.erase(entry);
    // Collected after the entry is erased, so it covers just the other flashes; what they hold
    // keeps both its level and its stored base.
    std::set<QUuid> held;
    for (const auto& [_, ids] : session.flashing) held.insert(ids.begin(), ids.end());
    std::map<QUuid, double> back;
    for (const QUuid& id : freed) {
        if (held.contains(id)) continue;
        if (const auto base = session.flashBase.find(id); base != session.flashBase.end()) {
            back[id] = base->second;
            session.flashBase.erase(base);
        }
    }
    std::set<QUuid> ids;
    for (const auto& [id, _] : back) ids.insert(id);
    // A lamp on a flashed fixture's address goes back with it.
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(show().fixtures);
    buskUpdateStates(ids, [&](const QUuid& id, FixtureState& s) {
        auto it = back.find(id);
        // A fixture with no stored level of its own takes the one of the fixture it follows.
        if (it == back.end())
            if (const auto leader = leaders.find(id); leader != leaders.end()) it = back.find(leader->second);
        if (it != back.end()) s.intensity = it->second;
    });
    return true;
}

// Handles letting go of a pad or key. A mix that is up goes back to 0 and ends the call; anything
// else is tried as a flash.
void ShowStore::buskRelease(const MidiMessage& message) {
    if (message.kind == MidiMessage::Kind::note) {
        if (const BuskMapping* m = firstMapping(show(), message); m && busk::isMix(m->action)) {
            const auto amount = busking().amounts.find(m->id);
            if (amount != busking().amounts.end() && amount->second > 0) {
                // Copied because m points into the show, which must not be relied on while the
                // look is being changed.
                const BuskMapping mapping = *m;
                buskLive(false, [&] { mixPaint(mapping, fixtureIDs(mapping.target), 0); });
                writeLastMidi(message, mappingText(mapping.action, mapping.target, false) + ": let go");
                schedulePadFeedback();
                return;
            }
        }
    }
    // The flash is found by message, not by mapping, so it ends even if the mapping was deleted
    // while the pad was held. The text then falls back to "Flash".
    bool freed = false;
    buskLive(true, [&] { freed = endFlash(message); });
    if (freed) {
        const BuskMapping* m = firstMapping(show(), message);
        const QString text = m ? mappingText(m->action, m->target, isControl(message)) : QStringLiteral("Flash");
        writeLastMidi(message, text + ": let go");
    }
    schedulePadFeedback();
}

// Follows a control's value. Learning comes first and uses up the message, so a control being
// learned does not also move the lights.
void ShowStore::buskReceive(const MidiMessage& message, int value) {
    if (busking().isLearning()) {
        finishLearning(message);
        return;
    }
    if (learning()) return;
    const BuskMapping* found = firstMapping(show(), message);
    if (!found) {
        // A message that serves a MIDI trigger has a use elsewhere, so it is not reported as
        // unknown.
        const bool triggered = std::any_of(show().midiTriggers.begin(), show().midiTriggers.end(),
                                           [&](const MidiTrigger& t) { return t.message == message; });
        if (!triggered) writeLastMidi(message, "Nothing learned");
        return;
    }
    const BuskMapping m = *found;
    const double A = amountOf(value);
    const std::set<QUuid> F = fixtureIDs(m.target);
    // Stays empty for actions that work by a press, and then no status is written for them here.
    std::optional<QString> T;
    std::visit(ActionVisit{
                   [&](const BuskAction::Intensity&) {
                       buskLive(true, [&] {
                           buskUpdateStates(F, [&](const QUuid&, FixtureState& s) { s.intensity = A; });
                       });
                       T = busk::percentText(A);
                   },
                   [&](const BuskAction::Strobe&) {
                       // A small dead zone makes off easy to reach: a value of 2 gives 0.016 and
                       // counts as 0, while 3 gives 0.024 and strobes.
                       const double R = A < 0.02 ? 0 : A;
                       buskLive(true, [&] {
                           buskUpdateStates(F, [&](const QUuid&, FixtureState& s) { s.strobe = R; });
                       });
                       T = R == 0 ? QStringLiteral("off") : busk::percentText(R);
                   },
                   [&](const BuskAction::LiveChangeTime&) {
                       // The full travel covers 30 seconds in steps of a tenth: 64 gives 0.504 *
                       // 300 = 151.2, rounded to 151, so 15.1 s.
                       followLiveFadeFader(double(std::lround(A * 30 * 10)) / 10);
                       // Reads the time back from the store, so the text shows what is in force.
                       T = QString::asprintf("%.1f s", liveFadeSeconds());
                   },
                   [&](const BuskAction::GrandMaster&) {
                       setGrandMaster(A);
                       T = busk::percentText(A);
                   },
                   [&](const auto&) {
                       if (!isPaint(m.action) || !paintValue(m.action)) return;
                       bool lit = false;
                       buskLive(true, [&] { lit = paintByFader(m, F, A); });
                       T = busk::percentText(A);
                       if (F.empty())
                           *T += " (no fixtures)";
                       else if (!lit)
                           *T += " (their level is 0)";
                   },
               },
               m.action.value);
    if (!T) return;
    writeLastMidi(message, mappingText(m.action, m.target, true) + " " + *T);
}

// Paints without raising dark fixtures and returns whether the result can be seen. A level paint
// sets the intensity itself and counts as seen even at 0; for the rest one fixture above 0 is
// enough.
bool ShowStore::paintByFader(const BuskMapping& mapping, const std::set<QUuid>& fixtures, double amount) {
    const std::optional<BuskValue> v = paintValue(mapping.action);
    if (v == BuskValue::mix) return mixPaint(mapping, fixtures, amount);
    paintMappedValue(mapping.action, fixtures, false, amount);
    if (v == BuskValue::level) return true;
    return std::any_of(fixtures.begin(), fixtures.end(), [&](const QUuid& id) { return state(id).intensity > 0; });
}

// Works out the paint for all fixtures first, then applies it to each state. With raiseDark,
// fixtures at exactly 0 come up to full; a level paint sets the intensity to the amount instead.
void ShowStore::paintMappedValue(const BuskAction& action, const std::set<QUuid>& fixtures, bool raiseDark,
                                 double amount) {
    const std::optional<BuskPaint> p = BuskPaint::of(action);
    if (!p) return;
    std::map<QUuid, Painted> painted = sharedWithLamps(paint(*p, fixtures), show().fixtures);
    const std::optional<BuskValue> v = paintValue(action);
    if (const auto* g = std::get_if<BuskPaint::Gradient>(&p->value); g && v == BuskValue::sweep) {
        // The whole target takes the one colour at the fader's place along the gradient.
        const double A = num::clamp01(amount);
        const auto& stops = g->fill.stops;
        const size_t n = stops.size();
        // White stands in when the gradient has no stops.
        RGB c{1, 1, 1};
        if (n > 0) {
            if (g->fill.style == ColorGradient::Style::blend)
                c = ColorGradient::color(stops, A, false);
            else
                c = stops[std::min(n - 1, size_t(std::floor(double(n) * A)))];
        }
        // Replaces each entry whole, so nothing else the paint had worked out for the fixture is
        // applied.
        for (auto& [_, entry] : painted) entry = Painted{c, std::nullopt, {}, std::nullopt};
    }
    buskUpdateStates(fixtures, [&](const QUuid& id, FixtureState& s) {
        // Comes before the intensity, so the level and the raising of dark fixtures have the last
        // word.
        if (const auto it = painted.find(id); it != painted.end()) it->second.apply(s);
        if (v == BuskValue::level)
            s.intensity = amount;
        else if (raiseDark && s.intensity == 0)
            s.intensity = 1;
    });
}

// Edits a copy of the current look and puts it back whole. An unknown id leaves the effects as
// they were.
void ShowStore::buskRemoveEffect(const QUuid& id) {
    LookState look = currentLook();
    std::erase_if(look.effects, [&](const LightEffect& e) { return e.id == id; });
    setLook(std::move(look));
    lookChanged(false, true, false);
}

// Adds an effect with starting values suited to its kind. Fixtures run by x position, then by
// number, because their order in the effect is what a spread works along.
void ShowStore::buskAddEffect(LightEffect::Kind kind, const std::set<QUuid>& fixtures) {
    std::vector<const PatchedFixture*> sorted;
    for (const PatchedFixture& f : show().fixtures)
        if (fixtures.contains(f.id)) sorted.push_back(&f);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PatchedFixture* a, const PatchedFixture* b) {
        return a->position.x != b->position.x ? a->position.x < b->position.x : a->number < b->number;
    });
    using K = LightEffect::Kind;
    // A position effect needs movement, so fixtures without a profile or without any pan or tilt
    // range are left out.
    if (kind == K::position)
        std::erase_if(sorted, [&](const PatchedFixture* f) {
            const FixtureProfile* p = profile(*f);
            return !p || !(p->physical.panRange > 0 || p->physical.tiltRange > 0);
        });
    if (sorted.empty()) return;
    LightEffect e;
    e.id = QUuid::createUuid();
    e.kind = kind;
    for (const PatchedFixture* f : sorted) e.fixtureIDs.push_back(f->id);
    // Common starting values; the switch below changes just what differs for a kind.
    e.beats = 1;
    e.spread = 1;
    e.depth = 1;
    e.waveform = LightEffect::Waveform::sine;
    e.enabled = true;
    switch (kind) {
        case K::dimmer: e.spread = 0; e.waveform = LightEffect::Waveform::ramp; break;
        case K::colorStep: e.spread = 0; e.colors = {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}}; break;
        case K::colorFade: e.beats = 8; e.colors = {{1, 0, 0.4}, {0.2, 0, 1}, {0, 0.8, 1}}; break;
        case K::rainbow: e.beats = 16; break;
        case K::strobeHit: e.spread = 0; break;
        case K::circle: e.beats = 4; e.depth = 20; break;
        case K::panSweep:
        case K::tiltSweep: e.beats = 4; e.depth = 30; break;
        case K::position: e.beats = 8; e.pattern = PositionPattern::circle; break;
    }
    // The effect and the raised levels go into one copy, so both arrive with a single setLook.
    LookState look = currentLook();
    look.effects.push_back(e);
    // The effect's fixtures that stand dark come up to full.
    for (const QUuid& id : e.fixtureIDs) {
        FixtureState s = state(id);
        if (s.intensity == 0) {
            s.intensity = 1;
            look.states[id] = std::move(s);
        }
    }
    setLook(std::move(look));
    lookChanged(false, true, false);
}

}  // namespace lumora
