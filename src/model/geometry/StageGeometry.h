#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "model/geometry/Vec3.h"

// The shapes of the deck, the house floor and the room, worked out from a Stage. Everything here is
// a pure function of its arguments. Plan points are Vec3 with y = 0 (x across, z in depth) unless a
// floor height was applied.
namespace lumora {

struct Stage;
struct PlanPoint;

// The extent of a list of plan points (x and y of a drawing; x and z of stage points).
struct PlanBounds {
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    bool operator==(const PlanBounds&) const = default;

    // None for an empty list.
    static std::optional<PlanBounds> of(const std::vector<PlanPoint>& points);
    static std::optional<PlanBounds> of(const std::vector<Vec3>& points);
};

// Places a drawn room so that the deck's centre line is x = 0 and its upstage edge z = −depth/2, at
// the room's own scale; the deck is stretched to exactly width × depth.
struct DrawingMaps {
    double midX = 0;   // middle of the room drawing across
    double minY = 0;   // upstage edge of the room drawing
    double sx = 1;     // metres per drawing unit, across and in depth
    double sy = 1;
    double cx = 0;     // centre of the scaled deck drawing across
    double dminY = 0;  // upstage edge of the scaled deck drawing
    double deckScaleX = 1;
    double deckScaleZ = 1;
    double halfDepth = 0;

    Vec3 room(const PlanPoint& p) const;
    Vec3 deck(const PlanPoint& p) const;
};

struct DrawnOutlines {
    std::vector<Vec3> room;
    std::vector<Vec3> deck;
};

// One side of the room outline; the normal lies in the plan and points into the room.
struct Wall {
    Vec3 start;
    Vec3 end;
    Vec3 normal;
    bool operator==(const Wall&) const = default;
};

// A stretch of a depth line inside an outline, from x to x.
using Span = std::pair<double, double>;

// The maps of a drawn room; none while the box sizes apply (see Stage::usesDrawnRoom).
std::optional<DrawingMaps> drawingMaps(const Stage& stage);
std::optional<DrawnOutlines> drawnOutlines(const Stage& stage);

// z of the most downstage point of the deck.
double downstageEdge(const Stage& stage);
std::vector<Vec3> deckOutline(const Stage& stage);
// The 25 points of the rounded front's arc, from stage left (+x) to stage right.
std::vector<Vec3> roundedFront(const Stage& stage);
std::vector<Vec3> roomCorners(const Stage& stage);
std::vector<Wall> roomWalls(const Stage& stage);
// z of the back wall of the house.
double backOfHouse(const Stage& stage);
double halfRoomWidth(const Stage& stage);
// Height of the room's ceiling above the deck top: never below the stage's own height.
double ceilingHeight(const Stage& stage);

// Where the raked house floor stops rising; none without a rake.
std::optional<double> rakeEnd(const Stage& stage);
// The depths where the house floor's slope changes: none, [start] or [start, end] of the rake.
std::vector<double> rakeBreaks(const Stage& stage);
// Height of the house floor at depth z (the deck top being 0).
double floorHeight(const Stage& stage, double z);
// The house floor as level and raked panels within the room, each at its floor height; a limit cuts
// them off at that depth.
std::vector<std::vector<Vec3>> floorPanels(const Stage& stage, std::optional<double> upTo = std::nullopt);
// The straight line between two plan positions laid over the floor: its ends and every slope change.
std::vector<Vec3> floorLine(const Stage& stage, const Vec3& from, const Vec3& to);

// Even-odd test of the plan point (x, z) against an outline.
bool polygonContains(const std::vector<Vec3>& outline, double x, double z);
// Twice the signed plan area; only its sign matters.
double outlineWinding(const std::vector<Vec3>& outline);
// The closed outline cut to from ≤ z ≤ to; an absent limit leaves that side open.
std::vector<Vec3> clipOutline(const std::vector<Vec3>& outline, std::optional<double> from, std::optional<double> to);
// The stretches of the line at depth z lying inside the outline, left to right.
std::vector<Span> outlineSpans(const std::vector<Vec3>& outline, double z);

}  // namespace lumora
