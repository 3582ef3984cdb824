#pragma once

#include <array>
#include <optional>
#include <variant>

#include <QString>
#include <QUuid>

#include "model/busking/BuskAction.h"
#include "model/busking/BuskPalette.h"
#include "model/busking/BuskTarget.h"

namespace lumora {

// Where the red, green and blue mappings of an RGB learning go: consecutive controller numbers on
// one channel, or the same number on consecutive channels.
enum class BuskSpread { controllers, channels };

inline constexpr std::array<BuskSpread, 2> kBuskSpreads{BuskSpread::controllers, BuskSpread::channels};

// What the next MIDI message will be learned as. Never stored.
struct BuskLearning {
    struct One {
        BuskAction action;
        BuskTarget target;
        std::optional<QUuid> replacing;  // the mapping whose message is being learned again
        bool operator==(const One&) const = default;
    };
    struct Colors {
        BuskPalette palette;
        BuskTarget target;
        bool operator==(const Colors&) const = default;
    };
    struct Wheel {
        QString profileID;
        QString channel;
        BuskTarget target;
        bool operator==(const Wheel&) const = default;
    };
    struct Rgb {
        BuskSpread spread = BuskSpread::controllers;
        bool level = false;
        BuskTarget target;
        bool operator==(const Rgb&) const = default;
    };

    std::variant<One, Colors, Wheel, Rgb> value;

    bool operator==(const BuskLearning&) const = default;
};

}  // namespace lumora
