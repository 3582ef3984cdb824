#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "dmx/ArtNet.h"
#include "dmx/Bytes.h"
#include "dmx/NetworkInterface.h"
#include "dmx/RDMPacket.h"
#include "dmx/SACN.h"
#include "dmx/UDPSocket.h"
#include "model/show/OutputSettings.h"

namespace lumora {

class TaskQueue;
class UptimeClock;

// The UDP ports the output binds and sends to; tests choose free ones. Packets go to the port it
// binds unless a destination is given.
struct DMXPorts {
    uint16_t artNet = ArtNet::kPort;
    uint16_t sacn = 5568;
    std::optional<uint16_t> artNetDestination;
    std::optional<uint16_t> sacnDestination;

    uint16_t artNetTo() const { return artNetDestination.value_or(artNet); }
    uint16_t sacnTo() const { return sacnDestination.value_or(sacn); }
};

// Puts the rendered universes on the network as ArtDmx and sACN, polls for Art-Net nodes, and
// listens for nodes, RDM answers and other sources on the universes it sends.
//
// Every operation runs on the engine's serial queue (the one given here), where the sockets
// deliver too; only status() may be called from anywhere. Destroy it on that queue or once the
// queue is idle.
class DMXOutput {
public:
    struct Status {
        bool enabled = false;
        std::optional<uint16_t> artNetPort;  // set while the Art-Net socket holds its port
        int64_t packetsSent = 0;
        // Sending and the Art-Net port only: output that goes out is not in error.
        std::optional<QString> lastError;
        std::optional<double> lastErrorAt;  // uptime seconds
        // Why the last node search could not go out; a search that goes out clears it.
        std::optional<QString> searchError;
        // The sACN universes on which other senders can't be heard.
        std::optional<QString> listenError;
        std::vector<ArtNet::Node> nodes;    // by IP, digit runs compared by value
        std::vector<QString> conflicts;     // other sources on output universes, sorted
        std::optional<QString> interfaceAddress;

        bool operator==(const Status&) const = default;

        // One frame's outcome: `sent` packets went out; `error` is the errno of its last failed send.
        void recordFrame(int sent, std::optional<int> error, double now);
        // An ArtPoll that went out, or the errno of one that could not: then nodes cannot be found.
        void recordPoll(std::optional<int> error);
    };

    // What the listener hands the RDM side.
    struct RDMIncoming {
        enum class Kind { tod, reply };
        Kind kind = Kind::tod;
        ArtNet::TodData tod;          // kind tod
        RDMPacket packet;             // kind reply
        ArtNet::PortAddress address;  // kind reply: the port the reply came from
        QString from;                 // the sender's IP

        static RDMIncoming todFrom(ArtNet::TodData data, QString sender);
        static RDMIncoming replyFrom(RDMPacket reply, ArtNet::PortAddress port, QString sender);
        bool operator==(const RDMIncoming&) const = default;
    };

    // Peers are bounded: beyond these, new nodes and new conflict texts are not listed until
    // older ones expire.
    static constexpr size_t kMaxNodes = 512;
    static constexpr size_t kMaxConflicts = 64;
    static constexpr size_t kMaxMembershipSockets = 32;
    static constexpr double kPollInterval = 3;
    static constexpr double kConflictLife = 5;
    static constexpr double kNodeLife = 30;
    static constexpr double kErrorLife = 5;
    // The interfaces are looked up again when the system reports a change, and at least this
    // often where it cannot.
    static constexpr double kInterfaceRefresh = 5;
    // While another program holds the Art-Net port, it is asked for again this often.
    static constexpr double kPortRetry = 2;

    DMXOutput(TaskQueue& queue, UDPNetwork& network, const UptimeClock& clock, DMXPorts ports = {});
    ~DMXOutput();
    DMXOutput(const DMXOutput&) = delete;
    DMXOutput& operator=(const DMXOutput&) = delete;

    // Takes new settings: opens what is missing, renews the sACN sending socket when the interface
    // changed, joins the groups of new sACN universes, and ends the sACN streams when output goes off.
    void openSockets(const OutputSettings& settings);
    // Sends one frame (engine universe → slots) at uptime t, and polls when it is time.
    void send(const std::map<int, Bytes>& universes, double t);
    void poll(double t);
    // An Art-Net packet for the RDM side: to the node when it shares a subnet with an interface,
    // else broadcast.
    void sendArtNet(ByteView packet, const std::optional<QString>& ip);
    // Ends the sACN streams (when output is on) and closes the sockets.
    void stop();

