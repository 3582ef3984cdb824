#include "engine/EngineQueue.h"

#include "engine/RealtimePriority.h"

namespace lumora {

// Frames are the live output, so the thread asks for a (low) real-time priority. Where it is
// refused the thread stays at normal priority, which only loosens the timer while other programs
// load the machine.
EngineQueue::EngineQueue(std::string name, RealtimeService* realtime)
    : SerialQueue(std::move(name), [realtime] { makeThisThreadRealtime(10, realtime); }, "lumora.engine") {}

}  // namespace lumora
