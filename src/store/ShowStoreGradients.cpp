#include "store/ShowStore.h"

#include "store/StateEdits.h"

namespace lumora {

namespace {

// The link every listed fixture carries in the look, when the listed fixtures are all its members.
std::optional<GradientLink> wholeGradientOf(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& patch,
                                            const LookState& look) {
    if (ids.empty()) return std::nullopt;
    const auto linkOf = [&](const QUuid& id) -> const GradientLink* {
        const auto found = look.states.find(id);
        return found != look.states.end() && found->second.gradient ? &*found->second.gradient : nullptr;
    };
    const GradientLink* shared = linkOf(*ids.begin());
    if (!shared) return std::nullopt;
    for (const QUuid& id : ids) {
        const GradientLink* own = linkOf(id);
        if (!own || own->id != shared->id) return std::nullopt;
    }
    size_t members = 0;
    for (const PatchedFixture& f : patch)
        if (const GradientLink* own = linkOf(f.id); own && own->id == shared->id) ++members;
    if (members != ids.size()) return std::nullopt;
    return *shared;
}

}  // namespace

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
    if (cells.empty()) {
        const std::optional<GradientLink> whole = wholeGradientOf(ids, show().fixtures, currentLook());
        link = GradientLink{whole ? whole->id : QUuid::createUuid(), fill};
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
        if (raisingDark && cells.empty() && s.intensity == 0) s.intensity = 1;
    });
}

}  // namespace lumora
