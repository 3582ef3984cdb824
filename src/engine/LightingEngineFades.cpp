#include "engine/LightingEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/DarkMoves.h"
#include "engine/EngineRigData.h"
#include "engine/RenderInput.h"
#include "engine/StateWalk.h"
#include "model/geometry/AimGeometry.h"
#include "model/geometry/StageGeometry.h"

namespace lumora {

namespace {

constexpr std::array<FixtureAttribute, 7> allGroups{FixtureAttribute::intensity, FixtureAttribute::color,
                                                    FixtureAttribute::position,  FixtureAttribute::beam,
                                                    FixtureAttribute::strobe,    FixtureAttribute::spins,
                                                    FixtureAttribute::picks};

// A fade time as the fades use it: not a number, or below 0, is 0.
double fadeTime(double fade) { return fade >= 0 ? fade : 0; }

// The floor height under a plan point: the deck's top inside its outline, else the house floor.
double floorUnder(const Stage& stage, const std::vector<Vec3>& deck, const Vec3& p) {
    return polygonContains(deck, p.x, p.z) ? 0 : floorHeight(stage, p.z);
}

}  // namespace

const FixtureState& LightingEngine::targetSource(const QUuid& id) const {
    if (const auto it = target_.states.find(id); it != target_.states.end()) return it->second;
    if (const auto it = rigData->defaults.find(id); it != rigData->defaults.end()) return it->second;
    return darkState;
}

void LightingEngine::applyPreposition(FixtureState& state, const QUuid& id) const {
    if (!isDark(state)) return;
    const auto it = prepositions_.find(id);
    if (it == prepositions_.end()) return;
    for (FixtureAttribute group : darkMoveGroups) copy(group, it->second, state);
}

FixtureState LightingEngine::targetState(const QUuid& id) const {
    FixtureState s = targetSource(id);
    applyPreposition(s, id);
    return s;
}

void LightingEngine::fadeInto(const QUuid& id, const FadeGroups* groups, double t, FixtureState& state) const {
    if (!groups) return;
    for (const auto& [group, fade] : *groups) {
        const std::optional<double> f = fade.fraction(t);
        if (!f) continue;
        if (group == FixtureAttribute::position && rigData->rig.stage) {
            if (const auto aimed = aimAlongFloor(id, fade, state, *f)) {
                state.pan = aimed->pan;
                state.tilt = aimed->tilt;
                continue;
            }
        }
        blend(group, *fade.from, state, *f);
    }
}

FixtureState LightingEngine::state(const QUuid& id, double t) const {
    FixtureState s = targetState(id);
    const auto groups = fades_.find(id);
    fadeInto(id, groups == fades_.end() ? nullptr : &groups->second, t, s);
    return s;
}

std::set<QUuid> LightingEngine::fixtureIDs() const {
    const std::vector<QUuid> ids = sortedFixtureIDs();
    return std::set<QUuid>(ids.begin(), ids.end());
}

std::vector<QUuid> LightingEngine::sortedFixtureIDs() const {
    const RigData& r = *rigData;
    const auto& looked = target_.states;
    std::vector<QUuid> ids;
    ids.reserve(r.byID.size() + looked.size());
    auto next = looked.begin();
    for (size_t index : r.byID) {
        const QUuid& id = r.rig.fixtures[index].id;
        if (next != looked.end() && next->first == id) {
            ++next;
        } else {
            for (; next != looked.end() && idBefore(next->first, id); ++next) ids.push_back(next->first);
            if (next != looked.end() && next->first == id) ++next;
        }
        ids.push_back(id);
    }
    for (; next != looked.end(); ++next) ids.push_back(next->first);
    return ids;
}

std::optional<PanTilt> LightingEngine::aimAlongFloor(const QUuid& id, const Fade& fade, const FixtureState& target,
                                                     double fraction) const {
    const RigData& data = *rigData;
    if (!data.rig.stage) return std::nullopt;
    const Stage& stage = *data.rig.stage;
    const auto found = data.fixturesByID.find(id);
    if (found == data.fixturesByID.end()) return std::nullopt;
    const PatchedFixture& fixture = *found->second;
    const auto profile = data.rig.profiles.find(fixture.profileID);
    if (profile == data.rig.profiles.end()) return std::nullopt;
    const FixtureProfile::Physical& physical = profile->second.physical;
    if (!(physical.panRange > 0 || physical.tiltRange > 0)) return std::nullopt;
    const FixtureState& from = *fade.from;
    if (from.pan == target.pan && from.tilt == target.tilt) return std::nullopt;

    const Vec3 p = fixture.position;
    const auto floorPoint = [&](double pan, double tilt) -> std::optional<Vec3> {
        const auto hit = rayHit(stage, p, beamDirection(fixture, pan, tilt), 40);
        if (!hit || !(std::abs(hit->y - floorUnder(stage, data.deck, *hit)) <= 0.05)) return std::nullopt;
        return hit;
    };
    const auto a = floorPoint(from.pan, from.tilt);
    if (!a) return std::nullopt;
    const auto b = floorPoint(target.pan, target.tilt);
    if (!b) return std::nullopt;
    const Vec3 d = *b - *a;
    const double length2 = d.dot(d);
    if (!(std::sqrt(length2) > 0.05)) return std::nullopt;

    // A path that passes close under the fixture would swing the head round; keep to the blend.
    const double mid = a->y + d.y / 2;
    const double s = std::clamp(((p.x - a->x) * d.x + (mid - a->y) * d.y + (p.z - a->z) * d.z) / length2, 0.0, 1.0);
    const Vec3 nearest = *a + d * s;
    if (std::hypot(nearest.x - p.x, nearest.z - p.z) < std::max(0.1 * std::abs(p.y - mid), 0.2)) return std::nullopt;

    const double linearPan = from.pan + fraction * (target.pan - from.pan);
    const double linearTilt = from.tilt + fraction * (target.tilt - from.tilt);
    const auto aimed = panTiltToward(fixture, *a + d * fraction, physical, linearPan, linearTilt);
    if (!aimed) return std::nullopt;
    if (!(std::abs(aimed->pan - linearPan) < 90 && std::abs(aimed->tilt - linearTilt) < 90)) return std::nullopt;
    return aimed;
}

LightingEngine::States LightingEngine::setLook(bool moveInBlack, LookState look, double fade, double now) {
    States shown;
    enterLook(moveInBlack, std::move(look), std::nullopt, fade, now, shown);
    return shown;
}

LightingEngine::States LightingEngine::setLookAndPrepositions(bool moveInBlack, LookState look, States prepositions,
                                                              double fade, double now) {
    States shown;
    enterLook(moveInBlack, std::move(look), std::move(prepositions), fade, now, shown);
    return shown;
}

namespace {

// targetState() for ascending ids, walking the maps it reads instead of searching them.
class TargetWalk {
public:
    TargetWalk(const LightingEngine::States& looked, const LightingEngine::States& defaults,
               const LightingEngine::States& prepositions)
        : looked(looked), defaults(defaults), moves(prepositions) {}

