/*
 * Carries SIGINT and SIGTERM out of the signal handler and into the Qt event loop, through a
 * process-wide pipe and flag that the handler can reach without any object.
 */
#include "app/QuitSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include <QSocketNotifier>

namespace lumora {

namespace {

int quitPipe[2] = {-1, -1};
volatile sig_atomic_t quitAsked = 0;

// Async-signal-safe only: no Qt, no allocation.
void onQuitSignal(int number) {
    // A second SIGINT, number 2, exits with 130.
    if (quitAsked) _exit(128 + number);
    quitAsked = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(quitPipe[1], &byte, 1);
}

void install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit(std::move(quit)) {
    if (quitPipe[0] >= 0) throw std::logic_error("QuitSignals: one at a time");
    // Non-blocking, so that the handler can't hang on a full pipe and the drain loop ends once the
    // pipe is empty.
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("QuitSignals: no pipe");
    quitAsked = 0;
    notifier = std::make_unique<QSocketNotifier>(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
        char byte = 0;
        while (::read(quitPipe[0], &byte, 1) > 0) {
        }
        notifier->setEnabled(false);
        if (this->quit) this->quit();
    });
    // Last, so that no signal reaches the handler before the pipe and its notifier are ready.
    install(onQuitSignal);
}

QuitSignals::~QuitSignals() {
    // First, or a signal could write to a closed descriptor.
    install(SIG_DFL);
    notifier.reset();
    ::close(quitPipe[0]);
    ::close(quitPipe[1]);
    quitPipe[0] = quitPipe[1] = -1;
}

bool QuitSignals::received() { return quitAsked != 0; }

}  // namespace lumora
