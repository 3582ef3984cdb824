#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "dmx/Bytes.h"
#include "dmx/NetworkInterface.h"

namespace lumora::CLI {

struct ToolEnvironment;
class ToolSocket;

// The tally of one universe between two reports.
struct Seen {
    int64_t packets = 0;
    QString source;
    Bytes slotValues;  // "slots" is a Qt keyword macro
    QString detail;
    bool operator==(const Seen&) const = default;
};

// What the sniffer has heard, per "Art-Net net:sub:uni" and "sACN n" key. Fed from the reading
// thread, reported from the main thread; a packet counts in exactly one report.
class SniffTally {
public:
    // An ArtDmx is counted; an ArtPollReply gives back its "node: " line, to print at once.
    std::optional<QString> hearArtNet(ByteView datagram, const QString& senderHost);
    void hearSacn(ByteView datagram, const QString& senderHost);

    // One line per key in text order, or "…nothing yet"; the counts start again from 0 and
    // every key stays listed with its last source, detail and slots.
    QStringList takeReport();

private:
    void count(const QString& key, QString source, Bytes values, QString detail);

    std::mutex lock;
    std::map<QString, Seen> table;
};

// The first 16 non-zero slots as "n=value", or "(all zero)".
QString slotText(const Bytes& values);

// "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for N s…", N the whole seconds.
QString sniffListeningLine(double seconds);

// The sACN groups of universes 1 to 16.
std::vector<QString> sniffedGroups();

// Joins each group on each interface (NetworkInterface::joinAddresses). False when no join
// succeeded.
bool joinOnEveryInterface(ToolSocket& socket, const std::vector<QString>& groups,
                          const std::vector<NetworkInterface>& interfaces);

// Listens on the Art-Net and sACN ports for `seconds`, reporting once a second. Sends nothing.
// False when it could not run at all (a port could not be opened).
bool runSniff(double seconds, const ToolEnvironment& env);

}  // namespace lumora::CLI
