#pragma once

#include "model/look/RGB.h"

namespace lumora {

// What one pad should show; an absent light turns the pad off.
struct MidiLight {
    RGB color;
    bool on = false;  // bright when true, dim or dark when false

    bool operator==(const MidiLight&) const = default;
};

}  // namespace lumora
