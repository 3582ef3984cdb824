#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/geometry/LengthUnit.h"
#include "model/rig/FixtureMount.h"
#include "model/rig/MountFrame.h"
#include "model/rig/PatchedFixture.h"
#include "model/rig/Truss.h"
#include "store/RigRecords.h"

namespace lumora::mounting {

// What the selection as a whole is on: one member (whatever the side), several places, nothing, the ground.
struct CardPlace {
    enum class Case { truss, mixed, free, ground };
    Case kind = Case::free;
    QUuid truss;
    bool operator==(const CardPlace&) const = default;
};
CardPlace cardPlace(const std::vector<FixtureMount>& mounts);
// The distinct mounts among them, in first-seen order.
std::vector<FixtureMount> distinct(const std::vector<FixtureMount>& mounts);
// The side the fixtures go on when moved to another member: theirs when they share one (as that
// member takes it), else the member's first side.
MountSide sideOnMove(const std::vector<FixtureMount>& current, const Truss& to);

QString orientationLabel(Orientation orientation);
// Rotation kept in [0, 360).
double storedRotation(double typed);
// The drawn size in percent, the factor held within 0.1…10; and what typing a percentage stores.
int shownSize(std::optional<double> practicalSize);
std::optional<double> storedSize(double percent);
// The resting beam's elevation in whole degrees: level 0, straight down −90, straight up 90.
double restingTilt(const PatchedFixture& fixture);
// The turn (degrees, positive tips down) that brings the resting beam to the typed elevation.
double tiltTurn(const PatchedFixture& fixture, double typed);

// The place fields' tooltips, the unit word in front.
QString unitWord(LengthUnit unit);
QString alongTip(LengthUnit unit, const FixtureMount& mount, const MountFrame& frame);
QString outTip(LengthUnit unit, const FixtureMount& mount);
QString acrossTip(LengthUnit unit, const FixtureMount& mount, const MountFrame& frame);
// Whether the places differ by more than 5 mm: out, then across, then along when the frame has no range.
bool placesDiffer(const std::vector<MountPlace>& places, bool hasRange);

// One align button.
struct AlignChoice {
    QString title;
    QString symbol;
    StageAxis axis = StageAxis::across;
    AlignEdge edge = AlignEdge::low;
    bool operator==(const AlignChoice&) const = default;
};
// Across first; then height seen from the front, depth from above or in perspective.
std::vector<std::vector<AlignChoice>> alignGroups(bool frontView);
QString alignTip(StageAxis axis, AlignEdge edge);
StageAxis verticalAxis(bool frontView);
QString distributeTip(StageAxis axis);

}  // namespace lumora::mounting
