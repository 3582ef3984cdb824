#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "dmx/ArtNet.h"
#include "dmx/Bytes.h"
#include "dmx/DMXOutput.h"

namespace lumora {

class TaskQueue;
class UptimeClock;

// How the RDM manager reaches the network: through the engine's DMX output, on the engine's queue.
class RDMTransport {
public:
    virtual ~RDMTransport() = default;
    // Sends an Art-Net packet to the node (or broadcast without one); returns at once.
    virtual void transmit(Bytes packet, std::optional<QString> ip) = 0;
    // Polls for Art-Net nodes now; returns at once.
    virtual void pollNow() = 0;
    // The nodes the output has heard, copied under its lock.
    virtual std::vector<ArtNet::Node> heardNodes() = 0;
    // Installs what the output calls, on its queue, with TOD data and RDM replies.
    virtual void setReceiver(std::function<void(const DMXOutput::RDMIncoming&)> receiver) = 0;
};

class OutputRDMTransport : public RDMTransport {
public:
    OutputRDMTransport(DMXOutput& output, TaskQueue& queue, const UptimeClock& clock)
        : output(output), queue(queue), clock(clock) {}

    void transmit(Bytes packet, std::optional<QString> ip) override;
    void pollNow() override;
    std::vector<ArtNet::Node> heardNodes() override;
    void setReceiver(std::function<void(const DMXOutput::RDMIncoming&)> receiver) override;

private:
    DMXOutput& output;
    TaskQueue& queue;
    const UptimeClock& clock;
};

}  // namespace lumora
