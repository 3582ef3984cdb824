#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>
#include <QUuid>

#include "dmx/Bytes.h"
#include "dmx/DMXOutput.h"
#include "engine/BeatClock.h"
#include "engine/DMXRenderer.h"
#include "engine/EffectEvaluator.h"
#include "engine/EngineQueue.h"
#include "engine/PriorityInheritingMutex.h"
#include "engine/ScreenColorSource.h"
#include "model/look/AtmosphereRun.h"
#include "model/rig/FixtureAttribute.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/FixtureState.h"
#include "model/look/LookState.h"
#include "model/core/Numbers.h"
#include "model/show/OutputSettings.h"
#include "model/geometry/PanTiltBox.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreenLayout.h"
#include "model/geometry/Stage.h"

namespace lumora {

class EngineLayerBuilder;
class UDPNetwork;
class UptimeClock;

// The console's live output: fades the rig from what is on stage to the target look, runs the
// look's effects on the beat, takes colours from the screens, previews Blind, applies blackout,
// grand master and the haze programme, renders every fixture into 512-slot universes, sends them
// and publishes each frame in `latest`.
//
// Threads and locks. The engine owns one thread (`queue()`): a serial task queue plus the frame
// timer. `lock` guards the fields the store and the windows share with the frame; operations
// documented "lock held" expect their caller to hold it, the others named so take it themselves.
// Lock order: the engine's lock comes before any lock a screen colour source takes (a screens
// sample buffer's), never the reverse; the engine's lock and the output's status lock are never
// held together. Rendering and sending run outside the engine's lock.
class LightingEngine final {
public:
    using States = std::map<QUuid, FixtureState>;
    // States by fixture, in ascending ids, each id once; kept by the caller.
    using StateRefs = std::vector<std::pair<QUuid, const FixtureState*>>;

    // What the engine renders; the store builds it from the show after every change.
    struct Rig {
        std::vector<PatchedFixture> fixtures;  // patch order: render order, later wins a shared slot
        std::map<QString, FixtureProfile> profiles;
        ScreenLayout screens;
        std::map<QUuid, ScreenSamplePoint> screenPoints;
        std::map<QUuid, std::map<int, ScreenSamplePoint>> screenCellPoints;
        std::optional<Stage> stage;

        bool operator==(const Rig&) const = default;
    };

    struct Fade {
        // Shared by the group fades of one fixture that began together: the frame reads one
        // state per fixture rather than a copy per group. Never null on a group fade.
        std::shared_ptr<const FixtureState> from;
        double start = 0;     // uptime; may lie ahead
        double duration = 0;  // seconds; 0 switches at `start`
        bool retarget = false;  // took over from a fade still running: eased out, not smoothstepped

        // By the state faded from, not by where it is kept.
        bool operator==(const Fade& o) const {
            const bool sameFrom = from == o.from || (from && o.from && *from == *o.from);
            return sameFrom && start == o.start && duration == o.duration && retarget == o.retarget;
        }

        // Linear progress at t: 0 before the start, 1 without a positive duration, else clamped.
        double progress(double t) const {
            if (start > t) return 0;
            if (!(duration > 0)) return 1;
            const double x = (t - start) / duration;
            return x < 0 ? 0 : x > 1 ? 1 : x;
        }
        // The smoothstep of the progress.
        double eased(double t) const {
            return num::smoothstep(progress(t));
        }
        // The blend fraction of a group fade at t along the fade's own curve; none once it is over.
        std::optional<double> fraction(double t) const {
            if (t < start) return 0.0;
            if (duration > 0) {
                const double x = (t - start) / duration;
                if (x < 1) return retarget ? 1 - (1 - x) * (1 - x) : num::smoothstep(x);
            }
            return std::nullopt;
        }
        bool finished(double t) const { return finishedAt(start, duration, t); }
        static bool finishedAt(double start, double duration, double t) {
            return start <= t && (!(duration > 0) || (t - start) / duration >= 1);
        }
    };

    using FadeGroups = std::map<FixtureAttribute, Fade>;

