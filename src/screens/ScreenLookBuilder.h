#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// Builds what a look sends to the screens app from the show's backdrops.
class ScreenLookBuilder {
public:
    // The outputs that go black between videos: each output a video fills whose "output:"
    // backdrop the look holds. None when there is no such output, so the look goes without.
    static std::optional<std::map<QString, ScreenIdle>> idle(const std::vector<ScreenOutput>& outputs,
                                                             const std::vector<Backdrop>& backdrops);
};

}  // namespace lumora
