/*
 * Colour gradients are painted across fixtures and their cells, and fixtures painted together are
 * remembered as a group by a link, an id plus the fill, stored in each one's state. The queries
 * read those links from the current look to tell whether a set shares one gradient or is the whole
 * of it. Applying works out the target colours first, settles the link next and only then edits
 * the states, since the link depends on the look before the edit.
 */
#include "store/ShowStore.h"

#include <algorithm>

#include "store/StateEdits.h"

namespace lumora {


std::optional<GradientLink> ShowStore::sharedGradient(const std::set<QUuid>& ids) const {
    if (ids.empty()) return std::nullopt;
    const LookState& look = currentLook();
    const auto linkOf = [&](const QUuid& id) -> const GradientLink* {
        const auto found = look.states.find(id);
        return found != look.states.end() && found->second.gradient ? &*found->second.gradient : nullptr;
    };
    // The first id is the reference and the rest are compared by link id alone, so one fixture
    // without a gradient makes the answer empty.
    const GradientLink* shared = linkOf(*ids.begin());
    if (!shared) return std::nullopt;
    for (const QUuid& id : ids) {
        const GradientLink* own = linkOf(id);
        if (!own || own->id != shared->id) return std::nullopt;
    }
    return *shared;
}

std::optional<GradientLink> ShowStore::wholeGradient(const std::set<QUuid>& ids) const {
    std::optional<GradientLink> shared = sharedGradient(ids);
    if (!shared) return std::nullopt;
    const LookState& look = currentLook();
    size_t members = 0;
    for (const PatchedFixture& f : show().fixtures) {
        const auto found = look.states.find(f.id);
        if (found != look.states.end() && found->second.gradient && found->second.gradient->id == shared->id) ++members;
    }
    // Each id is known to carry the link by now, so equal counts mean no member is left out: with
    // four linked fixtures and three ids, 4 != 3 and the result is empty.
    if (members != ids.size()) return std::nullopt;
    return shared;
}

std::vector<PatchedFixture> ShowStore::fixtures(const QUuid& inGradient) const {
    const LookState& look = currentLook();
    std::vector<PatchedFixture> members;
    for (const PatchedFixture& f : show().fixtures) {
        const auto found = look.states.find(f.id);
        if (found != look.states.end() && found->second.gradient && found->second.gradient->id == inGradient)
            members.push_back(f);
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const PatchedFixture& a, const PatchedFixture& b) { return a.number < b.number; });
    return members;
}

// Part of a gradient gets a fresh id, so the fixtures left out keep their old link and stay a
// separate group.
GradientLink ShowStore::makeGradientLink(const GradientFill& fill, const std::set<QUuid>& ids) const {
    const std::optional<GradientLink> whole = wholeGradient(ids);
    return GradientLink{whole ? whole->id : QUuid::createUuid(), fill};
}

void ShowStore::respreadGradient(const GradientLink& link, std::map<QUuid, FixtureState>& states) const {
    std::vector<PatchedFixture> members;
    for (const PatchedFixture& f : show().fixtures) {
        const auto found = states.find(f.id);
        if (found != states.end() && found->second.gradient && found->second.gradient->id == link.id) members.push_back(f);
    }
    if (members.empty()) return;
    // One fixture with a single cell has nothing to spread the colours over, so it keeps its state
    // as it is.
    if (members.size() == 1 && cellCount(members.front()) < 2) return;
    const std::map<CellRef, RGB> targets =
        paintTargets(link.fill.stops, link.fill.direction, link.fill.style, members, {});
    for (const auto& [ref, color] : targets) {
        const auto found = states.find(ref.fixture);
        if (found == states.end()) continue;
        FixtureState& s = found->second;
        s.gradient = GradientLink{link.id, link.fill};
        // Cell 0 is kept as the fixture's own colour; higher numbers go to the cell entries.
        if (ref.cell == 0)
            s.color = color;
        else
            s.cells[ref.cell].color = color;
    }
}

void ShowStore::applyGradient(const GradientFill& fill) {
    applyGradient(fill, selectedFixtures(), pickedCells(), true);
}

void ShowStore::applyGradient(const GradientFill& fill, const std::vector<PatchedFixture>& fixtures,
                              const std::map<QUuid, std::vector<int>>& cells, bool raisingDark) {
    const std::map<CellRef, RGB> targets = paintTargets(fill.stops, fill.direction, fill.style, fixtures, cells);
    std::map<QUuid, std::vector<int>> byFixture;
    for (const auto& [ref, color] : targets) byFixture[ref.fixture].push_back(ref.cell);
    std::set<QUuid> ids;
    for (const auto& [id, own] : byFixture) ids.insert(id);
    if (ids.empty()) return;

    // Painting picked cells links nothing; repainting exactly a whole gradient keeps its identity.
    std::optional<GradientLink> link;
    // Left empty for picked cells, which also takes those fixtures out of a gradient they were in.
    // Made once, before the update, so all of them share one id.
    if (cells.empty()) {
        link = makeGradientLink(fill, ids);
    }
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        s.white.reset();
        s.cct.reset();
        s.gradient = link;
        const auto own = byFixture.find(f.id);
        if (own != byFixture.end())
            for (int cell : own->second) {
                const auto painted = targets.find(CellRef{f.id, cell});
                const RGB color = painted != targets.end() ? painted->second : RGB{1, 1, 1};
                if (cell == 0) {
                    s.color = color;
                    continue;
                }
                s.cells[cell].color = color;
            }
        if (own != byFixture.end() && raisingDark && !cells.empty())
            for (int cell : own->second)
                if (cell > 0) edits::lightOnlyCell(s, cell, cellCount(f));
        // Only a level of exactly 0 is raised, to full; a fixture at 0.3 keeps 0.3.
        if (raisingDark && cells.empty() && s.intensity == 0) s.intensity = 1;
    });
}

}  // namespace lumora
