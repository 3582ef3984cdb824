/*
 * Builds a card's frame once, in the constructor: a header row of symbol and title above an empty
 * column. Callers add their content to that column through body(), so it stays between the header
 * and the closing stretch.
 */
#include "ui/busking/BuskCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/busking/BuskWidgets.h"

namespace lumora {

BuskCard::BuskCard(const QString& title, const QString& symbol, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("buskCard"));
    setAccessibleName(title);
    // The selector names this object, so the border and background do not spread to the child
    // widgets.
    setStyleSheet(QStringLiteral("QFrame#buskCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(Color::panel().name(), Color::hairline().name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(buskview::symbol(symbol, Color::textSecondary(), 16, this));
    head->addWidget(buskview::text(title, Fonts::system(15, QFont::DemiBold), Color::textSecondary(), this));
    head->addStretch(1);
    column->addLayout(head);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    // The outer layout takes ownership of the body layout; body_ only points to it.
    column->addLayout(body_);
    column->addStretch(1);  // given more height than it needs, the card keeps its content at the top
}

}  // namespace lumora
