#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "dmx/UDPSocket.h"

namespace lumora {

class FakeUDPSocket;

// A network in memory for tests: records what is sent, delivers datagrams by hand, and can be told
// to fail. Single-threaded: use it with a ManualQueue.
class FakeNetwork : public UDPNetwork {
public:
    struct Datagram {
        uint16_t fromPort = 0;
        QString host;
        uint16_t port = 0;
        Bytes data;
    };

    ~FakeNetwork() override;

    std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) override;
    std::vector<NetworkInterface> interfaces() override {
        ++interfaceLookups;
        return interfaceList;
    }
    uint64_t interfacesGeneration() override { return interfaceChanges; }

    // Posts the datagram to the queue of the open socket bound to `port`; false when none listens.
    bool deliver(uint16_t port, ByteView data, const QString& fromHost, uint16_t fromPort = 6454);
    // The open socket bound to `port`, if any.
    FakeUDPSocket* socketOn(uint16_t port) const;
    // What was sent since the last call.
    std::vector<Datagram> takeSent() { return std::exchange(sent, {}); }

    std::vector<NetworkInterface> interfaceList;
    uint64_t interfaceChanges = 0;  // bump to report a change of interfaceList
    int interfaceLookups = 0;
    std::set<uint16_t> portsInUse;     // held by another program: binding them fails
    bool failSocketCreation = false;
    bool failJoins = false;
    std::set<QString> joinsFailOn;     // interface addresses whose joins fail
    size_t membershipsPerSocket = SIZE_MAX;  // as the system's igmp_max_memberships
    std::optional<int> sendError;      // every send fails with this errno
    std::map<QString, int> sendErrorsTo;  // sends to this host fail with this errno
    std::vector<Datagram> sent;
    std::vector<std::pair<QString, QString>> joins;  // group, interface address
    int socketsOpened = 0;

private:
    friend class FakeUDPSocket;
    std::vector<FakeUDPSocket*> sockets;
    uint16_t nextEphemeral = 50000;
};

class FakeUDPSocket : public UDPSocket {
public:
    FakeUDPSocket(FakeNetwork& network, uint16_t port, bool broadcast, PortSharing sharing);
    ~FakeUDPSocket() override;

    std::optional<int> send(ByteView data, const QString& host, uint16_t port) override;
    void startReceiving(TaskQueue& queue, Handler handler) override;
    void close() override;
    bool isOpen() const override { return open; }
    uint16_t localPort() const override { return port; }
    bool setMulticastInterface(const QString& address) override;
    bool joinGroup(const QString& group, const QString& interfaceAddress) override;
    bool ignoreOwnPackets(const OwnPackets& own) override {
        ownPackets = own;
        return true;
    }

    const bool broadcast;
    std::optional<OwnPackets> ownPackets;
    const PortSharing sharing;
    QString multicastInterface;

private:
    friend class FakeNetwork;
    FakeNetwork* network;
    uint16_t port;
    bool open = true;
    TaskQueue* queue = nullptr;
    std::shared_ptr<Handler> handler;
    size_t memberships = 0;
};

}  // namespace lumora
