#pragma once

#include <optional>
#include <vector>

#include "fixtures/GoboShape.h"

#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/RoomPass.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

class StageCamera;

inline constexpr int kConeRays = 24;

// A strobing beam is lit for the first 35 % of each flash, the flashes timed from the redraw time so
// that fixtures at one setting flash together.
double flashLevel(double level, double strobe, double redrawTime);
// How many beam origins a fixture's emission asks for: one per cell up to 64, one above; without
// cells the profile's cells, 1 … 16.
int beamOrigins(int emissionCells, int profileCells);
// Henyey–Greenstein brightening of a shaft seen along its axis, over one seen across it (≤ 2.5).
double shaftPhaseFactor(double cosine);

// How a pool shows its gobo: a drawn figure, a ring of spots for a slot without one, or soft.
enum class PoolLook { soft, shape, spots };
PoolLook poolLook(const std::optional<GoboShape>& gobo, std::optional<int> slot);
// Spots of a gobo slot without a drawn figure: 3 to 7, repeating every five slots.
int poolSpots(int slot);

// An upright patch of glow on the wall round a sconce or cove: 28 stage points and its strength.
struct GlowPatch {
    std::vector<Vec3> points;
    double strength = 0;
};
// Upper and lower patches of a sconce, one wide one of a cove; none for any other fixture.
std::vector<GlowPatch> houseGlowPatches(const PatchedFixture& fixture);

struct BeamShape {
    QPointF origin;
    QPointF end;
    std::vector<QPointF> outline;    // cone edge ends with a view point
    std::vector<QPointF> footprint;  // cone edge hits with a view point
    double length = 0;
};
// The cone of one beam from a stage position along a unit direction.
BeamShape beamShape(const StageRoom& room, const StageCamera& camera, const Vec3& position, const Vec3& direction,
                    double halfAngleRadians, QPointF origin);

// Shafts, pools and wall glows of every lit fixture, added to what lies under them.
StageScene buildBeams(const ShowFile& show, const StageRoom& room, const StageCamera& camera,
                      const StageEmissions& emissions, double redrawTime);
// The same into a scene the caller keeps from redraw to redraw (emptied first).
void buildBeams(StageScene& scene, const ShowFile& show, const StageRoom& room, const StageCamera& camera,
                const StageEmissions& emissions, double redrawTime);
// One fixture's shafts, pools or wall glows, added to `scene`.
void addFixtureBeams(StageScene& scene, const PatchedFixture& fixture, const FixtureProfile& profile,
                     const DMXRenderer::Emission& emission, const StageRoom& room, const StageCamera& camera,
                     double redrawTime);
// Whether a lit fixture's light changes with the redraw time alone: a strobe, or a gobo or prism spin.
bool lightMovesByItself(const DMXRenderer::Emission& emission);

}  // namespace lumora
