/*
 * Paints a canvas with its areas and turns mouse drags on it into area edits. A press starts a
 * drag through CanvasAreasRules, moves let the rules work out its rectangle, and the release turns
 * it into an ending that goes to the add or commit callback. Painting reads the same drag, so the
 * dragged area shows at its provisional rectangle while the view's copy of the canvas keeps the
 * old one. Mouse handling and painting both take their scale from canvasScale(), which keeps the
 * pointer and the picture in step.
 */
#include "ui/screens/editor/CanvasAreasView.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

namespace A = CanvasAreasRules;

// Canvas pixels to view points: at a scale of 0.25, an area of 200 x 80 at 100, 40 shows as 50 x
// 20 at 25, 10.
QRectF areasViewRect(const ScreenRect& r, double s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// Heights below 1 count as 16:9, so there is no division by zero.
double areasViewAspect(const ScreenSize& size) {
    return size.height < 1 ? 16.0 / 9.0 : double(size.width) / double(size.height);
}

}  // namespace

CanvasAreasView::CanvasAreasView(ScreenCanvas canvas, std::optional<QString> selected, std::vector<Sample> samples,
                                 Commit commit, Add add, Selected selectedChanged, QWidget* parent)
    : QWidget(parent),
      canvas(std::move(canvas)),
      selected_(std::move(selected)),
      samples(std::move(samples)),
      commit(std::move(commit)),
      add(std::move(add)),
      selectedChanged(std::move(selectedChanged)) {
    // sizeHint() reads the member canvas, already set by now; the plain name in this body is the
    // parameter, which has been moved from.
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
}

QSize CanvasAreasView::sizeHint() const {
    // At most 620 x 300, at the canvas's aspect.
    const double aspect = areasViewAspect(canvas.size);
    // A 1920 x 1080 canvas comes to 533 x 300, held by the height; 3840 x 1080 comes to 620 x 174,
    // held by the width. The floors of 40 and 20 below keep an extreme canvas visible at the cost
    // of its aspect.
    const double w = std::min(620.0, 300.0 * aspect);
    return {std::max(40, int(std::lround(w))), std::max(20, int(std::lround(w / aspect)))};
}

double CanvasAreasView::canvasScale() const {
    // The picture keeps the canvas's aspect inside the view.
    const double aspect = areasViewAspect(canvas.size);
    // Needed where the floors in sizeHint() broke the aspect: a 100 x 10000 canvas gets a 40 x 300
    // view, of which the picture fills 3 x 300.
    const double w = std::min(double(width()), double(height()) * aspect);
    const double h = std::min(double(height()), double(width()) / aspect);
    return A::scale(w, h, canvas.size);
}

void CanvasAreasView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = canvasScale();
    const bool dragsArea = drag_ && drag_->kind != A::Drag::Kind::draw;
    // While a drag runs, everything but the dragged area is drawn once and kept: a pointer move
    // paints the kept picture and one area.
    if (drag_) {
        const QString skip = dragsArea ? drag_->id : QString();
        const qreal dpr = devicePixelRatioF();
        // The kept picture is made again when there is none, when another area is left out, or
        // when the view's size or pixel ratio changed. At a ratio of 2, a 533 x 300 view keeps
        // 1066 x 600 pixels.
        if (cached_.isNull() || cachedSkip_ != skip || cached_.size() != size() * dpr) {
            cached_ = QPixmap(size() * dpr);
            cached_.setDevicePixelRatio(dpr);
            // A new pixmap's contents are undefined, and the areas need not cover all of it.
            cached_.fill(Qt::transparent);
            QPainter c(&cached_);
            c.setRenderHint(QPainter::Antialiasing);
            paintAreas(c, s, skip);
            cachedSkip_ = skip;
        }
        p.drawPixmap(0, 0, cached_);
        // The dragged area is painted over the others whatever its place in the list; after the
        // release the list's order holds again.
        if (dragsArea)
            for (const ScreenArea& area : canvas.areas)
                if (area.id == drag_->id) paintArea(p, area, s);
    } else {
        cached_ = QPixmap();
        paintAreas(p, s, QString());
    }
    // Painted afresh on both paths and never kept, as the rectangle being drawn changes with the
    // pointer.
    paintOverlay(p, s);
}

