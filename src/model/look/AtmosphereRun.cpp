/*
 * Works out what the hazers do at a given moment from the mode, the settings and the time since
 * `startedAt`. There is no clock here: the caller passes `now`, in seconds on one time scale.
 * Levels and status only compute; a programme past its limit goes on until autoOffIfDue is called.
 */
#include "model/look/AtmosphereRun.h"

#include <algorithm>
#include <cmath>

#include "model/core/Numbers.h"

namespace lumora {
namespace {

// Hazers without a level of their own.
constexpr HazerLevel defaultLevel{0.4, 0.5};
// While haze comes out the fan never stops, so the haze is carried into the room.
constexpr double minimumFanWhileHazing = 0.1;

}  // namespace

double AtmosphereRun::runSeconds() const { return num::clamp(settings.runSeconds, 5, 600); }
double AtmosphereRun::everySeconds() const { return num::clamp(settings.everySeconds, 30, 3600); }

double AtmosphereRun::autoOffLimit() const {
    const double hours = settings.autoOffHours;
    // Written as a negation so that NaN also gets the half-hour minimum. 0.2 hours gives 1800
    // seconds, 20 hours gives 43200.
    if (!(hours >= 0.5)) return 1800;
    return std::min(hours, 12.0) * 3600;
}

// Only leaving off sets a new start. A switch between continuous and interval keeps it, so the
// auto-off time is not extended. Setting the same mode again changes nothing, so off after an
// auto-off keeps its flag.
void AtmosphereRun::setMode(HazeMode newMode, double now) {
    if (newMode != HazeMode::off && mode == HazeMode::off) {
        startedAt = now;
        stoppedByAutoOff = false;
    } else if (newMode != mode) {
        stoppedByAutoOff = false;
    }
    mode = newMode;
}

// Returns true once per stop, since the mode is off afterwards.
bool AtmosphereRun::autoOffIfDue(double now) {
    if (mode == HazeMode::off || !(now - startedAt >= autoOffLimit())) return false;
    mode = HazeMode::off;
    stoppedByAutoOff = true;
    return true;
}

bool AtmosphereRun::isBursting(double now) const {
    switch (mode) {
    case HazeMode::off: return false;
    case HazeMode::continuous: return true;
    case HazeMode::interval: break;
    }
    const double run = runSeconds(), every = everySeconds();
    // The limits allow a burst longer than its period, such as 600 in 30; the haze then never
    // pauses.
    if (run >= every) return true;
    const double elapsed = std::max(now - startedAt, 0.0);
    // Each period begins with its burst: with 30 in 300, second 610 is 10 into the third period
    // and bursts, second 650 does not.
    return std::fmod(elapsed, every) < run;
}

HazerLevel AtmosphereRun::levels(const QUuid& fixture, double now) const {
    if (mode == HazeMode::off) return {0, 0};
    // Asked for every hazer every frame: a rig's few levels are looked through with QUuid's inline
    // equality, not searched through its out-of-line ordering.
    const auto& hazers = settings.hazers;
    auto it = hazers.end();
    if (hazers.size() <= 16) {
        it = std::find_if(hazers.begin(), hazers.end(), [&](const auto& entry) { return entry.first == fixture; });
    } else {
        it = hazers.find(fixture);
    }
    const HazerLevel level = it == hazers.end() ? defaultLevel : it->second;
    const double output = isBursting(now) ? num::clamp(level.output, 0, 1) : 0;
    double fan = num::clamp(level.fan, 0, 1);
    // Applies only while haze comes out; between bursts the fan keeps its own level, even 0.
    if (output > 0 && fan <= minimumFanWhileHazing) fan = minimumFanWhileHazing;
    return {output, fan};
}

AtmosphereStatus AtmosphereRun::status(double now) const {
    AtmosphereStatus s;
    s.mode = mode;
    s.stoppedByAutoOff = stoppedByAutoOff;
    s.bursting = isBursting(now);
    if (mode == HazeMode::off) return s;
    // Held at 0 when the limit has passed but autoOffIfDue has not yet run.
    s.autoOffIn = std::max(startedAt + autoOffLimit() - now, 0.0);
    const double run = runSeconds(), every = everySeconds();
    if (mode == HazeMode::interval && run < every) {
        const double p = std::fmod(std::max(now - startedAt, 0.0), every);
        // With 30 in 300, 10 seconds in leaves 20 to the pause, and 50 seconds in leaves 250 to
        // the next burst.
        s.nextChange = p < run ? run - p : every - p;
    }
    return s;
}

}  // namespace lumora
