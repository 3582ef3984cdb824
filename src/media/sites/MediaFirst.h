#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "dmx/Scheduler.h"

namespace lumora {

// Runs a lookup bounded by a time-out: `done` gets the lookup's answer, or nothing when `within`
// seconds (at least 0.05) pass first; whichever comes second is dropped. The once-box is shared
// by the lookup's callback and the timer, so a late answer touches nothing freed.
template <class T>
void mediaFirst(Scheduler& scheduler, double within, std::function<void(std::function<void(std::optional<T>)>)> lookup,
                std::function<void(std::optional<T>)> done) {
    struct Once {
        std::mutex lock;
        std::function<void(std::optional<T>)> waiting;
        void finish(std::optional<T> value) {
            std::function<void(std::optional<T>)> caller;
            {
                std::lock_guard guard(lock);
                caller = std::exchange(waiting, nullptr);
            }
            if (caller) caller(std::move(value));
        }
    };
    auto once = std::make_shared<Once>();
    once->waiting = std::move(done);
    const double wait = std::isnan(within) ? 0.05 : std::max(within, 0.05);
    scheduler.after(wait, [once] { once->finish(std::nullopt); });
    lookup([once](std::optional<T> value) { once->finish(std::move(value)); });
}

}  // namespace lumora
