/*
 * Collects what a stage pass wants drawn as a list of primitives, then paints that list in order
 * on a QPainter. The scene's methods only append to the list, so nothing is measured or rasterised
 * until paintScene walks it. The geometry helpers turn points into closed paths and cut
 * far-reaching polygons and segments to the view plus a margin beforehand. For each image, fill or
 * stroke, paintScene first tries a routine that writes pixels straight into the target picture,
 * and hands the primitive to QPainter when that routine declines by returning false. A polygon
 * kept without its path needs makePath before it is painted, because painting reads the path
 * alone.
 */
#include "ui/stage/view/StageScene.h"

#include <algorithm>
#include <optional>

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include "ui/stage/view/ConvexCover.h"
#include "ui/stage/view/LabelLayout.h"
#include "ui/stage/view/LightRaster.h"
#include "ui/stage/view/PixelMath.h"
#include "ui/stage/view/SmoothPicture.h"
#include "ui/stage/view/SolidShapes.h"
#include "ui/stage/view/StageCamera.h"

namespace lumora {

void StageScene::fill(const QPainterPath& path, const QBrush& brush, StagePrimitive::Blend blend) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::fill;
    p.path = path;
    p.brush = brush;
    p.blend = blend;
    items_.push_back(std::move(p));
}

// Without the keep flag the path is made at once and the primitive is an ordinary fill. With it
// the points are moved in and the path stays empty, so whoever takes the primitive must either
// work from the points or call makePath first.
void StageScene::fillPolygon(std::vector<QPointF> points, const QBrush& brush, StagePrimitive::Blend blend) {
    if (!keepPolygons_) {
        fill(closedPath(points), brush, blend);
        return;
    }
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::fill;
    p.unmadePath = std::move(points);
    p.brush = brush;
    p.blend = blend;
    items_.push_back(std::move(p));
}

// Dropping the points once the path exists makes a second call do nothing, and marks the primitive
// as an ordinary fill again.
void makePath(StagePrimitive& primitive) {
    if (!primitive.unmadePath) return;
    primitive.path = closedPath(*primitive.unmadePath);
    primitive.unmadePath.reset();
}

// The reference lets the caller set dash, cap, join or blend on the new primitive. It points into
// the vector, so it holds only until the next primitive is added or the scene is cleared.
StagePrimitive& StageScene::stroke(const QPainterPath& path, const QColor& color, double width) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::stroke;
    p.path = path;
    p.brush = color;
    p.width = width;
    items_.push_back(std::move(p));
    return items_.back();
}

// Only the centre is kept here; the baseline and left edge are worked out from the font's metrics
// at paint time.
void StageScene::text(const QString& text, QPointF centre, const QColor& color, double pointSize) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::text;
    p.text = text;
    p.anchor = centre;
    p.brush = color;
    p.pointSize = pointSize;
    items_.push_back(std::move(p));
}

void StageScene::image(const QImage& image, const QTransform& unitSquare, const QPainterPath& clip, double opacity) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::image;
    p.image = image;
    p.transform = unitSquare;
    p.clip = clip;
    p.opacity = opacity;
    items_.push_back(std::move(p));
}

void StageScene::sharpCells(std::vector<std::pair<QPolygonF, QColor>> cells, const QPainterPath& face) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::cells;
    p.cells = std::move(cells);
    p.clip = face;
    p.smooth = false;
    items_.push_back(std::move(p));
}

// Consecutive cells of one edge width gather in a single primitive. Another width, or a primitive
// of another kind in between, starts a new one, so cells keep their place in the painting order.
// The widths are compared exactly, so callers should pass the same computed value for a whole run.
void StageScene::cell(const QPolygonF& corners, const QColor& color, double edge) {
    if (items_.empty() || items_.back().kind != StagePrimitive::Kind::cells || items_.back().width != edge) {
        StagePrimitive p;
        p.kind = StagePrimitive::Kind::cells;
        p.width = edge;
        items_.push_back(std::move(p));
    }
    items_.back().cells.emplace_back(corners, color);
}

// The other scene must not be this one, since a vector cannot insert its own range into itself.
// Its primitives are copied as they are, unmade polygons included, while this scene's own keep
// flag stays as it was.
void StageScene::append(const StageScene& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }

