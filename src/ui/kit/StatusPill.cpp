/*
 * Measures and paints a status pill: a tinted capsule holding a dot or symbol and then the text,
 * all in the level's colour. StatusPillDrawing needs no widget, so any painter can draw a face
 * with it. StatusPill keeps one face and uses the same functions for its size hint and painting,
 * which keeps measure and drawing in step.
 */
#include "ui/kit/StatusPill.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {
constexpr double kPillDot = 8.75;
constexpr double kPillSymbol = 13.75;
constexpr double kPillSpacing = 6;
constexpr double kPillInsetX = 9;
constexpr double kPillInsetY = 4;

QFont pillTextFont() { return Fonts::system(15, QFont::DemiBold); }

double pillMarkWidth(const StatusPillFace& face) { return face.symbol ? kPillSymbol : kPillDot; }
}  // namespace

// A symbol face with text 50.2 wide needs 18 + 13.75 + 6 + 50.2 = 87.95, rounded up to 88 so the
// text is not cut.
QSize StatusPillDrawing::size(const StatusPillFace& face) {
    const QFontMetricsF fm(pillTextFont());
    const double w = kPillInsetX * 2 + pillMarkWidth(face) + kPillSpacing + fm.horizontalAdvance(face.text);
    // The symbol's height counts for dot faces too, so switching between dot and symbol leaves the
    // height unchanged.
    const double h = kPillInsetY * 2 + std::max(fm.height(), kPillSymbol);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void StatusPillDrawing::paint(QPainter& p, const QRectF& rect, const StatusPillFace& face) {
    const QColor level = statusColor(face.status);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = rect.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(level, 0.16));
    p.drawRoundedRect(rect, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Color::withOpacity(level, 0.28), 1));
    // Moved in by half the 1-wide pen, so the outline stays inside the rectangle.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // A pill held wider than its face (the output switch keeps its widest) has it in the middle.
    double x = rect.left() + kPillInsetX + std::max(0.0, (rect.width() - size(face).width()) / 2);
    const double cy = rect.center().y();
    if (face.symbol) {
        // The pixmap needs a whole size, 14, while the spacing goes on using 13.75.
        const int px = int(std::round(kPillSymbol));
        p.drawPixmap(QPointF(x, cy - px / 2.0), Icons::pixmap(*face.symbol, level, px));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(level);
        p.drawEllipse(QPointF(x + kPillDot / 2, cy), kPillDot / 2, kPillDot / 2);
    }
    x += pillMarkWidth(face) + kPillSpacing;
    p.setFont(pillTextFont());
    p.setPen(level);
    p.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               face.text);
    p.restore();
}

StatusPill::StatusPill(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setFace(const StatusPillFace& face) {
    // An unchanged face causes no new layout or repaint, so setFace can be called on every status
    // update.
    if (face == face_) return;
    face_ = face;
    // The size hint depends on the face, and the layout asks for it again only when told.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const { return StatusPillDrawing::size(face_); }

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    StatusPillDrawing::paint(p, QRectF(rect()), face_);
}

}  // namespace lumora
