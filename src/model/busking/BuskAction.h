#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <variant>

#include <QJsonValue>
#include <QString>

#include "model/look/GradientFill.h"
#include "model/look/LightEffect.h"
#include "model/look/RGB.h"

namespace lumora {

// How a message's 0 to 127 value applies to a colour, white or gradient action.
enum class BuskValue { level, mix, sweep };

inline constexpr std::array<BuskValue, 3> kBuskValues{BuskValue::level, BuskValue::mix, BuskValue::sweep};

QJsonValue toJson(BuskValue v);
BuskValue buskValueFromJson(const QJsonValue& v);

// What a busking mapping does.
struct BuskAction {
    struct Color {
        RGB rgb;
        QString name;
        std::optional<BuskValue> value;
        bool operator==(const Color&) const = default;
    };
    struct White {
        double kelvin = 0;
        std::optional<BuskValue> value;
        bool operator==(const White&) const = default;
    };
    struct Gradient {
        GradientFill fill;
        std::optional<BuskValue> value;
        bool operator==(const Gradient&) const = default;
    };
    struct Intensity {
        std::optional<double> level;  // none: the level comes from the message's value
        bool operator==(const Intensity&) const = default;
    };
    struct Flash {
        bool operator==(const Flash&) const = default;
    };
    struct Strobe {
        double rate = 0;
        bool operator==(const Strobe&) const = default;
    };
    // A wheel slot: the named channel of the target's fixtures of one profile set to a DMX value.
    struct Pick {
        QString profileID;
        QString channel;
        int value = 0;
        QString label;
        bool operator==(const Pick&) const = default;
    };
    struct Select {
        bool operator==(const Select&) const = default;
    };
    struct Effect {
        LightEffect::Kind kind{};
        bool operator==(const Effect&) const = default;
    };
    struct LiveChangeTime {
        bool operator==(const LiveChangeTime&) const = default;
    };
    struct GrandMaster {
        bool operator==(const GrandMaster&) const = default;
    };

    // In case order, which is also the order of the JSON case names.
    std::variant<Color, White, Gradient, Intensity, Flash, Strobe, Pick, Select, Effect, LiveChangeTime, GrandMaster>
        value;

    bool operator==(const BuskAction&) const = default;
};

size_t qHash(const BuskAction& a, size_t seed = 0);

QJsonValue toJson(const BuskAction& a);
BuskAction buskActionFromJson(const QJsonValue& v);

}  // namespace lumora
