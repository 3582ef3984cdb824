#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>

#include "model/rig/PatchedFixture.h"

namespace lumora {

// Channels in use by universe: 513 flags indexed by channel (index 0 unused).
using ChannelMap = std::map<int, std::vector<bool>>;

// One planned DMX location: a universe and a start channel 1 ... 512.
struct DMXSpot {
    qint64 universe = 1;
    qint64 address = 1;
    bool operator==(const DMXSpot&) const = default;
};

// What an add does with fixtures the address plan has no room for.
enum class AddShortfall {
    addWhatFits,   // the fixtures that have a spot are added, the rest are not
    addNothing,    // a batch that does not fit whole adds nothing
};

// The fixtures an add made, and how many of those asked for found no room.
struct AddedFixtures {
    std::vector<PatchedFixture> fixtures;
    int shortfall = 0;
    bool operator==(const AddedFixtures&) const = default;
};

// A rig edit the store refuses; what() is the operator's sentence.
struct RigEditRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The orders the patch list can show.
enum class PatchSort { number, name, address, type, position };

QString rawValue(PatchSort sort);
QString label(PatchSort sort);
// None for a text that names no order.
std::optional<PatchSort> patchSortFromRaw(const QString& raw);

// What following a device's new start address did to the patch.
struct AddressFollow {
    enum class Outcome { moved, several, nonePatched };
    Outcome outcome = Outcome::nonePatched;
    std::optional<PatchedFixture> fixture;  // moved: the fixture as it stands now
    int count = 0;                          // several: how many started at the old address
    bool operator==(const AddressFollow&) const = default;
};

}  // namespace lumora

namespace lumora {

// How a fixture sits on its mount, read from its angles.
enum class Orientation { hanging, standing, sideways, upThePost, yokedOut };

}  // namespace lumora

namespace lumora {

struct Truss;

// Where a dragged fixture would snap: a member, the side to use and the place along its frame.
struct SnapTarget {
    QUuid truss;
    MountSide side = MountSide::bottom;
    double along = 0;
    bool operator==(const SnapTarget&) const = default;
};

}  // namespace lumora

namespace lumora {

// The standard places a new member goes.
enum class TrussPlace { overhead, upstage, frontOfHouse, frontToBack, leftTower, rightTower };

QString rawValue(TrussPlace place);
bool isTower(TrussPlace place);

}  // namespace lumora

namespace lumora {

// The three stage directions: x across, y up, z toward the house.
enum class StageAxis { across, height, depth };
enum class AlignEdge { low, middle, high };
// A coordinate of a place on a mount.
enum class MountCoordinate { along, out, across };

}  // namespace lumora
