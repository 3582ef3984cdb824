/*
 * Checks the texts that tell a user which Art-Net nodes were heard and why a search found no RDM
 * devices. Both functions under test are static and work on plain lists, so no transport, clock or
 * manager is needed. nodeSummaries turns poll replies into one sorted entry per address;
 * nodeAdvice takes nodes, the tables they answered with and the port addresses asked, and picks
 * one explanation.
 */
#include <gtest/gtest.h>

#include "WireBytes.h"
#include "dmx/RDMManager.h"

using namespace lumora;
using ArtNet::Node;
using ArtNet::PortAddress;

namespace {

// The rdmOff values are port addresses, not indexes into outputs: {0x0001} switches RDM off for
// the output at address 1.
Node node(const char* ip, const char* shortName, std::vector<uint16_t> outputs, std::vector<uint16_t> rdmOff = {},
          const char* longName = "", uint8_t bind = 0) {
    Node n;
    n.ip = ip;
    n.shortName = shortName;
    n.longName = longName;
    for (uint16_t a : outputs) n.outputs.push_back({a});
    for (uint16_t a : rdmOff) n.rdmOff.push_back({a});
    n.bindIndex = bind;
    return n;
}

// Starts with a space because a node's name, or "A node", goes in front of it.
const QString kAnswered = QStringLiteral(
    " answered: no RDM devices on its DMX lines. Fixtures need RDM switched on, and a splitter between has to pass RDM "
    "back (many opto-splitters don't).");

}  // namespace

TEST(RdmNodeSummaries, JoinsTheBindIndexesOfOneNode) {
    Node first = node("10.0.0.5", "", {0x0000}, {}, "", 1);
    Node second = node("10.0.0.5", "Stage box", {0x0001, 0x0000}, {0x0001}, "", 2);
    second.rdmCapable = true;
    const auto summaries = RDMManager::nodeSummaries({first, second});
    ASSERT_EQ(summaries.size(), 1u);
    // Address 0 is in both replies but listed once. The name comes from the second reply because
    // the first has none, and the RDM flag set on the second holds for the joined node.
    const RDMNodeSummary expected{"10.0.0.5", "Stage box", {{0x0000}, {0x0001}}, true, {{0x0001}}};
    EXPECT_EQ(summaries[0], expected);
}

// Within a reply the short name wins over the long one, and the next reply counts only if both are
// empty. So "Long name" beats the later "Short".
TEST(RdmNodeSummaries, NamesEachNodeFromItsFirstNamedReply) {
    struct Case { const char* what; std::vector<Node> nodes; const char* name; } cases[] = {
        {"short name of a later reply", {node("2.0.0.1", "", {}), node("2.0.0.1", "Second", {})}, "Second"},
        {"long name when the short one is empty", {node("2.0.0.1", "", {}, {}, "Long name"), node("2.0.0.1", "Short", {})}, "Long name"},
        {"no name at all", {node("2.0.0.1", "", {})}, "Art-Net node"},
        {"control characters left out", {node("2.0.0.1", "Box\x1b[31m", {})}, "Box[31m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RDMManager::nodeSummaries(c.nodes).at(0).name, c.name);
    }
}

TEST(RdmNodeSummaries, SortsByAddressWithNumbersByValue) {
    const auto summaries = RDMManager::nodeSummaries({node("10.0.0.10", "B", {}), node("10.0.0.9", "A", {}), node("2.0.0.1", "C", {})});
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[0].ip, "2.0.0.1");
    EXPECT_EQ(summaries[1].ip, "10.0.0.9");
    EXPECT_EQ(summaries[2].ip, "10.0.0.10");
    EXPECT_EQ(RDMNodeSummary::names(summaries), "C, A, B");
}

TEST(RdmNodeAdvice, ExplainsWhyNothingWasFound) {
    using Tables = RDMManager::Tables;
    const std::vector<PortAddress> zeroAndOne{{0x0000}, {0x0001}};
    struct Case { const char* what; std::vector<Node> nodes; Tables tables; std::vector<PortAddress> asked; QString advice; } cases[] = {
        {"a relevant node answered with no devices", {node("10.0.0.5", "Box", {0x0001})}, {{"10.0.0.5", {{{1}, 0}}}}, zeroAndOne,
         "Box" + kAnswered},
        {"a relevant node has RDM off", {node("10.0.0.5", "Box", {0x0000, 0x0001}, {0x0001})}, {}, zeroAndOne,
         "Box has RDM switched off for this universe in its own settings."},
        {"two relevant nodes said nothing", {node("10.0.0.6", "B", {0x0000}), node("10.0.0.5", "A", {0x0001})}, {}, zeroAndOne,
         QStringLiteral("A, B didn\u2019t answer the RDM request. It may not do RDM, or RDM may be off in its settings.")},
        {"no relevant node but a table came", {node("10.0.0.5", "Box", {0x0005})}, {{"10.0.0.7", {{{1}, 0}}}}, zeroAndOne,
         "A node" + kAnswered},
        {"nodes heard, none outputs what was asked", {node("10.0.0.5", "Box", {0x0005})}, {}, {{0x0000}, {0x0123}},
         QStringLiteral("No node outputs 0:0:0, 1:2:3. Check the universes in Settings \u203A Output against the node\u2019s.")},
        {"nothing asked", {node("10.0.0.5", "Box", {0x0005})}, {}, {},
         QStringLiteral("No node outputs . Check the universes in Settings \u203A Output against the node\u2019s.")},
        {"no node heard", {}, {}, zeroAndOne,
         QStringLiteral("No Art-Net nodes answered. Check the network in Settings \u203A Output.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RDMManager::nodeAdvice(c.nodes, c.tables, c.asked), c.advice);
    }
}
