/*
 * Controls when frames run and when output opens, changes and stops. Changes to output settings
 * are posted to the queue, so sockets and the settings in force are handled in order with the
 * frames on one thread. Changes to what a frame is made from happen under the engine's lock
 * instead, and releasing it wakes an idle timer if the inputs differ from those of the last frame.
 * Stopping cancels the timer first, then switches hazers off and closes output on the queue.
 */
#include "engine/LightingEngine.h"

#include <chrono>
#include <stdexcept>

#include "dmx/UptimeClock.h"
#include "engine/EngineFrameWork.h"
#include "engine/EngineLayerBuilder.h"
#include "engine/EngineLog.h"
#include "engine/EngineRigData.h"
#include "engine/RealtimePriority.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

// A rate of 40 gives 25 ms; the cast drops what is finer than the clock's tick. The rate must be
// above zero.
EngineQueue::Clock::duration frameInterval(double rate) {
    return std::chrono::duration_cast<EngineQueue::Clock::duration>(std::chrono::duration<double>(1 / rate));
}

const char* hazeModeName(HazeMode mode) {
    for (const auto& entry : hazeModeNames)
        if (entry.value == mode) return entry.name;
    return "";
}

}  // namespace

LightingEngine::LightingEngine(double bpm, const UptimeClock& uptimeClock, UDPNetwork& network, DMXPorts ports)
    : screenSource(std::make_shared<NoScreenColors>()),
      layerBuilder(std::make_shared<NoScreenLayers>()),
      queue_("com.orvane.lumora.engine", &RtkitService::shared()),
      uptime(uptimeClock),
      rigData(RigData::make({})),
      work(std::make_unique<FrameWork>()),
      output_(queue_, network, uptimeClock, ports) {
    clock = BeatClock::started(bpm, uptime.uptime());
}

LightingEngine::~LightingEngine() {
    // The thread goes first: nothing may run a frame while the members below it are destroyed.
    queue_.shutdown();
}

void LightingEngine::start(const OutputSettings& settings) {
    // Settings go first because they set the rate the timer starts with. Called again while
    // running, start() only applies the settings.
    applyOutputSettings(settings);
    if (queue_.timerRunning()) return;
    queue_.startTimer(frameInterval(frameRate_), [this] { timerFrame(); });
}

void LightingEngine::applyOutputSettings(const OutputSettings& settings) {
    const double rate = settings.effectiveFrameRate();
    if (rate != frameRate_ && queue_.timerRunning()) {
        frameRate_ = rate;
        queue_.rescheduleTimer(frameInterval(rate));
    }
    frameRate_ = rate;
    queue_.post([this, settings] { takeOutputSettings(settings); });
}

void LightingEngine::takeOutputSettings(const OutputSettings& settings) {
    // Output switched on sends its first frame now, not when an idle timer next fires.
    queue_.wakeTimer();
    // The frame rate is the timer's alone: a change of it reopens no socket and rejoins no group.
    if (outputInForce_ && !outputStopped_) {
        // With the rate made equal, the other fields decide: going from 30 to 40 alone compares
        // equal, so the settings are only recorded.
        OutputSettings sameRate = settings;
        sameRate.frameRate = outputInForce_->frameRate;
        if (sameRate == *outputInForce_) {
            outputInForce_ = settings;
            return;
        }
    }
    if (outputInForce_ && outputInForce_->enabled &&
        (!settings.enabled || settings.universes != outputInForce_->universes ||
         settings.interface != outputInForce_->interface)) {
        // Hazers on routes about to go away are switched off while those routes still exist.
        hazersOff();
    }
    output_.openSockets(settings);
    outputInForce_ = settings;
    // While this was set, the shortcut above was passed over, so the same settings open the
    // sockets again after stop().
    outputStopped_ = false;
}

// Repeats the last frame with only the hazers' slots changed, so the lights hold their values.
// Does nothing when output is off, no off slots are known or no universe was sent.
void LightingEngine::hazersOff() {
    if (!outputInForce_ || !outputInForce_->enabled || hazeOff_.empty() || lastUniverses_.empty()) return;
    std::map<int, Bytes> universes = lastUniverses_;
    for (const auto& [universe, offSlots] : hazeOff_) {
        Bytes& bytes = universes[universe];
        // A universe missing from the last frame has just been added empty; it starts as 512
        // zeros.
        if (bytes.size() != 512) bytes.assign(512, 0);
        for (const OffSlot& off : offSlots)
            if (off.slot >= 0 && off.slot < 512) bytes[size_t(off.slot)] = off.value;
    }
    // UDP may drop a packet unnoticed, so the frame is sent three times.
    for (int i = 0; i < 3; ++i) output_.send(universes, uptime.uptime());
    lastUniverses_ = std::move(universes);
    qCInfo(lcEngine) << "hazers off on the wire before output stops";
}

