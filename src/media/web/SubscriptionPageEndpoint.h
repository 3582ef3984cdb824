#pragma once

#include <functional>

#include <QObject>
#include <QVariant>

namespace lumora {

// What the page scripts' world sees as "orvaneMedia" over the web channel: one way in for their
// messages. Only the console's own scripts, in their own world of the main frame, reach it.
class SubscriptionPageEndpoint : public QObject {
    Q_OBJECT
public:
    explicit SubscriptionPageEndpoint(std::function<void(const QVariant&)> take, QObject* parent = nullptr)
        : QObject(parent), take(std::move(take)) {}

    Q_INVOKABLE void postMessage(const QVariant& body) {
        if (take) take(body);
    }

private:
    std::function<void(const QVariant&)> take;
};

}  // namespace lumora
