#pragma once

#include <string>

#include "dmx/SerialQueue.h"

namespace lumora {

class RealtimeService;

// The lighting engine's one thread: a serial queue whose timer fires the frames, on a thread
// named lumora.engine that asks for real-time priority.
class EngineQueue : public SerialQueue {
public:
    // Where real-time priority is refused directly, the thread asks `realtime` for it.
    explicit EngineQueue(std::string name, RealtimeService* realtime = nullptr);
};

}  // namespace lumora
