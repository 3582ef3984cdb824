/*
 * Runs RDM requests one at a time. enqueue adds to waiting, pump starts the front request when
 * inFlight is empty, attempt sends it and arms a timeout, and finish hands over the result and
 * pumps again. set turns each reply into a problem text or none, and the device-changing methods
 * are built on it: they edit the stored device only after an ack.
 */
#include "dmx/RDMManager.h"
#include "dmx/RDMTransport.h"
#include "dmx/Scheduler.h"
#include "dmx/WireText.h"
#include "model/show/UniverseRoute.h"

namespace lumora {

QString RDMManager::tooManyWaiting() {
    return QStringLiteral("Too many RDM requests are waiting \u2014 try again in a moment");
}

// False means the request was dropped and its done will never run, so the caller has to report
// that. The request in flight has already left waiting and does not count towards the limit. pump
// runs before the return, so for a device that is gone done may already have been called when true
// comes back.
bool RDMManager::enqueue(Request request) {
    if (waiting.size() >= kMaxWaitingRequests) return false;
    waiting.push_back(std::move(request));
    emit requestsChanged();
    pump();
    return true;
}

void RDMManager::pump() {
    if (inFlight || waiting.empty()) return;
    Request next = std::move(waiting.front());
    waiting.pop_front();
    attempt(std::move(next), 1);
}

void RDMManager::attempt(Request request, int tries) {
    // Looked up afresh on each try, since the device may have gone while the request waited. In
    // that case nothing is sent and the request ends as unanswered.
    const auto it = devices_.find(request.uid);
    if (it == devices_.end()) {
        finish(std::move(request), std::nullopt);
        return;
    }
    // Each try gets its own transaction number, which wraps from 255 to 0. The timer therefore
    // compares the 64-bit attempt id, which does not repeat in practice.
    transaction_ = uint8_t(transaction_ + 1);
    RDMPacket packet;
    packet.destination = request.uid;
    packet.source = controller_;
    packet.transaction = transaction_;
    // In a request this byte is the port number; in a reply it holds the response type.
    packet.portOrResponse = 1;
    packet.commandClass = uint8_t(request.commandClass);
    packet.pid = uint16_t(request.pid);
    packet.data = request.data;
    // Copies, so they stay valid if a slot run by requestsChanged alters devices_.
    const QString node = it->second.node;
    const uint16_t port = it->second.portAddress.value;
    const uint64_t id = nextAttempt++;
    // Braced arguments are evaluated left to right, so request.uid is read before request is
    // moved.
    inFlight = InFlight{transaction_, request.uid, node, {port}, id, tries, std::move(request)};
    emit requestsChanged();
    transport.transmit(ArtNet::makeArtRdm(packet.encoded(), port), node);
    // The scheduled call can outlast the manager. By then the weak pointer has expired and this is
    // not used.
    std::weak_ptr<RDMManager*> weak = life;
    scheduler.after(replyTimeout_, [this, weak, id] {
        if (!weak.expired()) timedOut(id);
    });
}

void RDMManager::timedOut(uint64_t attemptID) {
    // A timeout of an earlier attempt never touches a newer one.
    if (!inFlight || inFlight->attempt != attemptID) return;
    // Taken out and cleared first: attempt fills inFlight again, and the pump in finish would do
    // nothing while it is still set.
    InFlight unanswered = std::move(*inFlight);
    inFlight.reset();
    // Two tries in all. The first timeout resends at once, ahead of everything in waiting; the
    // second reports no reply.
    if (unanswered.tries < 2) attempt(std::move(unanswered.request), unanswered.tries + 1);
    else finish(std::move(unanswered.request), std::nullopt);
}

// inFlight must be empty on entry, or the next request would not start. done may enqueue more;
// that call pumps by itself, and the pump here then finds inFlight set and returns.
void RDMManager::finish(Request request, std::optional<RDMPacket> reply) {
    emit requestsChanged();
    if (request.done) request.done(std::move(reply));
    pump();
}

bool RDMManager::getFor(RDMUID uid, RDM::PID pid, Bytes data, uint64_t discovery,
                        std::function<void(std::optional<RDMPacket>)> done) {
    // Only a plain ack reaches done with its packet. A timer, NACK, overflow or unknown type looks
    // the same to the caller as silence.
    auto acked = [done](std::optional<RDMPacket> reply) {
        if (reply && reply->responseType() == RDM::ResponseType::ack) done(std::move(reply));
        else done(std::nullopt);
    };
    return enqueue(Request{uid, RDM::CommandClass::get, pid, std::move(data), discovery, std::move(acked)});
}

void RDMManager::get(RDMUID uid, RDM::PID pid, Bytes data, std::function<void(std::optional<RDMPacket>)> done) {
    // A refused get answers nothing, as an unanswered one does.
    if (!getFor(uid, pid, std::move(data), 0, done)) done(std::nullopt);
}

void RDMManager::set(RDMUID uid, RDM::PID pid, Bytes data, std::function<void(bool)> done) {
    auto outcome = [this, uid, pid, done](std::optional<RDMPacket> reply) {
        std::optional<QString> problem;
        if (!reply) {
            problem = QStringLiteral("No answer to ") + RDM::pidName(pid);
        } else if (reply->portOrResponse == uint8_t(RDM::ResponseType::ackTimer)) {
            problem = QStringLiteral("Busy \u2014 try again in a moment");
        } else if (reply->portOrResponse != uint8_t(RDM::ResponseType::ack)) {
            const Bytes& d = reply->data;
            // The reason is two bytes, high byte first: 00 06 is code 6, "value out of range".
            problem = QStringLiteral("Refused: ") +
                      (d.size() >= 2 ? RDM::nackReasonText(uint16_t(d[0] << 8 | d[1])) : QStringLiteral("refused"));
        }
        // Runs on success too, with no problem, and before done, so that done can set a problem of
        // its own that stays. readdress relies on this.
        setProblem(uid, problem);
        if (done) done(!problem);
    };
    if (!enqueue(Request{uid, RDM::CommandClass::set, pid, std::move(data), 0, std::move(outcome)})) {
        setProblem(uid, tooManyWaiting());
        if (done) done(false);
    }
}

void RDMManager::identify(RDMUID uid, bool on, std::function<void(bool)> done) {
    set(uid, RDM::PID::identifyDevice, {uint8_t(on ? 1 : 0)}, [this, uid, on, done](bool ok) {
        if (ok) editDevice(uid, [on](Device& d) { d.identifying = on; });
        if (done) done(ok);
    });
}

void RDMManager::setStartAddress(RDMUID uid, int address, std::function<void(bool)> done) {
    // Rejected before anything is queued, and without setting a problem. A valid address goes out
    // high byte first: 300 is 01 2C.
    if (address < 1 || address > 512) {
        if (done) done(false);
        return;
    }
    set(uid, RDM::PID::dmxStartAddress, {uint8_t(address >> 8), uint8_t(address)}, [this, uid, address, done](bool ok) {
        if (ok)
            editDevice(uid, [address](Device& d) {
                // Without device info there is no stored address to update.
                if (d.info) d.info->startAddress = address;
            });
        if (done) done(ok);
    });
}

void RDMManager::readdress(RDMUID uid, int address, const std::vector<UniverseRoute>& routes, FollowAddressChange follow,
                           std::function<void(bool)> done) {
    const auto it = devices_.find(uid);
    if (it == devices_.end()) {
        if (done) done(false);
        return;
    }
    const Device& device = it->second;
    const bool hadInfo = device.info.has_value();
    // Read before the request, because setStartAddress overwrites the stored address before it
    // calls the callback below.
    const std::optional<int> old = hadInfo ? device.info->startAddress : std::nullopt;
    std::optional<int> universe;
    // The first matching route wins. A route address of 0x8003 is masked to 3 and matches a device
    // listed on 3.
    for (const auto& route : routes) {
        // Routes send the low 15 bits of their address; the device was listed on a wire address.
        if (route.artNet && (route.artNetAddress & 0x7FFF) == device.portAddress.value) {
            universe = route.universe;
            break;
        }
    }
    setStartAddress(uid, address, [this, uid, address, hadInfo, old, universe, follow, done](bool ok) {
        if (!ok) {
            if (done) done(false);
            return;
        }
        // The patch follows only if the old address was known, has really changed and a route gave
        // the universe. Otherwise the result is still true, since the device itself has accepted
        // the address.
        if (hadInfo && old && *old != address && universe && follow) {
            const AddressFollow result = follow(*universe, *old, address);
            if (result.kind == AddressFollow::Kind::several)
                setProblem(uid, QStringLiteral("Readdressed to %1. %2 patched fixtures started at %3, so the patch wasn\u2019t "
                                               "changed: move the right one in Patch.")
                                    .arg(address)
                                    .arg(result.count)
                                    .arg(*old));
        }
        if (done) done(true);
    });
}

void RDMManager::setPersonality(RDMUID uid, int personality, std::function<void(bool)> done) {
    // Checks only that the number fits its single data byte; whether the device has such a
    // personality is left to its reply.
    if (personality < 0 || personality > 255) {
        if (done) done(false);
        return;
    }
    set(uid, RDM::PID::dmxPersonality, {uint8_t(personality)}, [this, uid, done](bool ok) {
        if (!ok) {
            if (done) done(false);
            return;
        }
        // The details are read again after the change, and done waits for that read. It gets true
        // even if the read is refused, as the personality was already accepted.
        readDetails(uid, [done] {
            if (done) done(true);
        });
    });
}

void RDMManager::setLabel(RDMUID uid, const QString& label, std::function<void(bool)> done) {
    const QByteArray utf8 = wire::utf8Prefix(label, 32);
    // Decoded from the bytes sent, so the stored label matches what the device received and not a
    // longer text that was typed.
    const QString sent = QString::fromUtf8(utf8);
    set(uid, RDM::PID::deviceLabel, Bytes(utf8.begin(), utf8.end()), [this, uid, sent, done](bool ok) {
        if (ok) editDevice(uid, [&sent](Device& d) { d.label = sent; });
        if (done) done(ok);
    });
}

}  // namespace lumora