    Status status() const;
    // status() into `out`, keeping the storage it has: a frame's copy allocates nothing once warm.
    void statusInto(Status& out) const;
    void setOnRDM(std::function<void(const RDMIncoming&)> callback) { onRDM = std::move(callback); }

    void handleArtNet(ByteView datagram, const QString& from, uint16_t port);
    void handleSACN(ByteView datagram, const QString& from, uint16_t port);
    // Forgets conflicts and nodes that went quiet; runs with every frame.
    void sweep();

    const OutputSettings& settings() const { return current; }
    // As of the last look at the interfaces.
    const std::optional<NetworkInterface>& chosenInterface() const { return chosen; }

private:
    // Looks at the interfaces again when forced, when the system reported a change, or when the
    // last look is kInterfaceRefresh old.
    void refreshInterfaces(double now, bool force = false);
    // sweep() at uptime `now`, read already.
    void sweep(double now);
    void filterOwnArtDmx();
    void openArtNetSocket();
    // Takes the Art-Net port once the program that held it lets it go.
    void reclaimArtNetPort(double now);
    void listenOnArtNetSocket();
    void terminateStreams();
    void publishNodes();
    uint8_t nextArtSequence(int universe);
    uint8_t nextSacnSequence(int universe);
    void writeSacnPacket(const UniverseRoute& route, ByteView values, uint8_t sequence, uint8_t options);
    const QString& sacnTarget(size_t route) const { return sacnTargets[route]; }
    const Bytes& frameFor(const std::map<int, Bytes>& universes, int universe) const;
    void sendPoll();
    void noteConflict(const QString& text);
    void joinSacnGroups();
    bool joinSacnGroup(const QString& group, const QString& interfaceAddress);

    TaskQueue& queue;
    UDPNetwork& network;
    const UptimeClock& clock;
    const DMXPorts ports;

    OutputSettings current;
    std::unique_ptr<UDPSocket> artSocket;
    std::unique_ptr<UDPSocket> sacnSocket;
    std::unique_ptr<UDPSocket> sacnListener;
    // Sockets that only hold group memberships once the listener has as many as the system lets one
    // socket hold: the listener hears every group any socket of this machine has joined.
    std::vector<std::unique_ptr<UDPSocket>> sacnMemberships;
    std::set<std::pair<QString, QString>> joinedGroups;  // group, interface address
    std::map<int, uint8_t> artSequence;
    std::map<int, uint8_t> sacnSequence;
    double lastPoll = 0;
    bool onFallbackPort = false;
    std::optional<double> portTriedAt;
    bool wasEnabled = false;
    std::map<int, Bytes> lastFrames;
    // Kept between frames so that sending allocates nothing once warm.
    Bytes packet;
    SACN::Source sacnSource;
    std::vector<QString> sacnTargets;  // per route of `current`: its unicast address or its group
    std::set<QString> ownAddresses;
    std::vector<NetworkInterface> interfaces;
    std::optional<NetworkInterface> chosen;
    QString broadcast = QStringLiteral("255.255.255.255");  // of the chosen interface, or everyone
    std::optional<double> interfacesAt;
    uint64_t interfacesSeen = 0;
    // One frame's packets of one socket, kept between frames so that sending allocates nothing once warm.
    struct Batch {
        std::vector<Bytes> packets;
        std::vector<UDPSocket::Outgoing> datagrams;
        std::vector<std::optional<int>> errors;
        Bytes& next();
    };
    Batch artBatch;
    Batch sacnBatch;
    std::map<QString, double> foreign;  // conflict text → uptime last heard
    struct HeardNode {
        ArtNet::Node node;
        double heardAt = 0;
    };
    std::map<QString, HeardNode> nodes;  // by ArtNet::Node::identity()
    std::function<void(const RDMIncoming&)> onRDM;

    mutable std::mutex lock;  // guards status_ only
    Status status_;
};

}  // namespace lumora
