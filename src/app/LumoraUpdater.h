#pragma once

#include <functional>

#include <QString>

namespace lumora {

// Stands between updates and the lights. On this system the package manager installs new versions;
// the console never downloads or replaces itself. What it keeps is the rule that a relaunch into an
// installed update waits for the operator while DMX is being sent, because the nodes hold or drop
// the look while the console restarts.
class LumoraUpdater {
public:
    using Sending = std::function<bool()>;
    using Install = std::function<void()>;
    // Shows the question; calls the handler only when the operator chooses "Install Now".
    using Ask = std::function<void(Install)>;
    // Runs a job on the main thread after the current call returns.
    using Post = std::function<void(std::function<void()>)>;

    // `sending` answers on the main thread whether DMX is going out now.
    LumoraUpdater(Sending sending, Ask ask, Post post = {});

    // The menu's check: logs it and answers the sentence the operator sees.
    QString checkForUpdates() const;
    // Asked before a relaunch into an installed update: false relaunches at once; true waits, and
    // the question runs later, calling `install` at most once.
    bool shouldPostponeRelaunch(Install install);
    void updateAborted(const QString& error) const;

private:
    Sending sending_;
    Ask ask_;
    Post post_;
};

}  // namespace lumora
