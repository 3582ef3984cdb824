#include "ui/stage/view/StageScene.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace lumora {

void StageScene::fill(const QPainterPath& path, const QBrush& brush, StagePrimitive::Blend blend) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::fill;
    p.path = path;
    p.brush = brush;
    p.blend = blend;
    items_.push_back(std::move(p));
}

StagePrimitive& StageScene::stroke(const QPainterPath& path, const QColor& color, double width) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::stroke;
    p.path = path;
    p.brush = color;
    p.width = width;
    items_.push_back(std::move(p));
    return items_.back();
}

void StageScene::text(const QString& text, QPointF centre, const QColor& color, double pointSize) {
    StagePrimitive p;
    p.kind = StagePrimitive::Kind::text;
    p.text = text;
    p.anchor = centre;
    p.brush = color;
    p.pointSize = pointSize;
    items_.push_back(std::move(p));
}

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

QPainterPath closedPath(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

void paintScene(QPainter& painter, const StageScene& scene) {
    QFont font = painter.font();
    for (const StagePrimitive& p : scene.items()) {
        painter.save();
        if (p.clip) painter.setClipPath(*p.clip, Qt::IntersectClip);
        painter.setCompositionMode(p.blend == StagePrimitive::Blend::plusLighter ? QPainter::CompositionMode_Plus
                                                                                 : QPainter::CompositionMode_SourceOver);
        switch (p.kind) {
        case StagePrimitive::Kind::fill:
            painter.fillPath(p.path, p.brush);
            break;
        case StagePrimitive::Kind::stroke: {
            QPen pen(p.brush, p.width, Qt::SolidLine, p.cap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            if (!p.dash.isEmpty()) pen.setDashPattern(p.dash);
            painter.strokePath(p.path, pen);
            break;
        }
        case StagePrimitive::Kind::text: {
            font.setPointSizeF(p.pointSize);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(p.brush.color());
            const QFontMetricsF metrics(font);
            const double w = metrics.horizontalAdvance(p.text);
            painter.drawText(QPointF(p.anchor.x() - w / 2, p.anchor.y() + (metrics.ascent() - metrics.descent()) / 2),
                             p.text);
            break;
        }
        }
        painter.restore();
    }
}

}  // namespace lumora
