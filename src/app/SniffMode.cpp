/*
 * Listens for Art-Net and sACN lighting data for a set time and prints a summary about once a
 * second. Two sockets pass each datagram to one shared SniffTally, which parses it and files it
 * under its universe. The loop in runSniff empties the counts through takeReport and prints the
 * lines, while Art-Net node replies skip the tally and are printed as they arrive. The tally's
 * lock guards its table, since handlers and loop may run on different threads.
 */
#include "app/SniffMode.h"

#include <cmath>
#include <limits>
#include <memory>

#include "app/TerminalText.h"
#include "app/ToolEnvironment.h"
#include "dmx/ArtNet.h"
#include "dmx/SACN.h"

namespace lumora::CLI {

namespace {

QString portList(const std::vector<ArtNet::PortAddress>& ports) {
    QStringList items;
    for (const auto& p : ports) items << '"' + p.description() + '"';
    return '[' + items.join(", ") + ']';
}

// The whole part of the seconds for the listening line; out-of-range values stop at the int64 ends.
int64_t wholeSeconds(double seconds) {
    // NaN fails both range tests below and has no int64 value, so it is settled first.
    if (std::isnan(seconds)) return 0;
    const double whole = std::trunc(seconds);
    // The limit sits just under 2^63 (about 9.223e18), because converting a double beyond the
    // int64 range is undefined. Ordinary values drop their fraction: 2.9 gives 2.
    if (whole >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (whole <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(whole);
}

}  // namespace

std::vector<QString> sniffedGroups() {
    std::vector<QString> groups;
    for (int universe = 1; universe <= 16; ++universe) groups.push_back(SACN::multicastGroup(universe));
    return groups;
}

bool joinOnEveryInterface(ToolSocket& socket, const std::vector<QString>& groups,
                          const std::vector<NetworkInterface>& interfaces) {
    const std::vector<QString> addresses = NetworkInterface::joinAddresses(interfaces);
    bool any = false;
    for (const QString& group : groups) {
        // joinGroup stands left of the || so that it runs for every pair. The other way round, the
        // first success would skip all later joins.
        for (const QString& address : addresses) any = socket.joinGroup(group, address) || any;
    }
    return any;
}

QString slotText(const Bytes& values) {
    QStringList items;
    // Stops at 16 listed items, not at slot 16. Slots are numbered from 1, so the values 0, 255,
    // 0, 10 give "2=255 4=10".
    for (size_t i = 0; i < values.size() && items.size() < 16; ++i) {
        if (values[i] != 0) items << QString("%1=%2").arg(i + 1).arg(values[i]);
    }
    return items.isEmpty() ? QStringLiteral("(all zero)") : items.join(' ');
}

QString sniffListeningLine(double seconds) {
    return QString("listening on UDP %1 (Art-Net) and %2 (sACN, universes 1–16) for %3 s…")
        .arg(ArtNet::kPort)
        .arg(SACN::kPort)
        .arg(wholeSeconds(seconds));
}

std::optional<QString> SniffTally::hearArtNet(ByteView datagram, const QString& senderHost) {
    if (auto dmx = ArtNet::parseArtDmx(datagram)) {
        count("Art-Net " + dmx->address.description(), senderHost, std::move(dmx->slotValues),
              QString("seq %1").arg(dmx->sequence));
        return std::nullopt;
    }
    if (const auto node = ArtNet::parsePollReply(datagram)) {
        // Where it sent from, not the address it claims.
        return "node: " + senderHost + ' ' + terminalSafe(node->shortName) + " — " + terminalSafe(node->longName) +
               " outputs " + portList(node->outputs);
    }
    return std::nullopt;
}

void SniffTally::hearSacn(ByteView datagram, const QString& senderHost) {
    auto packet = SACN::DataPacket::fromBytes(datagram);
    if (!packet) return;
    // The key is the universe alone: two sources sending on one universe share an entry, their
    // packets add up, and the line shows whichever was heard last.
    count(QString("sACN %1").arg(packet->universe), terminalSafe(packet->sourceName) + " @ " + senderHost,
          std::move(packet->slotValues), QString("prio %1 seq %2").arg(packet->priority).arg(packet->sequence));
}

void SniffTally::count(const QString& key, QString source, Bytes values, QString detail) {
    std::lock_guard guard(lock);
    // Creates the entry with 0 packets the first time a key is heard.
    Seen& seen = table[key];
    seen.packets += 1;
    seen.source = std::move(source);
    seen.slotValues = std::move(values);
    seen.detail = std::move(detail);
}

QStringList SniffTally::takeReport() {
    std::map<QString, Seen> snapshot;
    {
        std::lock_guard guard(lock);
        snapshot = table;
        // Zeroed under the same lock as the copy, or a packet counted between the two steps would
        // be lost. Entries stay, so a silent universe reports 0.
        for (auto& [key, seen] : table) seen.packets = 0;
    }
    if (snapshot.empty()) return {QStringLiteral("…nothing yet")};
    QStringList lines;
    // Keys sort as text, so "sACN 10" comes before "sACN 2".
    for (const auto& [key, seen] : snapshot) {
        lines << key + "  " + QString::number(seen.packets) + " pkt/s  from " + seen.source + "  " + seen.detail +
                     "  " + slotText(seen.slotValues);
    }
    return lines;
}

bool runSniff(double seconds, const ToolEnvironment& env) {
    // Declared before the sockets so that it is destroyed after them, as their handlers hold a
    // reference to it.
    SniffTally tally;
    std::unique_ptr<ToolSocket> artNet;
    std::unique_ptr<ToolSocket> sacn;
    try {
        // Art-Net exclusive: a program sharing the port would take some of what is sent to it.
        // sACN shared, as multicast reaches every socket on the port and other receivers need it.
        artNet = env.openSocket(ArtNet::kPort, true, PortSharing::exclusive);
        sacn = env.openSocket(SACN::kPort, false, PortSharing::shared);
    } catch (const ToolSocketError& e) {
        // Set only when the second open failed; if Art-Net itself failed there is nothing to
        // close.
        if (artNet) artNet->close();
        env.print("can't listen: " + e.description());
        return false;
    }

    const auto print = env.print;
    artNet->startReceiving([&tally, print](ByteView datagram, const QString& host) {
        if (const auto line = tally.hearArtNet(datagram, host)) print(*line);
    });
    const bool joined = joinOnEveryInterface(*sacn, sniffedGroups(), env.interfaces());
    sacn->startReceiving([&tally](ByteView datagram, const QString& host) { tally.hearSacn(datagram, host); });

    env.print(sniffListeningLine(seconds));
    if (!joined)
        env.print(QStringLiteral("no network let this computer join the sACN multicast groups: only sACN sent "
                                 "straight to it is heard"));

    // Once a second until the deadline, tested before each sleep: 2.5 s gives three reports. The
    // count of reports bounds the loop too, whatever the clock does.
    const double start = env.now();
    // A double counter compares directly with fractional seconds. Zero, negative or NaN seconds
    // give no report.
    for (double reports = 0; reports < seconds && env.now() - start < seconds; reports += 1) {
        env.sleep(1);
        for (const QString& line : tally.takeReport()) env.print(line);
    }
    artNet->close();
    sacn->close();
    return true;
}

}  // namespace lumora::CLI
