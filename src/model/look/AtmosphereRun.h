#pragma once

#include <optional>

#include <QUuid>

#include "model/look/Atmosphere.h"

namespace lumora {

// What the windows show of the haze programme.
struct AtmosphereStatus {
    HazeMode mode = HazeMode::off;
    bool bursting = false;                // haze is coming out now
    std::optional<double> nextChange;     // seconds until the burst ends or the next begins (interval only)
    std::optional<double> autoOffIn;      // seconds until the automatic stop; none when off
    bool stoppedByAutoOff = false;
    bool operator==(const AtmosphereStatus&) const = default;
};

// The running haze programme the engine advances every frame. Times are uptime seconds, passed in.
struct AtmosphereRun {
    AtmosphereSettings settings;
    HazeMode mode = HazeMode::off;
    double startedAt = 0;           // when the haze was last turned on from off
    bool stoppedByAutoOff = false;  // whether the last stop was the automatic one

    bool operator==(const AtmosphereRun&) const = default;

    // Turning on from off restarts the clock; switching between running modes keeps it.
    void setMode(HazeMode newMode, double now);
    // Stops the programme when its time is up; true when it did so now.
    bool autoOffIfDue(double now);
    bool isBursting(double now) const;
    // The hazer's output and fan at this moment.
    HazerLevel levels(const QUuid& fixture, double now) const;
    // Does not stop the programme itself: call autoOffIfDue first.
    AtmosphereStatus status(double now) const;

    // The burst length and period as the schedule uses them, limited to 5–600 s and 30–3600 s.
    double runSeconds() const;
    double everySeconds() const;
    // How long a programme runs before it stops itself: half an hour to twelve hours.
    double autoOffLimit() const;
};

}  // namespace lumora
