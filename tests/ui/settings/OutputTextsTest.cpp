#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/settings/OutputTexts.h"

using namespace lumora;

TEST(OutputTexts, PortAddressSplitsAndEachPartKeepsTheOthers) {
    EXPECT_EQ(ArtNetAddressParts::of(0x0123), (ArtNetAddressParts{1, 2, 3}));
    // The worked steps: Net 5, then Sub 15, then Uni 0.
    uint16_t a = 0x0123;
    a = ArtNetAddressParts::withNet(a, 5);
    EXPECT_EQ(a, 0x0523);
    a = ArtNetAddressParts::withSub(a, 15);
    EXPECT_EQ(a, 0x05F3);
    a = ArtNetAddressParts::withUni(a, 0);
    EXPECT_EQ(a, 0x05F0);
    // Bit 15 is never set, and a stored address with it set shows without it.
    EXPECT_EQ(ArtNetAddressParts::withNet(0x8000, 127), 0x7F00);
    EXPECT_EQ(ArtNetAddressParts::of(0xFFFF), (ArtNetAddressParts{127, 15, 15}));
    EXPECT_EQ(ArtNetAddressParts::withUni(0xFFFF, 1), 0x7FF1);
    EXPECT_EQ(ArtNetAddressParts::withSub(0xFFFF, 0), 0x7F0F);
}

TEST(OutputTexts, AddUniverseTakesTheLargestPlusOneAndStopsAtTheProtocolsLimit) {
    struct Case {
        std::vector<int> routes;
        int added;
        uint16_t artNet;
    };
    const Case cases[] = {{{}, 1, 0}, {{1, 5}, 6, 5}, {{3, 1}, 4, 3}, {{-4}, 1, 0}, {{32767}, 32768, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        OutputSettings s;
        s.universes.clear();
        for (int u : c.routes) s.universes.push_back(UniverseRoute(u));
        const OutputSettings after = withAddedUniverse(s);
        ASSERT_EQ(after.universes.size(), c.routes.size() + 1);
        const UniverseRoute& r = after.universes.back();
        EXPECT_EQ(r.universe, c.added);
        EXPECT_TRUE(r.artNet);
        EXPECT_EQ(r.artNetAddress, c.artNet);
        EXPECT_FALSE(r.sacn);
        EXPECT_EQ(r.sacnPriority, 100);
        EXPECT_FALSE(r.artNetUnicast || r.sacnUnicast);
    }
    for (int largest : {32768, 63999, 70000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(largest);
        OutputSettings s;
        s.universes = {UniverseRoute(largest)};
        try {
            withAddedUniverse(s);
            ADD_FAILURE() << "added past the limit";
        } catch (const OutputSettingsRefusal& refusal) {
            EXPECT_EQ(refusal.sentence(),
                      QStringLiteral("No universe can be added after %1: Art-Net reaches universe 32768 at most.").arg(largest));
        }
    }
}

TEST(OutputTexts, UnicastTargetsAreStrictDottedQuads) {
    using K = UnicastEntry::Kind;
    struct Case {
        const char* typed;
        UnicastEntry entry;
    };
    const Case cases[] = {
        {"", {K::blank, {}}},
        {"  \t ", {K::blank, {}}},
        {"10.0.0.5", {K::address, "10.0.0.5"}},
        {" 10.0.0.5", {K::address, "10.0.0.5"}},
        {"10.0.0.5 \n", {K::address, "10.0.0.5"}},
        {"192.168.1", {K::invalid, {}}},
        {"10.0.0", {K::invalid, {}}},
        {"10", {K::invalid, {}}},
        {"10.0.0.256", {K::invalid, {}}},
        {"0x0a.0.0.1", {K::invalid, {}}},
        {"host.local", {K::invalid, {}}},
        {"10.0.0.5:6454", {K::invalid, {}}},
        {"::1", {K::invalid, {}}},
        {"１０.0.0.5", {K::invalid, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(readUnicastTarget(QString::fromUtf8(c.typed)), c.entry);
    }
    EXPECT_EQ(invalidTargetSentence(" 10.0.0 "), QStringLiteral("“10.0.0” is not an IPv4 address such as 10.0.0.5; nothing was changed."));
}

TEST(OutputTexts, RoutesOfOneNumberEditTheFirstAndRemoveAll) {
    OutputSettings s;
    UniverseRoute a(2), b(2), c(3);
    b.sacn = true;
    s.universes = {a, b, c};
    UniverseRoute edited = a;
    edited.artNetAddress = 9;
    const OutputSettings after = withRoute(s, edited);
    EXPECT_EQ(after.universes, (std::vector<UniverseRoute>{edited, b, c}));
    EXPECT_EQ(withRoute(s, UniverseRoute(8)).universes, s.universes);
    EXPECT_EQ(withoutUniverse(s, 2).universes, std::vector<UniverseRoute>{c});
}

TEST(OutputTexts, FiguresAndNodeLines) {
    EXPECT_EQ(output_texts::frameRate(40), "40 Hz");
    EXPECT_EQ(output_texts::frameRate(43.9), "43 Hz");
    EXPECT_EQ(output_texts::frameRate(10), "10 Hz");
    // Not a number: left out, never a made-up whole number.
    EXPECT_EQ(output_texts::frameRate(std::nan("")), "");
    EXPECT_EQ(output_texts::frameRate(INFINITY), "");
    EXPECT_EQ(output_texts::frameRateSliderValue(10), 20);
    EXPECT_EQ(output_texts::frameRateSliderValue(60), 44);
    EXPECT_EQ(output_texts::frameRateSliderValue(std::nan("")), 40);

    ArtNet::Node node;
    node.ip = "10.0.0.5";
    node.longName = "Stage left box";
    node.outputs = {ArtNet::PortAddress{0}, ArtNet::PortAddress{1}};
    EXPECT_EQ(output_texts::nodeTitle(node), "Stage left box — 10.0.0.5");
    EXPECT_EQ(output_texts::nodeDetail(node), "Outputs 0:0:0, 0:0:1");
    node.shortName = "SL";
    node.report = "#0001 [0005] OK";
    node.outputs = {ArtNet::PortAddress{0x0123}};
    EXPECT_EQ(output_texts::nodeTitle(node), "SL — 10.0.0.5");
    EXPECT_EQ(output_texts::nodeDetail(node), "Outputs 1:2:3 · #0001 [0005] OK");

    DMXOutput::Status status;
    status.packetsSent = 1234;
    EXPECT_EQ(output_texts::portLine(status), "Port 6454 in use by another app · 1234 packets sent");
    status.artNetPort = 6454;
    EXPECT_EQ(output_texts::portLine(status), "Port 6454 open · 1234 packets sent");
}
