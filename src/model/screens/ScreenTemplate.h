#pragma once

#include <array>

#include "model/json/Json.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

struct Stage;

// The layouts the screens editor can start over from.
enum class ScreenTemplate { empty, videoWall };

inline constexpr std::array<json::EnumName<ScreenTemplate>, 2> screenTemplateNames{{
    {ScreenTemplate::empty, "empty"},
    {ScreenTemplate::videoWall, "videoWall"},
}};

// The template's layout for the show's stage: the video wall is an LED wall with three angled
// columns a side at the back of the stage, its clean feed, a confidence monitor, lower thirds on
// blue and a camera input.
ScreenLayout screenTemplateLayout(ScreenTemplate which, const Stage& stage);

}  // namespace lumora
