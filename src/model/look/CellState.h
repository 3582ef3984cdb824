#pragma once

#include <optional>

#include "model/look/RGB.h"

namespace lumora {

// One pixel cell's overrides over its fixture's state. A cell with neither field carries nothing.
struct CellState {
    std::optional<double> intensity;  // absent: follows the fixture (counts as 1 where cells blend)
    std::optional<RGB> color;         // absent: the fixture's colour

    bool operator==(const CellState&) const = default;
    bool isEmpty() const { return !intensity && !color; }
};

}  // namespace lumora