    // The screen layers the live look shows now.
    struct ScreensNow {
        std::vector<ScreenLayer> layers;
        std::optional<std::vector<ScreenLayer>> from;  // while a backdrops cross-fade runs
        double progress = 1;                            // eased; 1 when none runs

        bool operator==(const ScreensNow&) const = default;
    };

    // One published frame, as the windows, the control interface and the store read it.
    struct Frame {
        std::map<int, Bytes> universes;  // 512 slots each
        std::map<QUuid, DMXRenderer::Emission> emissions;
        std::optional<std::map<QUuid, DMXRenderer::Emission>> previewEmissions;
        double beats = 0;
        double bpm = 120;
        BeatClock::Source source = BeatClock::Source::manual;
        std::optional<double> fadeProgress;
        DMXOutput::Status output;
        std::map<int, std::set<int>> overlaps;  // 1-based addresses written twice
        AtmosphereStatus atmosphere;
        ScreensNow screens;
        std::optional<std::vector<ScreenLayer>> previewScreens;
        std::map<QUuid, ScreenColorReading> screenReadings;

        bool operator==(const Frame&) const = default;

        static Frame empty() { return {}; }
    };

    // A slot that switches a hazer's haze or fan off, 0-based in its universe.
    struct OffSlot {
        int slot = 0;
        uint8_t value = 0;
        bool operator==(const OffSlot&) const = default;
    };

    static constexpr double darkLevel = 0.01;  // below this a fixture is dark
    static bool isDark(const FixtureState& s) { return s.intensity < darkLevel; }

    // Builds an engine at `bpm` (limited to 30...300) with output off and no timer running.
    // `ports` are the UDP ports the output binds and sends to.
    LightingEngine(double bpm, const UptimeClock& uptime, UDPNetwork& network, DMXPorts ports = {});
    // Stops the thread; call stop() first for the hazers-off and stream-end packets.
    ~LightingEngine();
    LightingEngine(const LightingEngine&) = delete;
    LightingEngine& operator=(const LightingEngine&) = delete;

    // Output and timer, from one caller thread (the main thread).
    void start(const OutputSettings& settings);
    void applyOutputSettings(const OutputSettings& settings);
    // Sends the hazers' off values, ends the sACN streams and closes the sockets. Waits on the
    // engine's thread, so calling it there is a programming error and throws std::logic_error.
    void stop();
    void pollNow();
    double frameRate() const { return frameRate_; }
    bool timerRunning() const { return queue_.timerRunning(); }

    // One frame at uptime t. The timer runs it on the engine's thread with the clock's uptime;
    // tests call it there (through queue().sync) with times of their own.
    void tick(double t);
    // The timer's frame: tick() at the clock's uptime, then, when nothing is sent (output off or no
    // route) and nothing in the look moves by itself, the timer idles, firing every idleInterval
    // until a change wakes it. On the engine's thread.
    void timerFrame();
    static constexpr double idleInterval = 0.5;
    // Whether the timer idles after the last frame.
    bool idling() const { return idling_.load(std::memory_order_relaxed); }
    // How many times a change woke the idle timer.
    uint64_t wakes() const { return wakes_.load(std::memory_order_relaxed); }

    // Counts the frames that may differ from the one before them (what they are made from changed,
    // or something in them moves); frames in between are alike. No lock.
    uint64_t frameMoves() const { return frameMoves_.load(std::memory_order_acquire); }
    // Calls `ring` once, on the engine's thread, after the first frame that moves past `seen`;
    // at once, on this thread, when one already has. One ring per `key`: a later one replaces it.
    // For windows that stop looking at frames while they are alike.
    void ringWhenFramesMove(const void* key, uint64_t seen, std::function<void()> ring);
    void forgetRing(const void* key);

    // The engine's lock. Released by another thread while the timer idles, it has the engine
    // look at once whether what the frame is made from changed, and wakes the timer if so: every
    // change the store makes goes through this lock.
    class Lock : public PriorityInheritingMutex {
    public:
        explicit Lock(LightingEngine& engine) : owner(engine) {}
        void unlock() noexcept;

