/*
 * A tool button that asks for the window with the id "subscriptions" when clicked. The constructor
 * taking a callback sets up the look and the click; the shorter one delegates to it with a
 * callback that goes to an action shared by the whole process, stored by setApplicationAction.
 */
#include "ui/media/SubscriptionsButton.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"

namespace lumora {

namespace {

// A function-local static is built on first use, so it is ready however early setApplicationAction
// is called.
std::function<void(const QString&)>& applicationAction() {
    static std::function<void(const QString&)> action;
    return action;
}

}  // namespace

void SubscriptionsButton::setApplicationAction(std::function<void(const QString&)> openWindow) {
    applicationAction() = std::move(openWindow);
}

// The shared action is looked up at each click, not copied here, so buttons made before it is set
// or replaced still use the current one. Until it is set a click does nothing.
SubscriptionsButton::SubscriptionsButton(const QString& title, bool compact, QWidget* parent)
    : SubscriptionsButton([](const QString& id) { if (applicationAction()) applicationAction()(id); }, title, compact,
                          parent) {}

QString SubscriptionsButton::help() {
    return QStringLiteral("Browse ZivEredida, Motion Worship or another site, signed in on its own page. What you "
                          "download is filed in your media folder with its description, ready to search.");
}

SubscriptionsButton::SubscriptionsButton(std::function<void(const QString&)> openWindow, const QString& title, bool compact,
                                         QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("subscriptionsButton"));
    setText(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int side = compact ? 12 : 16;
    // The pixmap is asked for at twice the shown side, 24 for 12 or 32 for 16, to stay sharp on
    // dense screens.
    setIcon(QIcon(Icons::pixmap(QStringLiteral("globe"), Color::textPrimary(), side * 2)));
    setIconSize(QSize(side, side));
    if (compact) {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        setFont(small);
    }
    // Never squeezed by the status line beside it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(plainToolTip(help()));
    connect(this, &QToolButton::clicked, this, [openWindow = std::move(openWindow)] {
        if (openWindow) openWindow(QStringLiteral("subscriptions"));
    });
}

}  // namespace lumora
