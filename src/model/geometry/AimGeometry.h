#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/rig/FixtureProfile.h"
#include "model/json/Json.h"
#include "model/geometry/PanTiltBox.h"
#include "model/geometry/StageGeometry.h"
#include "model/geometry/Vec3.h"

// Beams from pan and tilt, pan and tilt toward a point, and where a ray meets the room. Pure
// functions; pan and tilt are the look's values, before the fixture's inversions.
namespace lumora {

struct PatchedFixture;
struct Stage;
class SettingsStore;

// How several moving heads share one clicked aim point.
enum class AimSpread { together, spaced, mirrorLeftRight, mirrorFrontBack };

inline constexpr std::array<json::EnumName<AimSpread>, 4> aimSpreadNames{{
    {AimSpread::together, "together"},
    {AimSpread::spaced, "spaced"},
    {AimSpread::mirrorLeftRight, "mirrorLeftRight"},
    {AimSpread::mirrorFrontBack, "mirrorFrontBack"},
}};

// The user default that holds the spread's raw text.
inline constexpr char aimSpreadKey[] = "aimSpread";

QString rawValue(AimSpread spread);
std::optional<AimSpread> aimSpreadFromRawValue(const QString& raw);
// The spread in force: the user default when it names a spread, else together.
AimSpread currentAimSpread(const SettingsStore& settings);
void setAimSpread(SettingsStore& settings, AimSpread spread);

// Unit direction of the beam at a pan and tilt in degrees.
Vec3 beamDirection(const PatchedFixture& fixture, double pan, double tilt);

// The pan and tilt within the profile's ranges that point the fixture at `target`, the one nearest
// the present values when several do; none for a target within 1 cm or out of reach.
std::optional<PanTilt> panTiltToward(const PatchedFixture& fixture, const Vec3& target,
                                     const FixtureProfile::Physical& physical, double nearPan, double nearTilt);

// Unit plan direction of the rest aim (y = 0).
Vec3 restHeading(const PatchedFixture& fixture);

// A copy whose rest aim is swung by `degrees` in the vertical plane of its heading: positive moves
// the beam from up toward level, down and on past straight down.
PatchedFixture turnRestAim(const PatchedFixture& fixture, double degrees);

// The outlines a ray is tested against, worked out once for a stage so that many rays can share them.
struct RoomHitShape {
    std::vector<Vec3> deck;
    std::vector<Vec3> room;
    std::vector<Wall> walls;
    std::optional<double> rakeEnd;
    double downstageEdge = 0;

    static RoomHitShape of(const Stage& stage);
};

// The first point where a ray from `origin` along the unit `direction` meets the deck, the house
// floor or a wall, within `maxDistance` metres. There is no ceiling.
std::optional<Vec3> rayHit(const Stage& stage, const Vec3& origin, const Vec3& direction, double maxDistance);
// The same against outlines made once by RoomHitShape::of(stage).
std::optional<Vec3> rayHit(const Stage& stage, const RoomHitShape& shape, const Vec3& origin, const Vec3& direction,
                           double maxDistance);

// One aim point per fixture id for heads aimed together at `target`, `leader` going to the target.
std::map<QUuid, Vec3> aimSpreadTargets(const std::vector<PatchedFixture>& fixtures, const PatchedFixture& leader,
                                       const Stage& stage, AimSpread spread, const Vec3& target);

// An elevation for the tilt knob from an angle measured from straight up: "Straight up", "Level",
// "35° up", "20° down", "Straight down".
QString aimAngleLabel(double degreesFromUp);

}  // namespace lumora