    private:
        LightingEngine& owner;
    };

    // The lock over everything below that the store, the windows and the frame share. It passes
    // the engine thread's real-time priority on to an ordinary thread holding it.
    Lock lock{*this};

    // Written by the store, read by the frame; lock held.
    std::optional<LookState> preview;  // the Blind look; absent while Blind is off
    bool blackout = false;
    double grandMaster = 1;
    void setGrandMaster(double level);  // limited to 0...1, NaN to 0
    BeatClock clock;
    AtmosphereRun atmosphere;
    std::shared_ptr<const ScreenColorSource> screenSource;
    std::shared_ptr<const EngineLayerBuilder> layerBuilder;

    // Rig intake; lock held.
    void pushRig(Rig rig, double fade, double now);
    double disablingLevel(const QUuid& id, double intensity, double now) const;

    // Looks and fades; lock held unless said otherwise.
    States setLook(bool moveInBlack, LookState look, double fade, double now);
    States setLookAndPrepositions(bool moveInBlack, LookState look, States prepositions, double fade, double now);
    // Gives these fixtures copies of these target states and leaves the rest of the look as it is:
    // fades as setLook would for the whole look with these states in it, without copying or
    // comparing the rest.
    void setStates(bool moveInBlack, const StateRefs& states, double fade, double now);
    // Takes the lock itself.
    void recallLook(LookState look, States prepositions, bool moveInBlack, double fade, double darkFade, double now);
    FixtureState targetState(const QUuid& id) const;
    FixtureState state(const QUuid& id, double t) const;
    std::set<QUuid> fixtureIDs() const;
    std::optional<double> advanceFades(double t);
    std::optional<PanTilt> aimAlongFloor(const QUuid& id, const Fade& fade, const FixtureState& target,
                                         double fraction) const;

    // The frame's look; lock held.
    States targetStates(double t) const;
    ScreensNow screensNow(double t) const;
    // Without layers, the layers, their cross-fade and its progress are those of screensNow(t).
    std::map<QUuid, ScreenColorReading> screenColors(States& states, const std::optional<std::vector<ScreenLayer>>& layers,
                                                     const std::optional<std::vector<ScreenLayer>>& from, double progress,
                                                     double t) const;
    States blindStates(const LookState& look, double t) const;

    // Tempo and haze; both take the lock themselves.
    void setTempo(double bpm, BeatClock::Source source);
    void setHaze(HazeMode mode, double now);

    // Read access for holders of the lock.
    // The last published frame; only the tick writes it. While the timer idles its beat is
    // brought up to the time of reading, so the tempo display keeps the beat.
    const Frame& latest() const;
    const Rig& rig() const;
    const States& defaults() const;
    const std::set<QUuid>& lightless() const;
    const std::set<QUuid>& hazers() const;
    const std::map<QUuid, QUuid>& leaders() const;
    const std::map<QUuid, int>& cellCounts() const;
    const PatchedFixture* fixture(const QUuid& id) const;
    const LookState& target() const { return target_; }
    const States& prepositions() const { return prepositions_; }
    const std::map<QUuid, FadeGroups>& fades() const { return fades_; }
    const std::map<QUuid, Fade>& disabling() const { return disabling_; }
    const std::optional<std::vector<LightEffect>>& effectsFrom() const { return effectsFrom_; }
    const Fade& effectsFade() const { return effectsFade_; }
    const std::optional<std::vector<Backdrop>>& backdropsFrom() const { return backdropsFrom_; }
    const Fade& backdropsFade() const { return backdropsFade_; }

    // The engine's thread and what runs only there.
    EngineQueue& queue() { return queue_; }
    DMXOutput& output() { return output_; }
    void takeOutputSettings(const OutputSettings& settings);
    void hazersOff();
    const std::map<int, Bytes>& lastUniverses() const { return lastUniverses_; }
    const std::map<int, std::vector<OffSlot>>& hazeOff() const { return hazeOff_; }
    const std::optional<OutputSettings>& outputInForce() const { return outputInForce_; }

