/*
 * Checks the words, symbols and levels that OutputPillTexts derives from plain settings and status
 * values, without building a widget. Tables pair routes, the enabled flag and an error with the
 * exact result, and the protocol word of the routes returns in the sending face, so a change of
 * that word reaches several tests. One test ties the faces to the list the switch measures for its
 * width. Another passes node lines through plainToolTip, to show that names from the network can't
 * act as markup.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "model/show/OutputSettings.h"
#include "ui/kit/OutputPillTexts.h"
#include "ui/kit/PlainText.h"

using namespace lumora;
namespace T = lumora::OutputPillTexts;

namespace {
// Sets both flags explicitly, so no test depends on a new route's defaults.
UniverseRoute route(int universe, bool artNet, bool sacn) {
    UniverseRoute r(universe);
    r.artNet = artNet;
    r.sacn = sacn;
    return r;
}
}  // namespace

TEST(OutputPillTexts, ProtocolWord) {
    struct Case {
        std::vector<UniverseRoute> routes;
        const char* word;
    };
    // The word covers the routes together: Art-Net on universe 1 with sACN on universe 2 reads
    // like one route that has both. An empty list and a route without a protocol both give
    // "nothing".
    const Case cases[] = {
        {{}, "nothing"},
        {{route(1, false, false)}, "nothing"},
        {{route(1, true, false)}, "Art-Net"},
        {{route(1, false, true), route(2, false, true)}, "sACN"},
        {{route(1, true, false), route(2, false, true)}, "Art-Net + sACN"},
        {{route(1, true, true)}, "Art-Net + sACN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(T::protocolName(c.routes), c.word);
    }
}

TEST(OutputPillTexts, FaceFollowsTheShowFirstThenTheStatus) {
    OutputSettings output;
    output.universes = {route(1, false, true)};
    DMXOutput::Status status;
    // The count stays at 4410 in every case, so the error case also shows that the error text
    // takes the place of the count.
    status.packetsSent = 4410;
    struct Case {
        bool enabled;
        std::optional<QString> error;
        StatusPillFace face;
        const char* help;
    };
    // The enabled flag is decided first: a paused show with an error still reads "Output paused".
    // The error counts only while output is enabled, and then wins over the sending face.
    const Case cases[] = {
        {false, std::nullopt, {StatusLevel::idle, "Output paused", QString("pause.circle")},
         "Click to start sending DMX. Until then nothing goes out; the DMX monitor shows what would."},
        {false, QString("Network is unreachable"), {StatusLevel::idle, "Output paused", QString("pause.circle")},
         "Click to start sending DMX. Until then nothing goes out; the DMX monitor shows what would."},
        {true, QString("Network is unreachable"),
         {StatusLevel::alert, "Output error", QString("exclamationmark.triangle.fill")},
         "Network is unreachable\nClick to pause output."},
        {true, std::nullopt, {StatusLevel::ok, "Sending sACN", QString("dot.radiowaves.right")},
         "4410 packets sent. Click to pause output."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        output.enabled = c.enabled;
        // The settings and status are shared by the cases, so each pass sets the error again, also
        // to nothing; otherwise one would carry over into the next case.
        status.lastError = c.error;
        EXPECT_EQ(T::statusFace(output, status), c.face);
        EXPECT_EQ(T::helpText(output, status), c.help);
    }
}

// The switch keeps the width of the widest face it can show with the show's routes: every face the
// show and the status can give is among those it measures.
TEST(OutputPillTexts, EveryFaceIsAmongThoseTheSwitchMeasures) {
    // No route, a route without a protocol, each protocol alone, and both protocols, once split
    // over two routes and once on a single one.
    const std::vector<std::vector<UniverseRoute>> routings{
        {}, {route(1, false, false)}, {route(1, true, false)}, {route(1, false, true), route(2, false, true)},
        {route(1, true, false), route(2, false, true)}, {route(1, true, true)}};
    int faces = 0;
    for (const auto& routes : routings)
        for (const bool enabled : {false, true})
            for (const std::optional<QString>& error : {std::optional<QString>(), std::optional<QString>("Network is unreachable")}) {
                OutputSettings output;
                output.enabled = enabled;
                output.universes = routes;
                DMXOutput::Status status;
                status.lastError = error;
                const StatusPillFace face = T::statusFace(output, status);
                SCOPED_TRACE(face.text.toStdString());
                // The measured list is made from the routes alone, before it is known whether
                // output is paused or failing. A face missing from it could be wider than the room
                // kept, and the switch would change width when that face came up.
                const std::vector<StatusPillFace> measured = T::statusFaces(routes);
                EXPECT_NE(std::find(measured.begin(), measured.end(), face), measured.end());
                ++faces;
            }
    // 6 routings × 2 enabled values × 2 errors = 24, which proves that the loops ran in full.
    EXPECT_EQ(faces, 24);
}

// The node search and sACN listening have their say in the settings' Nodes section: frames that
// go out make a sending pill.
TEST(OutputPillTexts, ANodeSearchOrListeningProblemIsNoOutputError) {
    OutputSettings output;
    output.enabled = true;
    output.universes = {route(1, true, false)};
    DMXOutput::Status status;
    status.packetsSent = 120;
    // These two problems have fields of their own. lastError stays empty, and that is the one that
    // turns the face into an error.
    status.searchError = QStringLiteral("Can't look for Art-Net nodes: Network is unreachable");
    status.listenError = QStringLiteral("Other sACN senders can't be noticed on universe 1: no network let Lumora join its multicast group");
    EXPECT_EQ(T::statusFace(output, status), (StatusPillFace{StatusLevel::ok, "Sending Art-Net", QString("dot.radiowaves.right")}));
    EXPECT_EQ(T::helpText(output, status), "120 packets sent. Click to pause output.");
}

TEST(OutputPillTexts, CountsAndNodeLines) {
    EXPECT_EQ(T::conflictsFace(1).text, "1 other source");
    EXPECT_EQ(T::conflictsFace(2).text, "2 other sources");
    EXPECT_EQ(T::nodesFace(1).text, "1 node");
    EXPECT_EQ(T::nodesFace(3).text, "3 nodes");
    EXPECT_EQ(T::conflictsFace(2).status, StatusLevel::warning);
    EXPECT_EQ(T::nodesFace(2).symbol, QString("network"));

    ArtNet::Node node;
    node.shortName = "Stage-L";
    node.ip = "10.0.0.5";
    // A port address is written as net, sub-net and universe: 0x112 splits into 1, 1 and 2, and
    // plain 1 becomes 0:0:1.
    node.outputs = {{1}, {0x112}};
    EXPECT_EQ(T::nodeLine(node), QString::fromUtf8("Stage-L 10.0.0.5 → 0:0:1, 1:1:2"));
    // With no outputs the line keeps its arrow and the space after it.
    node.outputs.clear();
    EXPECT_EQ(T::nodeLine(node), QString::fromUtf8("Stage-L 10.0.0.5 → "));
    EXPECT_EQ(T::conflictsHelp({"Other desk 10.0.0.9", "Backup"}),
              "Something else is sending the same universe:\nOther desk 10.0.0.9\nBackup");
}

TEST(OutputPillTexts, NamesFromTheNetworkStayText) {
    ArtNet::Node node;
    // The name holds a line break as well as markup. The break has to go in nodeLine, since the
    // tooltip gives each node one line.
    node.shortName = "<a href=\"x\">Click</a>\n<b>me</b>";
    node.ip = "10.0.0.7";
    const QString line = T::nodeLine(node);
    EXPECT_FALSE(line.contains('\n'));
    const QString tip = plainToolTip(T::nodesHelp({node, node}));
    // The markup shows as its characters; only our own line breaks are breaks.
    EXPECT_FALSE(tip.contains("<a href"));
    EXPECT_TRUE(tip.contains("&lt;a href=&quot;x&quot;&gt;Click&lt;/a&gt;"));
    // Two nodes make two lines and so one break; a break left in the name would add one more per
    // node.
    EXPECT_EQ(tip.count("<br>"), 1);

    node.shortName = QString(500, 'N');
    // The address and separators take 12 characters here: a space, 8 for the address and 3 around
    // the arrow. The bound of 84 thus holds only if the 500 letters are cut to 72 or fewer.
    EXPECT_LE(T::nodeLine(node).size(), 64 + 20);
}

TEST(OutputPillTexts, StartSendingQuestion) {
    EXPECT_EQ(T::confirmTitle(), "Start sending DMX?");
    EXPECT_EQ(T::universesPhrase({route(3, true, false)}), "universe 3");
    // A universe is named only when there is exactly one; none and several share the general
    // phrase.
    EXPECT_EQ(T::universesPhrase({}), "these universes");
    EXPECT_EQ(T::universesPhrase({route(1, true, false), route(2, true, false)}), "these universes");
    EXPECT_EQ(T::confirmMessage({route(3, true, false)}),
              QString::fromUtf8("The lights will follow this computer. If another console is already driving universe 3, "
                                "the two will fight — pause it there first."));
}
