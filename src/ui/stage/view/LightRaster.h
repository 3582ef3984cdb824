#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QBrush>
#include <QPointF>
#include <QRect>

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
    // Adds `light` (premultiplied ARGB32), enlarged `factor` times with bilinear filtering (four
    // times: doubled twice), to the pixels of a 32-bit `picture` within `target`, each channel held
    // at 255: the light summed at a fraction of the picture's size, added to it in one pass. An
    // output pixel reads only source pixels near it, so a part comes out as it does in the whole.
    static void addEnlarged(QImage& picture, const QImage& light, int factor, const QRect& target);
};

struct LightShade;

// One convex polygon of light made ready once (its corners at the picture's scale, its gradient's
// colour table) and added to any part of a picture: the pixels of a part come out exactly as they do
// when the whole is added, so a picture can be brought up to date piece by piece.
class LightShape {
public:
    // None when the brush is not one the filler takes; a shape that adds nothing for a polygon of
    // fewer than three corners or one with a corner that is not a number, or light that rounds to
    // nothing everywhere.
    static std::optional<LightShape> make(const std::vector<QPointF>& polygon, const QBrush& brush, double scale = 1);
    // Adds the light to the pixels of a premultiplied ARGB32 picture that lie within `within`.
    void addTo(QImage& picture, const QRect& within) const;
    // The pixels it may touch.
    QRect bounds() const { return bounds_; }

private:
    std::vector<QPointF> points_;
    std::shared_ptr<const LightShade> shade_;
    QRect bounds_;
};

// The corners of a path that is one closed convex polygon of straight edges; none otherwise.
std::optional<std::vector<QPointF>> convexCorners(const QPainterPath& path);

}  // namespace lumora