QColor stageColor(int r, int g, int b, double opacity) {
    QColor c(r, g, b);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

QColor lightColor(const RGB& c, double opacity) {
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(opacity, 0.0, 1.0)));
}

QPainterPath roundedRectPath(const QRectF& r, double radius) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// Closing adds a line back to the first point when the last differs from it, hence the one extra
// element reserved: a triangle becomes four elements, the last equal to the first. paintedFlat
// looks for exactly that when it decides whether an outline is closed. No points give an empty
// path.
QPainterPath closedPath(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.reserve(int(points.size()) + 1);
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

bool pathKeepsCorners(const std::vector<QPointF>& points) {
    if (points.size() < 3) return false;
    // A path leaves out a point that is not a number or past this, and a point equal to the last.
    const auto usable = [](double v) { return std::isfinite(v) && std::abs(v) < 1e100; };
    // The first point is compared with the last one, so a list that repeats its start at the end
    // is refused as well.
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        if (!usable(p.x()) || !usable(p.y()) || p == points[i == 0 ? points.size() - 1 : i - 1]) return false;
    }
    return true;
}

namespace {

// In view units on every side. A cut adds new edges along the border it cuts at, and the margin
// keeps those edges, and moderate line widths along them, out of sight.
constexpr double kViewMargin = 64;

QRectF marginRect(QSizeF view) { return QRectF(QPointF(0, 0), view).adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin); }

// One edge of Sutherland–Hodgman: keeps the side where inside(p) holds.
template <class Inside, class Cross>
std::vector<QPointF> clipEdge(const std::vector<QPointF>& in, Inside inside, Cross cross) {
    // Each edge from a to b adds a when a is inside, then the crossing when the two ends lie on
    // different sides, so the points stay in walking order. A triangle with one corner outside
    // comes out with four points. An empty list skips the loop, so the remainder by its size is
    // never taken.
    std::vector<QPointF> out;
    out.reserve(in.size() + 2);
    for (size_t i = 0; i < in.size(); ++i) {
        const QPointF& a = in[i];
        const QPointF& b = in[(i + 1) % in.size()];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    return out;
}

}  // namespace

std::vector<QPointF> viewPolygon(const std::vector<QPointF>& points, QSizeF view) {
    const QRectF r = marginRect(view);
    bool within = true;
    for (const QPointF& p : points) within = within && r.contains(p);
    // The common case: with every point inside the margin the polygon is returned unchanged, even
    // one of fewer than three points.
    if (within) return points;
    // The crossing is asked for only when a and b lie on different sides of the line, so their x
    // differs and the division is not by zero; the same goes for y below. For a view 800 wide the
    // right border is at 864: an edge from (800, 100) to (1000, 300) has t = 64 / 200 = 0.32 and
    // is cut at (864, 164).
    const auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& b) {
            const double t = (x - a.x()) / (b.x() - a.x());
            return QPointF(x, a.y() + t * (b.y() - a.y()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& b) {
            const double t = (y - a.y()) / (b.y() - a.y());
            return QPointF(a.x() + t * (b.x() - a.x()), y);
        };
    };
    std::vector<QPointF> out = points;
    // Each cut works on what the one before left, so after the four of them the polygon lies
    // within all four borders.
    out = clipEdge(out, [&](const QPointF& p) { return p.x() >= r.left(); }, atX(r.left()));
    out = clipEdge(out, [&](const QPointF& p) { return p.x() <= r.right(); }, atX(r.right()));
    out = clipEdge(out, [&](const QPointF& p) { return p.y() >= r.top(); }, atY(r.top()));
    out = clipEdge(out, [&](const QPointF& p) { return p.y() <= r.bottom(); }, atY(r.bottom()));
    if (out.size() < 3) out.clear();
    return out;
}

QPainterPath closedPath(const std::vector<QPointF>& points, QSizeF view) { return closedPath(viewPolygon(points, view)); }

