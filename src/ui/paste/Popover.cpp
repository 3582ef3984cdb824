#include "ui/paste/Popover.h"

#include <algorithm>

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/kit/Palette.h"

namespace lumora {

Popover::Popover(QWidget* content, QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    // Only the window colour: the content inherits the palette, and a text colour set here for the
    // edge would dim its text and the arrows of its spin boxes to the edge's colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
}

void Popover::showUnderAnchor() {
    adjustSize();
    QPoint at = anchor_->mapToGlobal(QPoint(anchor_->width() / 2 - width() / 2, anchor_->height() + 4));
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(at);
    show();
}

void Popover::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(Color::hairline());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Popover::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    emit closed();
}

}  // namespace lumora