void CanvasAreasView::paintAreas(QPainter& p, double s, const QString& skip) const {
    const QRectF picture(0, 0, double(canvas.size.width) * s, double(canvas.size.height) * s);
    const ScreenColor& bg = canvas.background;
    p.fillRect(picture, QColor::fromRgbF(float(std::clamp(bg.r, 0.0, 1.0)), float(std::clamp(bg.g, 0.0, 1.0)),
                                         float(std::clamp(bg.b, 0.0, 1.0)), float(std::clamp(bg.a, 0.0, 1.0))));
    if (canvas.backdrop) {
        p.setFont(Fonts::system(10));
        p.setPen(Color::withOpacity(Qt::white, 0.25));
        p.drawText(picture.adjusted(0, 0, -6, -6), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Backdrop"));
    }
    // An empty skip leaves nothing out. Later areas paint over earlier ones.
    for (const ScreenArea& area : canvas.areas)
        if (skip.isEmpty() || area.id != skip) paintArea(p, area, s);
}

void CanvasAreasView::paintArea(QPainter& p, const ScreenArea& area, double s) const {
    const QRectF view = rect();
    {
        const bool isSelected = selected_ == area.id;
        // Until the drag has a rectangle, the area stays at its stored one.
        const bool dragged = drag_ && drag_->kind != A::Drag::Kind::draw && drag_->id == area.id && drag_->rect;
        const QRectF r = areasViewRect(dragged ? *drag_->rect : area.rect, s);
        // Far outside the view nothing is drawn, so a huge rectangle from a file costs no more.
        const QRectF shown = r.intersected(view.adjusted(-4, -4, 4, 4));
        p.setBrush(Qt::NoBrush);
        if (area.content == ScreenArea::Content::excluded) {
            p.save();
            // Keeps the hatch inside the area. The clip is undone before the outline, which would
            // otherwise lose its outer half.
            p.setClipRect(r);
            p.fillRect(shown, Color::withOpacity(Qt::black, 0.35));
            p.setPen(QPen(Color::withOpacity(Color::warning(), 0.4), 0.8));
            const std::vector<QLineF> lines = A::hatch(r, view);
            p.drawLines(lines.data(), int(lines.size()));
            p.restore();
            QPen pen(Color::withOpacity(Color::warning(), isSelected ? 1.0 : 0.8), isSelected ? 2 : 1, Qt::SolidLine,
                     Qt::FlatCap, Qt::MiterJoin);
            // Dashes count in pen widths: 4 on and 3 off for a plain area, 8 and 6 points for a
            // selected one.
            pen.setDashPattern({4, 3});
            p.setPen(pen);
            // Past four times the view's width or height, the outline follows the shown part
            // instead. Its cut edges lie 4 points outside the view, so they don't show as borders.
            p.drawRect(r.width() > view.width() * 4 || r.height() > view.height() * 4 ? shown : r);
        } else {
            p.fillRect(shown, Color::withOpacity(Color::accent(), isSelected ? 0.2 : 0.1));
            p.setPen(QPen(Color::withOpacity(Color::accent(), isSelected ? 1.0 : 0.75), isSelected ? 2 : 1));
            p.drawRect(r.width() > view.width() * 4 || r.height() > view.height() * 4 ? shown : r);
        }
        if (const std::optional<QString> label = A::label(area, r)) {
            p.save();
            p.setClipRect(r.adjusted(2, 0, -2, 0));
            p.setFont(Fonts::system(10, QFont::DemiBold));
            p.setPen(Color::withOpacity(Color::textPrimary(), 0.9));
            const QFontMetricsF m(p.font());
            // Text drawn at a point starts from its baseline, so the ascent is added to put its
            // top 4 points below the area's edge.
            p.drawText(QPointF(r.left() + 5, r.top() + 4 + m.ascent()), *label);
            p.restore();
        }
        if (isSelected) {
            p.setPen(QPen(Color::accent(), 1));
            p.setBrush(Color::textPrimary());
            for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
                p.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
        }
    }
}

void CanvasAreasView::paintOverlay(QPainter& p, double s) const {
    const QRectF picture(0, 0, double(canvas.size.width) * s, double(canvas.size.height) * s);
    if (drag_ && drag_->kind == A::Drag::Kind::draw && drag_->rect) {
        QPen pen(Color::textPrimary(), 1);
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(areasViewRect(*drag_->rect, s));
    }
    p.setFont(Fonts::system(8, QFont::DemiBold));
    for (const Sample& sample : samples) {
        const QPointF c(sample.x * s, sample.y * s);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(Qt::white, 0.9));
        p.drawEllipse(c, 3, 3);
        p.setPen(Color::withOpacity(Qt::white, 0.8));
        // A 40 x 16 box centred 9 points above the sample, so the number sits over its dot.
        p.drawText(QRectF(c.x() - 20, c.y() - 9 - 8, 40, 16), Qt::AlignCenter, QString::number(sample.number));
    }
    p.setPen(QPen(Color::fromHex(0x6A7C8E), 1));
    p.setBrush(Qt::NoBrush);
    // The half point in puts the 1-point line inside the picture's edge instead of across it.
    p.drawRect(picture.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setFont(Fonts::system(9));
    p.setPen(Color::textSecondary());
    const QFontMetricsF m(p.font());
    p.drawText(QPointF(4, picture.height() - 4 - m.descent()),
               QStringLiteral("%1\u00D7%2").arg(canvas.size.width).arg(canvas.size.height));
}

void CanvasAreasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    press = event->position();
    // The selection may change below, and the kept picture shows the selected area differently.
    cached_ = QPixmap();
    // begin() writes selected_ itself, so the old value is needed to tell whether to report a
    // change.
    const std::optional<QString> before = selected_;
    drag_ = A::begin(canvas, selected_, press, canvasScale());
    // The callback must leave this view alive: update() follows, and the drag goes on.
    if (selected_ != before && selectedChanged) selectedChanged(selected_);
    update();
}

void CanvasAreasView::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_) return;
    A::update(*drag_, canvas, event->position(), canvasScale());
    update();
}

void CanvasAreasView::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_ || event->button() != Qt::LeftButton) return;
    // The drag is copied and cleared first, so the callbacks find no drag running. The canvas copy
    // isn't changed: a committed area shows at its new place once the owner builds a view from the
    // changed canvas.
    const A::Drag finished = *drag_;
    drag_.reset();
    update();
    const A::Ending ending = A::end(finished, event->position() - press);
    // The call may rebuild the sheet around this view: nothing of it is touched afterwards.
    if (ending.kind == A::Ending::Kind::add && add) add(ending.rect);
    else if (ending.kind == A::Ending::Kind::commit && commit) commit(ending.id, ending.rect);
}

}  // namespace lumora
