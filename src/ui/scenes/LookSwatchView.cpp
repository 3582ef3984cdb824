/*
 * Paints a list of colours as one gradient in a fixed-size rounded shape, left to right for a
 * capsule and top to bottom for a bar.
 */
#include "ui/scenes/LookSwatchView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lumora {

LookSwatchView::LookSwatchView(std::vector<QColor> colours, Shape shape, QSize size, QWidget* parent)
    : QWidget(parent), colours_(std::move(colours)), shape_(shape) {
    setFixedSize(size);
}

void LookSwatchView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient g = shape_ == Shape::capsule ? QLinearGradient(r.topLeft(), r.topRight())
                                                 : QLinearGradient(r.topLeft(), r.bottomLeft());
    // One colour fills both ends, since the spacing below would divide by zero.
    if (colours_.size() == 1) {
        g.setColorAt(0, colours_.front());
        g.setColorAt(1, colours_.front());
    } else {
        // Spread evenly from 0 to 1: three colours land at 0, 0.5 and 1.
        for (size_t i = 0; i < colours_.size(); ++i) g.setColorAt(double(i) / double(colours_.size() - 1), colours_[i]);
    }
    const double radius = shape_ == Shape::capsule ? r.height() / 2 : 3;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
}

}  // namespace lumora