    struct RigData;
    struct FillNotes;
    struct FrameWork;

private:
    void enterLook(bool moveInBlack, LookState look, std::optional<States> prepositions, double fade, double now,
                   States& shown);
    // fixtureIDs(), ascending, without building a set.
    std::vector<QUuid> sortedFixtureIDs() const;
    const FixtureState& targetSource(const QUuid& id) const;
    void applyPreposition(FixtureState& state, const QUuid& id) const;
    void fadeInto(const QUuid& id, const FadeGroups* groups, double t, FixtureState& state) const;
    // `notes`: kept by a caller that fills the same keys again under the same look and rig, with
    // `touched` filled for those keys.
    void fillTargetStates(double t, States& states, FillNotes* notes = nullptr) const;
    // Runs the target's effects, cross-faded from the previous look's while that runs; `base` is
    // working space for the cross-fade. `found`: the target's effects' fixtures in `states`, found
    // before.
    void applyEffectsAt(double t, States& states, States* base, const EffectTargets* found = nullptr) const;
    void colorFromScreens(States& states, const std::vector<ScreenLayer>& layers,
                          const std::optional<std::vector<ScreenLayer>>& from, double progress, double t,
                          std::map<QUuid, ScreenColorReading>* readings) const;
    void fillBlindStates(const LookState& look, double t, States& states) const;
    std::vector<ScreenLayer> layersOf(const std::vector<Backdrop>& backdrops) const;

    EngineQueue queue_;
    const UptimeClock& uptime;

    std::shared_ptr<const RigData> rigData;
    LookState target_;
    uint64_t targetGeneration = 0;  // raised whenever target or prepositions are replaced
    std::map<QUuid, FadeGroups> fades_;
    States prepositions_;
    std::map<QUuid, Fade> disabling_;
    // The distinct start and duration pairs of the fades and disablings above, for advanceFades;
    // stale after any change to them other than its own.
    std::vector<std::pair<double, double>> fadeTimes;
    bool fadeTimesStale = true;
    uint64_t fadesGeneration = 0;  // raised whenever a fixture's fades may have come or gone
    void fadesChanged() {
        fadeTimesStale = true;
        ++fadesGeneration;
    }
    std::optional<std::vector<LightEffect>> effectsFrom_;
    Fade effectsFade_;
    std::optional<std::vector<Backdrop>> backdropsFrom_;
    Fade backdropsFade_;

    // A look replaced, left for the next frame to free outside the lock.
    std::optional<LookState> retired_;

    mutable Frame latest_;
    double frameRate_ = 40;  // caller thread

    // What a frame is made from, but for the time: alike, frames differ only where something moves.
    struct Inputs {
        const void* rig = nullptr;
        uint64_t target = 0;
        uint64_t fades = 0;
        bool preview = false;
        bool blackout = false;
        double grandMaster = 1;
        BeatClock clock;
        AtmosphereRun atmosphere;
        const void* screenSource = nullptr;
        const void* layerBuilder = nullptr;

        bool operator==(const Inputs&) const = default;
    };
    // Lock held.
    bool sameInputs(const Inputs& inputs) const;
    void takeInputs(Inputs& inputs) const;
    void tick(double t, bool timed);
    Inputs frameInputs_;          // lock: what the last frame was made from
    bool framesMoving_ = true;    // engine thread: the last frame had something moving
    std::atomic<bool> idling_{false};
    std::atomic<uint64_t> wakes_{0};
    std::atomic<uint64_t> frameMoves_{0};
    std::mutex ringsLock;
    std::map<const void*, std::function<void()>> rings;  // ringsLock

    // Engine thread only.
    std::map<int, std::vector<OffSlot>> hazeOff_;
    std::map<int, Bytes> lastUniverses_;
    std::optional<OutputSettings> outputInForce_;
    bool outputStopped_ = false;  // engine thread: stop() closed the sockets
    std::unique_ptr<FrameWork> work;

    // Last: it posts to the queue and reads the clock, and must go before them.
    DMXOutput output_;
};

}  // namespace lumora
