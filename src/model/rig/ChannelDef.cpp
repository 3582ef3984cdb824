/*
 * Answers questions about a channel's capabilities and converts the channel to and from JSON. The
 * lookups walk the capabilities in their stored order, so where ranges overlap or a kind repeats,
 * that order decides the answer.
 */
#include "model/rig/ChannelDef.h"

#include <algorithm>

#include <QJsonObject>

namespace lumora {
namespace {

// Works as a list of what is let in: a kind added to the enum is not pickable until it is named
// here.
bool isPickable(Capability::Kind kind) {
    using K = Capability::Kind;
    return kind == K::open || kind == K::color || kind == K::gobo || kind == K::goboShake || kind == K::prism ||
           kind == K::effect || kind == K::other;
}

// Takes an out-of-range cell number to the nearest bound and notes it, so 0 becomes 1.
int readCell(const QJsonValue& v) {
    const int cell = json::toInt(v);
    const int clamped = std::clamp(cell, 1, maxFixtureCells);
    if (clamped != cell)
        json::noteDropped({}, QStringLiteral("is outside 1 to %1 and is taken as %2").arg(maxFixtureCells).arg(clamped));
    return clamped;
}

}  // namespace

// Returns copies in stored order, which stay valid when the channel changes.
std::vector<Capability> ChannelDef::pickable() const {
    std::vector<Capability> out;
    std::copy_if(capabilities.begin(), capabilities.end(), std::back_inserter(out),
                 [](const Capability& c) { return isPickable(c.kind); });
    return out;
}

// Gives the bounds of the first continuous capability, both inclusive; later ones are ignored.
std::optional<std::pair<int, int>> ChannelDef::continuousRange() const {
    for (const Capability& c : capabilities)
        if (c.kind == Capability::Kind::continuous) return std::pair{c.min, c.max};
    return std::nullopt;
}

// The first match wins, and a value in a gap between ranges gives null. The pointer leads into
// `capabilities`, so it must not be kept once that list changes or the channel is gone.
const Capability* ChannelDef::capabilityAt(int value) const {
    for (const Capability& c : capabilities)
        if (c.contains(value)) return &c;
    return nullptr;
}

QJsonValue toJson(const ChannelDef& c) {
    QJsonObject o{
        {"name", c.name},
        {"function", json::enumToJson(c.function, channelFunctionNames)},
        {"defaultValue", c.defaultValue},
        {"capabilities", json::writeList(c.capabilities, [](const Capability& cap) { return toJson(cap); })},
        {"reversed", c.reversed},
    };
    // A fine channel names its coarse partner here.
    json::putOptional(o, "fineOf", c.fineOf, [](const QString& coarse) { return QJsonValue(coarse); });
    json::putOptional(o, "cell", c.cell, [](int cell) { return QJsonValue(cell); });
    return o;
}

ChannelDef channelDefFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ChannelDef c;
    c.name = json::required(o, "name", json::toString);
    c.function = json::required(o, "function", [](const QJsonValue& f) { return json::enumFromJson(f, channelFunctionNames); });
    c.fineOf = json::optional(o, "fineOf", json::toString);
    c.defaultValue = json::required(o, "defaultValue", json::toInt);
    c.capabilities = json::required(o, "capabilities", [](const QJsonValue& list) { return json::list(list, capabilityFromJson); });
    c.reversed = json::required(o, "reversed", json::toBool);
    // Goes through readCell(), so a number read from JSON is within bounds, whereas toJson()
    // writes the cell as it stands.
    c.cell = json::optional(o, "cell", readCell);
    return c;
}

}  // namespace lumora
