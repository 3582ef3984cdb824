#pragma once

#include <vector>

#include <QColor>

#include "model/look/LookState.h"
#include "model/rig/PatchedFixture.h"

namespace lumora {

// The colours of a look's swatch: its first four states above 5 % intensity, taken by fixture
// number and then id so that the swatch is the same on every run; the empty swatch colour alone
// when nothing is lit. States of fixtures no longer patched come last, by id.
std::vector<QColor> lookSwatch(const LookState& look, const std::vector<PatchedFixture>& rig);

}  // namespace lumora
