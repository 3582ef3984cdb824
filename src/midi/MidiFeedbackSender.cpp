/*
 * Keeps each controller's pads in line with the wanted lights by sending only differences from
 * `shown`, the memory of what each destination was last given. A send first drops the destinations
 * that are unwanted, gone or set up differently, then updates the wanted ones. That order matters:
 * a controller whose style changed is cleared in its old style and, having no entry left, is then
 * set up as new.
 */
#include "midi/MidiFeedbackSender.h"

#include <set>

namespace lumora {
namespace {

void appendAll(std::vector<MidiBytes>& list, std::vector<MidiBytes> more) {
    for (auto& m : more) list.push_back(std::move(m));
}

}  // namespace

// Only the pads in `lights` get an off message. The mode change goes last, after the pads are
// dark.
std::vector<MidiBytes> MidiFeedbackSender::clearMessages(MidiFeedbackStyle style, bool exact, const PadLights& lights) {
    std::vector<MidiBytes> list;
    for (const auto& [m, light] : lights) appendAll(list, padMessages(style, m, std::nullopt, exact));
    if (MidiBytes live = liveModeMessage(style); !live.empty()) list.push_back(std::move(live));
    return list;
}

void MidiFeedbackSender::send(const std::vector<MidiFeedbackOutput>& outputs, const PadLights& lights) {
    const std::vector<QString> listed = sink.destinations();
    const std::set<QString> connected(listed.begin(), listed.end());

    std::map<QString, std::pair<MidiFeedbackStyle, bool>> wanted;  // ascending by name
    // The first output that is not off wins a destination; later ones for the same name are
    // ignored.
    for (const auto& o : outputs)
        if (o.style != MidiFeedbackStyle::off) wanted.try_emplace(o.destination, o.style, o.exactColors);

    for (auto it = shown.begin(); it != shown.end();) {
        const auto w = wanted.find(it->first);
        const bool keep = w != wanted.end() && w->second.first == it->second.style &&
                          w->second.second == it->second.exact && connected.contains(it->first);
        if (keep) {
            ++it;
            continue;
        }
        // A controller that is gone is merely forgotten, so it gets the full set-up again when it
        // returns.
        if (connected.contains(it->first))
            sink.send(clearMessages(it->second.style, it->second.exact, it->second.lights), it->first);
        it = shown.erase(it);
    }

    for (const auto& [destination, how] : wanted) {
        if (!connected.contains(destination)) continue;
        const auto [style, exact] = how;
        PadLights limited;
        for (const auto& [m, light] : lights)
            if (canShow(style, m)) limited.emplace(m, light);

        std::vector<MidiBytes> list;
        if (const auto before = shown.find(destination); before != shown.end()) {
            for (const auto& [m, light] : before->second.lights)
                if (!limited.contains(m)) appendAll(list, padMessages(style, m, std::nullopt, exact));
            for (const auto& [m, light] : limited) {
                // A pad whose light equals the remembered one adds nothing to the list.
                const auto was = before->second.lights.find(m);
                if (was == before->second.lights.end() || !(was->second == light))
                    appendAll(list, padMessages(style, m, light, exact));
            }
        } else {
            if (MidiBytes hello = firstContactMessage(style); !hello.empty()) list.push_back(std::move(hello));
            // Nothing is known of what the controller shows now, so its unlit pads are turned off
            // too. The generic style lists no pads and gets just its lights.
            for (const MidiMessage& pad : padsOf(style))
                if (!limited.contains(pad)) appendAll(list, padMessages(style, pad, std::nullopt, exact));
            for (const auto& [m, light] : limited) appendAll(list, padMessages(style, m, light, exact));
        }
        if (!list.empty()) sink.send(list, destination);
        // Stored even when the list was empty, so the next update compares instead of starting
        // over.
        shown[destination] = Shown{style, exact, std::move(limited)};
    }
}

void MidiFeedbackSender::clearPads() {
    const std::vector<QString> listed = sink.destinations();
    const std::set<QString> connected(listed.begin(), listed.end());
    for (const auto& [destination, entry] : shown)
        if (connected.contains(destination)) sink.send(clearMessages(entry.style, entry.exact, entry.lights), destination);
    shown.clear();
}

}  // namespace lumora
