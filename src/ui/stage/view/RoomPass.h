#pragma once

#include <utility>
#include <vector>

#include "model/geometry/AimGeometry.h"
#include "model/geometry/Stage.h"
#include "model/geometry/StageGeometry.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

class StageCamera;

// The room's outlines in stage points, worked out once per stage and shared by every redraw and ray.
struct StageRoom {
    Stage stage;
    std::vector<Wall> walls;
    std::vector<std::vector<Vec3>> floor;
    std::vector<Vec3> deck;
    std::vector<Vec3> room;
    double deckWinding = 0;
    double floorY = 0;
    double ceilingY = 0;
    double downstage = 0;
    std::optional<double> rakeEnd;
    RoomHitShape hits;

    static StageRoom of(const Stage& stage);
    std::optional<Vec3> rayHit(const Vec3& origin, const Vec3& direction, double maxDistance) const;
};

// ceil(from/step) … floor(to/step), each end within ±limit; NaN takes the lower bound.
std::pair<int, int> stageIndexRange(double from, double to, double step, int limit);

// The deck grid's step: the aid grid's or the unit's, doubled (at most six times) until its squares are
// 6 points wide on screen, never for the metric default.
double deckGridStep(const StageCamera& camera, const StagePassOptions& options, bool* aidGrid = nullptr);

// Walls, house floor, rake lines, deck faces and top, grid, floor dots and mirror line.
StageScene buildRoomScene(const StageRoom& room, const StageCamera& camera, const StagePassOptions& options);
// The mount lines of the move tool.
StageScene buildMountLines(const StageCamera& camera, const StagePassOptions& options);

}  // namespace lumora
