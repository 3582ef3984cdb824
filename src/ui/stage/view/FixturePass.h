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

// The label under a fixture: its trimmed name (17 characters and "…" past 18) or its number.
QString fixtureLabel(const PatchedFixture& fixture, bool byName);

// Upstage first; equal depths keep patch order.
std::vector<const PatchedFixture*> sortFixturesByDepth(const std::vector<PatchedFixture>& fixtures);

// Bodies, cells, marks, facing arrows and labels of every fixture that projects.
StageScene buildFixtures(const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                         const StagePassOptions& options);

// The emissions a redraw shows: the Blind preview's when there is one, else the live ones.
const StageEmissions& shownEmissions(const StageEmissions& live, const std::optional<StageEmissions>& preview);

}  // namespace lumora
