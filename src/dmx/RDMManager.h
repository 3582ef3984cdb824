#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "dmx/ArtNet.h"
#include "dmx/DMXOutput.h"
#include "dmx/RDMDevice.h"
#include "dmx/RDMPacket.h"
#include "dmx/RDMUID.h"

namespace lumora {

class RDMTransport;
class Scheduler;
struct UniverseRoute;

// The console's RDM controller: finds the devices behind the Art-Net nodes, reads what they say
// about themselves, and sends them changes, one request on the wire at a time.
// Lives on the main thread; the network side is reached through an RDMTransport.
class RDMManager : public QObject {
    Q_OBJECT
public:
    using Device = RDMDevice;
    using NodeSummary = RDMNodeSummary;
    // Per node IP and port address, the number of devices the node reported this discovery.
    using Tables = std::map<QString, std::map<ArtNet::PortAddress, int>>;

    // What the patch did when a device moved to a new start address.
    struct AddressFollow {
        enum class Kind { moved, several, nonePatched };
        Kind kind = Kind::nonePatched;
        int count = 0;  // for `several`: how many patched fixtures started at the old address
    };
    // (universe, old address, new address) → what the patch did.
    using FollowAddressChange = std::function<AddressFollow(int, int, int)>;

    // Peers are bounded: devices beyond this are not listed, requests beyond this are refused.
    static constexpr size_t kMaxDevices = 4096;
    static constexpr size_t kMaxTableNodes = 512;
    static constexpr size_t kMaxWaitingRequests = 64;
    static constexpr int kMaxPersonalitiesRead = 32;
    static constexpr double kFlushWait = 3;
    static constexpr double kTableWait = 2;

    RDMManager(RDMTransport& transport, Scheduler& scheduler, RDMUID controller, QObject* parent = nullptr);
    ~RDMManager() override;

    const std::map<RDMUID, Device>& devices() const { return devices_; }
    bool discovering() const { return discovering_; }
    const std::optional<QString>& status() const { return status_; }
    const Tables& tables() const { return tables_; }
    const std::optional<std::vector<ArtNet::PortAddress>>& asked() const { return asked_; }
    RDMUID controller() const { return controller_; }
    uint8_t transaction() const { return transaction_; }
    bool requestInFlight() const { return inFlight.has_value(); }
    size_t requestsWaiting() const { return waiting.size(); }
    double replyTimeout() const { return replyTimeout_; }
    void setReplyTimeout(double seconds);

    // Asks the nodes behind the Art-Net routes for their devices (after a fresh discovery of their
    // lines when `flush`), then reads the details of new devices. A discovery started while one
    // runs replaces it: the old one ends and its detail reads still waiting are dropped.
    void discover(const std::vector<UniverseRoute>& routes, bool flush, std::function<void()> finished = {});
    // DEVICE_INFO, personality descriptions and the four labels of one device.
    void readDetails(RDMUID uid, std::function<void()> finished = {});

    // The reply when it is an ACK, else nothing.
    void get(RDMUID uid, RDM::PID pid, Bytes data, std::function<void(std::optional<RDMPacket>)> done);
    // True when ACKed; otherwise the device's problem says why.
    void set(RDMUID uid, RDM::PID pid, Bytes data, std::function<void(bool)> done);

    void identify(RDMUID uid, bool on, std::function<void(bool)> done = {});
    void setStartAddress(RDMUID uid, int address, std::function<void(bool)> done = {});
    // Sets the start address and moves the one patched fixture that started at the old address.
    void readdress(RDMUID uid, int address, const std::vector<UniverseRoute>& routes, FollowAddressChange follow,
                   std::function<void(bool)> done = {});
    void setPersonality(RDMUID uid, int personality, std::function<void(bool)> done = {});
    // Sends at most 32 bytes, cut at a character boundary; the label kept is the one sent.
    void setLabel(RDMUID uid, const QString& label, std::function<void(bool)> done = {});

    // From the output's queue: hands the message to the main thread.
    void receive(const DMXOutput::RDMIncoming& incoming);
    // On the main thread: takes TOD data into the tables and devices, and answers the request in flight.
    void handle(const DMXOutput::RDMIncoming& incoming);

