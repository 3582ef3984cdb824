#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QRectF>
#include <QUuid>

#include "engine/DMXRenderer.h"
#include "model/show/ShowFile.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

class StageCamera;

using StageEmissions = std::map<QUuid, DMXRenderer::Emission>;

// Where the cells of a bar's grid sit: columns ≤ 0 or absent take one row of n columns.
struct CellGrid {
    int columns = 1;
    int rows = 1;
    bool operator==(const CellGrid&) const = default;
};
CellGrid cellGrid(int cells, std::optional<int> columns);
// The cell rectangles inside a body's bounds, in cell order.
std::vector<QRectF> cellRects(const QRectF& body, int cells, std::optional<int> columns);

// The on-screen length of half a metre at a stage point (its largest along x, y or z); 0 when none projects.
double halfMetreSpan(const StageCamera& camera, const Vec3& point, QPointF at);
// The screen angle (radians) a bar's body is turned to lie along its axis; none when it is seen
// almost end-on or its end does not project.
std::optional<double> barTurn(const PatchedFixture& fixture, const StageCamera& camera, QPointF at);
// The LEDs of one grid cell of a multi-LED bar: centres along the cell's middle and their radius.
struct LedDot {
    QPointF centre;
    double radius = 0;
    bool operator==(const LedDot&) const = default;
};
std::vector<LedDot> ledDots(const QRectF& cell, int leds);
// Dashed links from each following fixture to its leader: all of them in the move tool, else only
// those whose follower or leader is selected.
StageScene buildFollowLinks(const ShowFile& show, const StageCamera& camera, const StagePassOptions& options);

// A multi-cell fixture drawn as its cells where they sit in the room: each cell's view point and
// whether it faces the camera, and the outline of its shape.
struct PlacedCells {
    std::vector<std::pair<QPointF, bool>> places;
    QPainterPath outline;
};
// None unless the fixture is fixed (no pan or tilt), not a house light, has 2 cells or more with a
// shape, every cell projects and the cells spread over more than 26 points on screen.
std::optional<PlacedCells> placedCells(const PatchedFixture& fixture, const FixtureProfile* profile, const StageCamera& camera);
// The radius of the cells' dots: 0.4 of the closest neighbours' distance, 1.4 … 6 points.
double cellDotRadius(const std::vector<std::pair<QPointF, bool>>& places);

// The label under a fixture: its trimmed name (17 characters and "…" past 18) or its number.
QString fixtureLabel(const PatchedFixture& fixture, bool byName);

// Upstage first; equal depths keep patch order.
std::vector<const PatchedFixture*> sortFixturesByDepth(const std::vector<PatchedFixture>& fixtures);

class LabelLayout;

// Where a fixture stands on screen and the label it would carry, for laying the labels out.
struct FixtureMark {
    QUuid id;
    QPointF at;
    QRectF body;     // the bounds of its outline
    QString label;
    QPointF labelAt;  // where the label goes when nothing is in the way
    bool labelAbove = false;  // standing on top of a truss in the front and 3-D views
    QColor labelColour;
    bool selected = false;
    bool plate = false;  // the label stands on a dark plate
    bool operator==(const FixtureMark&) const = default;
};
// Every fixture that projects, in patch order.
std::vector<FixtureMark> fixtureMarks(const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                                      const StagePassOptions& options);
// Where a label of `text` size may go, best first: its usual place, the other side, beside, further out.
std::vector<QRectF> fixtureLabelCandidates(const FixtureMark& mark, QSizeF text);
// The labels that find a free place in `layout` (whose blocked areas hold the fixtures' bodies);
// selected fixtures first, then patch order, and a label with no free place is left out.
StageScene buildFixtureLabels(const std::vector<FixtureMark>& marks, LabelLayout& layout);

// Bodies, cells, marks and facing arrows of every fixture that projects; their labels are laid out
// apart by buildFixtureLabels.
// `hazeBursting`: haze is coming out now, so a hazer sending nothing shows its cloud.
StageScene buildFixtures(const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                         const StagePassOptions& options, bool hazeBursting = false);
// The same into a scene the caller keeps from redraw to redraw (emptied first).
void buildFixtures(StageScene& scene, const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                   const StagePassOptions& options, bool hazeBursting = false);

// One fixture's body, cells, marks and facing arrow, added to `scene`; `emission` none when it has none.
void addFixtureBody(StageScene& scene, const ShowFile& show, const StageCamera& camera, const PatchedFixture& fixture,
                    const DMXRenderer::Emission* emission, const StagePassOptions& options, bool hazeBursting);

// The emissions a redraw shows: the Blind preview's when there is one, else the live ones.
const StageEmissions& shownEmissions(const StageEmissions& live, const std::optional<StageEmissions>& preview);

}  // namespace lumora
