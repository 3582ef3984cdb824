/*
 * Sets or clears the placements of a canvas's edge columns and can take the fixtures on them
 * along. Placing and flattening both come down to a map from area id to an optional placement,
 * where an empty value stands for no placement. One shared step applies that map to the canvas,
 * then works out the fixture moves by comparing the canvas before and after.
 */
#include "store/ShowStore.h"

namespace lumora {

std::optional<QString> ShowStore::placeEdgeColumns(const QString& canvasID, const EdgeColumnAngling& angling, bool carryVazari) {
    const ScreenCanvas* canvas = show().screens.canvas(canvasID);
    if (!canvas) return QStringLiteral("There’s no canvas “") + canvasID + QStringLiteral("”.");
    if (std::optional<QString> problem = canvas->edgeColumnProblem(angling.perSide)) return problem;
    const std::optional<std::map<QString, ScreenAreaPlacement>> angled = canvas->angledEdgeColumns(angling);
    if (!angled) return QStringLiteral("Its edge columns can’t be placed.");
    std::map<QString, std::optional<ScreenAreaPlacement>> placements;
    for (const auto& [id, placement] : *angled) placements.emplace(id, placement);
    applyColumnPlacements(placements, canvasID, carryVazari);
    return std::nullopt;
}

void ShowStore::flattenEdgeColumns(const QString& canvasID, bool carryVazari) {
    const ScreenCanvas* canvas = show().screens.canvas(canvasID);
    if (!canvas) return;
    std::map<QString, std::optional<ScreenAreaPlacement>> flat;
    // Columns without a placement are left out, so a canvas with none angled gives an empty map
    // and no edit.
    for (const ScreenArea& column : canvas->edgeColumnPieces())
        if (column.placement) flat.emplace(column.id, std::nullopt);
    applyColumnPlacements(flat, canvasID, carryVazari);
}

void ShowStore::applyColumnPlacements(const std::map<QString, std::optional<ScreenAreaPlacement>>& placements,
                                      const QString& canvasID, bool carryVazari) {
    if (placements.empty()) return;
    const ScreenCanvas* stored = show().screens.canvas(canvasID);
    if (!stored) return;
    // A copy, because updateCanvas changes the stored canvas and the fixture moves are measured
    // from the old one.
    const ScreenCanvas before = *stored;
    updateCanvas(canvasID, [&](ScreenCanvas& c) { c.setAreaPlacements(placements); });
    if (!carryVazari) return;
    // Looked up again, since the edit may have replaced what the earlier pointer named.
    const ScreenCanvas* after = show().screens.canvas(canvasID);
    if (!after) return;
    std::set<QString> moved;
    for (const auto& [id, placement] : placements) moved.insert(id);
    const std::vector<PatchedFixture> riding = before.edgeColumnFixtureMoves(show().fixtures, moved, *after);
    if (!riding.empty()) updateFixtures(riding);
}

}  // namespace lumora
