/*
 * Sorts nodes into lists by IP text, the map creating a list at each new address.
 */
#include "app/NodeGroups.h"

namespace lumora::CLI {

std::map<QString, std::vector<ArtNet::Node>> groupNodesByIP(const std::vector<ArtNet::Node>& nodes) {
    std::map<QString, std::vector<ArtNet::Node>> groups;
    for (const auto& node : nodes) groups[node.ip].push_back(node);
    return groups;
}

}  // namespace lumora::CLI
