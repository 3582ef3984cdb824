/*
 * Edits a canvas's areas and placements in place. The single-area edits find their target by a
 * linear search on its id and do nothing when no area has it. The edge column edit instead brings
 * the list into line with a computed layout, moving, adding and dropping areas while it leaves
 * foreign ones alone.
 */
#include <algorithm>
#include <cmath>

#include "model/screens/ScreenLayout.h"

namespace lumora {

void ScreenCanvas::appendArea(ScreenArea a) { areas.push_back(std::move(a)); }

// A given `id` names the area to overwrite, so the new value may bring a changed id of its own;
// its place in the list stays the same.
void ScreenCanvas::replaceArea(const ScreenArea& a, const std::optional<QString>& id) {
    const QString& wanted = id ? *id : a.id;
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const ScreenArea& x) { return x.id == wanted; });
    if (it != areas.end()) *it = a;
}

void ScreenCanvas::removeArea(const QString& id) {
    std::erase_if(areas, [&](const ScreenArea& a) { return a.id == id; });
}

void ScreenCanvas::setAreaPlacement(const std::optional<ScreenAreaPlacement>& p, const QString& id) {
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const ScreenArea& a) { return a.id == id; });
    if (it != areas.end()) it->placement = p;
}

void ScreenCanvas::setPlacement(const std::optional<ScreenPlacement>& p, bool carryPlacedAreas) {
    // Must run before `placement` is overwritten, since the move of each placed area is worked out
    // from the old and the new placement together. Without both of them there is no move to carry.
    if (carryPlacedAreas && placement && p)
        for (ScreenArea& a : areas)
            if (a.placement) a.placement = a.placement->movedWithCanvas(*placement, *p);
    placement = p;
}

void ScreenCanvas::setAreaPlacements(const std::map<QString, std::optional<ScreenAreaPlacement>>& placements) {
    for (ScreenArea& a : areas)
        if (const auto it = placements.find(a.id); it != placements.end()) a.placement = it->second;
}

void ScreenCanvas::setEdgeColumns(int perSide, double columnWidth, double gap) {
    std::optional<std::vector<EdgeColumnPiece>> order;
    // The present order of the pieces fits the new layout only while the number per side is
    // unchanged.
    if (const std::optional<EdgeColumnLayout> now = edgeColumnLayout(); now && now->perSide == perSide) order = now->order;
    const std::vector<ScreenArea> laid =
        edgeColumnAreas(size.width, size.height, perSide, order, std::round(columnWidth), std::round(gap));
    std::erase_if(areas, [&](const ScreenArea& a) {
        const std::optional<EdgeColumnPiece> piece = EdgeColumnPiece::fromAreaID(a.id);
        // Areas that are no edge column, and the main piece, stay whatever the new layout holds.
        if (!piece || piece->isMain) return false;
        return std::none_of(laid.begin(), laid.end(), [&](const ScreenArea& n) { return n.id == a.id; });
    });
    for (const ScreenArea& n : laid) {
        const auto it = std::find_if(areas.begin(), areas.end(), [&](const ScreenArea& a) { return a.id == n.id; });
        // An area that is already there takes only the new rectangle and so keeps its name,
        // content, uses and placement.
        if (it != areas.end()) it->rect = n.rect;
        else areas.push_back(n);
    }
}

void ScreenCanvas::setMainWithEdgeColumns() { setEdgeColumns(3, 128, 0); }

}  // namespace lumora
