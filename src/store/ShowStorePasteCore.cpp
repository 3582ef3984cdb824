#include <algorithm>
#include <map>

#include "store/PasteMapping.h"
#include "store/PasteParts.h"
#include "store/ShowStore.h"
#include "store/StateEdits.h"

namespace lumora {

namespace {

// Functions of a profile in a mode, worked out once a paste: hundreds of targets share a type.
class FunctionsOnce {
public:
    const std::set<ChannelFunction>& of(const FixtureProfile& profile, const QString& mode) {
        const auto key = std::make_pair(profile.id, mode);
        auto found = known.find(key);
        if (found == known.end()) found = known.emplace(key, profile.functions(mode)).first;
        return found->second;
    }

private:
    std::map<std::pair<QString, QString>, std::set<ChannelFunction>> known;
};

bool pasteCanMove(const FixtureProfile& p) { return p.physical.panRange > 0 || p.physical.tiltRange > 0; }

bool isPositionKind(LightEffect::Kind k) {
    using K = LightEffect::Kind;
    return k == K::circle || k == K::panSweep || k == K::tiltSweep || k == K::position;
}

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

void ShowStore::pasteEffects(const std::vector<PastePair>& pairs, LookState& look) const {
    std::map<QUuid, double> xOf;
    for (const PatchedFixture& f : show().fixtures) xOf.emplace(f.id, f.position.x);
    const auto x = [&](const QUuid& id) {
        const auto found = xOf.find(id);
        return found == xOf.end() ? 0.0 : found->second;
    };
    for (const auto& [source, target] : pairs) {
        const FixtureProfile* p = profile(target);
        if (!p) continue;
        std::vector<const LightEffect*> kept;
        for (const LightEffect& e : source->effects)
            if (pasteCanMove(*p) || !isPositionKind(e.kind)) kept.push_back(&e);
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
            if (e.kind == LightEffect::Kind::position && e.boxes)
                if (const auto b = e.boxes->find(source->fixture.id); b != e.boxes->end()) box = fittedBox(b->second, *p);
            const auto there = std::find_if(look.effects.begin(), look.effects.end(), [&](const LightEffect& l) { return l.id == e.id; });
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
    std::erase_if(look.effects, [](const LightEffect& e) { return e.fixtureIDs.empty(); });
}

QString ShowStore::pasteCore(PastePart part, const std::vector<PatchedFixture>& targets) {
    const std::vector<PastePart> parts = part == PastePart::everything ? singlePasteParts() : std::vector<PastePart>{part};
    const std::vector<PastePair> pairs = pastePairs(targets);
    LookState look = currentLook();
    std::set<PastePart> pasted;
    std::set<PastePart> missed;
    std::vector<QString> notes;
    std::map<QUuid, GradientFill> gradients;
    FunctionsOnce functions;
    std::set<QUuid> targetIDs;
    for (const PatchedFixture& t : targets) targetIDs.insert(t.id);

    for (const auto& [source, target] : pairs) {
        const FixtureProfile* p = profile(target);
        if (!p) continue;
        auto [entry, added] = look.states.try_emplace(target.id);
        FixtureState& s = entry->second;
        if (added) s = target.restingState();
        if (source->profile.kind == FixtureKind::haze) continue;
        const auto& from = functions.of(source->profile, source->fixture.mode);
        const auto& to = functions.of(*p, target.mode);
        for (PastePart each : parts) {
            if (each == PastePart::effects) continue;
            if (!paste::takes(source->profile, each, from)) continue;  // nothing to give
            if (!paste::takes(*p, each, to)) {
                missed.insert(each);
                continue;
            }
            const auto& matched = paste::matchedFunctions(each);
            const bool needsMatch = !matched.empty() && !(each == PastePart::picks && source->profile.id == p->id);
            if (needsMatch && !paste::sharesAny(from, to, matched)) {
                missed.insert(each);
                continue;
            }
            const std::vector<QString> more = paste::pastePart(s, each, *source, *p, target.mode, from, to);
            notes.insert(notes.end(), more.begin(), more.end());
            pasted.insert(each);
            if (each == PastePart::color) {
                if (part == PastePart::color && s.intensity == 0) s.intensity = source->state.intensity;
                if (s.gradient) gradients.emplace(s.gradient->id, s.gradient->fill);
            }
        }
    }

    int gradientCount = 0;
    for (const auto& [id, brought] : gradients) {
        GradientFill fill = brought;
        for (const PatchedFixture& f : show().fixtures) {
            if (targetIDs.contains(f.id)) continue;
            const auto s = look.states.find(f.id);
            if (s != look.states.end() && s->second.gradient && s->second.gradient->id == id) {
                fill = s->second.gradient->fill;
                break;
            }
        }
        const GradientLink link{id, fill};
        for (auto& [fid, s] : look.states)
            if (s.gradient && s.gradient->id == id) s.gradient = link;
        spreadGradient(link, look.states);
        int members = 0;
        for (const PatchedFixture& f : show().fixtures) {
            const auto s = look.states.find(f.id);
            if (s != look.states.end() && s->second.gradient && s->second.gradient->id == id) ++members;
        }
        gradientCount = std::max(gradientCount, members);
    }

    if (std::find(parts.begin(), parts.end(), PastePart::effects) != parts.end()) {
        const std::vector<LightEffect> before = look.effects;
        pasteEffects(pairs, look);
        if (part == PastePart::effects || !(look.effects == before)) pasted.insert(PastePart::effects);
    }

    setLook(std::move(look));
    lookChanged(false, true, false);

    const QString whom = targets.size() == 1 ? targets.front().name : QStringLiteral("%1 fixtures").arg(targets.size());
    const auto labels = [&](const std::set<PastePart>& set) {
        std::vector<QString> words;
        for (PastePart p : singlePasteParts())
            if (set.contains(p)) words.push_back(label(p).toLower());
        return words;
    };
    QString what = label(part).toLower();
    if (part == PastePart::everything && !missed.empty()) what = paste::joinedList(labels(pasted), QStringLiteral("and"));
    QString text = QStringLiteral("Pasted ") + what + QStringLiteral(" from ") + copied_->name() + QStringLiteral(" onto ") + whom + u'.';
    if (gradientCount >= 2) text += QStringLiteral(" Its gradient runs across %1 fixtures now.").arg(gradientCount);
    if (part == PastePart::everything && !missed.empty()) {
        const bool overlap = std::any_of(missed.begin(), missed.end(), [&](PastePart p) { return pasted.contains(p); });
        const QString on = targets.size() == 1 ? QStringLiteral("it") : overlap ? QStringLiteral("some of them") : QStringLiteral("them");
        text += QStringLiteral(" No ") + paste::joinedList(labels(missed), QStringLiteral("or")) + QStringLiteral(" on ") + on + u'.';
    }
    if (!notes.empty()) {
        text += QStringLiteral(" Nothing like ") + notes.front();
        if (notes.size() > 1) text += QStringLiteral(" and %1 more").arg(notes.size() - 1);
        text += QStringLiteral(" there.");
    }
    return text;
}

}  // namespace lumora
