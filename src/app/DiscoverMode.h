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

// RDM GETs by the discovery's sending rules: to the node when it is on a local network, else to
// the fallback target; at most two sends, each with a new transaction number and up to 1.2 s for
// an answer; any answer but an ACK ends the request with nothing.
class RdmRequester {
public:
    RdmRequester(ToolSocket& socket, const ToolEnvironment& env, RdmReplySlot& replies, RDMUID controller,
                 std::set<QString> reachable, QString fallback);

    std::optional<RDMPacket> get(const FoundDevice& device, RDM::PID pid, const Bytes& data);

private:
    ToolSocket& socket;
    const ToolEnvironment& env;
    RdmReplySlot& replies;
    RDMUID controller;
    std::set<QString> reachable;
    QString fallback;
    uint8_t transaction = 0;
};

// Finds the Art-Net nodes and reads every RDM device behind them. Sends only GETs.
void runDiscover(double seconds, const ToolEnvironment& env);

}  // namespace lumora::CLI
