#pragma once

#include <map>
#include <vector>

#include <QString>

#include "dmx/ArtNet.h"

namespace lumora::CLI {

// The nodes by IP text, each list in the order given.
std::map<QString, std::vector<ArtNet::Node>> groupNodesByIP(const std::vector<ArtNet::Node>& nodes);

}  // namespace lumora::CLI