    static std::map<QString, std::vector<ArtNet::Node>> groupNodesByIP(const std::vector<ArtNet::Node>& nodes);
    static std::vector<NodeSummary> nodeSummaries(const std::vector<ArtNet::Node>& nodes);
    // One sentence on why a discovery found no device.
    static QString nodeAdvice(const std::vector<ArtNet::Node>& nodes, const Tables& tables,
                              const std::vector<ArtNet::PortAddress>& asked);

signals:
    void devicesChanged();
    void discoveringChanged();
    void statusChanged();
    void tablesChanged();
    void askedChanged();
    void requestsChanged();

private:
    struct Request {
        RDMUID uid;
        RDM::CommandClass commandClass = RDM::CommandClass::get;
        RDM::PID pid = RDM::PID::deviceInfo;
        Bytes data;
        uint64_t discovery = 0;  // detail reads of that discovery; 0 for everything else
        std::function<void(std::optional<RDMPacket>)> done;
    };
    struct InFlight {
        uint8_t tn = 0;
        RDMUID uid;
        QString node;       // where the request went; only that node's reply counts
        ArtNet::PortAddress port;  // and only from the port it went out on
        uint64_t attempt = 0;
        int tries = 0;
        Request request;
    };
    struct Discovery {
        uint64_t generation = 0;
        std::vector<ArtNet::PortAddress> asked;
        std::function<void()> finished;
        bool listening = true;  // tables of devices are taken only while it asks
        bool ended = false;
        std::vector<RDMUID> toRead;
        size_t nextRead = 0;
        size_t notSent = 0;    // detail reads the manager refused itself: its queue was full
        QString found;         // the status line of what it found
        bool walking = false;  // readNext is on the stack
        bool again = false;    // a read ended while readNext was on the stack
    };
    struct DetailsRead;

    // Refused (false) when too many requests wait; `done` is then not called.
    bool enqueue(Request request);
    void pump();
    void attempt(Request request, int tries);
    void timedOut(uint64_t attemptID);
    void finish(Request request, std::optional<RDMPacket> reply);
    // False when refused; `done` is then not called.
    bool getFor(RDMUID uid, RDM::PID pid, Bytes data, uint64_t discovery, std::function<void(std::optional<RDMPacket>)> done);

    void askForTables(const std::shared_ptr<Discovery>& run);
    void conclude(const std::shared_ptr<Discovery>& run);
    void readNext(std::shared_ptr<Discovery> run);
    void end(const std::shared_ptr<Discovery>& run);
    bool wanted(uint64_t discovery) const;
    void takeTable(const ArtNet::TodData& tod, const QString& from);

    // `finished` is told whether every read of the device was sent.
    void readDetailsFor(RDMUID uid, uint64_t discovery, std::function<void(bool sent)> finished);
    void readRefused(const std::shared_ptr<DetailsRead>& read);
    static QString tooManyWaiting();
    void readDeviceInfo(const std::shared_ptr<DetailsRead>& read, const std::optional<RDMPacket>& reply);
    void readPersonality(const std::shared_ptr<DetailsRead>& read, int number);
    void readLabel(const std::shared_ptr<DetailsRead>& read, size_t index);

    // Changes one device, when it is still known, and tells observers.
    void editDevice(RDMUID uid, const std::function<void(Device&)>& edit);
    void setProblem(RDMUID uid, std::optional<QString> problem);
    void setStatus(std::optional<QString> text);
    void setDiscovering(bool on);
    void setTables(Tables tables);
    void setAsked(std::optional<std::vector<ArtNet::PortAddress>> asked);

    RDMTransport& transport;
    Scheduler& scheduler;
    const RDMUID controller_;
    std::map<RDMUID, Device> devices_;
    bool discovering_ = false;
    std::optional<QString> status_;
    Tables tables_;
    std::optional<std::vector<ArtNet::PortAddress>> asked_;
    uint8_t transaction_ = 0;
    double replyTimeout_ = 1.5;

    std::deque<Request> waiting;
    std::optional<InFlight> inFlight;
    uint64_t nextAttempt = 1;
    std::shared_ptr<Discovery> current;
    uint64_t nextGeneration = 1;

    // Held weakly by timers and by the output's receiver, so neither reaches a manager that is gone.
    std::shared_ptr<RDMManager*> life;
    struct Relay;
    std::shared_ptr<Relay> relay;
};

}  // namespace lumora
