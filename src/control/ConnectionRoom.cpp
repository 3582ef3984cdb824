/*
 * Keeps the counts that decide whether a connection may open. A caller asks for a peer's standing,
 * passes it to admit, and hands the same standing to release at the end.
 */
#include "control/ConnectionRoom.h"

#include <algorithm>

namespace lumora {

// Loopback wins over pairing. A pairing lapses once its age reaches rememberSeconds.
ConnectionRoom::Standing ConnectionRoom::standing(const QString& address, bool isLocal, double now) const {
    if (isLocal) return Standing::local;
    const auto found = paired_.find(address);
    if (found != paired_.end() && now - found->second < limits_.rememberSeconds) return Standing::paired;
    return Standing::stranger;
}

// All limits are checked before anything is counted, so a refusal leaves no trace. With 64 general
// and 16 reserved places, a 65th stranger is refused while paired peers can still fill up to 80.
bool ConnectionRoom::admit(const QString& address, Standing standing) {
    if (open_ >= limits_.general + limits_.reserved) return false;
    if (standing != Standing::local && openFrom(address) >= limits_.perPeer) return false;
    if (standing == Standing::stranger && strangers_ >= limits_.general) return false;
    ++open_;
    if (standing != Standing::local) ++perPeer_[address];
    if (standing == Standing::stranger) ++strangers_;
    return true;
}

// The standing may have changed since admission, and using the new one would leave the strangers'
// count too high.
void ConnectionRoom::release(const QString& address, Standing standing) {
    open_ = std::max(0, open_ - 1);
    if (standing == Standing::stranger) strangers_ = std::max(0, strangers_ - 1);
    if (standing == Standing::local) return;
    const auto found = perPeer_.find(address);
    if (found == perPeer_.end()) return;
    if (--found->second <= 0) perPeer_.erase(found);
}

void ConnectionRoom::notePaired(const QString& address, double now) {
    paired_[address] = now;
    while (int(paired_.size()) > std::max(0, limits_.rememberedPeers)) {
        const auto oldest = std::min_element(paired_.begin(), paired_.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        paired_.erase(oldest);
    }
}

int ConnectionRoom::openFrom(const QString& address) const {
    const auto found = perPeer_.find(address);
    return found == perPeer_.end() ? 0 : found->second;
}

}  // namespace lumora
