/*
 * Draws a clip's frames as a strip with two trim handles and a playhead, and turns left-button
 * drags into signals. Painting and pressing work out the same layout from the same fields, so a
 * handle is caught where it is drawn. A press picks the kind of drag, moves pass through dragTo,
 * and a release ends it. Scrubbing only reports a time, and the playhead moves when setPlayhead is
 * called; a handle drag updates the trim here before reporting it.
 */
#include "ui/media/TrimTimeline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Palette.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

TrimTimeline::TrimTimeline(QWidget* parent) : QWidget(parent) {
    setToolTip(QStringLiteral("Drag to see a frame; drag the bright edges to move where it starts and ends"));
    setMinimumHeight(40);
}

void TrimTimeline::setGrid(const FrameGrid& g) {
    grid = g;
    update();
}

void TrimTimeline::setStrip(const QList<QImage>& s) {
    strip = s;
    update();
}

void TrimTimeline::setTrim(const ScreenVideoTrim& t) {
    trim = t;
    update();
}

void TrimTimeline::setPlayhead(double seconds) {
    playhead = seconds;
    update();
}

void TrimTimeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const cliptrim::TimelineLayout l = cliptrim::timelineLayout(grid, trim, playhead, width());
    const double h = height();
    // The playhead stands 4 out above and below the strip.
    const QRectF strip4(0, 4, l.width, h - 8);
    QPainterPath clip;
    clip.addRoundedRect(strip4, 6, 6);
    // The rounded clip holds for the frames, shading and border only. It is lifted by the restore
    // below so the playhead can use the full height and the handles can reach past the strip's
    // ends.
    p.save();
    p.setClipPath(clip);
    p.fillRect(strip4, Color::raised());
    if (!strip.isEmpty()) {
        const double cell = l.width / double(strip.size());
        for (int i = 0; i < strip.size(); ++i) {
            const QRectF target(i * cell, strip4.top(), cell, strip4.height());
            const QImage& image = strip[i];
            // A missing frame leaves the raised background showing, and skipping it avoids
            // dividing by a zero width below.
            if (image.isNull()) continue;
            // Aspect fill, clipped to its cell.
            const double scale = std::max(target.width() / image.width(), target.height() / image.height());
            const QSizeF size(target.width() / scale, target.height() / scale);
            const QRectF source((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(),
                                size.height());
            p.drawImage(target, image, source);
        }
    }
    p.fillRect(QRectF(0, strip4.top(), l.leftShade(), strip4.height()), QColor(0, 0, 0, 166));
    p.fillRect(QRectF(l.endX, strip4.top(), l.rightShade(), strip4.height()), QColor(0, 0, 0, 166));
    p.setPen(QPen(Color::accent(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(l.startX, strip4.top(), l.borderWidth(), strip4.height()));
    p.restore();
    p.fillRect(QRectF(l.playheadX, 0, 2, h), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::accent());
    p.drawRoundedRect(QRectF(l.startX - 4, strip4.top(), 8, strip4.height()), 2, 2);
    p.drawRoundedRect(QRectF(l.endX - 4, strip4.top(), 8, strip4.height()), 2, 2);
}

void TrimTimeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const cliptrim::TimelineLayout l = cliptrim::timelineLayout(grid, trim, playhead, width());
    const double x = event->position().x();
    // The end handle wins where the two meet, so a part of one frame can still be lengthened.
    if (std::abs(x - l.endX) <= 5) drag = Drag::end;
    else if (std::abs(x - l.startX) <= 5) drag = Drag::start;
    else drag = Drag::scrub;
    // The press itself already acts, so a click without any movement scrubs to that point.
    dragTo(x);
}

void TrimTimeline::mouseMoveEvent(QMouseEvent* event) {
    if (drag != Drag::none) dragTo(event->position().x());
}

void TrimTimeline::mouseReleaseEvent(QMouseEvent*) { drag = Drag::none; }

void TrimTimeline::dragTo(double x) {
    const double t = cliptrim::timeAt(x, width(), grid.length());
    std::optional<ScreenVideoTrim> moved;
    switch (drag) {
    case Drag::none: return;
    case Drag::scrub: emit playheadDragged(t); return;
    case Drag::start: moved = cliptrim::trimWithStartAt(grid, trim, t); break;
    case Drag::end: moved = cliptrim::trimWithEndAt(grid, trim, t); break;
    }
    // Nothing is repainted or reported when the helper gives no trim or the same one, so small
    // moves that leave the trim unchanged stay quiet.
    if (!moved || *moved == trim) return;
    // Stored before the signal, so a directly connected slot that answers with setTrim has the
    // last word.
    trim = *moved;
    update();
    emit trimEdited(trim);
}

}  // namespace lumora
