#pragma once

#include <array>

#include "model/json/Json.h"

namespace lumora {

// How a picture is fitted into a rectangle.
enum class ScreenFit { fit, fill, stretch, none };

inline constexpr std::array<json::EnumName<ScreenFit>, 4> screenFitNames{{
    {ScreenFit::fit, "fit"},
    {ScreenFit::fill, "fill"},
    {ScreenFit::stretch, "stretch"},
    {ScreenFit::none, "none"},
}};

}  // namespace lumora
