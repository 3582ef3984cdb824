/*
 * Checks the text and the requests that network discovery produces, from the ArtPoll line through
 * node listings and RDM table requests to the report on a found device. Inputs are built by hand:
 * node and iface make the network side, and CannedDevice answers parameter requests from tables.
 * Node lists pass through table, which keys them as discovery does, and then through sortedNodes.
 * Device tests fill a CannedDevice, run it through report and compare the lines, or read its
 * request log for what was asked.
 */
#include <map>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ToolTestNetwork.h"
#include "app/DiscoverReport.h"
#include "dmx/RDMManager.h"
#include "TestBytes.h"

using namespace lumora;
using namespace lumora::CLI;

namespace {

ArtNet::Node node(const char* ip, std::optional<QString> mac = std::nullopt, uint8_t bind = 0,
                  std::vector<ArtNet::PortAddress> outputs = {{1}}) {
    ArtNet::Node n;
    n.ip = ip;
    n.shortName = "Node";
    n.longName = "Node long";
    n.mac = mac;
    n.bindIndex = bind;
    n.outputs = std::move(outputs);
    return n;
}

// A later node with the same key replaces an earlier one, so a test that gets four nodes back from
// four also proves that their keys differ.
std::map<QString, ArtNet::Node> table(const std::vector<ArtNet::Node>& nodes) {
    std::map<QString, ArtNet::Node> t;
    for (const auto& n : nodes) t[nodeKey(n)] = n;
    return t;
}

NetworkInterface iface(const char* name, const char* address, const char* netmask, std::optional<QString> broadcast) {
    return {name, address, netmask, broadcast};
}

}  // namespace

TEST(DiscoverReport, ArtPollLineNamesEveryInterfaceWithABroadcastAddress) {
    EXPECT_EQ(artPollLine({iface("eth0", "10.0.0.2", "255.0.0.0", "10.255.255.255"),
                           iface("tun0", "100.64.0.1", "255.255.255.255", std::nullopt),
                           iface("wlan0", "192.168.1.5", "255.255.255.0", "192.168.1.255")}),
              "ArtPoll on every network: eth0 · 10.0.0.2 → 10.255.255.255, wlan0 · 192.168.1.5 → 192.168.1.255…");
    EXPECT_EQ(artPollLine({}), "ArtPoll on every network: …");
}

TEST(DiscoverReport, NodesSortByAddressTextThenMac) {
    const auto sorted = sortedNodes(table({node("10.0.0.2"), node("10.0.0.10", QString("00:00:00:00:00:02")),
                                           node("10.0.0.10", QString("00:00:00:00:00:01"), 1), node("10.0.0.10")}));
    std::vector<std::pair<QString, QString>> order;
    for (const auto& n : sorted) order.emplace_back(n.ip, n.mac.value_or(QString()));
    EXPECT_EQ(order, (std::vector<std::pair<QString, QString>>{{"10.0.0.10", ""},
                                                               {"10.0.0.10", "00:00:00:00:00:01"},
                                                               {"10.0.0.10", "00:00:00:00:00:02"},
                                                               {"10.0.0.2", ""}}));
}

TEST(DiscoverReport, RepliesWithDifferentKeysAreAllListedAndSharedAddressesWarned) {
    // One node answering per bind index, and a second node at the same address.
    const auto nodes = sortedNodes(table({node("10.0.0.5", QString("aa:00:00:00:00:01"), 1),
                                          node("10.0.0.5", QString("aa:00:00:00:00:01"), 2),
                                          node("10.0.0.5", QString("aa:00:00:00:00:02"), 1), node("10.0.0.6")}));
    EXPECT_EQ(nodes.size(), 4u);
    EXPECT_EQ(sharedAddressWarnings(nodes),
              QStringList{"⚠️  3 devices answer at 10.0.0.5 — each needs its own IP address."});
    const auto groups = RDMManager::groupNodesByIP(nodes);
    ASSERT_EQ(groups.at("10.0.0.5").size(), 3u);
    EXPECT_EQ(groups.at("10.0.0.5")[1].bindIndex, 2);
}

