/*
 * Runs one thread that sleeps in poll until the mount table changes or the destructor writes to
 * the eventfd; if either descriptor fails to open, no thread starts and the callback is never
 * called.
 */
#include "media/search/MountWatch.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lumora {

MountWatch::MountWatch(std::function<void()> onChange) : onChange(std::move(onChange)) {
    mountsFD = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    wakeFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mountsFD >= 0 && wakeFD >= 0) thread = std::thread([this] { run(); });
}

MountWatch::~MountWatch() {
    if (thread.joinable()) {
        const uint64_t one = 1;
        (void)!write(wakeFD, &one, sizeof one);
        // Waits for a callback still running, so the watch must not be destroyed from inside its
        // own callback.
        thread.join();
    }
    if (mountsFD >= 0) close(mountsFD);
    if (wakeFD >= 0) close(wakeFD);
}

void MountWatch::run() {
    char buffer[4096];
    // The table is read to its end once, so that the first wake is a change and not the start.
    while (read(mountsFD, buffer, sizeof buffer) > 0) {}
    for (;;) {
        pollfd fds[2] = {{mountsFD, POLLPRI, 0}, {wakeFD, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested first, so that a stop wins over a change.
        if (fds[1].revents) return;
        if (fds[0].revents & (POLLPRI | POLLERR)) {
            lseek(mountsFD, 0, SEEK_SET);
            while (read(mountsFD, buffer, sizeof buffer) > 0) {}
            if (onChange) onChange();
        }
    }
}

}  // namespace lumora
