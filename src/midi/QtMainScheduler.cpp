/*
 * Queues tasks on the application object's event loop, at once or after a delay; without an
 * application object they are dropped.
 */
#include <cmath>

#include <QCoreApplication>
#include <QTimer>

#include "midi/MainScheduler.h"

namespace lumora {

void QtMainScheduler::post(std::function<void()> task) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

void QtMainScheduler::postAfter(double seconds, std::function<void()> task) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // Rounding up avoids cutting a delay short: 1/60 s is 16.67 ms and becomes 17.
    const int ms = int(std::ceil(std::max(0.0, seconds) * 1000));
    // The timer must be made on the main thread, whichever thread asks.
    QMetaObject::invokeMethod(
        app, [app, ms, task = std::move(task)]() mutable { QTimer::singleShot(ms, Qt::PreciseTimer, app, std::move(task)); },
        Qt::QueuedConnection);
}

}  // namespace lumora