TEST(DiscoverReport, NodeLinesNameStyleCodesMacRdmOutputsAndReport) {
    // A port address splits into net, sub-net and universe: 0x0102 has net 1 in its high byte, and
    // sub-net 0 and universe 2 in the halves of its low byte, so it prints as 1:0:2.
    ArtNet::Node n = node("2.0.0.10", QString("00:1a:2b:3c:4d:5e"), 0, {{0x0001}, {0x0102}});
    n.shortName = "DL \x1b[2J";
    n.longName = "Downstage left";
    n.esta = 0x7A70;
    n.oem = 0x0431;
    n.style = 0;
    n.rdmCapable = true;
    n.report = "#0001 [0042] OK";
    EXPECT_EQ(nodeLines(n), (QStringList{"• 2.0.0.10  DL [2J — Downstage left",
                                         "    node, ESTA 0x7A70, OEM 0x0431, MAC 00:1a:2b:3c:4d:5e, RDM yes",
                                         "    outputs: 0:0:1, 1:0:2  · #0001 [0042] OK"}));
    n.mac.reset();
    n.rdmCapable = false;
    n.outputs.clear();
    n.report.clear();
    n.style = 9;
    EXPECT_EQ(nodeLines(n).mid(1),
              (QStringList{"    style 9, ESTA 0x7A70, OEM 0x0431, RDM not advertised", "    outputs: none advertised"}));

    const char* names[] = {"node", "controller", "media server", "route", "backup", "config", "visualiser", "style 7"};
    for (uint8_t style = 0; style < 8; ++style) EXPECT_EQ(styleText(style), names[style]);
}

TEST(DiscoverReport, LocalNetworkTestUsesEachInterfacesMask) {
    const std::vector<NetworkInterface> interfaces{iface("eth0", "10.0.0.2", "255.0.0.0", "10.255.255.255"),
                                                   iface("wlan0", "192.168.1.5", "255.255.255.0", std::nullopt)};
    struct Case {
        const char* ip;
        bool local;
    } cases[] = {{"10.200.3.4", true}, {"192.168.1.77", true}, {"192.168.2.77", false}, {"2.0.0.1", false},
                 {"10..0.0.1", true}, {"10.0.0", false},       {"10.0.0.x", false},     {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(isOnLocalNetwork(c.ip, interfaces), c.local);
    }
    EXPECT_FALSE(isOnLocalNetwork("10.0.0.1", {iface("eth0", "10.0.0.2", "bad", std::nullopt)}));
}

TEST(DiscoverReport, TablesAreAskedForEveryOutputOrTheFirstFourPorts) {
    EXPECT_EQ(todRequestLine(todPorts({})), "\nRDM table request for 0:0:0, 0:0:1, 0:0:2, 0:0:3…");
    // Both nodes offer 0x0001, which is asked for once, and the merged ports come out in ascending
    // order.
    const auto ports = todPorts({node("10.0.0.5", std::nullopt, 0, {{0x0103}, {0x0001}}),
                                 node("10.0.0.6", std::nullopt, 0, {{0x0001}, {0x0002}})});
    EXPECT_EQ(todRequestLine(ports), "\nRDM table request for 0:0:1, 0:0:2, 1:0:3…");
    // An ArtTodRequest has one net field for its whole address list, so ports are split by net:
    // 0x0001 and 0x0002 share a request, and 0x0103, on net 1, needs its own.
    const auto requests = todRequests(ports);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], ArtNet::makeArtTodRequest({{0x0001}, {0x0002}}));
    EXPECT_EQ(requests[1], ArtNet::makeArtTodRequest({{0x0103}}));
}

TEST(DiscoverReport, ANetWithMorePortsThanOneRequestHoldsListsThemAllButAsksForThirtyTwo) {
    std::vector<ArtNet::PortAddress> outputs;
    for (uint16_t v = 0; v < 40; ++v) outputs.push_back({v});
    const auto ports = todPorts({node("10.0.0.5", std::nullopt, 0, outputs)});
    EXPECT_EQ(ports.size(), 40u);
    EXPECT_TRUE(todRequestLine(ports).endsWith(", 0:2:6, 0:2:7…"));
    const auto requests = todRequests(ports);
    ASSERT_EQ(requests.size(), 1u);
    // Byte 23 of an ArtTodRequest counts the addresses that follow, of which Art-Net allows 32.
    // The other eight ports don't go into a second request.
    EXPECT_EQ(requests[0][23], 32);
}

TEST(DiscoverReport, EachDeviceIsReportedOnceViaTheFirstNodeThatListedIt) {
    const RDMUID a{0x7A70, 1}, b{0x7A70, 2}, c{0x0102, 3};
    DeviceTally tally(100);
    tally.add({{0x0001}, 2, {a, b}}, "10.0.0.5");
    tally.add({{0x0002}, 0, {}}, "10.0.0.5");
    tally.add({{0x0003}, 2, {b, c}}, "10.0.0.6");
    EXPECT_EQ(tally.devices(), (std::vector<FoundDevice>{{a, "10.0.0.5", {0x0001}},
                                                 {b, "10.0.0.5", {0x0001}},
                                                 {c, "10.0.0.6", {0x0003}}}));
}

