#include "dmx/SerialQueue.h"

#include <future>

#include <pthread.h>

namespace lumora {

SerialQueue::SerialQueue(std::string name) : label(std::move(name)) {
    worker = std::thread([this] { run(); });
    // Linux thread names are at most 15 characters.
    pthread_setname_np(worker.native_handle(), label.substr(label.size() > 15 ? label.size() - 15 : 0).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

void SerialQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    post([&] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (tasks.empty()) return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
    }
}

}  // namespace lumora
