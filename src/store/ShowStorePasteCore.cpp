/*
 * Writes copied parts into a look, hands the result to the blind look or the engine, and words the
 * message about it. pasteCore picks the look to edit and calls pasteInto, which deals the sources
 * out over the targets, writes states through one PastePlan per pair of types, then evens out
 * gradients and leaves effects to pasteEffects. The order matters: gradients are respread after
 * the states are written, because their members may lie outside the targets. PasteOutcome carries
 * back what landed, what was missed and how much of the look the engine must be given.
 */
#include <algorithm>
#include <map>
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "engine/StateWalk.h"

#include "store/PasteMapping.h"
#include "store/PasteParts.h"
#include "model/screens/LumoraPalette.h"
#include "store/ShowStore.h"
#include "store/StateEdits.h"

namespace lumora {

namespace {

// What one source gives one fixture type: the parts written and missed, and the pair's functions.
// Hundreds of targets share a few types, so each pair of types is worked out once a paste.
struct PastePlan {
    // Both pointers are borrowed, from the copied look and from the show's profiles, so a plan
    // must not outlive the paste that made it.
    const CopiedLook::Source* source;
    const FixtureProfile* profile;
    QString mode;
    std::vector<PastePart> write;
    unsigned missed = 0;  // bits by part
    paste::PairFunctions functions;
};

// Turns a part into one bit of a set: the part with value 3 gives 8. Values must stay below the
// width of unsigned.
unsigned pastePartBit(PastePart part) { return 1u << unsigned(part); }

// Sorts the parts into those to write and those the target lacks. A part the source cannot give is
// neither, so it is not reported as missed.
PastePlan pastePlanFor(const CopiedLook::Source& source, const FixtureProfile& p, const QString& mode,
                       const std::vector<PastePart>& parts) {
    PastePlan plan{&source, &p, mode, {}, 0, paste::pairFunctions(source, p, mode)};
    const auto& from = plan.functions.from;
    const auto& to = plan.functions.to;
    for (PastePart each : parts) {
        // Effects belong to the look rather than to one fixture's state, so pasteEffects handles
        // them.
        if (each == PastePart::effects) continue;
        if (!paste::takes(source.profile, each, from)) continue;  // nothing to give
        if (!paste::takes(p, each, to)) {
            plan.missed |= pastePartBit(each);
            continue;
        }
        const auto& matched = paste::matchedFunctions(each);
        // An empty set of matched functions means the part needs nothing in common. Picks between
        // fixtures of the same profile also pass without a check.
        const bool needsMatch = !matched.empty() && !(each == PastePart::picks && source.profile.id == p.id);
        if (needsMatch && !paste::sharesAny(from, to, matched)) {
            plan.missed |= pastePartBit(each);
            continue;
        }
        plan.write.push_back(each);
    }
    return plan;
}

bool pasteCanMove(const FixtureProfile& p) { return p.physical.panRange > 0 || p.physical.tiltRange > 0; }

bool isPositionKind(LightEffect::Kind k) {
    using K = LightEffect::Kind;
    return k == K::circle || k == K::panSweep || k == K::tiltSweep || k == K::position;
}

// Moves the box's center into the target's range, then cuts the edges off at the limits. With a
// tilt range of 180 the limit is 90, so a tilt box of 70 to 130 has its center moved from 100 to
// 90, keeps its half width of 30, and ends up as 60 to 90. The ranges must not be negative, or the
// clamp bounds would cross.
PanTiltBox fittedBox(const PanTiltBox& b, const FixtureProfile& p) {
    const double hp = p.physical.panRange / 2;
    const double ht = p.physical.tiltRange / 2;
    const double c = paste::fitPan((b.panMin + b.panMax) / 2, hp);
    const double t = std::clamp((b.tiltMin + b.tiltMax) / 2, -ht, ht);
    const double wp = (b.panMax - b.panMin) / 2;
    const double wt = (b.tiltMax - b.tiltMin) / 2;
    return PanTiltBox{std::max(c - wp, -hp), std::min(c + wp, hp), std::max(t - wt, -ht), std::min(t + wt, ht)};
}

}  // namespace

// Makes each target run the effects its source ran when it was copied. The target leaves the
// look's other effects, then joins those of the source, which are found by id. An effect still in
// the look keeps its present settings; only its members and boxes change.
void ShowStore::pasteEffects(const std::vector<PastePair>& pairs, LookState& look) const {
    // Stage positions by id, looked up only when a chase takes a newcomer.
    std::optional<std::map<QUuid, double>> xOf;
    const auto x = [&](const QUuid& id) {
        if (!xOf) {
            xOf.emplace();
            for (const PatchedFixture& f : show().fixtures) xOf->emplace(f.id, f.position.x);
        }
        const auto found = xOf->find(id);
        return found == xOf->end() ? 0.0 : found->second;
    };
    for (const auto& [source, targetAt] : pairs) {
        const PatchedFixture& target = *targetAt;
        // With no effects on either side there is nothing to remove or add. If just the source has
        // none, the work goes on, since the target must then leave its effects.
        if (source->effects.empty() && look.effects.empty()) continue;
        const FixtureProfile* p = profile(target);
        if (!p) continue;
        // These point into the copied source, not into look.effects, so they survive the push_back
        // below.
        std::vector<const LightEffect*> kept;
        for (const LightEffect& e : source->effects)
            if (pasteCanMove(*p) || !isPositionKind(e.kind)) kept.push_back(&e);
        // A movement effect dropped for a fixture that cannot move counts as not kept, so the
        // target is also taken out of it if it was a member.
        const auto isKept = [&](const QUuid& id) {
            return std::any_of(kept.begin(), kept.end(), [&](const LightEffect* e) { return e->id == id; });
        };
        for (LightEffect& e : look.effects) {
            if (isKept(e.id)) continue;
            std::erase(e.fixtureIDs, target.id);
            if (e.boxes) e.boxes->erase(target.id);
        }
        for (const LightEffect* kept1 : kept) {
            const LightEffect& e = *kept1;
            std::optional<PanTiltBox> box;
            // Boxes are stored per fixture, so the source's own box is looked up and refitted to
            // the target's range.
            if (e.kind == LightEffect::Kind::position && e.boxes)
                if (const auto b = e.boxes->find(source->fixture.id); b != e.boxes->end()) box = fittedBox(b->second, *p);
            const auto there = std::find_if(look.effects.begin(), look.effects.end(), [&](const LightEffect& l) { return l.id == e.id; });
            // The effect has gone from the look since the copy, so it is put back with this target
            // as its sole member. Later targets then find it by id and join it.
            if (there == look.effects.end()) {
                LightEffect copy = e;
                copy.fixtureIDs = {target.id};
                copy.entry.reset();
                copy.boxes.reset();
                if (box) copy.boxes = std::map<QUuid, PanTiltBox>{{target.id, *box}};
                look.effects.push_back(std::move(copy));
                continue;
            }
            std::vector<QUuid>& ids = there->fixtureIDs;
            if (std::find(ids.begin(), ids.end(), target.id) == ids.end()) {
                // Keep a left-to-right chase in order; anything else takes the newcomer last.
                bool ascending = !ids.empty();
                // One member counts as ascending, and equal positions do too. With members at 1, 3
                // and 5, a newcomer at 4 goes in before the 5; one at 3 goes after the 3 already
                // there.
                for (size_t i = 1; ascending && i < ids.size(); ++i) ascending = x(ids[i - 1]) <= x(ids[i]);
                auto at = ids.end();
                if (ascending) at = std::find_if(ids.begin(), ids.end(), [&](const QUuid& id) { return x(id) > target.position.x; });
                ids.insert(at, target.id);
            }
            if (box) {
                if (!there->boxes) there->boxes.emplace();
                (*there->boxes)[target.id] = *box;
            }
        }
    }
    // Emptied effects are dropped after the last pair. Done earlier, an effect that loses one
    // target and then gains another would be rebuilt from the copy and lose its present settings.
    std::erase_if(look.effects, [](const LightEffect& e) { return e.fixtureIDs.empty(); });
}

struct ShowStore::PasteOutcome {
    unsigned pasted = 0;  // bits by part
    // A part can be set in both masks, when one target took it and another could not.
    unsigned missed = 0;
    std::vector<QString> notes;  // each slot named once, however many targets missed it
    // The member count of the largest gradient touched, not a sum over gradients.
    int gradientCount = 0;
    bool lookWide = false;  // effects or gradients changed: the engine takes the whole look
    std::vector<QUuid> written;  // the targets' ids, ascending
};

// Edits the given look in place, so the same steps serve a blind copy and the live look. The
// targets are indices into show.fixtures, and copied_ must hold at least one source, since the
// sources are dealt out by remainder.
ShowStore::PasteOutcome ShowStore::pasteInto(LookState& look, const ShowFile& show, PastePart part,
                                             const std::vector<size_t>& targets) const {
    PasteOutcome out;
    const std::vector<PastePart> parts = part == PastePart::everything ? singlePasteParts() : std::vector<PastePart>{part};
    const auto& sources = copied_->sources;
    const std::vector<PatchedFixture>& patch = show.fixtures;

    // Each target's entry in the look, found in one walk of the states by id: the targets come
    // by number, and a search per target compares ids a dozen times out of line.
    std::vector<size_t> byID(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) byID[k] = k;
    std::sort(byID.begin(), byID.end(), [&](size_t a, size_t b) { return idBefore(patch[targets[a]].id, patch[targets[b]].id); });
    // Indexed like targets, not like byID, so the main loop can run in target order. Adding to a
    // map does not move its other entries, so these pointers stay good while states are added.
    std::vector<FixtureState*> entries(targets.size(), nullptr);
    std::vector<bool> added(targets.size(), false);
    out.written.reserve(targets.size());
    auto at = look.states.begin();
    for (const size_t k : byID) {
        const QUuid& id = patch[targets[k]].id;
        while (at != look.states.end() && idBefore(at->first, id)) ++at;
        // The walk works because the map and byID ascend by the same order. A missing state is
        // inserted at the point reached, which keeps the walk going from there.
        if (at == look.states.end() || !sameId(at->first, id)) {
            at = look.states.emplace_hint(at, id, FixtureState{});
            added[k] = true;
        }
        entries[k] = &at->second;
        if (out.written.empty() || !sameId(out.written.back(), id)) out.written.push_back(id);
    }

    std::vector<PastePlan> plans;
    std::map<QUuid, GradientFill> gradients;
    const FixtureProfile* p = nullptr;
    const QString* profileID = nullptr;
    for (size_t k = 0; k < targets.size(); ++k) {
        const PatchedFixture& target = patch[targets[k]];
        // With two sources, five targets take 0, 1, 0, 1, 0. The effects below must use the same
        // pairing.
        const CopiedLook::Source& source = sources[k % sources.size()];
        if (!profileID || target.profileID != *profileID) {
            const auto found = show.profiles.find(target.profileID);
            p = found == show.profiles.end() ? nullptr : &found->second;
            profileID = &target.profileID;
        }
        if (!p) continue;
        FixtureState& s = *entries[k];
        // A state just added starts from the fixture's resting state, so parts that are not pasted
        // have sensible values.
        if (added[k]) s = target.restingState();
        if (source.profile.kind == FixtureKind::haze) continue;
        // The mode is part of the key, because the same profile can have other functions in
        // another mode.
        auto plan = std::find_if(plans.begin(), plans.end(), [&](const PastePlan& each) {
            return each.source == &source && each.profile == p && each.mode == target.mode;
        });
        if (plan == plans.end()) plan = plans.insert(plans.end(), pastePlanFor(source, *p, target.mode, parts));
        out.missed |= plan->missed;
        for (PastePart each : plan->write) {
            for (QString& note : paste::writePart(s, each, source, *p, target.mode, plan->functions))
                if (std::find(out.notes.begin(), out.notes.end(), note) == out.notes.end()) out.notes.push_back(std::move(note));
            out.pasted |= pastePartBit(each);
            if (each == PastePart::color) {
                // Color pasted alone onto a dark fixture would not show, so the source's intensity
                // comes along. When pasting everything, intensity is a part of its own.
                if (part == PastePart::color && s.intensity == 0) s.intensity = source.state.intensity;
                if (s.gradient) gradients.emplace(s.gradient->id, s.gradient->fill);
            }
        }
    }

    std::set<QUuid> targetIDs(out.written.begin(), out.written.end());
    for (const auto& [id, brought] : gradients) {
        // A fixture outside the targets that still carries this gradient decides its fill, so
        // pasting an older copy does not undo a later change to the gradient. The copied fill
        // counts if no such fixture is left.
        GradientFill fill = brought;
        for (const PatchedFixture& f : patch) {
            if (targetIDs.contains(f.id)) continue;
            const auto s = look.states.find(f.id);
            if (s != look.states.end() && s->second.gradient && s->second.gradient->id == id) {
                fill = s->second.gradient->fill;
                break;
            }
        }
        const GradientLink link{id, fill};
        // Members share one link, so the new fill goes to those outside the targets too before the
        // colors are spread again.
        for (auto& [fid, s] : look.states)
            if (s.gradient && s.gradient->id == id) s.gradient = link;
        spreadGradient(link, look.states);
        int members = 0;
        for (const PatchedFixture& f : patch) {
            const auto s = look.states.find(f.id);
            if (s != look.states.end() && s->second.gradient && s->second.gradient->id == id) ++members;
        }
        out.gradientCount = std::max(out.gradientCount, members);
        // Respreading can recolor fixtures that are not in written, so handing over just the
        // targets would miss them.
        out.lookWide = true;
    }

    if (std::find(parts.begin(), parts.end(), PastePart::effects) != parts.end()) {
        std::vector<PastePair> pairs;
        pairs.reserve(targets.size());
        for (size_t k = 0; k < targets.size(); ++k)
            if (show.profiles.contains(patch[targets[k]].profileID)) pairs.emplace_back(&sources[k % sources.size()], &patch[targets[k]]);
        const std::vector<LightEffect> before = look.effects;
        pasteEffects(pairs, look);
        const bool changed = !(look.effects == before);
        // An effects paste reports effects even if nothing changed; pasting everything mentions
        // them only on a real change.
        if (part == PastePart::effects || changed) out.pasted |= pastePartBit(PastePart::effects);
        if (changed) out.lookWide = true;
    }
    return out;
}

// Needs targets that pasteProblemAt has passed. Blind edits work on a copy that is put back with
// setLook; live edits change the show, reach the engine and are saved.
QString ShowStore::pasteCore(PastePart part, const std::vector<size_t>& targets) {
    PasteOutcome out;
    if (editsBlind()) {
        LookState look = *blind_;
        out = pasteInto(look, show(), part, targets);
        setLook(std::move(look));
        lookChanged(false, true, false);
    } else {
        // The live look is edited where it lies, and unless effects or a gradient moved the engine
        // is handed only the targets' states: hundreds of targets are one push of what changed.
        changeShow([&](ShowFile& show) { out = pasteInto(show.live, show, part, targets); });
        const double fade = livePushFade();
        bool handed = false;
        // Backdrops that follow the lights are worked out again from the whole look.
        if (!out.lookWide && !LumoraPalette::hasFollowing(show().live)) {
            LightingEngine::StateRefs changed;
            changed.reserve(out.written.size());
            IdWalk live(show().live.states);
            // The ids must ascend, as written does, because the walk over the states moves along
            // with them.
            for (const QUuid& id : out.written)
                if (const FixtureState* s = live.find(id)) changed.emplace_back(id, s);
            std::lock_guard guard(engine().lock);
            // Handing over states alone is enough only if the engine already has the same effects;
            // otherwise the whole look is pushed. The check and the handover share one lock, so
            // the target cannot change between them.
            if (engine().target().effects == show().live.effects) {
                engine().setStates(true, changed, fade, uptime().uptime());
                handed = true;
            }
        }
        if (handed)
            sendLook(fade);
        else
            pushLiveLook(fade);
        scheduleSave();
    }

    const std::vector<PatchedFixture>& patch = show().fixtures;
    const QString whom = targets.size() == 1 ? patch[targets.front()].name : QStringLiteral("%1 fixtures").arg(targets.size());
    const auto labels = [&](unsigned set) {
        std::vector<QString> words;
        for (PastePart p : singlePasteParts())
            if (set & pastePartBit(p)) words.push_back(label(p).toLower());
        return words;
    };
    QString what = label(part).toLower();
    // If something was missed, the parts that landed are named instead of everything.
    if (part == PastePart::everything && out.missed) what = paste::joinedList(labels(out.pasted), QStringLiteral("and"));
    QString text = QStringLiteral("Pasted ") + what + QStringLiteral(" from ") + copied_->name() + QStringLiteral(" onto ") + whom + u'.';
    if (out.gradientCount >= 2) text += QStringLiteral(" Its gradient runs across %1 fixtures now.").arg(out.gradientCount);
    if (part == PastePart::everything && out.missed) {
        // One part that both landed and missed is enough to say some of them.
        const bool overlap = (out.missed & out.pasted) != 0;
        const QString on = targets.size() == 1 ? QStringLiteral("it") : overlap ? QStringLiteral("some of them") : QStringLiteral("them");
        text += QStringLiteral(" No ") + paste::joinedList(labels(out.missed), QStringLiteral("or")) + QStringLiteral(" on ") + on + u'.';
    }
    if (!out.notes.empty()) {
        // Three notes read as the first one and 2 more.
        text += QStringLiteral(" Nothing like ") + out.notes.front();
        if (out.notes.size() > 1) text += QStringLiteral(" and %1 more").arg(out.notes.size() - 1);
        text += QStringLiteral(" there.");
    }
    return text;
}

}  // namespace lumora