namespace {

// A device that answers from a table of parameter data; absent parameters get no answer.
struct CannedDevice {
    std::map<RDM::PID, Bytes> answers;
    std::map<std::pair<RDM::PID, Bytes>, Bytes> answersTo;  // answers that depend on the request's data
    std::vector<std::pair<RDM::PID, Bytes>> asked;

    // Logs the request even if it gets no answer, then looks for an answer to this exact data
    // before one for the parameter alone. An empty optional plays a device that stays silent.
    std::optional<RDMPacket> operator()(RDM::PID pid, const Bytes& data) {
        asked.emplace_back(pid, data);
        RDMPacket reply;
        if (const auto a = answersTo.find({pid, data}); a != answersTo.end()) {
            reply.data = a->second;
            return reply;
        }
        if (const auto a = answers.find(pid); a != answers.end()) {
            reply.data = a->second;
            return reply;
        }
        return std::nullopt;
    }
};

using test::text;

// Packs a DEVICE_INFO answer in RDM's big-endian layout: protocol version, model, category,
// software version, footprint, personality and count, start address, sub-device count and sensor
// count. That makes 19 bytes, and an answer of 18 is treated as none.
Bytes deviceInfo(uint16_t footprint, uint8_t personality, uint8_t count, uint16_t start, uint16_t category) {
    return Bytes{0x01, 0x00, 0x00, 0x01, uint8_t(category >> 8), uint8_t(category), 0, 0, 0, 3,
                 uint8_t(footprint >> 8), uint8_t(footprint), personality, count, uint8_t(start >> 8), uint8_t(start),
                 0, 0, 1};
}

QStringList report(CannedDevice& device) {
    QStringList lines;
    // The lambda refers to the caller's device instead of handing over a copy, so the log of
    // requests can be read once the report is done.
    reportDevice({{0x7A70, 0xFFFFFF00}, "10.0.0.5", {0x0001}},
                 [&](RDM::PID pid, const Bytes& data) { return device(pid, data); },
                 [&](const QString& line) { lines << line; });
    return lines;
}

}  // namespace

TEST(DiscoverReport, DeviceReportReadsLabelsInfoPersonalityParametersAndSlots) {
    CannedDevice device;
    device.answers[RDM::PID::manufacturerLabel] = text("Open Lighting Project");
    device.answers[RDM::PID::deviceModelDescription] = text("Dummy Model");
    device.answers[RDM::PID::deviceLabel] = text("  Dummy \x1b[5m\t");
    device.answers[RDM::PID::softwareVersionLabel] = text("Dummy Software Version");
    device.answers[RDM::PID::deviceInfo] = deviceInfo(5, 2, 4, 1, 0x0101);
    // Answers for personality 2 alone, the current one in DEVICE_INFO. The bytes are its number, a
    // two-byte footprint and the text RGBWD.
    device.answersTo[{RDM::PID::dmxPersonalityDescription, Bytes{2}}] = Bytes{2, 0, 5, 'R', 'G', 'B', 'W', 'D'};
    device.answers[RDM::PID::supportedParameters] = Bytes{0x00, 0xE0, 0x00, 0xF0, 0x80};  // odd last byte dropped
    // An entry takes five bytes: slot offset in two, type in one, label id in two. The second one
    // reads as offset 1, type 0x02, label 0x0500, and prints as slot 2 because the listing counts
    // from 1.
    device.answers[RDM::PID::slotInfo] = Bytes{0, 0, 0, 0, 1, 0, 1, 2, 5, 0, 0xEE, 0xEE};  // two entries and 2 spare
    device.answersTo[{RDM::PID::slotDescription, Bytes{0, 0}}] = Bytes{0, 0, 'R', 'e', 'd'};
    EXPECT_EQ(report(device), (QStringList{
                                  "• RDM 7A70:FFFFFF00  via 10.0.0.5 on 0:0:1",
                                  "    Open Lighting Project Dummy Model  label: Dummy [5m  software: Dummy "
                                  "Software Version",
                                  "    address 1–5, 5 channels, mode 2 of 4 (RGBWD), Fixture",
                                  "    supports: 0x00E0 0x00F0",
                                  "    slots (SLOT_INFO):",
                                  "      1. type 0x00 label 0x0001 Red",
                                  "      2. type 0x02 label 0x0500 ",
                              }));
    for (const auto& [pid, data] : device.asked) {
        if (pid == RDM::PID::slotDescription) {
            EXPECT_EQ(data.size(), 2u);
        }
    }
    EXPECT_EQ(device.asked.back(), (std::pair{RDM::PID::slotDescription, Bytes{0, 1}}));
}

