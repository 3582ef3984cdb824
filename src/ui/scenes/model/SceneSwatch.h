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

// The rig as a swatch reads it: each fixture's id, number and resting state, by id, made once a
// rig so that a swatch of a large rig's look needs neither a map of numbers nor a copy of the look.
struct SwatchRig {
    struct Entry {
        QUuid id;
        int number = 0;
        FixtureState resting;
    };
    std::vector<Entry> byID;  // the first of fixtures that share an id, as the look keeps it
};
SwatchRig swatchRig(const std::vector<PatchedFixture>& rig);

// lookSwatch of the look with every patched fixture it leaves out at rest (the look the store's
// rigLook makes), without making it.
std::vector<QColor> restedLookSwatch(const LookState& look, const SwatchRig& rig);

}  // namespace lumora
