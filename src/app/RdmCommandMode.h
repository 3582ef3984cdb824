#pragma once

#include <QString>

#include "dmx/RDMPacket.h"

namespace lumora::CLI {

struct ToolEnvironment;

// "ack  data: 01 02", "nackReason — unknown parameter  data: 00 00", "0x7  data: ".
QString rdmReplyLine(const RDMPacket& reply);

// Sends one RDM GET or SET through the node (port address 0:0:0) and prints its answer, or
// "no reply" after 2 s. Words that do not read give the usage line and nothing is sent.
void runRDMCommand(const QString& node, bool set, const QString& uid, const QString& pid, const QString& data,
                   const ToolEnvironment& env);

}  // namespace lumora::CLI
