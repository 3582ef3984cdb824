/*
 * Lays out and paints the frame common to quiet buttons: the subclass supplies the face's size and
 * drawing, and quietLook turns the button's state into dimming and a focus ring.
 */
#include "ui/kit/QuietButton.h"

#include <QPainter>

#include "ui/kit/Palette.h"

namespace lumora {

QuietLook quietLook(bool enabled, bool pressed, bool focused) {
    return {!enabled ? 0.5 : pressed ? 0.75 : 1.0, focused ? 0.55 : 0.0};
}

QuietButton::QuietButton(double cornerRadius, QWidget* parent) : QAbstractButton(parent), cornerRadius_(cornerRadius) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

// Room on both sides: a 20 × 20 face asks for 24 × 24.
QSize QuietButton::sizeHint() const { return faceSize() + QSize(2 * kRingRoom, 2 * kRingRoom); }

void QuietButton::paintEvent(QPaintEvent*) {
    const QuietLook look = quietLook(isEnabled(), isDown(), hasFocus());
    const QRectF face = QRectF(rect()).adjusted(kRingRoom, kRingRoom, -kRingRoom, -kRingRoom);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(look.labelOpacity);
    paintFace(p, face);
    // Back to full opacity, so the face's dimming does not also weaken the ring.
    p.setOpacity(1);
    if (look.ringOpacity > 0) {
        const double r = cornerRadius_ + kRingRoom;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Color::withOpacity(Color::accent(), look.ringOpacity), 1.2));
        // Half the 1.2 pen, keeping the whole stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), r, r);
    }
}

}  // namespace lumora
