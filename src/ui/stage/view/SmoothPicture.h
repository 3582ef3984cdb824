#pragma once

#include <QPolygonF>
#include <QRect>

class QImage;
class QTransform;

namespace lumora {

// A picture drawn smooth (bilinear, clamped at its edges) into a 32-bit picture `to` on the
// calling thread, laid as Qt's SourceOver lays it: `unitSquare` maps the unit square onto `to`'s
// pixels, `within` is a convex polygon in those pixels that bounds it with antialiased edges, and
// nothing outside `part` changes. Qt hands transformed drawing to its thread pool, whose hand-overs
// cost several times the drawing itself.
// False, drawing nothing, when it cannot: formats other than RGB32 and premultiplied ARGB32, a map
// that is not affine or not invertible, or a `within` that is not convex; the caller then draws
// with QPainter. An empty `within` bounds it by the picture's own edges alone.
bool drawSmoothPicture(QImage& to, const QImage& picture, const QTransform& unitSquare, const QPolygonF& within,
                       double opacity, const QRect& part);

}  // namespace lumora
