/*
 * Shows the title, Save and Discard of a ChangesBarModel built from the store, on a rounded amber
 * panel. refresh replaces the held model and the texts taken from it, and the buttons run the
 * actions of that model. Nothing here listens to the store, so the bar stays as it was until
 * refresh is called again. The store is used through a plain pointer and must outlive the bar.
 */
#include "ui/scenes/ChangesBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/SceneMenuBuilder.h"
#include "ui/scenes/ChangedDot.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

ChangesBar::ChangesBar(ShowStore* store, ChangesBarModel::SaveAs saveAs, ChangesBarModel::SaveAs savePresetAs,
                       QWidget* parent)
    : QWidget(parent), store_(store), saveAs_(std::move(saveAs)), savePresetAs_(std::move(savePresetAs)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new ChangedDot(QString(), this, 7), 0, Qt::AlignVCenter);
    title_ = Kit::text(QString(), Fonts::system(13, QFont::DemiBold), ScenesColor::text(), this);
    header->addWidget(title_);
    header->addStretch(1);
    menu_ = new QToolButton(this);
    menu_->setAutoRaise(true);
    menu_->setIcon(QIcon(Icons::pixmap(QStringLiteral("ellipsis.circle"), ScenesColor::secondary(), 32)));
    menu_->setIconSize(QSize(16, 16));
    menu_->setToolTip(QStringLiteral("Save somewhere else"));
    menu_->setPopupMode(QToolButton::InstantPopup);
    menu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menu_->setMenu(new QMenu(menu_));
    // Filled on opening from a newly built model, not from the one held, so the entries match the
    // store at that moment even when the bar has not been refreshed. Without the clear, each
    // opening would add the entries again.
    connect(menu_->menu(), &QMenu::aboutToShow, this, [this] {
        menu_->menu()->clear();
        fillSceneMenu(menu_->menu(), ChangesBarModel::build(*store_, saveAs_, savePresetAs_).menu);
    });
    header->addWidget(menu_);
    column->addLayout(header);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    save_ = new QPushButton(this);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Kit::setTint(save_, Color::withOpacity(ScenesColor::amber(), 0.85), QColor(0x15, 0x20, 0x2A));
    discard_ = new QPushButton(QStringLiteral("Discard"), this);
    buttons->addWidget(save_, 1);
    buttons->addWidget(discard_);
    column->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, [this] {
        // Run from a copy: saving may lead to a refresh, which replaces the model and would
        // destroy the function while it is still running. An empty action does nothing.
        const auto save = model_.save;
        if (save) save();
    });
    connect(discard_, &QPushButton::clicked, this, [this] {
        // Copied out for the same reason as the save action.
        const auto discard = model_.discard;
        if (discard) discard();
    });
    // Comes last because it writes to the title and both buttons, which have to exist by then;
    // until it runs, the title and Save have no text.
    refresh();
}

void ChangesBar::refresh() {
    model_ = ChangesBarModel::build(*store_, saveAs_, savePresetAs_);
    title_->setText(model_.title);
    save_->setText(model_.saveLabel);
    save_->setToolTip(model_.saveTooltip);
    // Discard is hidden in the unsaved mode and comes back when a later refresh finds another
    // mode.
    discard_->setVisible(model_.mode != ChangesBarModel::Mode::unsaved);
    discard_->setToolTip(model_.discardTooltip);
}

void ChangesBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The outline is one pixel wide and centred on its path, so half a pixel of inset puts it on
    // whole pixels: in a bar 200 wide the edges lie at 0.5 and 199.5 and cover the first and last
    // columns, neither clipped nor blurred.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, Color::withOpacity(ScenesColor::amber(), 0.08));
    p.setPen(QPen(Color::withOpacity(ScenesColor::amber(), 0.35), 1));
    p.drawPath(path);
}

}  // namespace lumora
