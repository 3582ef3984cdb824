#pragma once

#include <functional>

namespace lumora {

// Somewhere to run work in order, one task at a time.
class TaskQueue {
public:
    virtual ~TaskQueue() = default;
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace lumora
