/*
 * Picks the answer to one request out of everything heard on the port: the request's details are
 * set first, each datagram is checked against them under the lock, and the waiting side polls for
 * a match.
 */
#include "app/RdmReplySlot.h"

#include <cmath>

#include "app/ToolEnvironment.h"
#include "dmx/ArtNet.h"
#include "dmx/NetworkInterface.h"

namespace lumora::CLI {

void RdmReplySlot::expect(uint8_t number, RDMUID from, const QString& nodeHost) {
    std::lock_guard guard(lock);
    transaction = number;
    device = from;
    node = NetworkInterface::octets(nodeHost);
    latest.reset();
}

void RdmReplySlot::offer(ByteView datagram, const QString& senderHost) {
    auto rdm = ArtNet::parseArtRdm(datagram);
    // Response classes are odd: GET is 0x20 and its response 0x21.
    if (!rdm || (rdm->packet.commandClass & 0x01) == 0) return;  // requests, ours or another controller's
    const auto sender = NetworkInterface::octets(senderHost);
    std::lock_guard guard(lock);
    if (!transaction || rdm->packet.transaction != *transaction || rdm->packet.source != device) return;
    // While no node address is held, every datagram is dropped.
    if (!node || sender != node) return;
    latest = std::move(rdm->packet);
}

std::optional<RDMPacket> RdmReplySlot::reply() const {
    std::lock_guard guard(lock);
    return latest;
}

std::optional<RDMPacket> waitForReply(const RdmReplySlot& slot, const ToolEnvironment& env, double since,
                                      double limit) {
    constexpr double step = 0.02;
    // Bounded by count as well as by the clock.
    const int most = int(std::ceil(limit / step)) + 1;
    // A limit of 2 s gives 100 steps and one more, so the loop ends after 101 looks even if the
    // clock stands still.
    for (int i = 0; i < most && env.now() - since < limit; ++i) {
        env.sleep(step);
        if (auto reply = slot.reply()) return reply;
    }
    return std::nullopt;
}

}  // namespace lumora::CLI
