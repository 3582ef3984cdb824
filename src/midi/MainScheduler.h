#pragma once

#include <functional>

namespace lumora {

// Runs work on the main thread, now or after a delay; callable from any thread.
class MainScheduler {
public:
    virtual ~MainScheduler() = default;
    virtual void post(std::function<void()> task) = 0;
    virtual void postAfter(double seconds, std::function<void()> task) = 0;
};

// The Qt application's main thread.
class QtMainScheduler : public MainScheduler {
public:
    void post(std::function<void()> task) override;
    void postAfter(double seconds, std::function<void()> task) override;
};

}  // namespace lumora
