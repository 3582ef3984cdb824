/*
 * Keeps track of which fixtures and cells are selected and turns that selection into sorted lists,
 * labels, groups and inspector values. The selection holds ids, so methods look the fixtures up in
 * the show when they need more. Group and fixture edits change the show and then push or save it,
 * while selection changes go through setSelection or, when a group is added, through their own
 * signals.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <limits>

namespace lumora {

// Goes through the patch rather than the selection, so ids that are no longer patched drop out.
// The stable sort keeps patch order among fixtures with the same number.
std::vector<PatchedFixture> ShowStore::selectedFixtures() const {
    std::vector<PatchedFixture> picked;
    for (const PatchedFixture& f : show().fixtures)
        if (selection_.contains(f.id)) picked.push_back(f);
    std::stable_sort(picked.begin(), picked.end(),
                     [](const PatchedFixture& a, const PatchedFixture& b) { return a.number < b.number; });
    return picked;
}

std::map<QUuid, std::vector<int>> ShowStore::pickedCells() const {
    // The set is ordered by fixture, then cell, so each list comes out ascending.
    std::map<QUuid, std::vector<int>> cells;
    for (const CellRef& ref : cellSelection_) cells[ref.fixture].push_back(ref.cell);
    return cells;
}

QString ShowStore::pickedCellsLabel() const {
    const qsizetype n = qsizetype(cellSelection_.size());
    if (n == 0) return {};
    return QStringLiteral(" · %1 pixel%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// Shows the fixture as its lowest picked cell has it. The smallest int as cell number makes
// lower_bound land on the first picked cell of this fixture, or on something else if it has none;
// then the plain state is returned. A cell without its own intensity reads as 1, while a missing
// color falls back to the fixture's.
FixtureState ShowStore::inspectedState(const QUuid& id) const {
    FixtureState s = state(id);
    const auto first = cellSelection_.lower_bound(CellRef{id, std::numeric_limits<int>::min()});
    if (first == cellSelection_.end() || first->fixture != id) return s;
    const auto cell = s.cells.find(first->cell);
    const bool has = cell != s.cells.end();
    s.intensity = has && cell->second.intensity ? *cell->second.intensity : 1;
    if (has && cell->second.color) s.color = *cell->second.color;
    return s;
}

void ShowStore::selectAll() {
    std::set<QUuid> all;
    for (const PatchedFixture& f : show().fixtures) all.insert(f.id);
    setSelection(std::move(all));
}

void ShowStore::selectGroup(const FixtureGroup& group, bool adding) {
    if (!adding) {
        setSelection(std::set<QUuid>(group.fixtureIDs.begin(), group.fixtureIDs.end()));
        return;
    }
    // Widening always tells the observers, also when every member was selected already.
    emit fieldWillChange(Field::selection);
    selection_.insert(group.fixtureIDs.begin(), group.fixtureIDs.end());
    selectionChanged();
    emit fieldChanged(Field::selection);
}

// Members are stored in order of fixture number. With no patched fixture selected, no group is
// made.
void ShowStore::groupSelection(const QString& name) {
    std::vector<QUuid> members;
    for (const PatchedFixture& f : selectedFixtures()) members.push_back(f.id);
    if (members.empty()) return;
    FixtureGroup group{QUuid::createUuid(), name, std::move(members), std::nullopt};
    // The center is worked out from the finished member list, before the group is moved into the
    // show.
    group.position = groupCenter(group);
    changeShow([&](ShowFile& show) { show.groups.push_back(std::move(group)); });
    pushScreens();
    scheduleSave();
}

void ShowStore::deleteGroup(const QUuid& id) {
    changeShow([&](ShowFile& show) { std::erase_if(show.groups, [&](const FixtureGroup& g) { return g.id == id; }); });
    pushScreens();
    scheduleSave();
}

// Replaces patched fixtures by id and skips unknown ids and unchanged entries. If nothing is left,
// the show is not changed and rigEdited is not called. Replacements are kept by index until the
// end, so the fixture list must keep its order until they are written.
void ShowStore::updateFixtures(const std::vector<PatchedFixture>& fixtures) {
    // The first patched fixture of each id, found once for the whole batch.
    std::map<QUuid, size_t> firstOf;
    for (size_t i = 0; i < show().fixtures.size(); ++i) firstOf.try_emplace(show().fixtures[i].id, i);
    // Replacements in the order given; a later one of the same id sees the earlier.
    std::map<size_t, PatchedFixture> replaced;
    for (const PatchedFixture& edited : fixtures) {
        const auto found = firstOf.find(edited.id);
        if (found == firstOf.end()) continue;
        const auto pending = replaced.find(found->second);
        // Compares with the pending replacement if there is one, so two edits of one fixture in a
        // batch build on each other.
        const PatchedFixture& stored = pending != replaced.end() ? pending->second : show().fixtures[found->second];
        if (stored == edited) continue;
        refuseNumber(stored, edited);
        PatchedFixture honest = keepMountHonest(stored, edited);
        replaced.insert_or_assign(found->second, std::move(honest));
    }
    if (replaced.empty()) return;
    // One change of the show for the whole batch.
    changeShow([&](ShowFile& show) {
        for (auto& [index, fixture] : replaced) show.fixtures[index] = std::move(fixture);
    });
    rigEdited();
}

// Steps through the fixtures in number order and stops at the ends without wrapping. Going forward
// counts from the last selected fixture, going back from the first. With positions 1 and 3 of 0 to
// 4 selected, a step of 1 picks 4 and a step of -1 picks 0. With nothing selected, the first or
// the last fixture is picked, however large the step.
void ShowStore::stepSelection(int step, bool extending) {
    std::vector<const PatchedFixture*> ordered;
    for (const PatchedFixture& f : show().fixtures) ordered.push_back(&f);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PatchedFixture* a, const PatchedFixture* b) { return a->number < b->number; });
    if (ordered.empty() || step == 0) return;
    const int64_t last = int64_t(ordered.size()) - 1;
    std::optional<int64_t> firstSelected, lastSelected;
    for (int64_t i = 0; i <= last; ++i)
        if (selection_.contains(ordered[size_t(i)]->id)) {
            if (!firstSelected) firstSelected = i;
            lastSelected = i;
        }
    int64_t target;
    if (step > 0)
        target = lastSelected ? std::clamp<int64_t>(*lastSelected + step, 0, last) : 0;
    else
        target = firstSelected ? std::clamp<int64_t>(*firstSelected + step, 0, last) : last;
    const QUuid id = ordered[size_t(target)]->id;
    if (extending) {
        // Setting a widened copy keeps the earlier selection; otherwise the target becomes the
        // whole selection.
        std::set<QUuid> widened = selection_;
        widened.insert(id);
        setSelection(std::move(widened));
    } else {
        setSelection({id});
    }
}

}  // namespace lumora
