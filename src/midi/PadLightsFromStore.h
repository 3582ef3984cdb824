#pragma once

#include "midi/PadLightsFromShow.h"

namespace lumora {

class ShowStore;

// What the pads reflect, read from the open store for one update. The functions in it read the
// store: use it at once, on the main thread.
PadLightShow padLightShow(ShowStore& store);

}  // namespace lumora
