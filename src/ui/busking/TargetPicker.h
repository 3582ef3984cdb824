#pragma once

#include <functional>

#include <QWidget>

#include "model/busking/BuskTarget.h"
#include "ui/busking/PickerItems.h"

class QComboBox;

namespace lumora {

class ShowStore;

// The pop-up of what a mapping acts on. It only reads the show: `chosen` hands the owner the new
// target, and the owner writes it.
class TargetPicker : public QWidget {
    Q_OBJECT
public:
    TargetPicker(ShowStore* store, BuskTarget target, bool allowSelection, bool compact, QWidget* parent = nullptr);
    void setTarget(BuskTarget target);
    void setAllowSelection(bool allow);
    const BuskTarget& target() const { return target_; }
    QComboBox* combo() const { return combo_; }
    const std::vector<buskview::PickerItem<BuskTarget>>& items() const { return items_; }
    std::function<void(const BuskTarget&)> chosen;

private:
    void refill();

    ShowStore* store;
    BuskTarget target_;
    bool allowSelection;
    QComboBox* combo_;
    std::vector<buskview::PickerItem<BuskTarget>> items_;
};

}  // namespace lumora