// The ends are changed only when true is returned; a segment that misses the view leaves both as
// they were.
bool clipToView(QPointF& a, QPointF& b, QSizeF view) {
    // Liang–Barsky against the view with its margin.
    const QRectF r = marginRect(view);
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    // One entry for each border: left, right, top, bottom. p is how fast the segment heads out
    // across that border and q how far inside it the start lies, so the segment meets the border
    // at t = q / p.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this border, so it is either wholly beyond it or not
        // limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment is coming in across the border, which can only move its
        // start later; a positive one means it is leaving, which can only move its end earlier.
        // From x = -164 to 36 with the left border at -64, t = -100 / -200 = 0.5, and the kept
        // part starts at x = -64.
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are measured from the original start, which the next line overwrites.
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

void addStageSegment(QPainterPath& path, const StageCamera& camera, const Vec3& a, const Vec3& b) {
    // The projection yields nothing when no part of the segment can be shown, and then the path is
    // left alone. Each segment begins with its own moveTo, so separate segments are never joined
    // by a line or a mitre.
    if (auto s = camera.projectSegment(a, b); s && clipToView(s->first, s->second, camera.size())) {
        path.moveTo(s->first);
        path.lineTo(s->second);
    }
}

namespace {

// The picture a painter paints on and the part of it the painter may change, when painting there
// straight gives what the painter would: a 32-bit picture, plain SourceOver, a clip that is one
// rectangle at most.
struct StraightTarget {
    QImage* picture;
    QRect part;
    QTransform toDevice;
};

std::optional<StraightTarget> straightTarget(QPainter& painter, const StagePrimitive& p) {
    QPaintDevice* device = painter.device();
    // Only a QImage gives direct access to its pixels, so other devices are left to QPainter. So
    // are primitives that add light and painters with an opacity or mode of their own, as the
    // direct writers only do plain SourceOver.
    if (!device || device->devType() != QInternal::Image || p.blend != StagePrimitive::Blend::normal ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1)
        return std::nullopt;
    auto* picture = static_cast<QImage*>(device);
    // A picture shared with another would be copied by the first write, away from the painter.
    const QImage::Format format = picture->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) || !picture->isDetached())
        return std::nullopt;
    StraightTarget target{picture, picture->rect(), painter.deviceTransform()};
    if (painter.hasClipping()) {
        // A clip of several rectangles, or of none, goes back to QPainter.
        if (painter.clipRegion().rectCount() != 1) return std::nullopt;
        target.part = target.toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
    }
    return target;
}

bool paintedSmooth(QPainter& painter, const StagePrimitive& p) {
    const auto target = straightTarget(painter, p);
    if (!target) return false;
    QPolygonF within;
    if (p.clip) {
        // The outline is mapped to device pixels here, because the picture is drawn in them. Only
        // a clip with a single outline can be passed on as one polygon; without a clip the polygon
        // stays empty.
        const QList<QPolygonF> outlines = p.clip->toSubpathPolygons(target->toDevice);
        if (outlines.size() != 1) return false;
        within = outlines.front();
    }
    // Qt applies the left transform first: unit square to scene, then scene to device.
    return drawSmoothPicture(*target->picture, p.image, p.transform * target->toDevice, within, p.opacity, target->part);
}

// A solid fill of a convex polygon, or a solid, mitred outline of one wider than a pixel (thinner
// ones Qt draws quickly), laid straight into the picture.
bool paintedFlat(QPainter& painter, const StagePrimitive& p) {
    if (p.clip || p.brush.style() != Qt::SolidPattern) return false;
    const bool outline = p.kind == StagePrimitive::Kind::stroke;
    if (outline && (!p.dash.isEmpty() || p.join != Qt::MiterJoin)) return false;
    const auto target = straightTarget(painter, p);
    if (!target) return false;
    const QTransform& t = target->toDevice;
    // Only shifts and an equal scale both ways pass, so one factor gives the line width in every
    // direction.
    if (t.type() > QTransform::TxScale || t.m11() != t.m22()) return false;
    const double width = p.width * std::abs(t.m11());
    if (outline && width <= 1) return false;
    const int n = p.path.elementCount();
    // A closed outline ends where it began and has at least a triangle's four elements. An open
    // one would need caps, which are not drawn here.
    if (outline && (n < 4 || QPointF(p.path.elementAt(0)) != QPointF(p.path.elementAt(n - 1)))) return false;
    auto corners = convexCorners(p.path);
    if (!corners) return false;
    for (QPointF& c : *corners) c = t.map(c);
    if (!outline) {
        const auto cover = ConvexCover::of(*corners);
        if (!cover) return false;
        fillCover(*target->picture, *cover, nullptr, p.brush.color(), target->part);
        return true;
    }
    // The stroke is the polygon grown by half the width less the polygon shrunk by half: a 3 pixel
    // line lies between +1.5 and -1.5 around the path.
    const auto outer = ConvexCover::of(*corners, width / 2), inner = ConvexCover::of(*corners, -width / 2);
    // Qt bevels a corner past the mitre limit (10, as the stage's pens have it).
    if (!outer || !inner || outer->sharpestMitre() > 10) return false;
    fillCover(*target->picture, *outer, &*inner, p.brush.color(), target->part);
    return true;
}

