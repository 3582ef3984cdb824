#pragma once

#include <map>
#include <optional>
#include <set>

#include <QUuid>

#include "model/busking/BuskLearning.h"
#include "model/busking/MidiMessage.h"

namespace lumora {

// The live busking state kept beside the show and never saved: what the next message will be
// learned as, the flashes held with the levels they replaced, the effects keys added, and the mix
// amounts. The store changes it; its windows observe `learning` through the store.
class BuskingSession {
public:
    const std::optional<BuskLearning>& learning() const { return learning_; }
    bool isLearning() const { return learning_.has_value(); }
    // Whether the value changed.
    bool setLearning(std::optional<BuskLearning> learning) {
        if (learning == learning_) return false;
        learning_ = std::move(learning);
        return true;
    }

    std::map<MidiMessage, std::set<QUuid>> flashing;  // the fixtures each held key holds at full
    std::map<QUuid, double> flashBase;                // a flashed fixture's level before its first flash
    std::map<QUuid, QUuid> effectAdded;               // mapping id → the effect its last press added
    std::map<QUuid, double> amounts;                  // mapping id → its last mix amount

private:
    std::optional<BuskLearning> learning_;
};

}  // namespace lumora
