#pragma once

#include <cstddef>
#include <vector>

#include <QString>

#include "model/look/RGB.h"

namespace lumora {

struct NamedColor {
    QString name;
    RGB rgb;
    bool operator==(const NamedColor&) const = default;
};

// A set of named colours to lay on consecutive keys.
struct BuskPalette {
    QString name;
    std::vector<NamedColor> colors;
    bool operator==(const BuskPalette&) const = default;
};

size_t qHash(const NamedColor& c, size_t seed = 0);
size_t qHash(const BuskPalette& p, size_t seed = 0);

}  // namespace lumora
