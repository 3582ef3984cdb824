#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace lumora {

// A desktop's service that raises a thread to real-time priority for programs that may not do it
// themselves (rtkit, as audio programs use it).
class RealtimeService {
public:
    virtual ~RealtimeService() = default;
    // The thread is the system's thread id (gettid) of a thread of this process.
    virtual bool makeThreadRealtime(uint64_t thread, int priority) = 0;
};

// rtkit over the system D-Bus. Blocks for at most a second; where there is no bus or no rtkit it
// answers false at once.
class RtkitService : public RealtimeService {
public:
    bool makeThreadRealtime(uint64_t thread, int priority) override;
    static RtkitService& shared();
};

enum class RealtimeGrant { direct, service, refused };

// Asks for real-time priority directly, then, where that is refused, through the service. When
// neither works `refused` is told, once for all threads that share `told`.
RealtimeGrant takeRealtime(const std::function<bool()>& direct, const std::function<bool()>& service,
                           std::atomic<bool>& told, const std::function<void()>& refused);

// Asks that the calling thread, at normal priority, run in short slices (kernels with the EEVDF
// scheduler take a slice per thread, down to 0.1 ms): a thread that wants a short slice is put
// ahead when it wakes, rather than waiting for the running thread's slice (3 ms on eight
// processors) to end. False where the kernel does not take it.
bool askForShortSlices();

// For the calling thread: the least timer slack the system gives, then real-time priority
// `priority` directly or through `service` (may be null), logging once in the process when
// neither works.
RealtimeGrant makeThisThreadRealtime(int priority, RealtimeService* service);

}  // namespace lumora
