/*
 * Decides which fixtures a look can be copied from or pasted onto, builds the copied look, and
 * explains in words why a paste cannot happen. lookFixtureIndices sets the order that copying and
 * pasting share, so the first source meets the first target. copyLook gathers sources through
 * copiedSource and stores them as the copied look; pasteProblemAt later tests those sources
 * against the targets. The checks themselves change nothing, and refusals reach the user as a look
 * notice.
 */
#include <algorithm>

#include "engine/StateWalk.h"
#include "store/PasteParts.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// The pair's source gives the part: a hazer gives nothing, any other fixture its intensity.
bool sourceHas(const CopiedLook::Source& source, PastePart part) {
    return paste::takes(source.profile, part, source.fixture.mode);
}

// Used when several targets all turn the part down; a single target is named instead.
QString noneOfThem(PastePart part) {
    switch (part) {
    case PastePart::position: return QStringLiteral("None of them can move.");
    case PastePart::beam: return QStringLiteral("None of them has a zoom, focus, iris or frost to match.");
    case PastePart::picks: return QStringLiteral("None of them has gobos or wheels to match.");
    case PastePart::spins: return QStringLiteral("None of them has a spin to match.");
    default: return QStringLiteral("None of them has ") + label(part).toLower() + u'.';
    }
}

}  // namespace

void ShowStore::postLookNotice(const QString& text) { setLookNotice(LookNotice{text, Date::fromUnix(unixNow())}); }

// Returns places in the patch, by fixture number, without hazers and fixtures whose profile is
// unknown. The indices are good only until the patch changes.
std::vector<size_t> ShowStore::lookFixtureIndices(const std::set<QUuid>& ids) const {
    const std::vector<PatchedFixture>& patch = show().fixtures;
    std::vector<size_t> out;
    if (ids.empty()) return out;
    // The patch sorted by id and walked beside the ids (both ascend): a comparison or two per
    // fixture, where a search of the ids per fixture costs a dozen out-of-line ones.
    std::vector<size_t> byID(patch.size());
    for (size_t i = 0; i < patch.size(); ++i) byID[i] = i;
    std::sort(byID.begin(), byID.end(), [&](size_t a, size_t b) { return idBefore(patch[a].id, patch[b].id); });
    out.reserve(std::min(ids.size(), patch.size()));
    auto wanted = ids.begin();
    for (const size_t i : byID) {
        while (wanted != ids.end() && idBefore(*wanted, patch[i].id)) ++wanted;
        if (wanted == ids.end()) break;
        // The wanted id is not stepped past on a match; the loop above does that once a later
        // fixture needs it.
        if (sameId(*wanted, patch[i].id)) out.push_back(i);
    }
    // Hundreds of targets share a few types: the profile found last is asked first.
    const FixtureProfile* last = nullptr;
    const QString* lastID = nullptr;
    // This runs before the final sort and only removes entries, so the order left by the walk does
    // not matter here.
    std::erase_if(out, [&](size_t i) {
        const PatchedFixture& f = patch[i];
        if (!lastID || f.profileID != *lastID) {
            last = profile(f);
            lastID = &f.profileID;
        }
        return !last || last->kind == FixtureKind::haze;
    });
    // By number, and in patch order between equal numbers.
    std::sort(out.begin(), out.end(), [&](size_t a, size_t b) {
        // Numbers 3, 1, 3 at places 0, 1, 2 come out as places 1, 0, 2. Comparing places settles
        // ties, which std::sort would otherwise leave in any order.
        return patch[a].number != patch[b].number ? patch[a].number < patch[b].number : a < b;
    });
    return out;
}

std::vector<PatchedFixture> ShowStore::lookFixtures(const std::set<QUuid>& ids) const {
    std::vector<PatchedFixture> out;
    const std::vector<size_t> at = lookFixtureIndices(ids);
    out.reserve(at.size());
    for (const size_t i : at) out.push_back(show().fixtures[i]);
    return out;
}

