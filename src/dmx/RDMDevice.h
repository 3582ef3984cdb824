#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "dmx/ArtNet.h"
#include "dmx/RDMDeviceInfo.h"
#include "dmx/RDMUID.h"

namespace lumora {

struct RDMPersonality {
    int footprint = 0;
    QString name;
    bool operator==(const RDMPersonality&) const = default;
};

// One RDM device as the manager knows it.
struct RDMDevice {
    RDMUID uid;
    QString node;                      // IP of the node whose table listed it last
    ArtNet::PortAddress portAddress;   // the node output it was listed on
    std::optional<RDMDeviceInfo> info;
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    std::optional<QString> label;
    std::optional<QString> software;
    std::map<int, RDMPersonality> personalities;  // by personality number, from 1
    bool identifying = false;
    std::optional<QString> problem;    // the last trouble, shown to the operator

    // Personalities compare by their numbers only.
    bool operator==(const RDMDevice& other) const;

    // "Manufacturer Model", else the product category, else "RDM device".
    QString title() const;
};

// One Art-Net node as the RDM tab shows it: every bind index of one IP together.
struct RDMNodeSummary {
    QString ip;
    QString name;
    std::vector<ArtNet::PortAddress> outputs;  // ascending, no repeats
    bool rdmCapable = false;
    std::set<ArtNet::PortAddress> rdmOff;

    bool operator==(const RDMNodeSummary&) const = default;

    // The names joined with ", ".
    static QString names(const std::vector<RDMNodeSummary>& summaries);
};

}  // namespace lumora
