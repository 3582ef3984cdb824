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
    const double u = uptime_->uptime();
    double bpm = 0, anchorBeats = 0, anchorTime = 0;
    {
        std::lock_guard guard(engine_->lock);
        bpm = engine_->clock.bpm;
        anchorBeats = engine_->clock.anchorBeats;
        anchorTime = engine_->clock.anchorTime;
    }
    const double now = unixNow_();
    ScreenTempo tempo{120, now};
    if (bpm > 0) {
        const double beats = anchorBeats + (u - anchorTime) * bpm / 60;
        tempo = {bpm, now - num::fraction(beats) * 60 / bpm};
    }
    screenSender_->sendTempo(tempo);
}

}  // namespace lumora