// Takes a snapshot of one fixture: profile, state, effects and any picked pixels. A fixture
// without a profile gives nothing.
std::optional<CopiedLook::Source> ShowStore::copiedSource(const PatchedFixture& fixture,
                                                          const std::map<QUuid, std::vector<int>>& cells) const {
    const FixtureProfile* p = profile(fixture);
    if (!p) return std::nullopt;
    CopiedLook::Source source{fixture, *p, state(fixture.id), {}, {}};
    if (const auto picked = cells.find(fixture.id); picked != cells.end() && !picked->second.empty()) {
        FixtureState& s = source.state;
        for (int n : picked->second) {
            const auto c = s.cells.find(n);
            CellState pixel;
            // A cell with no level of its own counts as full, and one with no color takes the
            // fixture's. The pixels must be read before the lines below change the fixture's color
            // and clear its cells.
            pixel.intensity = c != s.cells.end() && c->second.intensity ? *c->second.intensity : 1.0;
            pixel.color = c != s.cells.end() && c->second.color ? *c->second.color : s.color;
            source.pixels.push_back(pixel);
        }
        // The first picked cell stands for the whole fixture.
        if (const auto first = s.cells.find(picked->second.front()); first != s.cells.end()) {
            // A cell's level scales the fixture's, so a fixture at 0.8 with its first picked cell
            // at 0.5 is copied as 0.4. The pixel itself keeps 0.5.
            if (first->second.intensity) s.intensity *= *first->second.intensity;
            if (first->second.color) s.color = *first->second.color;
        }
        // What is left is one plain intensity and color, so pasting it onto a whole fixture does
        // not bring along cells that were not picked.
        s.cells.clear();
        s.gradient.reset();
    }
    // The effect is copied with its full member list; pasteEffects swaps that for the target when
    // it has to put the effect back.
    for (const LightEffect& e : currentLook().effects)
        if (std::find(e.fixtureIDs.begin(), e.fixtureIDs.end(), fixture.id) != e.fixtureIDs.end()) source.effects.push_back(e);
    return source;
}

// Given ids are copied as whole fixtures. Without them, picked cells come before the plain
// selection. Returns false if nothing could be copied, and the look copied earlier then stays.
bool ShowStore::copyLook(const std::optional<std::set<QUuid>>& ids) {
    const std::map<QUuid, std::vector<int>> cells = ids ? std::map<QUuid, std::vector<int>>{} : pickedCells();
    std::set<QUuid> wanted;
    if (ids)
        wanted = *ids;
    else if (!cells.empty())
        for (const auto& [id, list] : cells) wanted.insert(id);
    else
        wanted = selection();

    CopiedLook look;
    // lookFixtures goes by number, and that becomes the order in which the sources are dealt out.
    for (const PatchedFixture& f : lookFixtures(wanted))
        if (std::optional<CopiedLook::Source> source = copiedSource(f, cells)) look.sources.push_back(std::move(*source));
    if (look.sources.empty()) {
        postLookNotice(ids || !selection().empty() ? QStringLiteral("There’s no look to copy there.")
                                                   : QStringLiteral("Select a fixture to copy its look."));
        return false;
    }

    qsizetype pixels = 0;
    for (const CopiedLook::Source& s : look.sources) pixels += qsizetype(s.pixels.size());
    QString text;
    if (pixels > 0) {
        text = QStringLiteral("Copied %1 pixel%2 — Ctrl+V pastes").arg(pixels).arg(pixels == 1 ? "" : "s");
    } else {
        const QString what = look.sources.size() == 1 ? look.sources.front().fixture.name
                                                      : QStringLiteral("%1 fixtures’ looks").arg(look.sources.size());
        text = QStringLiteral("Copied ") + what + QStringLiteral(" — Ctrl+V pastes everything");
        // Shortcuts are mentioned only if they have a key label.
        if (keys_) {
            if (const auto k = keys_->keyLabel(QStringLiteral("edit.pasteAttribute"))) text += QStringLiteral(", ") + *k + QStringLiteral(" asks what");
            if (pickedPaste_)
                if (const auto k = keys_->keyLabel(QStringLiteral("edit.pasteAgain")))
                    text += QStringLiteral(", ") + *k + QStringLiteral(" pastes ") + label(*pickedPaste_).toLower();
        }
    }
    setCopied(std::move(look));
    postLookNotice(text);
    return true;
}

