#include "engine/RealtimePriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/EngineLog.h"

namespace lumora {

RealtimeGrant takeRealtime(const std::function<bool()>& direct, const std::function<bool()>& service,
                           std::atomic<bool>& told, const std::function<void()>& refused) {
    if (direct()) return RealtimeGrant::direct;
    if (service && service()) return RealtimeGrant::service;
    if (!told.exchange(true) && refused) refused();
    return RealtimeGrant::refused;
}

RealtimeGrant makeThisThreadRealtime(int priority, RealtimeService* service) {
    // The default 50 µs of slack would be most of the frame timer's error.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    static std::atomic<bool> told{false};
    const auto direct = [priority] {
        sched_param p{};
        p.sched_priority = priority;
        return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
    };
    const auto viaService = [priority, service] {
        if (!service) return false;
        // rtkit grants only to processes that limit how long a real-time thread may run without
        // blocking; a frame blocks every few milliseconds.
        rlimit limit{};
        constexpr rlim_t kRealtimeBudget = 200000;  // µs, rtkit's usual ceiling
        if (getrlimit(RLIMIT_RTTIME, &limit) == 0 && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kRealtimeBudget)) {
            limit.rlim_cur = limit.rlim_max = kRealtimeBudget;
            setrlimit(RLIMIT_RTTIME, &limit);
        }
        return service->makeThreadRealtime(uint64_t(gettid()), priority);
    };
    return takeRealtime(direct, viaService, told, [] {
        qCWarning(lcEngine) << "the engine's thread runs at normal priority: real-time priority was refused directly"
                               " and by rtkit, so frames may come late while the machine is busy";
    });
}

}  // namespace lumora
