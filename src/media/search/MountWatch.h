#pragma once

#include <functional>
#include <thread>

namespace lumora {

// Calls back, on a thread of its own, each time a file system is mounted or unmounted: the kernel
// wakes a poll of /proc/self/mountinfo on every change of the mount table.
class MountWatch {
public:
    explicit MountWatch(std::function<void()> onChange);
    ~MountWatch();
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

private:
    void run();

    std::function<void()> onChange;
    int mountsFD = -1;
    int wakeFD = -1;
    std::thread thread;
};

}  // namespace lumora
