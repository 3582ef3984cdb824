#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QUuid>

#include "model/rig/CellRef.h"
#include "model/look/GradientLink.h"
#include "model/look/RGB.h"
#include "model/geometry/Vec3.h"

namespace lumora {

struct FixtureState;
struct PatchedFixture;

// What painting gives one fixture: its colour, the white it came from, its cells' colours and
// the gradient they are linked to.
struct Painted {
    RGB whole;
    std::optional<double> cct;
    std::map<int, RGB> cells;  // by cell number from 1; empty for a fixture painted whole
    std::optional<GradientLink> gradient;
    bool operator==(const Painted&) const = default;

    void apply(FixtureState& state) const;
};

// One target of a gradient: a fixture (cell 0) or one of its cells, where it stands, and its
// order key (fixture number, cells as thousandths).
struct GradientEntry {
    CellRef ref;
    Vec3 position;
    double order = 0;
};

// The paint of each fixture given also to the lamps that share its address and have none.
std::map<QUuid, Painted> sharedWithLamps(std::map<QUuid, Painted> painted, const std::vector<PatchedFixture>& patch);

// Blends the weighted paints that reach the fixture and writes the blend; with `raiseDark` a dark
// fixture comes up to full while the amount is above 0.
void mixPaints(FixtureState& state, const std::vector<std::pair<double, std::map<QUuid, Painted>>>& contributions,
         const QUuid& fixture, bool raiseDark, double amount);

}  // namespace lumora
