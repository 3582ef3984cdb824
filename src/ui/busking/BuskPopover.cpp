/*
 * A framed popup that is filled through its layout and then placed against an anchor widget in
 * screen coordinates.
 */
#include "ui/busking/BuskPopover.h"

#include <QVBoxLayout>

#include "ui/kit/Palette.h"

namespace lumora {

BuskPopover::BuskPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("buskPopover"));
    // Closing deletes the popover, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QFrame#buskPopover { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(Color::panel().name(), Color::hairline().name()));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(14, 14, 14, 14);
    body_->setSpacing(8);
}

void BuskPopover::showBelow(QWidget* anchor) {
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    show();
}

void BuskPopover::showBeside(QWidget* anchor) {
    // Sized first, because the centring below reads height(): a 200 px popover beside a 40 px
    // anchor starts at -100 + 20 = -80, level with its middle.
    adjustSize();
    move(anchor->mapToGlobal(QPoint(anchor->width() + 4, -height() / 2 + anchor->height() / 2)));
    show();
}

void BuskPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

}  // namespace lumora
