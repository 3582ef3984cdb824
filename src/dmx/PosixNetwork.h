/*
 * Declares the UDPNetwork backed by the system's own sockets and interfaces; open() passes
 * ownership to the caller, shared() only a reference.
 */
#pragma once

#include "dmx/UDPSocket.h"

namespace lumora {

// The system's sockets and interfaces.
class PosixNetwork : public UDPNetwork {
public:
    std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) override;
    std::vector<NetworkInterface> interfaces() override;
    uint64_t interfacesGeneration() override;

    static PosixNetwork& shared();
};

}  // namespace lumora