// Starts over at the first source when there are more targets than sources. The pairs point into
// copied_ and into the caller's vector, so both must outlive them.
std::vector<ShowStore::PastePair> ShowStore::pastePairs(const std::vector<PatchedFixture>& targets) const {
    std::vector<PastePair> pairs;
    if (!copied_ || copied_->sources.empty()) return pairs;
    const auto& sources = copied_->sources;
    pairs.reserve(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) pairs.emplace_back(&sources[i % sources.size()], &targets[i]);
    return pairs;
}

std::optional<QString> ShowStore::pasteProblem(PastePart part, const std::set<QUuid>& targets) const {
    return pasteProblemAt(part, lookFixtureIndices(targets), targets.empty());
}

// Returns the first reason against the paste, or nothing if it may go ahead. One pair that fits is
// enough; the other targets may still miss the part, and pasteCore reports that. The flag none
// tells an empty choice apart from one where no fixture takes a look.
std::optional<QString> ShowStore::pasteProblemAt(PastePart part, const std::vector<size_t>& fixtures, bool none) const {
    if (locked_) return QStringLiteral("Lumora is locked.");
    if (!copied_) return QStringLiteral("Nothing copied yet: select a fixture and press Ctrl+C.");
    if (fixtures.empty())
        return none ? QStringLiteral("Select what to paste onto.") : QStringLiteral("There’s nothing there that takes a look.");
    // Effects need no match: a source without any still has a result, as the target then leaves
    // its own.
    if (part == PastePart::effects) return std::nullopt;

    const auto& sources = copied_->sources;
    if (std::none_of(sources.begin(), sources.end(), [&](const CopiedLook::Source& s) { return sourceHas(s, part); }))
        return copied_->name() + u' ' + lackPhrase(part, int(sources.size())) + u'.';

    const std::vector<PatchedFixture>& patch = show().fixtures;
    for (size_t i = 0; i < fixtures.size(); ++i) {
        // The pairing must be the one pasteInto uses, or the answer would be about other pairs
        // than those pasted.
        const CopiedLook::Source& source = sources[i % sources.size()];
        const PatchedFixture& target = patch[fixtures[i]];
        const FixtureProfile* p = profile(target);
        if (!p || !sourceHas(source, part)) continue;
        const std::set<ChannelFunction> to = p->functions(target.mode);
        if (!paste::takes(*p, part, to)) continue;
        const std::set<ChannelFunction>& matched = paste::matchedFunctions(part);
        // These are the same exceptions as in pastePlanFor, so a paste allowed here has at least
        // one part to write.
        if (matched.empty() || (part == PastePart::picks && source.profile.id == p->id)) return std::nullopt;
        if (paste::sharesAny(source.profile.functions(source.fixture.mode), to, matched)) return std::nullopt;
    }
    if (fixtures.size() == 1) return patch[fixtures.front()].name + u' ' + lackPhrase(part, 1) + u'.';
    return noneOfThem(part);
}

void ShowStore::askWhatToPaste(const std::optional<std::set<QUuid>>& ids) {
    // The targets are fixed now and travel with the request, so a later change of selection does
    // not redirect the paste.
    const std::set<QUuid> targets = ids ? *ids : selection();
    if (const std::optional<QString> problem = pasteProblem(PastePart::everything, targets)) {
        postLookNotice(*problem);
        return;
    }
    setPasteRequest(PasteRequest{QUuid::createUuid(), targets});
}

std::optional<LookChange> ShowStore::undoablePaste() const {
    // The refusal is asked for on each call, so a paste that could be undone earlier may no longer
    // be offered.
    if (lastPaste_ && !undoRefusal(*lastPaste_)) return lastPaste_;
    return std::nullopt;
}

}  // namespace lumora
