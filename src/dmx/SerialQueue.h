#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "dmx/TaskQueue.h"

namespace lumora {

// A serial queue on a thread of its own: tasks run one after another in the order posted.
class SerialQueue : public TaskQueue {
public:
    explicit SerialQueue(std::string name);
    // Runs the tasks already posted, then ends the thread.
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> task) override;
    // Runs the task on the queue and waits for it; on the queue itself it runs at once.
    void sync(const std::function<void()>& task);
    bool isCurrent() const { return std::this_thread::get_id() == worker.get_id(); }
    const std::string& name() const { return label; }

private:
    void run();

    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread worker;
};

}  // namespace lumora
