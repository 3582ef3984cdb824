/*
 * Reads a device's details as a chain of GET requests: DEVICE_INFO, the personality descriptions
 * from 1 upwards, then four labels. Each reply callback starts the next step, so a read has at
 * most one request queued or in flight. A step without a usable reply is passed over and the chain
 * goes on, but a request the queue refuses ends it with finished(false).
 */
#include <algorithm>
#include <array>

#include "dmx/RDMManager.h"

namespace lumora {

// State of one read, kept alive by the shared pointer in the pending callback. personalities stays
// 0 without device info, which sends the chain straight to the labels.
struct RDMManager::DetailsRead {
    RDMUID uid;
    uint64_t discovery = 0;
    std::function<void(bool sent)> finished;
    int personalities = 0;
};

void RDMManager::readDetails(RDMUID uid, std::function<void()> finished) {
    // The flag is dropped, so finished also runs after a refused read.
    readDetailsFor(uid, 0, [finished = std::move(finished)](bool) {
        if (finished) finished();
    });
}

void RDMManager::readDetailsFor(RDMUID uid, uint64_t discovery, std::function<void(bool sent)> finished) {
    // An unknown device counts as sent, because false is kept for a full queue.
    if (!devices_.count(uid)) {
        if (finished) finished(true);
        return;
    }
    auto read = std::make_shared<DetailsRead>(DetailsRead{uid, discovery, std::move(finished)});
    const bool queued = getFor(uid, RDM::PID::deviceInfo, {}, discovery, [this, read](std::optional<RDMPacket> reply) {
        // Once the discovery is no longer wanted the chain just stops, and finished is not called.
        if (wanted(read->discovery)) readDeviceInfo(read, reply);
    });
    if (!queued) readRefused(read);
}

// The manager's own queue was full: nothing went to the device, so it is not blamed for silence,
// and its other reads are not tried (they would be refused the same way).
void RDMManager::readRefused(const std::shared_ptr<DetailsRead>& read) {
    setProblem(read->uid, tooManyWaiting());
    if (read->finished) read->finished(false);
}

void RDMManager::readDeviceInfo(const std::shared_ptr<DetailsRead>& read, const std::optional<RDMPacket>& reply) {
    const auto info = reply ? RDMDeviceInfo::fromParameterData(reply->data) : std::nullopt;
    if (info) {
        editDevice(read->uid, [&](Device& d) {
            d.info = info;
            d.problem.reset();
        });
        read->personalities = std::min(info->personalityCount, kMaxPersonalitiesRead);
    } else {
        editDevice(read->uid, [](Device& d) {
            // An earlier problem is kept, and so is any info from a previous read.
            if (!d.problem) d.problem = QStringLiteral("Didn't answer DEVICE_INFO");
        });
    }
    readPersonality(read, 1);
}

// With personalities at 3 this asks for 1, 2 and 3, and number 4 moves on to the labels.
void RDMManager::readPersonality(const std::shared_ptr<DetailsRead>& read, int number) {
    if (number > read->personalities) {
        readLabel(read, 0);
        return;
    }
    const bool queued = getFor(read->uid, RDM::PID::dmxPersonalityDescription, {uint8_t(number)}, read->discovery,
           [this, read, number](std::optional<RDMPacket> reply) {
               if (!wanted(read->discovery)) return;
               // Byte 0 is the personality, bytes 1 and 2 the slot count, high byte first (00 10
               // is 16), and the text starts at 3. Three bytes are enough and give an empty
               // description.
               if (reply && reply->data.size() > 2) {
                   const Bytes& d = reply->data;
                   // Stored under the number asked; the number in the reply is not trusted.
                   const RDMPersonality personality{d[1] << 8 | d[2], RDMPacket::labelText(ByteView(d).subspan(3))};
                   editDevice(read->uid, [&](Device& device) { device.personalities[number] = personality; });
               }
               readPersonality(read, number + 1);
           });
    if (!queued) readRefused(read);
}

void RDMManager::readLabel(const std::shared_ptr<DetailsRead>& read, size_t index) {
    static constexpr std::array<RDM::PID, 4> labels{RDM::PID::manufacturerLabel, RDM::PID::deviceModelDescription,
                                                    RDM::PID::deviceLabel, RDM::PID::softwareVersionLabel};
    if (index == labels.size()) {
        if (read->finished) read->finished(true);
        return;
    }
    const bool queued = getFor(read->uid, labels[index], {}, read->discovery, [this, read, index](std::optional<RDMPacket> reply) {
        if (!wanted(read->discovery)) return;
        if (reply) {
            const QString text = RDMPacket::labelText(reply->data);
            editDevice(read->uid, [&](Device& d) {
                // Must stay in the order of labels above: index 1 asks for deviceModelDescription
                // and fills d.model. Without a reply the field keeps its old value.
                std::optional<QString>* fields[] = {&d.manufacturer, &d.model, &d.label, &d.software};
                *fields[index] = text;
            });
        }
        readLabel(read, index + 1);
    });
    if (!queued) readRefused(read);
}

}  // namespace lumora
