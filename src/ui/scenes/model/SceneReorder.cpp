/*
 * Translates a drag among visible rows into positions in the full scene list by matching id texts,
 * then has the store carry it out.
 */
#include "ui/scenes/model/SceneReorder.h"

#include <algorithm>

#include "store/RunOfShow.h"
#include "store/ShowStore.h"

namespace lumora {

// With all scenes A to E and rows A, C and E, dragging row 2 to row 1 gives offset 4 and
// destination 2, the place of C.
std::optional<SceneMove> sceneMoveForRows(const std::vector<QString>& allIDs, const std::vector<QString>& rowIDs,
                                          const std::set<int>& sources, int destination) {
    const auto positionOf = [&](const QString& id) -> std::optional<int> {
        const auto it = std::ranges::find(allIDs, id);
        if (it == allIDs.end()) return std::nullopt;
        return int(it - allIDs.begin());
    };
    SceneMove move;
    for (const int p : sources) {
        if (p < 0 || p >= int(rowIDs.size())) continue;
        if (const auto at = positionOf(rowIDs[size_t(p)])) move.offsets.insert(*at);
    }
    if (move.offsets.empty()) return std::nullopt;
    // A drop past the last row goes to the end of all scenes, not just behind the last visible
    // one.
    move.destination = int(allIDs.size());
    if (destination >= 0 && destination < int(rowIDs.size()))
        move.destination = positionOf(rowIDs[size_t(destination)]).value_or(int(allIDs.size()));
    return move;
}

void moveOwnScenes(ShowStore& store, const std::set<int>& sources, int destination, const std::vector<QString>& rowIDs) {
    std::vector<QString> all;
    for (const VazarIcene& s : store.show().scenes) all.push_back(uuidText(s.id));
    if (const auto move = sceneMoveForRows(all, rowIDs, sources, destination))
        store.moveScenes(move->offsets, move->destination);
}

}  // namespace lumora
