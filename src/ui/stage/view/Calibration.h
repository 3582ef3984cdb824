#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include <QString>

#include "model/geometry/Stage.h"
#include "model/geometry/Vec3.h"
#include "model/rig/PatchedFixture.h"

namespace lumora {

// A moving head's rotation, pan and tilt directions and (from three marks) its position, solved from
// the pan and tilt that put its beam on marks taped at known stage points.
namespace Calibration {

struct Sample {
    double pan = 0;   // the fixture's own sense: the look's value with its present inversion undone
    double tilt = 0;
    Vec3 target;
    bool operator==(const Sample&) const = default;
};

struct Result {
    double yaw = 0;  // 0 <= yaw < 360
    bool invertPan = false;
    bool invertTilt = false;
    Vec3 position;
    double errorDegrees = 0;  // root mean square of the misses
    bool operator==(const Result&) const = default;
};

// Plan directions as the audience sees them.
enum class Facing { audience, stageLeft, upstage, stageRight };
double angle(Facing facing);
QString rawValue(Facing facing);
const std::vector<Facing>& facings();
Facing nearest(double planAngle);
// From the facing seen after a pan of `turn` degrees: false, it runs the right way; true, backwards;
// none, the answer fits neither.
std::optional<bool> panInverted(Facing seen, double yaw, double turn);

struct Mark {
    QString name;
    Vec3 point;
    bool operator==(const Mark&) const = default;
};
std::vector<Mark> marks(const Stage& stage);

// The error of one trial, in degrees.
double trialError(const std::vector<Sample>& samples, const PatchedFixture& fixture, double yaw, bool invertPan,
                  bool invertTilt, const Vec3& position);
// The best yaw and inversions with the fixture at a given position.
std::optional<Result> fit(const std::vector<Sample>& samples, const PatchedFixture& fixture, bool quick,
                          const Vec3& position);
// Two samples: rotation and inversions at the patched position; three or more search the position
// too. `cancel`, when given and set, stops the search early with nothing.
std::optional<Result> solve(const std::vector<Sample>& samples, const PatchedFixture& fixture,
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace Calibration
}  // namespace lumora
