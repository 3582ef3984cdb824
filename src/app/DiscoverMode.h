#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include <QString>

#include "app/DiscoverReport.h"
#include "dmx/Bytes.h"
#include "dmx/RDMPacket.h"
#include "dmx/RDMUID.h"

namespace lumora::CLI {

class RdmReplySlot;
class ToolSocket;
struct ToolEnvironment;

// Thrown by RdmRequester::get when the run's time for reading devices is over; nothing was sent.
struct DiscoverTimeUp {};

// RDM GETs by the discovery's sending rules: to the node when it is on a local network, else to
// the fallback target; at most two sends, each with a new transaction number and up to 1.2 s for
// an answer; any answer but an ACK ends the request with nothing.
class RdmRequester {
public:
    RdmRequester(ToolSocket& socket, const ToolEnvironment& env, RdmReplySlot& replies, RDMUID controller,
                 std::set<QString> reachable, QString fallback);

    // Sends nothing and throws DiscoverTimeUp from `deadline` (uptime seconds) on.
    void stopAt(double deadline) { this->deadline = deadline; }
    std::optional<RDMPacket> get(const FoundDevice& device, RDM::PID pid, const Bytes& data);

private:
    ToolSocket& socket;
    const ToolEnvironment& env;
    RdmReplySlot& replies;
    RDMUID controller;
    std::set<QString> reachable;
    QString fallback;
    uint8_t transaction = 0;
    std::optional<double> deadline;
};

// A run lists as many nodes as the console's output keeps (DMXOutput::kMaxNodes) and reads as
// many devices as its RDM manager (RDMManager::kMaxDevices), and spends at most this long reading
// devices once they are known, so that no peer can keep it going or fill memory.
inline constexpr double kDiscoverReadTime = 120;

// Finds the Art-Net nodes and reads every RDM device behind them. Sends only GETs. False when it
// could not run at all (its port could not be opened).
bool runDiscover(double seconds, const ToolEnvironment& env);

}  // namespace lumora::CLI
