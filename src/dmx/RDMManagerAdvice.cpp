/*
 * Turns the Art-Net nodes heard and the tables received into one sentence for the user about why
 * RDM shows nothing. nodeSummaries first merges all entries with the same IP into one summary;
 * nodeAdvice then keeps the summaries that output an asked port address and picks a message, from
 * the most specific case to the most general.
 */
#include <algorithm>
#include <set>

#include <QStringList>

#include "dmx/RDMManager.h"
#include "dmx/WireText.h"

namespace lumora {

std::map<QString, std::vector<ArtNet::Node>> RDMManager::groupNodesByIP(const std::vector<ArtNet::Node>& nodes) {
    std::map<QString, std::vector<ArtNet::Node>> groups;
    for (const auto& node : nodes) groups[node.ip].push_back(node);
    return groups;
}

std::vector<RDMManager::NodeSummary> RDMManager::nodeSummaries(const std::vector<ArtNet::Node>& nodes) {
    std::vector<NodeSummary> summaries;
    for (const auto& [ip, group] : groupNodesByIP(nodes)) {
        NodeSummary s;
        s.ip = ip;
        for (const auto& node : group) {
            // The first node in the group with either name names the whole IP, and its short name
            // wins over its long one.
            const QString& name = node.shortName.isEmpty() ? node.longName : node.shortName;
            if (!name.isEmpty()) {
                s.name = wire::printable(name);
                break;
            }
        }
        // The test comes after wire::printable, so a name that it leaves empty gets the fallback
        // too.
        if (s.name.isEmpty()) s.name = QStringLiteral("Art-Net node");
        // The set removes duplicates and sorts: entries with outputs {1, 2} and {2, 3} become 1,
        // 2, 3.
        std::set<ArtNet::PortAddress> outputs;
        for (const auto& node : group) {
            outputs.insert(node.outputs.begin(), node.outputs.end());
            s.rdmOff.insert(node.rdmOff.begin(), node.rdmOff.end());
            s.rdmCapable = s.rdmCapable || node.rdmCapable;
        }
        s.outputs.assign(outputs.begin(), outputs.end());
        summaries.push_back(std::move(s));
    }
    // The map ordered the IPs as plain text, where an ending of .10 comes before .2, so they are
    // sorted again.
    std::sort(summaries.begin(), summaries.end(), [](const NodeSummary& a, const NodeSummary& b) {
        return wire::naturalLess(a.ip, b.ip);
    });
    return summaries;
}

QString RDMManager::nodeAdvice(const std::vector<ArtNet::Node>& nodes, const Tables& tables,
                               const std::vector<ArtNet::PortAddress>& asked) {
    const QString answered = QStringLiteral(
        " answered: no RDM devices on its DMX lines. Fixtures need RDM switched on, and a splitter between has to pass "
        "RDM back (many opto-splitters don't).");
    std::vector<NodeSummary> relevant;
    for (auto& s : nodeSummaries(nodes)) {
        const bool outputsAsked = std::any_of(asked.begin(), asked.end(), [&](const ArtNet::PortAddress& a) {
            return std::find(s.outputs.begin(), s.outputs.end(), a) != s.outputs.end();
        });
        if (outputsAsked) relevant.push_back(std::move(s));
    }
    if (!relevant.empty()) {
        std::vector<NodeSummary> answering;
        // Tables are looked up by IP, and an entry counts as an answer whatever it holds.
        for (const auto& s : relevant)
            if (tables.count(s.ip)) answering.push_back(s);
        if (!answering.empty()) return NodeSummary::names(answering) + answered;
        // Reached only when no relevant node answered; the first one with an asked address in
        // rdmOff is reported alone.
        for (const auto& s : relevant)
            for (const auto& a : asked)
                if (s.rdmOff.count(a)) return s.name + QStringLiteral(" has RDM switched off for this universe in its own settings.");
        return NodeSummary::names(relevant) +
               QStringLiteral(" didn\u2019t answer the RDM request. It may not do RDM, or RDM may be off in its settings.");
    }
    // Here the tables came from nodes that output none of the asked addresses, so none is named.
    if (!tables.empty()) return QStringLiteral("A node") + answered;
    if (!nodes.empty()) {
        QStringList ports;
        for (const auto& a : asked) ports << a.description();
        return QStringLiteral("No node outputs ") + ports.join(QStringLiteral(", ")) +
               QStringLiteral(". Check the universes in Settings \u203A Output against the node\u2019s.");
    }
    return QStringLiteral("No Art-Net nodes answered. Check the network in Settings \u203A Output.");
}

}  // namespace lumora
