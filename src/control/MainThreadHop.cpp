#include "control/MainThreadHop.h"

#include <atomic>
#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include "control/LumoraControlTarget.h"

namespace lumora {
namespace {

enum HopState : int { pending, running, withdrawn };

struct HopCall {
    std::atomic<int> state{pending};
    QSemaphore done;
};

}  // namespace

MainThreadHop::MainThreadHop(QObject* context, std::chrono::milliseconds limit) : context_(context), limit_(limit) {}

void MainThreadHop::runErased(const std::function<void()>& work) {
    if (QThread::currentThread() == context_->thread()) {
        work();
        return;
    }
    auto call = std::make_shared<HopCall>();
    // `work` lives on the waiting caller's stack: the call may use it only while the caller waits,
    // which the state guarantees (a withdrawn call never runs it).
    const std::function<void()>* borrowed = &work;
    QMetaObject::invokeMethod(
        context_,
        [call, borrowed] {
            int expected = pending;
            if (!call->state.compare_exchange_strong(expected, running)) return;
            (*borrowed)();
            call->done.release();
        },
        Qt::QueuedConnection);
    if (call->done.tryAcquire(1, int(limit_.count()))) return;
    int expected = pending;
    if (call->state.compare_exchange_strong(expected, withdrawn)) throw ControlNotReady();
    call->done.acquire();
}

}  // namespace lumora
