/*
 * Hands the engine a snapshot of the show's rig, starts its output and keeps the screen sender
 * supplied with the tempo. Starting the output also starts a repeating task that, while the sender
 * has a sink, sends the bpm together with the wall-clock time of the latest beat.
 */
#include "store/ShowStore.h"

#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "model/core/Numbers.h"
#include "store/FadeBounds.h"

namespace lumora {

namespace {
constexpr double tempoInterval = 0.5;
}

void ShowStore::pushRig() {
    LightingEngine::Rig rig;
    rig.fixtures = show_->fixtures;
    rig.profiles = show_->profiles;
    rig.screens = show_->screens;
    EnginePoints points = services.media->enginePoints(show_->screens.canvases, show_->fixtures, show_->profiles);
    rig.screenPoints = std::move(points.byFixture);
    rig.screenCellPoints = std::move(points.byCell);
    rig.stage = show_->stage;
    const double fade = fades::pushFade(fadeOverride_, liveFadeSeconds_);
    const double now = uptime_->uptime();
    // Taken only once the rig is complete, so the engine is held up for the handover alone.
    std::lock_guard guard(engine_->lock);
    engine_->pushRig(std::move(rig), fade, now);
}

void ShowStore::startOutput() {
    engine_->start(show_->output);
    if (tempoTask_) tempoTask_->cancel();
    setTempoTask(tasks_->every(tempoInterval, [this] { offerTempo(); }));
}

void ShowStore::offerTempo() {
    if (!screenSender_->hasSink()) return;
    screenSender_->sendTempo(screenTempo());
}

ScreenTempo ShowStore::screenTempo() const {
    const double u = uptime_->uptime();
    double bpm = 0, anchorBeats = 0, anchorTime = 0;
    {
        std::lock_guard guard(engine_->lock);
        bpm = engine_->clock.bpm;
        anchorBeats = engine_->clock.anchorBeats;
        anchorTime = engine_->clock.anchorTime;
    }
    const double now = unixNow_();
    if (!(bpm > 0)) return {120, now};
    // At 120 bpm, with an anchor of 4 beats set 1.25 s ago, this gives 6.5 beats. The half beat
    // lasts 0.25 s, so the latest beat was at now - 0.25.
    const double beats = anchorBeats + (u - anchorTime) * bpm / 60;
    return {bpm, now - num::fraction(beats) * 60 / bpm};
}

}  // namespace lumora