void LightingEngine::stop() {
    // stop() waits for the engine's thread; called there it would wait for itself.
    if (queue_.isCurrent()) throw std::logic_error("LightingEngine::stop must not be called on the engine's own thread");
    // Cancelled before the hazers go off, since a later timer frame could switch them on again.
    queue_.cancelTimer();
    idling_ = false;
    queue_.sync([this] {
        hazersOff();
        output_.stop();
        outputStopped_ = true;
    });
}

void LightingEngine::pollNow() {
    queue_.post([this] { output_.poll(uptime.uptime()); });
}

void LightingEngine::timerFrame() { tick(uptime.uptime(), true); }

// The comparison reads guarded state, so it comes before the release; the timer is woken after it,
// so the engine's thread need not wait for this one. Clearing idling_ under the lock keeps the
// next unlock from waking it again.
void LightingEngine::Lock::unlock() noexcept {
    // Only a change can make the next frame differ; a thread that only read wakes nothing.
    const bool wake = owner.idling_.load(std::memory_order_relaxed) && !owner.queue_.isCurrent() &&
                      !owner.sameInputs(owner.frameInputs_);
    if (wake) owner.idling_.store(false, std::memory_order_relaxed);
    PriorityInheritingMutex::unlock();
    if (wake) {
        owner.wakes_.fetch_add(1, std::memory_order_relaxed);
        owner.queue_.wakeTimer();
    }
}

const LightingEngine::Frame& LightingEngine::latest() const {
    // No frames move the beat count on while idle, so it is worked out at each call.
    if (idling_.load(std::memory_order_relaxed)) latest_.beats = clock.beats(uptime.uptime());
    return latest_;
}

void LightingEngine::takeInputs(Inputs& inputs) const {
    inputs.rig = rigData.get();
    inputs.target = targetGeneration;
    inputs.fades = fadesGeneration;
    inputs.preview = preview.has_value();
    inputs.blackout = blackout;
    inputs.grandMaster = grandMaster;
    inputs.clock = clock;
    inputs.atmosphere = atmosphere;
    inputs.screenSource = screenSource.get();
    inputs.layerBuilder = layerBuilder.get();
}

// Must compare every field takeInputs() fills: a change missed here would leave an idle engine
// asleep.
bool LightingEngine::sameInputs(const Inputs& inputs) const {
    return inputs.rig == rigData.get() && inputs.target == targetGeneration && inputs.fades == fadesGeneration &&
           inputs.preview == preview.has_value() && inputs.blackout == blackout &&
           inputs.grandMaster == grandMaster && inputs.clock == clock && inputs.atmosphere == atmosphere &&
           inputs.screenSource == screenSource.get() && inputs.layerBuilder == layerBuilder.get();
}

// If frames moved on since `seen`, the ring sounds at once; otherwise it is stored, replacing an
// earlier one of the same key.
void LightingEngine::ringWhenFramesMove(const void* key, uint64_t seen, std::function<void()> ring) {
    {
        std::lock_guard guard(ringsLock);
        if (frameMoves_.load(std::memory_order_acquire) == seen) {
            rings[key] = std::move(ring);
            return;
        }
    }
    // Called with ringsLock released, so the ring may register itself again.
    ring();
}

void LightingEngine::forgetRing(const void* key) {
    std::lock_guard guard(ringsLock);
    rings.erase(key);
}

void LightingEngine::setGrandMaster(double level) { grandMaster = num::clamp(level, 0, 1); }

void LightingEngine::setTempo(double bpm, BeatClock::Source source) {
    // Read before waiting for the lock, so the tempo changes from the time of the call.
    const double now = uptime.uptime();
    std::lock_guard guard(lock);
    clock.setTempo(bpm, source, now);
}

void LightingEngine::setHaze(HazeMode mode, double now) {
    {
        std::lock_guard guard(lock);
        atmosphere.setMode(mode, now);
    }
    qCInfo(lcEngine).noquote() << "haze" << hazeModeName(mode);
}

}  // namespace lumora
