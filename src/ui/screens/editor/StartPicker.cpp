/*
 * Lays out a centred column of clickable cards, one for each template the rules offer, between a
 * heading and a closing note. A click hands the card's template to the callback; the picker itself
 * changes nothing else and keeps only the card pointers, in the order offered. Titles,
 * descriptions and symbols come from ScreensEditorRules, so a template added to that list gets its
 * card without a change here.
 */
#include "ui/screens/editor/StartPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/ScreensEditorRules.h"

namespace lumora {

namespace {

constexpr int kCardWidth = 560;

}  // namespace

StartPicker::StartPicker(std::function<void(ScreenTemplate)> pick, QWidget* parent) : QWidget(parent) {
    namespace R = ScreensEditorRules;
    // Equal stretches above, below, left and right share the spare space, which keeps the column
    // in the middle at any window size.
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* centred = new QHBoxLayout;
    outer->addLayout(centred);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    centred->addStretch(1);
    centred->addLayout(column);
    centred->addStretch(1);

    column->addWidget(EditorParts::text(R::kStartFrom, 16.25, QFont::DemiBold, Color::textPrimary(), this));
    for (ScreenTemplate t : R::templates()) {
        auto* card = new FaceButton(10, Color::panel(), Color::hairline(), this);
        card->setAccessibleName(R::templateTitle(t));
        card->setFixedWidth(kCardWidth);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* slot = new QWidget(card);
        // A fixed slot makes the titles line up even when the symbols differ in width.
        slot->setFixedWidth(30);
        auto* slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slotRow->addWidget(EditorParts::symbol(R::templateSymbol(t), Color::accent(), 22, slot), 0, Qt::AlignHCenter);
        row->addWidget(slot, 0, Qt::AlignTop);
        auto* texts = new QWidget(card);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(3);
        textColumn->addWidget(EditorParts::text(R::templateTitle(t), 16.25, QFont::DemiBold, Color::textPrimary(), texts));
        auto* description =
            EditorParts::text(R::templateDescription(t), 13.75, QFont::Normal, Color::textSecondary(), texts);
        description->setWordWrap(true);
        textColumn->addWidget(description);
        row->addWidget(texts, 1, Qt::AlignTop);
        // `pick` is copied into each connection, since the constructor's parameter is gone when a
        // click comes. Calling an empty std::function throws, hence the test.
        connect(card, &QAbstractButton::clicked, this, [pick, t] {
            if (pick) pick(t);
        });
        column->addWidget(card);
        cards_.push_back(card);
    }
    column->addWidget(EditorParts::text(R::kEitherWay, 13.75, QFont::Normal, Color::textSecondary(), this));
}

}  // namespace lumora
