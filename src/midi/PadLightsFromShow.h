#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QUuid>

#include "midi/MidiFeedbackSender.h"
#include "model/busking/BuskMapping.h"
#include "model/busking/BuskPaint.h"
#include "model/look/FixtureState.h"
#include "model/look/LookState.h"
#include "model/busking/MidiTrigger.h"

namespace lumora {

// What pads reflect, as the show store holds it; the store fills it in for one update.
struct PadLightShow {
    std::vector<MidiTrigger> triggers;
    std::vector<BuskMapping> mappings;
    std::optional<QUuid> activeSceneID;
    bool blackout = false;
    std::set<QUuid> selection;
    LookState live;
    // The fixtures a target reaches, a fixture's state on stage, a patched fixture's profile id.
    std::function<std::vector<QUuid>(const BuskTarget&)> targetFixtures;
    std::function<FixtureState(const QUuid&)> liveState;
    std::function<std::optional<QString>(const QUuid&)> profileOf;
    // The busking session's state, read without being watched.
    std::map<MidiMessage, std::set<QUuid>> flashing;
    std::map<QUuid, QUuid> effectAdded;  // mapping → the effect it added
    std::map<QUuid, double> amounts;     // mapping → its mix amount
};

// Every mapped pad's light: triggers first, then busking mappings, a later one for the same
// message replacing an earlier one. Program changes have no pads.
PadLights wantedPadLights(const PadLightShow& show);
// One busking mapping's light, or none.
std::optional<MidiLight> padLight(const BuskMapping& mapping, const PadLightShow& show);
// The hue at full brightness a paint shows on a pad.
RGB padColor(const BuskPaint& paint);
// Whether a fixture state shows that paint.
bool showsPaint(const FixtureState& state, const BuskPaint& paint);

}  // namespace lumora
