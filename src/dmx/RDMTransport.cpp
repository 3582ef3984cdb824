/*
 * Posts sends, polls and receiver changes to the queue, while heardNodes reads the output directly
 * on the caller's thread. The posted tasks hold references to the output and the clock, so both
 * must outlive them.
 */
#include "dmx/RDMTransport.h"

#include "dmx/TaskQueue.h"
#include "dmx/UptimeClock.h"

namespace lumora {

void OutputRDMTransport::transmit(Bytes packet, std::optional<QString> ip) {
    queue.post([&out = output, packet = std::move(packet), ip = std::move(ip)] { out.sendArtNet(packet, ip); });
}

void OutputRDMTransport::pollNow() {
    queue.post([&out = output, &c = clock] { out.poll(c.uptime()); });
}

std::vector<ArtNet::Node> OutputRDMTransport::heardNodes() { return output.status().nodes; }

void OutputRDMTransport::setReceiver(std::function<void(const DMXOutput::RDMIncoming&)> receiver) {
    queue.post([&out = output, receiver = std::move(receiver)] { out.setOnRDM(receiver); });
}

}  // namespace lumora