// A glow: a disc filled with a radial gradient from its centre out to its edge, fading to nothing
// there in one colour, laid straight into the picture. Qt shares the rows of a gradient fill with
// its pooled threads, waking them and waiting for them for each glow of some size.
bool paintedGlow(QPainter& painter, const StagePrimitive& p) {
    if (p.kind != StagePrimitive::Kind::fill || p.clip || p.brush.style() != Qt::RadialGradientPattern ||
        !p.brush.transform().isIdentity())
        return false;
    const auto* g = static_cast<const QRadialGradient*>(p.brush.gradient());
    const QGradientStops stops = g->stops();
    if (g->coordinateMode() != QGradient::LogicalMode || g->spread() != QGradient::PadSpread || g->focalRadius() != 0 ||
        g->focalPoint() != g->center() || stops.size() != 2 || stops[0].first != 0 || stops[1].first != 1)
        return false;
    const QColor inner = stops[0].second, outer = stops[1].second;
    // rgb() leaves the opacity out of the comparison, so this asks for one colour that merely
    // fades. Its strength then falls linearly with distance, which is what the loop below
    // computes.
    if (outer.alpha() != 0 || inner.rgb() != outer.rgb()) return false;
    // The path is the gradient's own disc, as QPainterPath::addEllipse makes it.
    const double radius = g->radius();
    const QRectF disc(g->center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    const QRectF box = p.path.boundingRect();
    // Allows for rounding in the path's bounds, growing with the radius but never below a
    // millionth of a unit.
    const double slack = 1e-6 * std::max(1.0, radius);
    // An ellipse path is a move and four curves of three elements each, 13 in all. The bounds then
    // tell whether it is this gradient's disc or another one.
    if (p.path.elementCount() != 13 || std::abs(box.left() - disc.left()) > slack ||
        std::abs(box.top() - disc.top()) > slack || std::abs(box.right() - disc.right()) > slack ||
        std::abs(box.bottom() - disc.bottom()) > slack)
        return false;
    const auto target = straightTarget(painter, p);
    if (!target) return false;
    const QTransform& t = target->toDevice;
    if (t.type() > QTransform::TxScale || t.m11() != t.m22()) return false;
    const QPointF centre = t.map(g->center());
    const double reach = radius * std::abs(t.m11());
    // Nothing to draw still counts as painted, so QPainter is not asked to do it again; it also
    // keeps the division by reach below from being by zero.
    if (reach <= 0) return true;
    QImage& picture = *target->picture;
    // Rounded outwards to whole pixels, then cut to the clip and the picture. An empty result
    // makes the loops run zero times.
    const QRect area = QRectF(centre - QPointF(reach, reach), centre + QPointF(reach, reach)).toAlignedRect() &
                       target->part & picture.rect();
    const uint32_t colour = qPremultiply(inner.rgba());
    if (colour == 0) return true;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        // Distances are taken from the pixel's centre, hence the half.
        const double dy = y + 0.5 - centre.y();
        for (int x = area.left(); x <= area.right(); ++x) {
            const double dx = x + 0.5 - centre.x();
            const double d = std::sqrt(dx * dx + dy * dy) / reach;
            if (d >= 1) continue;
            // The colour at its share of the way out, premultiplied, as Qt's gradient table holds it.
            const auto share = uint32_t(std::lround((1 - d) * 255));
            // Halfway out the share is 128 of 255; at the very rim it rounds to 0 and the pixel
            // stays as it is.
            if (share == 0) continue;
            const uint32_t s = share == 255 ? colour : byteMul(colour, share);
            // SourceOver for premultiplied colours: the glow plus what its opacity leaves of the
            // pixel, so a glow of alpha 64 keeps 191 of 255 of what was there.
            row[x] = s + byteMul(row[x], 255 - (s >> 24));
        }
    }
    return true;
}

}  // namespace

