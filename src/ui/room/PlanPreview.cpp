/*
 * Shows a stage from above as a small dark card, with the room, the deck and their measured
 * lengths. The layout is worked out apart from the widget, as positions and finished texts, so it
 * can be compared without painting. The widget keeps a copy of the stage and works the layout out
 * afresh at each paint, which is how it follows a resize.
 */
#include "ui/room/PlanPreview.h"

#include <QPainter>
#include <QPainterPath>

#include "model/geometry/PlanMap.h"
#include "model/geometry/StageGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/room/PlanCanvasMarks.h"

namespace lumora {

namespace {

std::vector<PlanPoint> previewPlanPoints(const std::vector<Vec3>& corners) {
    std::vector<PlanPoint> out;
    out.reserve(corners.size());
    // Seen from above: z becomes the plan's y, and the height is dropped.
    for (const Vec3& v : corners) out.push_back({v.x, v.z});
    return out;
}

QPainterPath previewPath(const std::vector<QPointF>& pts) {
    QPainterPath path;
    if (pts.empty()) return path;
    path.moveTo(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
    path.closeSubpath();
    return path;
}

}  // namespace

std::optional<PlanPreviewLayout> planPreviewLayout(const Stage& stage, LengthUnit units, QSizeF size) {
    const std::vector<PlanPoint> room = previewPlanPoints(roomCorners(stage));
    const std::vector<PlanPoint> deck = previewPlanPoints(deckOutline(stage));
    // One box round both outlines gives them one map, so room and deck keep their true scale and
    // position to each other.
    std::vector<PlanPoint> all = room;
    all.insert(all.end(), deck.begin(), deck.end());
    const std::optional<PlanBounds> box = PlanBounds::of(all);
    if (!box) return std::nullopt;
    const PlanMap map{*box, size, 72};
    PlanPreviewLayout out;
    out.room = map.points(room);
    out.deck = map.points(deck);
    // Without a room these texts stay empty, which paintEvent takes as the sign to skip them.
    if (const auto r = PlanBounds::of(room)) {
        out.roomWidth = planLengthText(r->maxX - r->minX, units);
        const QPointF top = map.point({(r->minX + r->maxX) / 2, r->minY});
        out.roomWidthAt = top - QPointF(0, 10);
        out.roomLength = planLengthText(r->maxY - r->minY, units);
        out.roomLengthAt = map.point({r->maxX, (r->minY + r->maxY) / 2}) + QPointF(8, 0);
    }
    if (const auto d = PlanBounds::of(deck)) {
        out.stageSize = QStringLiteral("Stage ") + planLengthText(d->maxX - d->minX, units) + QStringLiteral(" × ") +
                        planLengthText(d->maxY - d->minY, units);
        // The middle of the deck's box, not of its area, so on an L-shaped deck the text can lie
        // off the deck.
        out.stageSizeAt = map.point({(d->minX + d->maxX) / 2, (d->minY + d->maxY) / 2});
    }
    return out;
}

PlanPreview::PlanPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("planPreview"));
    setMinimumSize(240, 200);
}

void PlanPreview::setStage(const Stage& stage, LengthUnit units) {
    stage_ = stage;
    units_ = units;
    update();
}

void PlanPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(card, QColor(0x15, 0x20, 0x2A));
    const std::optional<PlanPreviewLayout> layout = planPreviewLayout(stage_, units_, QSizeF(size()));
    // With nothing to measure, the empty card is the whole picture.
    if (!layout) return;
    const QPainterPath room = previewPath(layout->room);
    p.fillPath(room, QColor(0x07, 0x0C, 0x11));
    p.strokePath(room, QPen(QColor(0x2E, 0x41, 0x52), 1.5));
    const QPainterPath deck = previewPath(layout->deck);
    p.fillPath(deck, QColor(0x11, 0x1A, 0x23));
    p.strokePath(deck, QPen(QColor(0x22, 0xD3, 0xEE), 1.5));
    const auto text = [&p](const QString& t, QPointF at, bool centred) {
        const QFontMetricsF fm(p.font());
        const double x = centred ? at.x() - fm.horizontalAdvance(t) / 2 : at.x();
        // drawText takes the baseline, so the text is lowered to centre it on the point: with
        // ascent 12 and descent 4 the baseline lies 4 below it.
        p.drawText(QPointF(x, at.y() + (fm.ascent() - fm.descent()) / 2), t);
    };
    p.setFont(Fonts::monospacedDigits(13.75));
    p.setPen(QColor(0x98, 0xA6, 0xB3));
    if (!layout->roomWidth.isEmpty()) {
        text(layout->roomWidth, layout->roomWidthAt, true);
        text(layout->roomLength, layout->roomLengthAt, false);
    }
    if (!layout->stageSize.isEmpty()) {
        p.setFont(Fonts::monospacedDigits(12.5));
        p.setPen(QColor(0x22, 0xD3, 0xEE));
        text(layout->stageSize, layout->stageSizeAt, true);
    }
}

}  // namespace lumora
