#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include <QString>

#include "model/look/GradientFill.h"
#include "model/look/RGB.h"

namespace lumora {

struct BuskAction;

// What a paint lays on fixtures: a colour, a white or a gradient.
struct BuskPaint {
    struct Color {
        RGB rgb;
        QString name;
        bool operator==(const Color&) const = default;
    };
    struct White {
        double kelvin = 0;
        bool operator==(const White&) const = default;
    };
    struct Gradient {
        GradientFill fill;
        bool operator==(const Gradient&) const = default;
    };

    std::variant<Color, White, Gradient> value;

    bool operator==(const BuskPaint&) const = default;

    // The paint of a colour, white or gradient action, without its value; nothing for other actions.
    static std::optional<BuskPaint> of(const BuskAction& action);
};

size_t qHash(const BuskPaint& p, size_t seed = 0);

}  // namespace lumora
