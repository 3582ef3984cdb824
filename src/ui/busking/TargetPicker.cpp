/*
 * Shows the possible targets in a combo box and reports the operator's pick. The list and the box
 * are rebuilt together from the show, the current target and the selection flag, whenever one of
 * these changes. A pick updates the picker first and then calls the owner.
 */
#include "ui/busking/TargetPicker.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "store/ShowStore.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/kit/Palette.h"

namespace lumora {

TargetPicker::TargetPicker(ShowStore* store, BuskTarget target, bool allowSelection, bool compact, QWidget* parent)
    : QWidget(parent), store(store), target_(std::move(target)), allowSelection(allowSelection), combo_(new QComboBox(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (!compact) row->addWidget(buskview::label(QStringLiteral("On"), 13.75, Color::textPrimary(), this));
    combo_->setAccessibleName(QStringLiteral("On"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(8);
    row->addWidget(combo_, 1);
    refill();
    // `activated` fires for the operator's picks only, so refilling the box never calls `chosen`.
    connect(combo_, &QComboBox::activated, this, [this] {
        const std::optional<BuskTarget> picked = buskview::comboValue(combo_, items_);
        // No value, or the target already set, is no change and must not reach the owner.
        if (!picked || *picked == target_) return;
        target_ = *picked;
        if (chosen) chosen(target_);
    });
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refill();
    });
}

void TargetPicker::setTarget(BuskTarget target) {
    target_ = std::move(target);
    refill();
}

void TargetPicker::setAllowSelection(bool allow) {
    allowSelection = allow;
    refill();
}

void TargetPicker::refill() {
    // The items come first: a pick is looked up in this list, so it must match what the box shows.
    items_ = buskview::targetItems(*store, target_, allowSelection);
    buskview::fillCombo(combo_, items_, target_);
}

}  // namespace lumora