TEST(DiscoverReport, DeviceThatDoesNotAnswerDeviceInfoIsAskedNothingMore) {
    CannedDevice silent;
    EXPECT_EQ(report(silent), (QStringList{"• RDM 7A70:FFFFFF00  via 10.0.0.5 on 0:0:1", "    didn't answer DEVICE_INFO"}));
    // DEVICE_INFO is asked first and without data, so a silent device costs one request and not a
    // wait for each label.
    EXPECT_EQ(silent.asked, (std::vector<std::pair<RDM::PID, Bytes>>{{RDM::PID::deviceInfo, {}}}));
    CannedDevice labelsOnly;
    labelsOnly.answers[RDM::PID::manufacturerLabel] = text("Maker");
    EXPECT_EQ(report(labelsOnly).size(), 2);
    CannedDevice shortInfo;
    shortInfo.answers[RDM::PID::deviceInfo] = Bytes(18, 0);
    EXPECT_EQ(report(shortInfo).last(), "    didn't answer DEVICE_INFO");
}

TEST(DiscoverReport, FootprintsReachNoFurtherThanTheUniverse) {
    // The footprint is cut to 512, and the last address, start + footprint − 1, is cut to 512 as
    // well. 20 channels at 500 would end at 519 and print as 500–512, yet the count stays 20.
    // Start 0 prints as none, but the sum still gives the end: 0 + 512 − 1 = 511.
    struct Case { uint16_t footprint; uint16_t start; const char* line; } cases[] = {
        {65535, 512, "    address 512–512, 512 channels, mode 1 of 1, Fixture"},
        {65535, 1, "    address 1–512, 512 channels, mode 1 of 1, Fixture"},
        {20, 500, "    address 500–512, 20 channels, mode 1 of 1, Fixture"},
        {13, 500, "    address 500–512, 13 channels, mode 1 of 1, Fixture"},
        {600, 0, "    address none–511, 512 channels, mode 1 of 1, Fixture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CannedDevice device;
        device.answers[RDM::PID::deviceInfo] = deviceInfo(c.footprint, 1, 1, c.start, 0x0101);
        EXPECT_EQ(report(device)[2], c.line);
    }
}

TEST(DiscoverReport, TablesNeverYieldABroadcastUIDAndStopAtTheirLimit) {
    DeviceTally tally(3);
    // The first two are broadcast UIDs, one for all devices and one for a single manufacturer's;
    // they are skipped and take up none of the three places.
    tally.add({{0x0001}, 4, {{0xFFFF, 0xFFFFFFFF}, {0x0102, 0xFFFFFFFF}, {0x7A70, 1}, {0x7A70, 2}}}, "10.0.0.5");
    EXPECT_FALSE(tally.overflowed());
    tally.add({{0x0002}, 3, {{0x7A70, 1}, {0x7A70, 3}}}, "10.0.0.6");
    EXPECT_FALSE(tally.overflowed()) << "a UID already known takes no room";
    // The tally was exactly full before this, which isn't an overflow. The fourth new UID sets the
    // flag and is left out of the list.
    tally.add({{0x0002}, 1, {{0x7A70, 4}}}, "10.0.0.6");
    EXPECT_TRUE(tally.overflowed());
    EXPECT_EQ(tally.devices(), (std::vector<FoundDevice>{{{0x7A70, 1}, "10.0.0.5", {0x0001}},
                                                        {{0x7A70, 2}, "10.0.0.5", {0x0001}},
                                                        {{0x7A70, 3}, "10.0.0.6", {0x0002}}}));
}

TEST(DiscoverReport, DeviceWithoutAddressOrFootprintOrSlotInfo) {
    CannedDevice device;
    // 0xFFFF is RDM's value for a device without a start address; with a footprint of 0 as well,
    // no end address follows the word none.
    device.answers[RDM::PID::deviceInfo] = deviceInfo(0, 1, 1, 0xFFFF, 0x7FFF);
    device.answers[RDM::PID::dmxPersonalityDescription] = Bytes{1, 0, 0};  // too short for a description
    EXPECT_EQ(report(device).mid(2), (QStringList{"    address none, 0 channels, mode 1 of 1, Other", "    no SLOT_INFO"}));

    CannedDevice unanswered;
    unanswered.answers[RDM::PID::deviceInfo] = deviceInfo(1, 1, 1, 1, 0x0101);
    EXPECT_EQ(report(unanswered)[1], "    — —  label: —  software: —") << "a label not given shows a dash";

    CannedDevice noStart;
    noStart.answers[RDM::PID::deviceInfo] = deviceInfo(3, 1, 1, 0, 0x0500);
    EXPECT_EQ(report(noStart)[2], "    address none–2, 3 channels, mode 1 of 1, Dimmer");
}
