#pragma once

#include <QString>

#include "dmx/RDMPacket.h"

namespace lumora::CLI {

struct ToolEnvironment;

// "GET ack  data: 01 02", "GET nackReason — unknown parameter  data: 00 00", "SET 0x7  data: ":
// what was sent, then the answer.
QString rdmReplyLine(const RDMPacket& reply, bool set);

// Sends one RDM GET or SET through the node (port address 0:0:0) and prints its answer, or
// "no reply" after 2 s. Words that do not read (a node that is not an IPv4 address among them)
// give the usage line and nothing is sent. False when it could not run at all: words refused, or
// the port could not be opened.
bool runRDMCommand(const QString& node, bool set, const QString& uid, const QString& pid, const QString& data,
                   const ToolEnvironment& env);

}  // namespace lumora::CLI
