/*
 * Passes tempo events to the engine's clock while holding the engine's lock.
 */
#include <mutex>

#include "engine/LightingEngine.h"
#include "midi/MidiTempoTarget.h"

namespace lumora {

void EngineTempoTarget::tap(double uptime) {
    std::lock_guard hold(engine.lock);
    engine.clock.tap(uptime);
}

void EngineTempoTarget::clockTick(double uptime) {
    std::lock_guard hold(engine.lock);
    engine.clock.clockTick(uptime);
}

void EngineTempoTarget::restart(double uptime) {
    std::lock_guard hold(engine.lock);
    // Beat zero now falls at `uptime`; both anchors change under one lock.
    engine.clock.anchorBeats = 0;
    engine.clock.anchorTime = uptime;
}

}  // namespace lumora
