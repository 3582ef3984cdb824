#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

namespace lumora {

// What using a downloaded file came to, with the follow-ups offered.
struct SubscriptionUseOutcome {
    struct Action {
        QString id;
        QString title;
        std::optional<QString> help;
        // Its outcome replaces the file's; none removes it.
        std::function<void(std::function<void(std::optional<SubscriptionUseOutcome>)>)> run;
    };

    bool ok = false;
    QString message;
    std::vector<Action> actions;
    QDateTime at;

    static constexpr qint64 settleDelayMs = 800;
    // Buttons stay off a moment, so a second click meant for the use does not hit an action.
    bool isSettled(const QDateTime& now) const { return at.msecsTo(now) >= settleDelayMs; }
};

// How the console puts a downloaded file to use (on a screen, in Blind first).
struct SubscriptionUse {
    std::function<QString()> title;
    QString pageTitle;
    std::function<QString()> help;
    std::function<bool(const QString&)> accepts;
    std::function<void(const QString& file, const std::optional<QString>& title,
                       std::function<void(SubscriptionUseOutcome)> done)>
        use;
};

}  // namespace lumora
