/*
 * Draws a picture with its crop on top and lets the mouse drag the crop's four handles. Painting,
 * hit testing and dragging work out the picture's rectangle afresh from the image and the widget's
 * size, so they stay in step after a resize. A press picks a handle, moves change the edges
 * through cropDraggedTo and emit cropEdited, and a release ends the drag.
 */
#include "ui/media/CropPicture.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "ui/kit/Palette.h"

namespace lumora {

using cliptrim::CropHandle;

namespace {

constexpr CropHandle cropHandles[] = {CropHandle::top, CropHandle::bottom, CropHandle::left, CropHandle::right};

}  // namespace

// Tracking delivers moves with no button held, which the cursor change over the handles needs.
CropPicture::CropPicture(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CropPicture::setImage(const QImage& i) {
    image = i;
    update();
}

// Emits nothing, so the owner can pass an edited crop back without starting a loop.
void CropPicture::setCrop(const CropEdges& crop) {
    edges = crop;
    update();
}

void CropPicture::setFileSize(qint64 width, qint64 height) {
    fileWidth = width;
    fileHeight = height;
}

QRectF CropPicture::picture() const { return cliptrim::pictureRect(image.width(), image.height(), QRectF(rect())); }

QRectF CropPicture::handleRect(CropHandle handle) const {
    const QRectF c = cliptrim::cropRect(picture(), edges);
    const bool across = handle == CropHandle::top || handle == CropHandle::bottom;
    const QSizeF size = across ? QSizeF(44, 8) : QSizeF(8, 44);
    QPointF centre;
    switch (handle) {
    case CropHandle::top: centre = {c.center().x(), c.top()}; break;
    case CropHandle::bottom: centre = {c.center().x(), c.bottom()}; break;
    case CropHandle::left: centre = {c.left(), c.center().y()}; break;
    case CropHandle::right: centre = {c.right(), c.center().y()}; break;
    }
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// Where handles overlap in a small crop, the first in cropHandles wins, so top comes before left.
std::optional<CropHandle> CropPicture::handleAt(QPointF p) const {
    // A few points of slack around each handle: they are small targets for a finger on a trackpad.
    for (const CropHandle h : cropHandles)
        if (handleRect(h).adjusted(-4, -4, 4, 4).contains(p)) return h;
    return std::nullopt;
}

void CropPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF pic = picture();
    const QRectF c = cliptrim::cropRect(pic, edges);
    if (!image.isNull()) p.drawImage(pic, image);
    // Under the odd-even rule the crop, covered by both rectangles, stays clear while the rest of
    // the picture darkens.
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(pic);
    shade.addRect(c);
    p.fillPath(shade, QColor(0, 0, 0, 153));
    p.setPen(QPen(Color::accent(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(c);
    p.setPen(QPen(QColor(0, 0, 0, 128), 1));
    p.setBrush(Color::accent());
    for (const CropHandle h : cropHandles) {
        const QRectF r = handleRect(h);
        const double radius = std::min(r.width(), r.height()) / 2;
        p.drawRoundedRect(r, radius, radius);
    }
}

void CropPicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging = handleAt(event->position());
    // Handling the press as a move takes the edge to the pointer at once, or just sets the cursor
    // when no handle was hit.
    mouseMoveEvent(event);
}

void CropPicture::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging) {
        const auto over = handleAt(event->position());
        setCursor(!over ? Qt::ArrowCursor
                        : (*over == CropHandle::top || *over == CropHandle::bottom ? Qt::SizeVerCursor : Qt::SizeHorCursor));
        return;
    }
    const CropEdges moved = cliptrim::cropDraggedTo(edges, *dragging, event->position(), picture(), fileWidth, fileHeight);
    // Moves that give the same edges, such as within one file pixel or beyond the limit, emit
    // nothing.
    if (moved == edges) return;
    edges = moved;
    update();
    emit cropEdited(edges);
}

void CropPicture::mouseReleaseEvent(QMouseEvent*) { dragging.reset(); }

bool CropPicture::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto over = handleAt(help->pos())) QToolTip::showText(help->globalPos(), cliptrim::handleHelp(*over), this);
        else QToolTip::hideText();
        // The event counts as handled even off the handles, so QWidget's own tooltip handling does
        // not run.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace lumora
