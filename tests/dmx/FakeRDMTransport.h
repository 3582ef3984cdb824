#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "dmx/ArtNet.h"
#include "dmx/RDMManager.h"
#include "dmx/RDMTransport.h"

namespace lumora::test {

// A device behind a node that answers the manager's requests the way the test tells it to.
struct FakeRDMDevice {
    RDMUID uid;
    QString node = "10.0.0.5";
    uint16_t port = 1;
    std::map<uint16_t, Bytes> getData;  // pid → parameter data of its ACK
    // When set, decides the whole reply (nothing: stays silent).
    std::function<std::optional<RDMPacket>(const RDMPacket& request)> answer;
};

inline RDMPacket replyTo(const RDMPacket& request, uint8_t responseType, Bytes data = {}) {
    RDMPacket reply;
    reply.destination = request.source;
    reply.source = request.destination;
    reply.transaction = request.transaction;
    reply.portOrResponse = responseType;
    reply.subDevice = request.subDevice;
    reply.commandClass = uint8_t(request.commandClass + 1);
    reply.pid = request.pid;
    reply.data = std::move(data);
    return reply;
}

// Stands in for the engine's output: records what the manager sends and lets devices answer.
class FakeRDMTransport : public RDMTransport {
public:
    struct Sent {
        Bytes packet;
        std::optional<QString> ip;
    };

    void transmit(Bytes packet, std::optional<QString> ip) override {
        sent.push_back({packet, ip});
        const auto rdm = ArtNet::parseArtRdm(packet);
        if (!rdm) return;
        requests.push_back(rdm->packet);
        const auto it = devices.find(rdm->packet.destination);
        if (it == devices.end() || !ip || *ip != it->second.node) return;
        const FakeRDMDevice& device = it->second;
        std::optional<RDMPacket> reply;
        if (device.answer) reply = device.answer(rdm->packet);
        else if (device.getData.count(rdm->packet.pid)) reply = replyTo(rdm->packet, 0, device.getData.at(rdm->packet.pid));
        else reply = replyTo(rdm->packet, 0);
        if (reply) replies.push_back(DMXOutput::RDMIncoming::replyFrom(*reply, {device.port}, device.node));
    }
    void pollNow() override { ++polls; }
    std::vector<ArtNet::Node> heardNodes() override { return nodes; }
    void setReceiver(std::function<void(const DMXOutput::RDMIncoming&)> r) override { receiver = std::move(r); }

    // Hands every waiting reply to the manager, and those its answers cause, in order.
    void answerAll(RDMManager& manager) {
        for (int i = 0; i < 10000 && !replies.empty(); ++i) {
            const auto reply = replies.front();
            replies.pop_front();
            manager.handle(reply);
        }
    }

    void add(FakeRDMDevice device) { devices[device.uid] = std::move(device); }

    std::vector<Sent> sent;
    std::vector<RDMPacket> requests;
    std::deque<DMXOutput::RDMIncoming> replies;
    std::map<RDMUID, FakeRDMDevice> devices;
    std::vector<ArtNet::Node> nodes;
    std::function<void(const DMXOutput::RDMIncoming&)> receiver;
    int polls = 0;
};

}  // namespace lumora::test
