#include "midi/MidiFeedbackPort.h"

#include "midi/MidiBackend.h"
#include "midi/MidiLog.h"
#include "midi/MidiPackets.h"
#include "model/busking/UmpSysex.h"

namespace lumora {

void MidiFeedbackPort::start() {
    if (!started) open(true);
}

bool MidiFeedbackPort::open(bool tell) {
    if (const int status = backend.openClient(QStringLiteral("Lumora feedback")); status != 0) {
        if (tell) qCCritical(lcMidi, "MIDI feedback client failed: %d", status);
        return false;
    }
    started = true;
    refreshDestinations();
    return true;
}

void MidiFeedbackPort::setupChanged() {
    const bool lost = started && !backend.isOpen();
    if (lost) {
        // Every destination went with the MIDI system.
        started = false;
        refreshDestinations();
    }
    if (started) refreshDestinations();
    else if (!open(false) && !lost) return;  // still no MIDI system: nothing changed
    if (onSetupChanged) onSetupChanged();
}

void MidiFeedbackPort::refreshDestinations() {
    std::vector<QString> names;
    std::map<QString, QString> ids;
    // A port that is not started (its MIDI system gone or not there yet) lists nothing.
    for (const auto& d : started ? backend.destinations() : std::vector<MidiBackend::Destination>{}) {
        if (!d.name || d.name->isEmpty()) continue;
        if (d.name->startsWith(u"Lumora")) continue;  // the console's own ports
        if (d.offline && *d.offline) continue;
        if (d.driverOwner && d.driverOwner->startsWith(u"com.apple.AppleMIDIIAC")) continue;
        if (ids.contains(*d.name)) continue;  // the first of a name keeps it
        ids.emplace(*d.name, d.id);
        names.push_back(*d.name);
    }
    endpoints = std::move(ids);
    if (names != listed) {
        listed = std::move(names);
        if (onDestinationsChanged) onDestinationsChanged();
    }
}

void MidiFeedbackPort::send(const std::vector<MidiBytes>& messages, const QString& destination) {
    if (!started) return;
    const auto endpoint = endpoints.find(destination);
    if (endpoint == endpoints.end()) return;
    // Byte transports carry whole messages, so a list is cut between messages, never inside one;
    // the count is the event list's, so the lists match those a packet transport would send.
    std::vector<std::vector<uint8_t>> list;
    size_t listSize = 8;
    for (const MidiBytes& m : messages) {
        const std::vector<uint32_t> words = feedbackWords(m);
        if (words.empty()) continue;
        size_t size = 0;
        for (const auto& p : umpPackets(words, 64)) size += 12 + 4 * p.size();
        if (!list.empty() && listSize + size > 4096) {
            backend.send(endpoint->second, list);
            list.clear();
            listSize = 8;
        }
        for (auto& bytes : midi1FromUmp(words)) list.push_back(std::move(bytes));
        listSize += size;
    }
    if (!list.empty()) backend.send(endpoint->second, list);
}

}  // namespace lumora
