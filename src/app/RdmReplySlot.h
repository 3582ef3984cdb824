#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include <QString>

#include "dmx/Bytes.h"
#include "dmx/RDMPacket.h"
#include "dmx/RDMUID.h"

namespace lumora::CLI {

struct ToolEnvironment;

// The answer to the one RDM request being waited for. A response counts only when it carries the
// request's transaction number, comes from the device asked and from the node address the
// request went to; anything else heard on the port is dropped, so no other device or host can
// answer in its place. Fed from the reading thread, read from the main thread.
class RdmReplySlot {
public:
    // From now on only an answer to this request counts; what was kept before is dropped.
    void expect(uint8_t transaction, RDMUID device, const QString& nodeHost);
    // Every datagram heard on the Art-Net port; keeps the newest response that answers.
    void offer(ByteView datagram, const QString& senderHost);
    std::optional<RDMPacket> reply() const;

private:
    mutable std::mutex lock;
    std::optional<uint8_t> transaction;
    RDMUID device;
    std::optional<uint32_t> node;
    std::optional<RDMPacket> latest;
};

// Looks every 0.02 s until `limit` seconds have passed since `since`; the reply, or nothing.
std::optional<RDMPacket> waitForReply(const RdmReplySlot& slot, const ToolEnvironment& env, double since,
                                      double limit);

}  // namespace lumora::CLI
