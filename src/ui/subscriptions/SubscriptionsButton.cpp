/*
 * A tool button with a globe icon and a title; a click passes the name "subscriptions" to the
 * callback it was built with.
 */
#include "ui/subscriptions/SubscriptionsButton.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/subscriptions/SubscriptionViewTexts.h"

namespace lumora {

SubscriptionsButton::SubscriptionsButton(std::function<void(const QString&)> openWindow, const QString& title, bool compact,
                                         QWidget* parent)
    : QToolButton(parent) {
    setText(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int side = compact ? 12 : 16;
    // Asks for the pixmap at twice the icon's side: 24 for a compact 12, 32 for a full 16.
    setIcon(QIcon(Icons::pixmap(QStringLiteral("globe"), Color::textPrimary(), side * 2)));
    setIconSize(QSize(side, side));
    if (compact) {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        setFont(small);
    }
    setToolTip(plainToolTip(SubscriptionViewTexts::buttonHelp()));
    // The lambda owns the callback; the test matters because calling an empty std::function
    // throws.
    connect(this, &QToolButton::clicked, this, [openWindow = std::move(openWindow)] {
        if (openWindow) openWindow(QStringLiteral("subscriptions"));
    });
}

}  // namespace lumora
