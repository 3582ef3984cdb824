#pragma once

#include <QColor>
#include <QImage>

#include "model/geometry/PlanMap.h"

namespace lumora {

// Blends the grid's lines, `width` points wide, into an opaque picture by the share of each pixel
// they cover, where lines cross by the share their union covers: what an antialiased stroke of the
// lines draws, without the rasteriser's cost, which grows steeply with lines the height of the view.
// Positions are in points; the picture's device pixel ratio maps them to its pixels.
void blendPlanGrid(QImage& picture, const PlanGridLines& grid, double width, const QColor& colour);

}  // namespace lumora
