#pragma once

namespace lumora {

class LightingEngine;

// Where MIDI tap, clock and start move the beat clock: the engine's clock under the engine's lock.
// Each call takes that lock itself, so a caller must hold no lock of its own.
class MidiTempoTarget {
public:
    virtual ~MidiTempoTarget() = default;
    virtual void tap(double uptime) = 0;
    virtual void clockTick(double uptime) = 0;
    virtual void restart(double uptime) = 0;
};

// The lighting engine's beat clock.
class EngineTempoTarget : public MidiTempoTarget {
public:
    explicit EngineTempoTarget(LightingEngine& engine) : engine(engine) {}
    void tap(double uptime) override;
    void clockTick(double uptime) override;
    void restart(double uptime) override;

private:
    LightingEngine& engine;
};

}  // namespace lumora
