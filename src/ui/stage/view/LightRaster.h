#pragma once

#include <optional>
#include <vector>

#include <QBrush>
#include <QPointF>

class QImage;
class QPainterPath;

namespace lumora {

// Adds light to a premultiplied ARGB32 picture: a convex polygon filled with a solid colour, a
// linear gradient or a centred radial gradient (padded), antialiased, each channel added and held at
// 255 as QPainter's Plus mode does. Qt fills such shapes through its general antialiased rasteriser
// and hands the gradient spans to worker threads, which together cost several times this filler's
// table lookup and one saturating add per inner pixel.
class LightRaster {
public:
    // Whether the brush is one addConvex takes.
    static bool takes(const QBrush& brush);
    // The polygon, given in logical points and drawn at `scale` pixels a point, filled and added; false
    // when the brush or picture is not one this filler takes (the caller paints it with QPainter).
    static bool addConvex(QImage& picture, const std::vector<QPointF>& polygon, const QBrush& brush, double scale = 1);
};

// The corners of a path that is one closed convex polygon of straight edges; none otherwise.
std::optional<std::vector<QPointF>> convexCorners(const QPainterPath& path);

}  // namespace lumora
