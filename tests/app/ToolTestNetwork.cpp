/*
 * Plays the network, clock and terminal for a tool under test, all on the calling thread. The
 * environment's functions write into the ToolTestNetwork's public fields, and its sockets register
 * themselves by port so that deliver can find them. A send reaches the peer callback before it
 * returns, and a sleep moves the clock and then lets packets arrive, so a test plays a whole
 * exchange without waiting. The builders at the end make the datagrams a node would answer with.
 */
#include "ToolTestNetwork.h"


namespace lumora::test {

// Keeps a reference to the network and is listed there by raw pointer, so the network must outlive
// its sockets and close must take the entry out again.
class ToolTestNetwork::Socket : public CLI::ToolSocket {
public:
    Socket(ToolTestNetwork& net, uint16_t port) : net(net), port(port) {
        net.sockets[port] = this;
        ++net.openSockets;
    }
    ~Socket() override { close(); }

    void startReceiving(Handler h) override { handler = std::move(h); }
    int send(ByteView datagram, const QString& host, uint16_t to) override {
        // A local copy, because the peer may cause further sends that grow net.sent and move its
        // elements.
        const Sent s{Bytes(datagram.begin(), datagram.end()), host, to};
        net.sent.push_back(s);
        if (net.peer) net.peer(s);
        return 0;
    }
    bool joinGroup(const QString& group, const QString& interfaceAddress) override {
        if (net.joinsFailOn.count(interfaceAddress)) return false;
        net.joinedGroups.emplace_back(group, interfaceAddress);
        return true;
    }
    void close() override {
        // The destructor closes too, so without this check an explicit close would lower the open
        // count twice.
        if (!open) return;
        open = false;
        handler = nullptr;
        net.sockets.erase(port);
        --net.openSockets;
    }

    void receive(const Bytes& datagram, const QString& host) {
        if (handler) handler(datagram, host);
    }

private:
    ToolTestNetwork& net;
    uint16_t port;
    Handler handler;
    bool open = true;
};

CLI::ToolEnvironment ToolTestNetwork::env() {
    CLI::ToolEnvironment e;
    e.openSocket = [this](uint16_t port, bool, PortSharing how) -> std::unique_ptr<CLI::ToolSocket> {
        // A refused port throws before its sharing mode is noted, so sharing lists just the ports
        // that got past this check.
        if (const auto refused = refusedPorts.find(port); refused != refusedPorts.end())
            throw CLI::ToolSocketError(refused->second.toStdString());
        sharing[port] = how;
        return std::make_unique<Socket>(*this, port);
    };
    e.interfaces = [this] { return interfaces; };
    e.now = [this] { return time; };
    e.sleep = [this](double seconds) {
        sleeps.push_back(seconds);
        // The clock moves before the callback: at time 100, a sleep of 0.5 calls whileSleeping
        // with 100.5.
        time += seconds;
        if (whileSleeping) whileSleeping(time);
    };
    e.print = [this](const QString& line) { printed << line; };
    e.controllerUID = [this] { return controller; };
    return e;
}

void ToolTestNetwork::deliver(uint16_t port, const Bytes& datagram, const QString& host) {
    if (const auto s = sockets.find(port); s != sockets.end()) s->second->receive(datagram, host);
}

namespace {

// Copies at most field bytes and adds no terminator; a shorter text leaves the rest of the field
// as it was. The buffer must already reach past the field.
void put(Bytes& b, size_t at, const QByteArray& text, size_t field) {
    for (size_t i = 0; i < field && i < size_t(text.size()); ++i) b[at + i] = uint8_t(text[qsizetype(i)]);
}

}  // namespace

Bytes pollReplyBytes(const PollReply& r) {
    Bytes b = ArtNet::artNetHeader(ArtNet::Kind::pollReply);
    b.resize(239, 0);
    const uint32_t ip = NetworkInterface::octets(QString::fromLatin1(r.ip)).value_or(0);
    // Highest byte first: 0x0A000005 is written as 10, 0, 0, 5.
    for (int i = 0; i < 4; ++i) b[size_t(10 + i)] = uint8_t(ip >> (24 - 8 * i));
    b[18] = r.net;
    b[19] = r.subNet;
    // The two ids differ in byte order: oem 0x0431 goes out as 04 31, while esta 0x7A70 below goes
    // out as 70 7A.
    b[20] = uint8_t(r.oem >> 8);
    b[21] = uint8_t(r.oem);
    b[23] = r.rdm ? 0x02 : 0x00;
    b[24] = uint8_t(r.esta);
    b[25] = uint8_t(r.esta >> 8);
    put(b, 26, r.shortName, 18);
    put(b, 44, r.longName, 64);
    put(b, 108, r.report, 64);
    b[173] = uint8_t(r.outputUniverses.size());
    for (size_t i = 0; i < r.outputUniverses.size() && i < 4; ++i) {
        b[174 + i] = 0x80;
        b[190 + i] = r.outputUniverses[i];
    }
    b[200] = r.style;
    for (size_t i = 0; i < 6; ++i) b[201 + i] = r.mac[i];
    b[211] = r.bindIndex;
    return b;
}

Bytes todDataBytes(ArtNet::PortAddress port, const std::vector<RDMUID>& uids) {
    Bytes b = ArtNet::artNetHeader(ArtNet::Kind::todData);
    // The size must be exactly 28 before the UIDs are appended, as they follow the fixed part
    // directly.
    b.resize(28, 0);
    b[12] = 1;
    // The port address is split over two separate bytes: 0x0123 puts 0x01 here and 0x23 at 23.
    b[21] = uint8_t(port.value >> 8);
    b[23] = uint8_t(port.value);
    b[24] = uint8_t(uids.size() >> 8);
    b[25] = uint8_t(uids.size());
    b[27] = uint8_t(uids.size());
    for (const auto& uid : uids) uid.appendTo(b);
    return b;
}

Bytes rdmResponse(const RDMPacket& request, uint8_t responseType, const Bytes& data, uint16_t port) {
    RDMPacket reply = request;
    reply.destination = request.source;
    reply.source = request.destination;
    reply.portOrResponse = responseType;
    // In RDM a response's command class is the request's plus one, so a GET of 0x20 is answered
    // with 0x21.
    reply.commandClass = uint8_t(request.commandClass + 1);
    reply.data = data;
    return ArtNet::makeArtRdm(reply.encoded(), port);
}

std::optional<RDMPacket> rdmRequestIn(const Bytes& datagram) {
    const auto rdm = ArtNet::parseArtRdm(datagram);
    if (!rdm) return std::nullopt;
    return rdm->packet;
}

}  // namespace lumora::test
