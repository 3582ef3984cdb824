/*
 * Answers an update check with a log line and a sentence, and holds back a relaunch while DMX is
 * going out by posting the question for later with the install job inside it.
 */
#include "app/LumoraUpdater.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/AppVersion.h"
#include "store/StoreLog.h"

namespace lumora {

LumoraUpdater::LumoraUpdater(Sending sending, Ask ask, Post post)
    : sending_(std::move(sending)), ask_(std::move(ask)), post_(std::move(post)) {
    // With no poster given, a zero timer on the application object runs the job once the event
    // loop turns.
    if (!post_) {
        post_ = [](std::function<void()> job) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(job)); };
    }
}

QString LumoraUpdater::checkForUpdates() const {
    qCInfo(lcStoreShow) << "update: checking for a newer Lumora";
    return QStringLiteral("This is %1. New versions come from your system's package manager.").arg(appVersion());
}

bool LumoraUpdater::shouldPostponeRelaunch(Install install) {
    if (!sending_ || !sending_()) return false;
    // Never ask from inside the caller: it has its answer (wait) before the question shows.
    post_([ask = ask_, install = std::move(install)]() mutable {
        if (!ask) return;
        // The flag is shared because a std::function can be copied: a second call through another
        // copy still finds it true and returns.
        auto once = std::make_shared<bool>(false);
        ask([install = std::move(install), once] {
            if (*once) return;
            *once = true;
            install();
        });
    });
    return true;
}

void LumoraUpdater::updateAborted(const QString& error) const {
    qCCritical(lcStoreShow).noquote() << "update:" << error;
}

}  // namespace lumora
