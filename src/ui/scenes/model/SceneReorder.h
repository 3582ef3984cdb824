#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>

namespace lumora {

class ShowStore;

// A drag among the visible rows as a move among all the show's scenes: the scenes' positions and
// the position they go before (the number of scenes: the end); none when nothing moves.
struct SceneMove {
    std::set<int> offsets;
    int destination = 0;
    bool operator==(const SceneMove&) const = default;
};
std::optional<SceneMove> sceneMoveForRows(const std::vector<QString>& allIDs, const std::vector<QString>& rowIDs,
                                          const std::set<int>& sources, int destination);

// Reorders the show's scenes after a drag of visible rows.
void moveOwnScenes(ShowStore& store, const std::set<int>& sources, int destination, const std::vector<QString>& rowIDs);

}  // namespace lumora
