#pragma once

#include <functional>

#include <QToolButton>

namespace lumora {

// The button other windows place to open the Subscriptions window (or bring it to the front): the
// drawer and the search panels compact, the media settings at full size. No web engine: the window
// it opens has it.
class SubscriptionsButton : public QToolButton {
    Q_OBJECT
public:
    SubscriptionsButton(std::function<void(const QString&)> openWindow, const QString& title, bool compact,
                        QWidget* parent = nullptr);
    // Opens the window through the application's own action: for views made deep inside other
    // windows (the media search panels), which have no window environment of their own.
    SubscriptionsButton(const QString& title, bool compact, QWidget* parent = nullptr);

    static QString help();
    // The application's action that opens a window by its id, set where the application is put
    // together; none until then.
    static void setApplicationAction(std::function<void(const QString&)> openWindow);
};

}  // namespace lumora
