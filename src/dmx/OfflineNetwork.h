#pragma once

#include "dmx/UDPSocket.h"

namespace lumora {

// A network that never reaches the wire, for runs that must send nothing (the snapshot pictures):
// its sockets hold no descriptor, hear nothing, and take every datagram to a dotted quad as sent,
// so the output reads as it would on a network where nobody listens. It lists no interfaces.
class OfflineNetwork : public UDPNetwork {
public:
    std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) override;
    std::vector<NetworkInterface> interfaces() override { return {}; }
};

}  // namespace lumora
