/*
 * Turns what a discovery has collected into printed lines and into the next requests to send. The
 * node table is sorted and described, its outputs become table requests, the tables that come back
 * are tallied into a device list, and each device is then read and printed. No socket is used
 * here: reportDevice asks and prints through the functions it is given. Names and labels sent by
 * nodes and devices go through terminalSafe before printing.
 */
#include "app/DiscoverReport.h"

#include <algorithm>
#include <set>

#include "dmx/RDMManager.h"
#include "app/TerminalText.h"
#include "dmx/RDMDeviceInfo.h"

namespace lumora::CLI {

namespace {

// Pads with zeros but never cuts: 0x2A with 4 digits gives "002A". Callers add the "0x"
// themselves, so its x stays lower case.
QString hex(unsigned value, int digits) { return QString("%1").arg(value, digits, 16, QChar('0')).toUpper(); }

QString joinedPorts(const std::vector<ArtNet::PortAddress>& ports) {
    QStringList items;
    for (const auto& p : ports) items << p.description();
    return items.join(", ");
}

// A label or description from a device, safe to print.
QString labelFrom(const RDMPacket& reply, size_t from) {
    // `from` skips the binary fields ahead of the text. A reply that ends before it hands
    // labelText an empty view instead of reading past the data.
    const ByteView data(reply.data);
    return terminalSafe(RDMPacket::labelText(from < data.size() ? data.subspan(from) : ByteView()));
}

// Checks no bounds: the caller must know that at + 1 is inside the data. The bytes 0x12 0x34 give
// 0x1234.
uint16_t bigEndian16(const Bytes& data, size_t at) { return uint16_t(data[at] << 8 | data[at + 1]); }

}  // namespace

QString artPollLine(const std::vector<NetworkInterface>& interfaces) {
    QStringList items;
    for (const auto& i : interfaces) {
        if (i.broadcast) items << i.name + " · " + i.address + " → " + *i.broadcast;
    }
    return "ArtPoll on every network: " + items.join(", ") + "…";
}

// The MAC, when the node gives one, keeps two devices with the same identity as separate entries.
QString nodeKey(const ArtNet::Node& node) { return node.identity() + node.mac.value_or(QString()); }

std::vector<ArtNet::Node> sortedNodes(const std::map<QString, ArtNet::Node>& table) {
    std::vector<ArtNet::Node> nodes;
    for (const auto& [key, node] : table) nodes.push_back(node);
    // Addresses compare as text, so one ending in .10 comes before one ending in .9. Nodes equal
    // in both address and MAC stay in key order.
    std::stable_sort(nodes.begin(), nodes.end(), [](const ArtNet::Node& a, const ArtNet::Node& b) {
        if (a.ip != b.ip) return a.ip < b.ip;
        return a.mac.value_or(QString()) < b.mac.value_or(QString());
    });
    return nodes;
}

QStringList sharedAddressWarnings(const std::vector<ArtNet::Node>& nodes) {
    QStringList lines;
    for (const auto& [ip, group] : RDMManager::groupNodesByIP(nodes)) {
        if (group.size() > 1)
            lines << QString("⚠️  %1 devices answer at %2 — each needs its own IP address.").arg(group.size()).arg(ip);
    }
    return lines;
}

// The position in the list is the Art-Net style code, so entries can't be reordered. A code past
// the end is shown as a number: 7 gives "style 7".
QString styleText(uint8_t style) {
    static const char* const names[] = {"node", "controller", "media server", "route", "backup", "config", "visualiser"};
    if (style < std::size(names)) return QString::fromUtf8(names[style]);
    return QString("style %1").arg(style);
}

QStringList nodeLines(const ArtNet::Node& node) {
    QString identity = "    " + styleText(node.style) + ", ESTA 0x" + hex(node.esta, 4) + ", OEM 0x" + hex(node.oem, 4);
    if (node.mac) identity += ", MAC " + terminalSafe(*node.mac);
    identity += ", RDM " + QString(node.rdmCapable ? "yes" : "not advertised");

    QString outputs = "    outputs: " + (node.outputs.empty() ? QStringLiteral("none advertised") : joinedPorts(node.outputs));
    if (!node.report.isEmpty()) outputs += "  · " + terminalSafe(node.report);

    return {"• " + node.ip + "  " + terminalSafe(node.shortName) + " — " + terminalSafe(node.longName), identity, outputs};
}

// Compares the network part of both addresses: with a 24-bit mask the first three octets must
// match. An address that doesn't parse counts as not local, and an interface without a usable
// address or mask is skipped.
bool isOnLocalNetwork(const QString& ip, const std::vector<NetworkInterface>& interfaces) {
    const auto address = NetworkInterface::octets(ip);
    if (!address) return false;
    for (const auto& i : interfaces) {
        const auto own = NetworkInterface::octets(i.address);
        const auto mask = NetworkInterface::octets(i.netmask);
        if (own && mask && (*address & *mask) == (*own & *mask)) return true;
    }
    return false;
}

// The set merges ports that several nodes share and puts them in order, so each is asked for once.
std::vector<ArtNet::PortAddress> todPorts(const std::vector<ArtNet::Node>& nodes) {
    std::set<ArtNet::PortAddress> ports;
    for (const auto& node : nodes) ports.insert(node.outputs.begin(), node.outputs.end());
    // With no outputs advertised, or no nodes at all, the first four port addresses are still
    // asked.
    if (ports.empty()) return {{0}, {1}, {2}, {3}};
    return {ports.begin(), ports.end()};
}

QString todRequestLine(const std::vector<ArtNet::PortAddress>& ports) {
    return "\nRDM table request for " + joinedPorts(ports) + "…";
}

// An ArtTodRequest has a single net field for all its ports, so ports of different nets need
// separate packets. Ports 0, 1 and 256 make two: one for net 0 with the first two, one for net 1.
std::vector<Bytes> todRequests(const std::vector<ArtNet::PortAddress>& ports) {
    std::map<int, std::vector<ArtNet::PortAddress>> byNet;
    for (const auto& p : ports) byNet[p.net()].push_back(p);
    std::vector<Bytes> requests;
    for (auto& [net, list] : byNet) {
        std::sort(list.begin(), list.end());
        requests.push_back(ArtNet::makeArtTodRequest(list));
    }
    return requests;
}

// A device part of all ones addresses every device of one manufacturer, or of all of them, so
// there is no single device to read.
bool isBroadcastUID(const RDMUID& uid) { return uid.device == 0xFFFFFFFF; }

// The first report of a device wins: one seen through two nodes keeps the first node and port.
// There is no lock here; runDiscover calls it under its own.
void DeviceTally::add(const ArtNet::TodData& tod, const QString& node) {
    for (const auto& uid : tod.uids) {
        if (isBroadcastUID(uid) || seen.count(uid)) continue;
        // Tested after the duplicate check, so a full tally is marked as overflowed only when a
        // further new device turns up.
        if (found.size() >= limit) {
            over = true;
            return;
        }
        seen.insert(uid);
        found.push_back({uid, node, tod.address});
    }
}

// `get` may throw when the run's time is up; the exception passes through and the lines printed so
// far stand.
void reportDevice(const FoundDevice& device, const ParameterGetter& get,
                  const std::function<void(const QString&)>& print) {
    print("• RDM " + device.uid.text() + "  via " + device.node + " on " + device.port.description());

    const auto infoReply = get(RDM::PID::deviceInfo, {});
    // No answer and an answer that can't be parsed are treated alike. Stopping here spares a
    // silent device's waits for all the later parameters.
    const auto info = infoReply ? RDMDeviceInfo::fromParameterData(infoReply->data) : std::nullopt;
    if (!info) {
        print("    didn't answer DEVICE_INFO");
        return;
    }

    const auto label = [&](RDM::PID pid) {
        const auto reply = get(pid, {});
        return reply ? labelFrom(*reply, 0) : QStringLiteral("—");
    };
    const QString manufacturer = label(RDM::PID::manufacturerLabel);
    const QString model = label(RDM::PID::deviceModelDescription);
    const QString name = label(RDM::PID::deviceLabel);
    const QString software = label(RDM::PID::softwareVersionLabel);
    print("    " + manufacturer + " " + model + "  label: " + name + "  software: " + software);

    QString mode = QString("mode %1 of %2").arg(info->personality).arg(info->personalityCount);
    const auto personality = get(RDM::PID::dmxPersonalityDescription, {uint8_t(info->personality)});
    // The text follows three bytes, the personality number and its two-byte footprint, so a reply
    // under four bytes has no name to show.
    if (personality && personality->data.size() >= 4) mode += " (" + labelFrom(*personality, 3) + ")";

    // A device may claim any footprint up to 65535; no more than a universe can be patched.
    const int footprint = std::min(info->footprint, kLastDMXAddress);
    QString address = "    address " + (info->startAddress ? QString::number(*info->startAddress) : QStringLiteral("none"));
    // The last address is start plus footprint minus one: 12 channels from 101 give 101–112.
    if (footprint > 0)
        address += "–" + QString::number(std::min(info->startAddress.value_or(0) + footprint - 1, kLastDMXAddress));
    address += QString(", %1 channels, ").arg(footprint) + mode + ", " + info->categoryName();
    print(address);

    if (const auto supported = get(RDM::PID::supportedParameters, {})) {
        QStringList pids;
        // Two bytes for each parameter ID; an odd byte at the end is ignored, so five bytes give
        // two IDs.
        for (size_t i = 0; i + 1 < supported->data.size(); i += 2) pids << "0x" + hex(bigEndian16(supported->data, i), 4);
        print("    supports: " + pids.join(' '));
    }

    const auto slotInfo = get(RDM::PID::slotInfo, {});
    if (!slotInfo) {
        print("    no SLOT_INFO");
        return;
    }
    print("    slots (SLOT_INFO):");
    // Each entry is five bytes: offset (2), type (1) and label ID (2). A cut-off last entry is
    // dropped, so 12 bytes give two slots.
    for (size_t at = 0; at + 5 <= slotInfo->data.size(); at += 5) {
        const uint16_t offset = bigEndian16(slotInfo->data, at);
        const uint8_t type = slotInfo->data[at + 2];
        const uint16_t labelID = bigEndian16(slotInfo->data, at + 3);
        // One more request for each slot, with the offset high byte first, so a device with many
        // slots takes the longest to read.
        const auto description = get(RDM::PID::slotDescription, {uint8_t(offset >> 8), uint8_t(offset & 0xFF)});
        // Offsets count from 0 and are printed from 1. The description reply repeats the two-byte
        // offset, so its text starts at byte 2; without a reply the slot is still listed, with no
        // text.
        print(QString("      %1. type 0x%2 label 0x%3 ").arg(offset + 1).arg(hex(type, 2)).arg(hex(labelID, 4)) +
              (description ? labelFrom(*description, 2) : QString()));
    }
}

}  // namespace lumora::CLI
