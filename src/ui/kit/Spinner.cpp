/*
 * Draws an arc whose angle advances on a timer; the show and hide events start and stop that
 * timer, and each tick asks for a repaint.
 */
#include "ui/kit/Spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include "ui/kit/Palette.h"

namespace lumora {

Spinner::Spinner(int side, QWidget* parent) : QWidget(parent), side(side) { setFixedSize(side, side); }

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer.start(80, this);
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer.stop();
}

void Spinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer.timerId()) return QWidget::timerEvent(event);
    // Twelve steps of 80 ms make one round in 0.96 s.
    turn = (turn + 1) % 12;
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = side >= small ? 2 : 1.5;
    QPen stroke(Color::textSecondary(), pen);
    stroke.setCapStyle(Qt::RoundCap);
    p.setPen(stroke);
    const double inset = pen;
    // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus turns it
    // clockwise, so turn 1 starts at -480, or -30°.
    p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -turn * 30 * 16, 270 * 16);
}

}  // namespace lumora
