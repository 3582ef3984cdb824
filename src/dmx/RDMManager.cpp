/*
 * Runs discoveries and takes in what the network sends back. Messages arrive on the output's
 * queue, pass through the Relay to the main thread and reach handle(), which either files a device
 * table or matches a reply to the one request in flight. A discovery asks for tables, gathers them
 * in takeTable() until a timer fires, then conclude() reports the result and readNext() reads the
 * details of new devices one after another. Each discovery's state sits in a shared Discovery
 * object; its ended flag stops timers and reads that outlast it.
 */
#include "dmx/RDMManager.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <QCoreApplication>

#include "dmx/RDMTransport.h"
#include "dmx/Scheduler.h"
#include "model/show/UniverseRoute.h"

namespace lumora {

// Carries messages from the output's queue to the main thread while the manager exists.
struct RDMManager::Relay {
    // Guards target. The lock is held while a message is queued, so the manager can't be destroyed
    // between the null check and the call.
    std::mutex mutex;
    RDMManager* target = nullptr;

    void post(const DMXOutput::RDMIncoming& incoming) {
        std::lock_guard guard(mutex);
        if (!target) return;
        // Queued to the manager itself, so Qt drops it if the manager goes before it runs.
        QMetaObject::invokeMethod(
            target, [manager = target, incoming] { manager->handle(incoming); }, Qt::QueuedConnection);
    }
};

RDMManager::RDMManager(RDMTransport& t, Scheduler& s, RDMUID controller, QObject* parent)
    : QObject(parent),
      transport(t),
      scheduler(s),
      controller_(controller),
      life(std::make_shared<RDMManager*>(this)),
      relay(std::make_shared<Relay>()) {
    relay->target = this;
    // The lambda holds the relay, not the manager, so the receiver may outlive the manager: its
    // messages then find a null target and are dropped.
    transport.setReceiver([relay = relay](const DMXOutput::RDMIncoming& incoming) { relay->post(incoming); });
}

RDMManager::~RDMManager() {
    // Waits for a post() in progress on the other thread; later ones see the null target.
    std::lock_guard guard(relay->mutex);
    relay->target = nullptr;
}

void RDMManager::receive(const DMXOutput::RDMIncoming& incoming) { relay->post(incoming); }

void RDMManager::handle(const DMXOutput::RDMIncoming& incoming) {
    if (incoming.kind == DMXOutput::RDMIncoming::Kind::tod) {
        takeTable(incoming.tod, incoming.from);
        return;
    }
    if (!inFlight) return;
    const RDMPacket& reply = incoming.packet;
    // The transaction number rules out a late reply to an earlier request, the source a reply from
    // another device.
    if (reply.transaction != inFlight->tn || reply.source != inFlight->uid) return;
    if (reply.destination != controller_ && reply.destination != RDMUID::broadcast()) return;
    if (incoming.from != inFlight->node || incoming.address != inFlight->port) return;
    // A reply answers our request only as its response class: a GET answered by a SET response
    // (or a stray of another controller's) is not it.
    if (reply.commandClass != uint8_t(uint8_t(inFlight->request.commandClass) + 1)) return;
    InFlight answered = std::move(*inFlight);
    // Emptied before finish() runs, so its callbacks find no request in flight and a repeated
    // reply is dropped at the check above.
    inFlight.reset();
    finish(std::move(answered.request), reply);
}

void RDMManager::takeTable(const ArtNet::TodData& tod, const QString& from) {
    // Only answers to our own request count: while a discovery asks, for the ports it asked.
    if (!current || current->ended || !current->listening) return;
    if (std::find(current->asked.begin(), current->asked.end(), tod.address) == current->asked.end()) return;
    // The limit holds back new nodes only; a node already in the tables can still update its
    // ports.
    if (!tables_.count(from) && tables_.size() >= kMaxTableNodes) return;
    // A packet may carry fewer UIDs than the node's total, so the larger number counts: a total of
    // 40 with 10 UIDs is stored as 40.
    tables_[from][tod.address] = std::max(tod.total, int(tod.uids.size()));
    emit tablesChanged();
    bool changed = false;
    for (const RDMUID& uid : tod.uids) {
        const auto it = devices_.find(uid);
        if (it == devices_.end()) {
            // Skips rather than stops, so known devices later in the table still get their node
            // and port updated.
            if (devices_.size() >= kMaxDevices) continue;
            Device device;
            device.uid = uid;
            device.node = from;
            device.portAddress = tod.address;
            devices_.emplace(uid, std::move(device));
            changed = true;
        } else if (it->second.node != from || it->second.portAddress != tod.address) {
            it->second.node = from;
            it->second.portAddress = tod.address;
            changed = true;
        }
    }
    if (changed) emit devicesChanged();
}

void RDMManager::discover(const std::vector<UniverseRoute>& routes, bool flush, std::function<void()> finished) {
    std::vector<ArtNet::PortAddress> asked;
    // Keeps the low 15 bits, the width of an Art-Net port address: 0x8001 becomes 0x0001.
    for (const auto& route : routes)
        if (route.artNet) asked.push_back({uint16_t(route.artNetAddress & 0x7FFF)});
    // With no address to ask, the callback runs before discover() returns and a discovery already
    // running carries on.
    if (asked.empty()) {
        setStatus(QStringLiteral("No universe goes out over Art-Net (Settings \u203A Output), so there's nothing to ask."));
        if (finished) finished();
        return;
    }
    if (current && !current->ended) {
        // The detail reads of the discovery being replaced are no longer wanted.
        std::erase_if(waiting, [](const Request& r) { return r.discovery != 0; });
        emit requestsChanged();
        end(current);
    }
    auto run = std::make_shared<Discovery>();
    // Counting starts at 1, which leaves 0 to mark requests that belong to no discovery.
    run->generation = nextGeneration++;
    run->asked = asked;
    run->finished = std::move(finished);
    current = run;

    setDiscovering(true);
    setStatus(flush ? QStringLiteral("Nodes are discovering their DMX lines\u2026") : QStringLiteral("Asking the nodes\u2026"));
    // Clears the counts of the previous discovery; devices_ is kept, so details already read
    // survive.
    setTables({});
    transport.pollNow();
    if (!flush) {
        askForTables(run);
        return;
    }
    for (const auto& address : asked) transport.transmit(ArtNet::makeArtTodControl(address.value), std::nullopt);
    // The weak pointer expires with the manager and is tested before any member is touched; the
    // captured run keeps its Discovery alive until the timer has fired.
    std::weak_ptr<RDMManager*> weak = life;
    scheduler.after(kFlushWait, [this, weak, run] {
        if (!weak.expired() && !run->ended) askForTables(run);
    });
}

void RDMManager::askForTables(const std::shared_ptr<Discovery>& run) {
    transport.transmit(ArtNet::makeArtTodRequest(run->asked), std::nullopt);
    std::weak_ptr<RDMManager*> weak = life;
    scheduler.after(kTableWait, [this, weak, run] {
        if (!weak.expired() && !run->ended) conclude(run);
    });
}

void RDMManager::conclude(const std::shared_ptr<Discovery>& run) {
    run->listening = false;
    setDiscovering(false);
    setAsked(run->asked);
    const std::set<ArtNet::PortAddress> asked(run->asked.begin(), run->asked.end());
    std::vector<RDMUID> found;
    std::set<QString> nodes;
    for (const auto& [uid, device] : devices_) {
        if (!asked.count(device.portAddress)) continue;
        found.push_back(uid);
        nodes.insert(device.node);
        // Only devices without info are queued, so a repeated discovery doesn't read known ones
        // again.
        if (!device.info) run->toRead.push_back(uid);
    }
    if (!found.empty()) {
        // Gives, for example, "1 device on 1 node" or "3 devices on 2 nodes".
        run->found = QStringLiteral("%1 device%2 on %3 node%4")
                         .arg(found.size())
                         .arg(found.size() == 1 ? "" : "s")
                         .arg(nodes.size())
                         .arg(nodes.size() == 1 ? "" : "s");
        setStatus(run->found);
    } else {
        setStatus(nodeAdvice(transport.heardNodes(), tables_, run->asked));
    }
    readNext(run);
}

// Walks the devices in a loop: a read that ends at once (refused, or the device is gone) asks for
// the next one from inside this loop, which only notes it, so the stack stays flat however many
// devices there are.
void RDMManager::readNext(std::shared_ptr<Discovery> run) {
    if (run->walking) {
        run->again = true;
        return;
    }
    run->walking = true;
    do {
        run->again = false;
        // A callback run during the last read may have ended this discovery, so the flag is tested
        // on each pass.
        if (run->ended) break;
        if (run->nextRead >= run->toRead.size()) {
            if (run->notSent > 0)
                setStatus(QStringLiteral("%1 \u2014 the reads of %2 weren't sent: too many RDM requests were waiting")
                              .arg(run->found)
                              .arg(run->notSent));
            end(run);
            break;
        }
        const RDMUID uid = run->toRead[run->nextRead++];
        // If the read finishes later, walking is already false and this callback starts a fresh
        // loop; if it finishes at once, it only sets again.
        readDetailsFor(uid, run->generation, [this, run](bool sent) {
            if (!sent) ++run->notSent;
            readNext(run);
        });
    } while (run->again);
    run->walking = false;
}

void RDMManager::end(const std::shared_ptr<Discovery>& run) {
    if (run->ended) return;
    run->ended = true;
    run->listening = false;
    if (run == current) setDiscovering(false);
    // The callback is moved out before it is called, so it runs at most once, and it sees the
    // discovery already ended.
    if (run->finished) std::exchange(run->finished, {})();
}

bool RDMManager::wanted(uint64_t discovery) const {
    // With discovery 3 current and running, requests tagged 3 or 0 are wanted and those tagged 2
    // are not.
    return discovery == 0 || (current && current->generation == discovery && !current->ended);
}

void RDMManager::setReplyTimeout(double seconds) {
    if (seconds == replyTimeout_) return;
    replyTimeout_ = seconds;
    emit requestsChanged();
}

void RDMManager::editDevice(RDMUID uid, const std::function<void(Device&)>& edit) {
    const auto it = devices_.find(uid);
    if (it == devices_.end()) return;
    edit(it->second);
    // Emitted for a known device even if the edit left it unchanged, unlike the setters below,
    // which stay silent when the value is the same.
    emit devicesChanged();
}

void RDMManager::setProblem(RDMUID uid, std::optional<QString> problem) {
    editDevice(uid, [&](Device& d) { d.problem = std::move(problem); });
}

void RDMManager::setStatus(std::optional<QString> text) {
    if (text == status_) return;
    // Stored before the signal, so a slot that reads status() gets the new text.
    status_ = std::move(text);
    emit statusChanged();
}

void RDMManager::setDiscovering(bool on) {
    if (on == discovering_) return;
    discovering_ = on;
    emit discoveringChanged();
}

void RDMManager::setTables(Tables tables) {
    if (tables == tables_) return;
    tables_ = std::move(tables);
    emit tablesChanged();
}

void RDMManager::setAsked(std::optional<std::vector<ArtNet::PortAddress>> asked) {
    if (asked == asked_) return;
    asked_ = std::move(asked);
    emit askedChanged();
}

}  // namespace lumora
