/*
 * Turns a delay in seconds into a single-shot timer, held between zero and 24 hours in
 * milliseconds.
 */
#include "dmx/Scheduler.h"

#include <chrono>

#include <QTimer>

#include "model/core/Numbers.h"

namespace lumora {

void QtScheduler::after(double seconds, std::function<void()> task) {
    const auto ms = std::chrono::milliseconds(num::clampToInt(seconds * 1000, 0, 24 * 3600 * 1000));
    QTimer::singleShot(ms, context, std::move(task));
}

}  // namespace lumora
