/*
 * Pastes the copied look onto fixtures or picked pixels and returns a record that can undo it.
 * paste() asks pasteProblemAt first, keeps the look as it was, then sends the work to pastePixels
 * for single cells or to pasteCore for whole fixtures. Comparing the look before and after decides
 * whether there is a change to record. spreadGradient recolors the members of one gradient inside
 * a map of states; pasteInto relies on it once gradients have been pasted.
 */
#include <algorithm>

#include "store/PasteParts.h"
#include "store/ShowStore.h"
#include "store/StateEdits.h"

namespace lumora {

// A gradientSpreader_ that is set takes over completely. Otherwise the members are gathered in
// patch order and painted here.
void ShowStore::spreadGradient(const GradientLink& link, std::map<QUuid, FixtureState>& states) const {
    if (gradientSpreader_) {
        gradientSpreader_(link, states);
        return;
    }
    std::vector<PatchedFixture> members;
    for (const PatchedFixture& f : show().fixtures) {
        const auto s = states.find(f.id);
        if (s != states.end() && s->second.gradient && s->second.gradient->id == link.id) members.push_back(f);
    }
    if (members.empty()) return;
    const std::map<CellRef, RGB> colors = paintTargets(link.fill.stops, link.fill.direction, link.fill.style, members, {});
    for (const auto& [ref, color] : colors) {
        FixtureState& s = states.at(ref.fixture);
        // Cell 0 stands for the fixture's own color; any other number writes that cell's entry,
        // which is made here if missing.
        if (ref.cell == 0)
            s.color = color;
        else
            s.cells[ref.cell].color = color;
    }
}

QString ShowStore::pastePixels(PastePart part, const std::map<QUuid, std::vector<int>>& cells) {
    std::vector<CellState> values;
    // A source copied without pixels gives one value, its own intensity and color, so whole
    // fixtures can be pasted onto pixels too.
    for (const CopiedLook::Source& s : copied_->sources) {
        if (!s.pixels.empty())
            values.insert(values.end(), s.pixels.begin(), s.pixels.end());
        else
            values.push_back(CellState{s.state.intensity, s.state.color});
    }
    if (values.empty()) return {};
    std::set<QUuid> ids;
    for (const auto& [id, list] : cells) ids.insert(id);
    std::map<CellRef, CellState> byCell;
    size_t i = 0;
    // Values are dealt out in lookFixtures order and start over when they run out: three values
    // onto five cells go 0, 1, 2, 0, 1.
    for (const PatchedFixture& f : lookFixtures(ids))
        for (int n : cells.at(f.id)) byCell.emplace(CellRef{f.id, n}, values[i++ % values.size()]);

    const bool colors = part == PastePart::color || part == PastePart::everything;
    const bool levels = part == PastePart::intensity || part == PastePart::everything;
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const auto picked = cells.find(f.id);
        if (picked == cells.end()) return;
        const int count = cellCount(f);
        for (int n : picked->second) {
            const auto v = byCell.find(CellRef{f.id, n});
            if (v == byCell.end()) continue;
            if (colors) {
                s.cells[n].color = v->second.color;
                s.gradient.reset();
                edits::lightOnlyCell(s, n, count);
            }
            if (levels) {
                // This comes before the level is written, so the pasted level has the last word. A
                // pasted zero skips it.
                if ((!v->second.intensity || *v->second.intensity > 0) && s.intensity == 0) edits::lightOnlyCell(s, n, count);
                s.cells[n].intensity = v->second.intensity;
            }
        }
    });
    const QString what = part == PastePart::everything ? QStringLiteral("color and intensity") : label(part).toLower();
    return QStringLiteral("Pasted %1 from %2 onto %3 pixel%4.")
        .arg(what, copied_->name())
        .arg(byCell.size())
        .arg(byCell.size() == 1 ? "" : "s");
}

std::optional<LookChange> ShowStore::paste(PastePart part, const std::optional<std::set<QUuid>>& targets) {
    const std::set<QUuid>& onto = targets ? *targets : selection();
    // The targets are found once, for the rules and the paste alike.
    const std::vector<size_t> fixtures = lookFixtureIndices(onto);
    if (const std::optional<QString> problem = pasteProblemAt(part, fixtures, onto.empty())) {
        postLookNotice(*problem);
        return std::nullopt;
    }
    // This has to be a copy, because the paste changes the look itself.
    LookState before = currentLook();
    const bool inBlind = blind_.has_value();
    std::map<QUuid, std::vector<int>> cells;
    // Picked cells belong to the selection, so other targets are pasted as whole fixtures.
    if (!targets || *targets == selection()) cells = pickedCells();
    // A copied pixel holds just intensity and color, so the remaining parts go to whole fixtures
    // even while cells are picked.
    const bool pixels = !cells.empty() && (part == PastePart::color || part == PastePart::intensity || part == PastePart::everything);
    const QString text = pixels ? pastePixels(part, cells) : pasteCore(part, fixtures);
    const LookState& after = currentLook();
    if (after == before) {
        postLookNotice(QStringLiteral("Nothing to change: that’s how it is already."));
        return std::nullopt;
    }
    LookChange change = newChange(inBlind ? LookChange::Place{LookChange::Blind{}} : LookChange::Place{LookChange::Live{}}, text);
    change.undo = LookChange::UndoLook{std::move(before), after, inBlind};
    change.lasts = 8;
    setLookNotice(std::nullopt);
    setLastPaste(std::move(change));
    return lastPaste();
}

}  // namespace lumora
