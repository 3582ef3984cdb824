#pragma once

#include <functional>
#include <optional>

#include "model/core/Date.h"
#include "ui/busking/BuskCard.h"
#include "ui/busking/BuskingDevices.h"

class QLabel;
class QTimer;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// "Last heard": the last MIDI message and what it did, and, with the application's MIDI at hand,
// the sources, the program's own output and the pads being lit.
class LastHeardCard : public BuskCard {
    Q_OBJECT
public:
    LastHeardCard(ShowStore* store, std::optional<BuskingDevices> devices, std::function<Date()> now = [] { return Date::now(); },
                  QWidget* parent = nullptr);
    // The texts shown, top to bottom.
    QStringList lines() const;
    void refresh();

private:
    ShowStore* store;
    std::optional<BuskingDevices> devices;
    std::function<Date()> now;
    QVBoxLayout* column;
    QTimer* ticker;
};

}  // namespace lumora
