#pragma once

#include <functional>

#include <QToolButton>

namespace lumora {

// The button other windows place to open the Subscriptions window (or bring it to the front).
class SubscriptionsButton : public QToolButton {
    Q_OBJECT
public:
    SubscriptionsButton(std::function<void(const QString&)> openWindow, const QString& title, bool compact,
                        QWidget* parent = nullptr);
};

}  // namespace lumora