void paintScene(QPainter& painter, const StageScene& scene) {
    for (const StagePrimitive& p : scene.items()) {
        // True means the primitive is already in the picture. Text and cells have no direct route,
        // and a fill or stroke is tried as a flat shape before it is tried as a glow.
        if (p.kind == StagePrimitive::Kind::image ? paintedSmooth(painter, p)
                                                  : (p.kind == StagePrimitive::Kind::fill ||
                                                     p.kind == StagePrimitive::Kind::stroke) &&
                                                        (paintedFlat(painter, p) || paintedGlow(painter, p)))
            continue;
        // Clip, blend, pen, hints, opacity and transform set for one primitive are undone by the
        // restore, so none reaches the next. The clip is intersected, so a clip the caller set
        // still holds.
        painter.save();
        if (p.clip) painter.setClipPath(*p.clip, Qt::IntersectClip);
        painter.setCompositionMode(p.blend == StagePrimitive::Blend::plusLighter ? QPainter::CompositionMode_Plus
                                                                                 : QPainter::CompositionMode_SourceOver);
        switch (p.kind) {
        case StagePrimitive::Kind::fill:
            painter.fillPath(p.path, p.brush);
            break;
        case StagePrimitive::Kind::stroke: {
            QPen pen(p.brush, p.width, Qt::SolidLine, p.cap, p.join);
            // The same limit that paintedFlat tests against, so a corner looks alike whichever
            // route draws it.
            pen.setMiterLimit(10);
            if (!p.dash.isEmpty()) pen.setDashPattern(p.dash);
            painter.strokePath(p.path, pen);
            break;
        }
        case StagePrimitive::Kind::text: {
            painter.setFont(stageFont(p.pointSize));
            const QFontMetricsF& metrics = stageFontMetrics(p.pointSize);
            const double w = metrics.horizontalAdvance(p.text);
            // drawText takes the left end of the baseline. With an ascent of 9 and a descent of 3,
            // an anchor at y = 100 puts the baseline at 103, and the line spans 94 to 106, centred
            // on the anchor.
            const QPointF at(p.anchor.x() - w / 2, p.anchor.y() + (metrics.ascent() - metrics.descent()) / 2);
            // A dark edge keeps a label legible over a bright pool or beam.
            painter.setPen(QColor(5, 9, 13, int(200 * p.brush.color().alphaF())));
            painter.drawText(at + QPointF(1, 1), p.text);
            painter.drawText(at - QPointF(1, 1), p.text);
            painter.setPen(p.brush.color());
            painter.drawText(at, p.text);
            break;
        }
        case StagePrimitive::Kind::cells: {
            // Neighbouring cells often share a colour (a pulsed colour, a gradient's column); the
            // raster engine sets up its pen and brush again on every change, so only changes are made.
            std::optional<QColor> set;
            if (!p.smooth) {
                // Sharp cells that share edges cover each pixel once: no seams to hide, and no
                // antialiased edges to work out; the clip gives the face its soft outline.
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(Qt::NoPen);
                for (const auto& [corners, color] : p.cells) {
                    // An unset optional differs from every colour, so the first cell always sets
                    // the brush.
                    if (color != set) {
                        painter.setBrush(color);
                        set = color;
                    }
                    painter.drawPolygon(corners);
                }
                break;
            }
            for (const auto& [corners, color] : p.cells) {
                if (color != set) {
                    // The pen is in the cell's own colour and reaches half the edge width past its
                    // sides, covering the faint line that antialiasing would leave between
                    // neighbours. Mitred joins keep the corners square.
                    QPen pen(color, p.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                    pen.setMiterLimit(10);
                    painter.setPen(pen);
                    painter.setBrush(color);
                    set = color;
                }
                painter.drawPolygon(corners);
            }
            break;
        }
        case StagePrimitive::Kind::image:
            painter.setOpacity(std::clamp(p.opacity, 0.0, 1.0));
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Combined with the current transform, and set after the clip, so the clip stays in
            // scene coordinates while the image is mapped from the unit square.
            painter.setTransform(p.transform, true);
            painter.drawImage(QRectF(0, 0, 1, 1), p.image);
            break;
        }
        painter.restore();
    }
}

}  // namespace lumora
