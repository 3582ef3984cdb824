#pragma once

#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPolygonF>
#include <QImage>
#include <QString>
#include <QTransform>

#include "model/look/RGB.h"

class QPainter;

namespace lumora {

class StageCamera;
struct Vec3;

// One thing a drawing pass paints: a filled or stroked path, or a line of text. The passes build
// these lists without a painter, so what they draw can be counted and checked headless.
struct StagePrimitive {
    enum class Kind { fill, stroke, text, image, cells };
    enum class Blend { normal, plusLighter };

    Kind kind = Kind::fill;
    QPainterPath path;
    QBrush brush;  // fills: colour or gradient; strokes and text: the colour
    double width = 1;
    QList<qreal> dash;  // in line widths, as QPen takes it
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    Blend blend = Blend::normal;
    std::optional<QPainterPath> clip;
    QString text;
    QPointF anchor;  // the text's centre
    double pointSize = 9;
    // Images: drawn into the unit square mapped by `transform`, at `opacity`.
    QImage image;
    QTransform transform;
    double opacity = 1;
    bool smooth = true;  // cells: false fills them without edges or antialiasing, within `clip`
    // Cells: quadrilaterals each filled and edged in its colour (`width` wide), so that neighbours
    // meet without seams, or filled sharp (`smooth` false); painted as one primitive, a screen's
    // picture being hundreds of them.
    std::vector<std::pair<QPolygonF, QColor>> cells;
    // A fill of a scene that keeps polygons: `path` is left unmade, closedPath of these points.
    std::optional<std::vector<QPointF>> unmadePath;
};

class StageScene {
public:
    void fill(const QPainterPath& path, const QBrush& brush, StagePrimitive::Blend blend = StagePrimitive::Blend::normal);
    // The closed polygon through the points filled (closedPath). A scene that keeps polygons leaves
    // its path unmade for a caller that may need only the corners (makePath makes it).
    void fillPolygon(std::vector<QPointF> points, const QBrush& brush, StagePrimitive::Blend blend);
    void keepPolygons(bool keep) { keepPolygons_ = keep; }
    StagePrimitive& stroke(const QPainterPath& path, const QColor& color, double width);
    void text(const QString& text, QPointF centre, const QColor& color, double pointSize);
    void image(const QImage& image, const QTransform& unitSquare, const QPainterPath& clip, double opacity);
    // Cells that tile a face: filled sharp, each pixel once, within the face's antialiased outline.
    void sharpCells(std::vector<std::pair<QPolygonF, QColor>> cells, const QPainterPath& face);
    // Adds a cell to the last primitive when it is a cells primitive of that edge, else starts one.
    void cell(const QPolygonF& corners, const QColor& color, double edge);
    void append(const StageScene& other);
    // Empties the list but keeps its storage, for a scene rebuilt on every redraw.
    void clear() { items_.clear(); }

    const std::vector<StagePrimitive>& items() const { return items_; }
    std::vector<StagePrimitive>& items() { return items_; }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }

private:
    std::vector<StagePrimitive> items_;
    bool keepPolygons_ = false;
};

// Makes a primitive's path where it was left unmade.
void makePath(StagePrimitive& primitive);

// A colour of 0…255 components with an opacity.
QColor stageColor(int r, int g, int b, double opacity = 1);
QColor withOpacity(QColor c, double opacity);
// Light of an emission's colour (components 0…1, clamped) at an opacity.
QColor lightColor(const RGB& c, double opacity);
QPainterPath roundedRectPath(const QRectF& r, double radius);

// The path through view points, closed.
QPainterPath closedPath(const std::vector<QPointF>& points);
// Whether closedPath(points) is the polygon through just these points: three or more, each within
// the coordinates a path takes and none the same point (as a path tells them apart) as the one
// before it, the last as the first; so that the path's corners are the points.
bool pathKeepsCorners(const std::vector<QPointF>& points);
// The same cut to the view with a margin: a polygon projected from near the eye can reach far past
// the view, and such coordinates put the rasteriser on a slow path.
QPainterPath closedPath(const std::vector<QPointF>& points, QSizeF view);
// The polygon cut the same way; empty when nothing of it is left.
std::vector<QPointF> viewPolygon(const std::vector<QPointF>& points, QSizeF view);
// A segment cut to the view with the same margin; false when nothing of it is left.
bool clipToView(QPointF& a, QPointF& b, QSizeF view);

// The part of a stage segment in front of the eye and near the view, added as one line.
void addStageSegment(QPainterPath& path, const StageCamera& camera, const Vec3& a, const Vec3& b);

// Paints the list in order; `plusLighter` adds light and saturates at white.
void paintScene(QPainter& painter, const StageScene& scene);

}  // namespace lumora
