#include "engine/RealtimePriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "engine/EngineLog.h"

namespace lumora {

RealtimeGrant takeRealtime(const std::function<bool()>& direct, const std::function<bool()>& service,
                           std::atomic<bool>& told, const std::function<void()>& refused) {
    if (direct()) return RealtimeGrant::direct;
    if (service && service()) return RealtimeGrant::service;
    if (!told.exchange(true) && refused) refused();
    return RealtimeGrant::refused;
}

namespace {
// The kernel's struct sched_attr (its first version); glibc 2.36 has no wrapper for it.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};
static_assert(sizeof(SchedAttr) == 48);
}  // namespace

bool askForShortSlices() {
#if defined(SYS_sched_setattr) && defined(SYS_sched_getattr)
    const pid_t self = pid_t(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(self));
    if (errno != 0) return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = nice;  // kept as it is
    attr.runtime = 100000;  // ns: the shortest slice the kernel gives
    if (syscall(SYS_sched_setattr, self, &attr, 0) != 0) return false;
    // Older kernels accept the call and keep their own slice: only a slice read back counts.
    SchedAttr now{};
    if (syscall(SYS_sched_getattr, self, &now, unsigned(sizeof now), 0) != 0) return false;
    return now.policy == SCHED_OTHER && now.runtime == attr.runtime;
#else
    return false;
#endif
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
    const RealtimeGrant grant = takeRealtime(direct, viaService, told, [] {
        qCWarning(lcEngine) << "the engine's thread runs at normal priority: real-time priority was refused directly"
                               " and by rtkit, so frames may come late while the machine is busy";
    });
    // At normal priority a frame that comes due would otherwise wait for the slice of whatever
    // runs on its processor, such as the window's own redraw.
    if (grant == RealtimeGrant::refused && !askForShortSlices())
        qCDebug(lcEngine) << "the kernel keeps its own slice for the engine's thread";
    return grant;
}

}  // namespace lumora
