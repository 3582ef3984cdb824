/*
 * Two linked pickers: one chooses a fixture type and a wheel, the other puts a slot combo after
 * it. Each keeps its choice in members, rebuilds its combos from the show, and calls back after a
 * pick once its own state is up to date. The slot picker listens to the wheel picker inside it, so
 * a wheel change passes through it before it reaches the owner.
 */
#include "ui/busking/WheelPickers.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "store/ShowStore.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/kit/Palette.h"

namespace lumora {

WheelPicker::WheelPicker(ShowStore* store, QString profileID, QString channel, QWidget* parent)
    : QWidget(parent), store(store), profileID_(std::move(profileID)), channel_(std::move(channel)),
      fixtures(new QComboBox(this)), wheels(new QComboBox(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(buskview::label(QStringLiteral("Fixture"), 13.75, Color::textPrimary(), this));
    fixtures->setFixedWidth(170);
    fixtures->setAccessibleName(QStringLiteral("Fixture"));
    row->addWidget(fixtures);
    row->addWidget(buskview::label(QStringLiteral("Wheel"), 13.75, Color::textPrimary(), this));
    wheels->setFixedWidth(130);
    wheels->setAccessibleName(QStringLiteral("Wheel"));
    row->addWidget(wheels);
    // Settling comes before the first fill, so that the combos show the settled choice. No
    // callback can be set yet, so an owner that needs the result reads profileID() and channel()
    // after construction.
    buskview::settleWheelChoice(*store, profileID_, channel_);
    refill();
    connect(fixtures, &QComboBox::activated, this, [this] {
        const std::optional<QString> picked = buskview::comboValue(fixtures, fixtureItems);
        if (!picked || *picked == profileID_) return;
        profileID_ = *picked;
        // The old channel was chosen on the old type, so the new type's default replaces it before
        // the wheel list is rebuilt.
        channel_ = buskview::defaultWheelChannel(*this->store, profileID_);
        refill();
        // `changed` runs before `channelChosen`, so the owner already has the new pair when the
        // second call comes.
        if (changed) changed(profileID_, channel_);
        if (channelChosen) channelChosen();
    });
    connect(wheels, &QComboBox::activated, this, [this] {
        const std::optional<QString> picked = buskview::comboValue(wheels, wheelItems);
        if (!picked || *picked == channel_) return;
        channel_ = *picked;
        refill();
        if (changed) changed(profileID_, channel_);
        if (channelChosen) channelChosen();
    });
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refill();
    });
}

// Both lists are built around the current choice, and the wheel list depends on the type, so both
// members must be set before this runs.
void WheelPicker::refill() {
    fixtureItems = buskview::wheelProfileItems(*store, profileID_);
    buskview::fillCombo(fixtures, fixtureItems, profileID_);
    wheelItems = buskview::wheelChannelItems(*store, profileID_, channel_);
    buskview::fillCombo(wheels, wheelItems, channel_);
}

PickPicker::PickPicker(ShowStore* store, QString profileID, QString channel, int value, QWidget* parent)
    : QWidget(parent), store(store), wheel_(new WheelPicker(store, std::move(profileID), std::move(channel), this)),
      value_(value), slotPicker(new QComboBox(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(wheel_);
    row->addWidget(buskview::label(QStringLiteral("Slot"), 13.75, Color::textPrimary(), this));
    slotPicker->setFixedWidth(170);
    slotPicker->setAccessibleName(QStringLiteral("Slot"));
    row->addWidget(slotPicker);
    refill();
    // This takes the inner picker's only `changed` slot. Setting wheel()->changed from outside
    // would cut this link, and the slot list would no longer follow the wheel; `channelChosen` is
    // left free.
    wheel_->changed = [this](const QString&, const QString&) {
        // The slot is dropped before the refill. With value 40 chosen, another wheel gives −1, and
        // the owner gets the new wheel with −1.
        value_ = -1;
        refill();
        if (changed) changed(wheel_->profileID(), wheel_->channel(), value_);
    };
    connect(slotPicker, &QComboBox::activated, this, [this] {
        const std::optional<int> picked = buskview::comboValue(slotPicker, slotItems);
        if (!picked || *picked == value_) return;
        value_ = *picked;
        refill();
        if (changed) changed(wheel_->profileID(), wheel_->channel(), value_);
    });
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refill();
    });
}

void PickPicker::refill() {
    // The wheel is read from the inner picker each time and not copied here, so the slots follow
    // its current choice.
    slotItems = buskview::slotItems(*store, wheel_->profileID(), wheel_->channel(), value_);
    buskview::fillCombo(slotPicker, slotItems, value_);
}

}  // namespace lumora
