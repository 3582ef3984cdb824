#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace lumora {

// SIGINT and SIGTERM end the run the way the Quit command does, through the quit sequence and its
// save: the handler only writes a byte to a pipe, and the main loop calls `quit`. A second signal
// after the first ends the process at once, with 128 + the signal's number; the show file is
// written to a temporary file and renamed, so that never leaves half a show behind.
// One at a time per process.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether a signal has asked the program to quit.
    static bool received();

private:
    std::function<void()> quit;
    std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace lumora