    // The state in the map it comes from, or `scratch` when a preposition changes it.
    const FixtureState& at(const QUuid& id, FixtureState& scratch) {
        const FixtureState* source = looked.find(id);
        if (!source) source = defaults.find(id);
        if (!source) source = &darkState;
        const FixtureState* move = moves.find(id);
        if (!move || !LightingEngine::isDark(*source)) return *source;
        scratch = *source;
        for (FixtureAttribute group : darkMoveGroups) copy(group, *move, scratch);
        return scratch;
    }

private:
    IdWalk<LightingEngine::States> looked;
    IdWalk<LightingEngine::States> defaults;
    IdWalk<LightingEngine::States> moves;
};

// The group fades of fixtures whose target changes, one fixture at a time in ascending ids: the
// whole-look hand-over and the hand-over of a few states make them alike.
class FadeMaker {
public:
    FadeMaker(bool moveInBlack, double fade, double now) : moveInBlack(moveInBlack), f(fade), now(now) {}

    // A fixture whose target goes from t0 to t1 while it shows c. `groupsOf()` gives the fixture's
    // fades, made when it has none; asked only when a group changes.
    template <class GroupsOf>
    void retarget(const FixtureState& c, const FixtureState& t0, const FixtureState& t1, GroupsOf&& groupsOf) {
        std::array<bool, allGroups.size()> changed{};
        bool any = false;
        for (size_t g = 0; g < allGroups.size(); ++g) any |= changed[g] = !matches(allGroups[g], t0, t1);
        if (!any) return;
        const bool intensityChanged = changed[0];

        LightingEngine::FadeGroups& groups = groupsOf();
        // Fixtures that showed the same state share it, so the frame sees at a glance that they
        // fade alike.
        if (!lastFrom || !sameRenderInput(*lastFrom, c)) lastFrom = std::make_shared<const FixtureState>(c);
        const std::shared_ptr<const FixtureState>& from = lastFrom;
        const auto isDark = LightingEngine::isDark;
        for (size_t g = 0; g < allGroups.size(); ++g) {
            if (!changed[g]) continue;
            const FixtureAttribute group = allGroups[g];
            LightingEngine::Fade made{from, now, 0, false};
            if (f == 0) {
                // switches now
            } else if (group == FixtureAttribute::intensity) {
                made.duration = f;
            } else if (group != FixtureAttribute::strobe && moveInBlack && isDark(c)) {
                // a dark fixture moves, changes colour and picks at once
            } else if (group != FixtureAttribute::strobe && isDark(t1) && !isDark(c) && intensityChanged) {
                made.start = now + f;  // once the fade-out has finished
            } else if (group == FixtureAttribute::strobe) {
                made.start = now + f / 2;
            } else if (group == FixtureAttribute::picks) {
                // picks never blend
            } else {
                made.duration = f;
            }
            const auto running = groups.find(group);
            if (made.duration > 0 && running != groups.end()) {
                const LightingEngine::Fade& r = running->second;
                made.retarget = r.duration > 0 && ((now - r.start) / r.duration < 1 || r.start > now);
            }
            if (running != groups.end()) running->second = std::move(made);
            else groups.emplace(group, std::move(made));
        }
    }

private:
    bool moveInBlack;
    double f;
    double now;
    std::shared_ptr<const FixtureState> lastFrom;
};

// The fades of `id`, made where it has none; `at` walks the fades in ascending ids.
LightingEngine::FadeGroups& fadesOf(std::map<QUuid, LightingEngine::FadeGroups>& fades,
                                    std::map<QUuid, LightingEngine::FadeGroups>::iterator& at, const QUuid& id) {
    if (!(at != fades.end() && sameId(at->first, id))) {
        while (at != fades.end() && idBefore(at->first, id)) ++at;
        if (at == fades.end() || !sameId(at->first, id)) at = fades.emplace_hint(at, id, LightingEngine::FadeGroups{});
    }
    return at->second;
}

}  // namespace

void LightingEngine::enterLook(bool moveInBlack, LookState look, std::optional<States> prepositions, double fade,
                               double now, States& shown) {
    const double f = fadeTime(fade);
    // The old targets beside their ids, where they lie: the old look is kept until the next
    // frame, the defaults with the rig, and only those a preposition changed are copied. The whole
    // hand-over runs under the lock, and a map of copies would allocate a node for every fixture.
    const std::vector<QUuid> beforeIDs = sortedFixtureIDs();
    std::vector<const FixtureState*> before;
    before.reserve(beforeIDs.size());
    std::deque<FixtureState> moved;
    FixtureState scratch;
    {
        TargetWalk targets(target_.states, rigData->defaults, prepositions_);
        IdWalk running(fades_);
        for (const QUuid& id : beforeIDs) {
            const FixtureState* t0 = &targets.at(id, scratch);
            if (t0 == &scratch) t0 = &moved.emplace_back(scratch);
            before.push_back(t0);
            FixtureState& c = shown.emplace_hint(shown.end(), id, *t0)->second;
            fadeInto(id, running.find(id), now, c);
        }
    }

    fadesChanged();
    LookState old = std::exchange(target_, std::move(look));
    if (prepositions) prepositions_ = std::move(*prepositions);
    ++targetGeneration;

    TargetWalk targets(target_.states, rigData->defaults, prepositions_);
    size_t oldAt = 0;  // into beforeIDs; both lists ascend
    IdWalk oldShown(shown);
    IdWalk defaultStates(rigData->defaults);
    auto groupsAt = fades_.begin();
    FadeMaker maker(moveInBlack, f, now);
    for (const QUuid& id : sortedFixtureIDs()) {
        const FixtureState& t1 = targets.at(id, scratch);
        while (oldAt < beforeIDs.size() && idBefore(beforeIDs[oldAt], id)) ++oldAt;
        const FixtureState* t0 = oldAt < beforeIDs.size() && sameId(beforeIDs[oldAt], id) ? before[oldAt] : nullptr;
        const FixtureState* c = oldShown.find(id);
        const FixtureState* fallback = defaultStates.find(id);
        if (!t0) t0 = c = fallback ? fallback : &darkState;
        maker.retarget(*c, *t0, t1, [&]() -> FadeGroups& { return fadesOf(fades_, groupsAt, id); });
    }

    if (target_.effects != old.effects) {
        effectsFrom_ = f > 0 ? std::optional(std::move(old.effects)) : std::nullopt;
        effectsFade_ = Fade{nullptr, now, f, false};
    }
    if (target_.backdrops != old.backdrops) {
        backdropsFrom_ = f > 0 ? std::optional(std::move(old.backdrops)) : std::nullopt;
        backdropsFade_ = Fade{nullptr, now, f, false};
    }
    // The old look is freed by the next frame, after it releases the lock.
    retired_ = std::move(old);
}

void LightingEngine::setStates(bool moveInBlack, const StateRefs& states, double fade, double now) {
    FadeMaker maker(moveInBlack, fadeTime(fade), now);
    auto targetAt = target_.states.begin();
    auto groupsAt = fades_.begin();
    IdWalk defaultStates(rigData->defaults);
    IdWalk inRig(rigData->fixturesByID);
    IdWalk moves(prepositions_);
    // Copies only where a preposition changes a state, and for what a fixture shows mid-fade:
    // the hand-over runs under the lock, once per step of a slider.
    FixtureState moved0, moved1, shown;
    for (const auto& [id, given] : states) {
        while (targetAt != target_.states.end() && idBefore(targetAt->first, id)) ++targetAt;
        const bool looked = targetAt != target_.states.end() && sameId(targetAt->first, id);
        const FixtureState* fallback = defaultStates.find(id);
        const FixtureState* move = moves.find(id);
        const auto withMove = [&](const FixtureState& s, FixtureState& scratch) -> const FixtureState& {
            if (!move || !isDark(s)) return s;
            scratch = s;
            for (FixtureAttribute group : darkMoveGroups) copy(group, *move, scratch);
            return scratch;
        };
        // What the fixture was given and shows now; one neither in the rig nor in the look was dark.
        const FixtureState* t0 = fallback ? fallback : &darkState;
        const FixtureState* c = t0;
        if (inRig.find(id) || looked) {
            t0 = c = &withMove(looked ? targetAt->second : *t0, moved0);
            while (groupsAt != fades_.end() && idBefore(groupsAt->first, id)) ++groupsAt;
            if (groupsAt != fades_.end() && sameId(groupsAt->first, id)) {
                const FadeGroups* groups = &groupsAt->second;
                shown = *t0;
                fadeInto(id, groups, now, shown);
                c = &shown;
            }
        }
        maker.retarget(*c, *t0, withMove(*given, moved1), [&, &id = id]() -> FadeGroups& { return fadesOf(fades_, groupsAt, id); });

        if (looked) targetAt->second = *given;
        else targetAt = target_.states.emplace_hint(targetAt, id, *given);
        ++targetAt;
    }
    fadesChanged();
    ++targetGeneration;
}

void LightingEngine::recallLook(LookState look, States prepositions, bool moveInBlack, double fade, double darkFade,
                                double now) {
    std::lock_guard guard(lock);
    const States shown = setLookAndPrepositions(moveInBlack, std::move(look), prepositions, fade, now);
    const double dark = darkFade > 0.5 ? darkFade : 0.5;
    fadesChanged();
    for (const auto& [id, preposition] : prepositions) {
        const FixtureState t = targetState(id);
        const auto s = shown.find(id);
        if (!isDark(t) || s == shown.end()) continue;
        const double start = isDark(s->second) ? now : now + fadeTime(fade);
        FadeGroups* groups = nullptr;
        std::shared_ptr<const FixtureState> from;
        for (FixtureAttribute group : darkMoveGroups) {
            if (matches(group, s->second, t)) continue;
            if (!groups) {
                groups = &fades_[id];
                from = std::make_shared<const FixtureState>(s->second);
            }
            (*groups)[group] = Fade{from, start, group == FixtureAttribute::picks ? 0 : dark, false};
        }
    }
}

std::optional<double> LightingEngine::advanceFades(double t) {
    std::optional<double> least;
    const auto count = [&](double start, double duration) {
        const double x = t < start ? 0 : (t - start) / duration;
        least = least ? std::min(*least, x) : x;
    };
    // A look change starts its fades together, so thousands of fades share a few start and
    // duration pairs. While none of those has finished, nothing is erased and the least progress
    // is theirs: the pairs alone answer.
    const auto pairFinished = [t](const std::pair<double, double>& p) { return Fade::finishedAt(p.first, p.second, t); };
    if (!fadeTimesStale && std::none_of(fadeTimes.begin(), fadeTimes.end(), pairFinished)) {
        for (const auto& [start, duration] : fadeTimes) count(start, duration);
    } else {
        fadeTimes.clear();
        const auto keep = [&](const Fade& fade) {
            count(fade.start, fade.duration);
            fadeTimes.emplace_back(fade.start, fade.duration);
        };
        // Drops the finished fades of a map, keeping the rest.
        const auto dropFinished = [&](auto& fades) {
            std::erase_if(fades, [&](const auto& entry) {
                if (entry.second.finished(t)) return true;
                keep(entry.second);
                return false;
            });
        };
        // Entries may go: whoever kept pointers into the fades looks again.
        ++fadesGeneration;
        for (auto& [id, groups] : fades_) dropFinished(groups);
        std::erase_if(fades_, [](const auto& entry) { return entry.second.empty(); });
        dropFinished(disabling_);
        // By their bits: a total order, and pairs with the same bits behave the same.
        const auto bits = [](const std::pair<double, double>& p) {
            return std::pair(std::bit_cast<uint64_t>(p.first), std::bit_cast<uint64_t>(p.second));
        };
        std::sort(fadeTimes.begin(), fadeTimes.end(), [&](const auto& a, const auto& b) { return bits(a) < bits(b); });
        fadeTimes.erase(std::unique(fadeTimes.begin(), fadeTimes.end(), [&](const auto& a, const auto& b) { return bits(a) == bits(b); }),
                        fadeTimes.end());
        fadeTimesStale = false;
    }
    if (effectsFrom_) {
        if (effectsFade_.finished(t)) effectsFrom_.reset();
        else count(effectsFade_.start, effectsFade_.duration);
    }
    if (backdropsFrom_) {
        if (backdropsFade_.finished(t)) backdropsFrom_.reset();
        else count(backdropsFade_.start, backdropsFade_.duration);
    }
    return least;
}

}  // namespace lumora
