#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/rig/Capability.h"
#include "model/rig/ChannelFunction.h"

namespace lumora {

// Every cell of a fixture takes at least one slot of its universe, so no fixture has more cells.
inline constexpr int maxFixtureCells = 512;

// One DMX channel a fixture understands.
struct ChannelDef {
    QString name;
    ChannelFunction function = ChannelFunction::generic;
    // Set on a fine channel: the coarse channel, which carries the high byte of the 16-bit value.
    std::optional<QString> fineOf;
    int defaultValue = 0;
    std::vector<Capability> capabilities;
    bool reversed = false;
    std::optional<int> cell;  // the pixel cell it belongs to, counted from 1

    bool operator==(const ChannelDef&) const = default;

    // What wheel and gobo pickers offer, in list order.
    std::vector<Capability> pickable() const;
    // The proportional range of the first continuous capability; none when it has none, and the
    // caller then uses the whole 0 to 255.
    std::optional<std::pair<int, int>> continuousRange() const;
    // The first capability whose range holds the value, or null.
    const Capability* capabilityAt(int value) const;
};

QJsonValue toJson(const ChannelDef& c);
ChannelDef channelDefFromJson(const QJsonValue& v);

}  // namespace lumora
