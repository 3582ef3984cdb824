#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace lumora {

class LightingEngine;

// For a view that stops looking at the engine's frames while they are alike: tells it, on the
// thread that made the watch (the main thread), when they move again. Safe to destroy with a ring
// still asked for: a ring that arrives after it is gone does nothing.
class EngineFrameWatch {
public:
    explicit EngineFrameWatch(std::function<void()> moved);

    // `moved` runs once, later on this thread, after the engine's first frame past `seen` (from
    // LightingEngine::frameMoves()); at the next turn of the event loop when one already was.
    void armAfter(LightingEngine& engine, uint64_t seen);

private:
    std::shared_ptr<std::function<void()>> moved_;
};

}  // namespace lumora
