#include "ui/paste/Popover.h"

#include <algorithm>

#include <QScreen>
#include <QVBoxLayout>

#include "ui/kit/Palette.h"

namespace lumora {

Popover::Popover(QWidget* content, QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    pal.setColor(QPalette::WindowText, Color::hairline());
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

void Popover::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    emit closed();
}

}  // namespace lumora
