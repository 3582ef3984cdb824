#pragma once

#include <array>
#include <optional>

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "model/json/Json.h"

namespace lumora {

// What one range of a channel's DMX values does, in the maker's words.
struct Capability {
    enum class Kind {
        open, closed, strobe, pulse, randomStrobe, color, gobo, goboShake, prism,
        effect, index, rotateCW, rotateCCW, stop, continuous, maintenance, noFunction, other,
    };

    int min = 0;
    int max = 255;
    Kind kind = Kind::other;
    QString label;
    QStringList colors;  // hex texts of a colour-wheel slot
    // For a speed or rate: slow at `min` and fast at `max` when true, the other way when false.
    bool slowAtMin = true;
    std::optional<QString> art;  // picture of a gobo slot

    bool operator==(const Capability&) const = default;

    // "min-max" in decimal, e.g. "0-255".
    QString id() const;
    bool contains(int value) const { return value >= min && value <= max; }
};

inline constexpr std::array<json::EnumName<Capability::Kind>, 18> capabilityKindNames{{
    {Capability::Kind::open, "open"},
    {Capability::Kind::closed, "closed"},
    {Capability::Kind::strobe, "strobe"},
    {Capability::Kind::pulse, "pulse"},
    {Capability::Kind::randomStrobe, "randomStrobe"},
    {Capability::Kind::color, "color"},
    {Capability::Kind::gobo, "gobo"},
    {Capability::Kind::goboShake, "goboShake"},
    {Capability::Kind::prism, "prism"},
    {Capability::Kind::effect, "effect"},
    {Capability::Kind::index, "index"},
    {Capability::Kind::rotateCW, "rotateCW"},
    {Capability::Kind::rotateCCW, "rotateCCW"},
    {Capability::Kind::stop, "stop"},
    {Capability::Kind::continuous, "continuous"},
    {Capability::Kind::maintenance, "maintenance"},
    {Capability::Kind::noFunction, "noFunction"},
    {Capability::Kind::other, "other"},
}};

QJsonValue toJson(const Capability& c);
Capability capabilityFromJson(const QJsonValue& v);

}  // namespace lumora
