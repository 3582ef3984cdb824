#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "model/screens/ScreenTemplate.h"

class QAbstractButton;

namespace lumora {

// While nothing is set up: one large card per template; a click hands the template to the sheet.
class StartPicker : public QWidget {
    Q_OBJECT
public:
    explicit StartPicker(std::function<void(ScreenTemplate)> pick, QWidget* parent = nullptr);
    // The cards in template order.
    const std::vector<QAbstractButton*>& cards() const { return cards_; }

private:
    std::vector<QAbstractButton*> cards_;
};

}  // namespace lumora
