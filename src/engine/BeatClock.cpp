/*
 * Derives a tempo from taps or MIDI clock messages and computes the beat count as a straight line
 * from an anchor. Later tempo changes go through setTempo(), which moves the anchor to the given
 * time before changing the slope.
 */
#include "engine/BeatClock.h"

#include <cmath>

#include "model/core/Numbers.h"

namespace lumora {

namespace {
constexpr double tapGap = 2.0;     // seconds after which taps start afresh
constexpr double clockGap = 0.5;   // seconds after which MIDI clock starts afresh
constexpr size_t ticksPerBeat = 24;
constexpr double clockDeadBand = 0.25;  // bpm a running clock estimate may wander unheeded
}  // namespace

BeatClock BeatClock::started(double bpm, double now) {
    BeatClock c;
    c.bpm = limitedTempo(bpm);
    c.anchorTime = now;
    return c;
}

double BeatClock::limitedTempo(double bpm) { return num::clamp(bpm, minBpm, maxBpm); }

void BeatClock::reanchor(double t) {
    // Must come first: beats() still needs the old anchor time.
    anchorBeats = beats(t);
    anchorTime = t;
}

void BeatClock::setTempo(double newBpm, Source from, double t) {
    reanchor(t);
    bpm = limitedTempo(newBpm);
    source = from;
}

void BeatClock::tap(double t) {
    if (!taps.empty() && t - taps.back() > tapGap) taps.clear();
    taps.push(t);
    if (taps.size() >= 2) {
        // Taps at 0, 0.5 and 1 s average 1 / 2 = 0.5 s, which gives 120 bpm.
        const double mean = (taps.back() - taps.front()) / double(taps.size() - 1);
        if (mean > 0) setTempo(60 / mean, Source::tap, t);
    }
    // A first tap snaps the count too, though it leaves the tempo alone.
    anchorBeats = std::round(beats(t));
    anchorTime = t;
}

void BeatClock::clockTick(double t) {
    if (!clockTicks.empty() && t - clockTicks.back() > clockGap) clockTicks.clear();
    clockTicks.push(t);
    // A whole beat of 24 intervals takes 25 ticks.
    if (clockTicks.size() < ticksPerBeat + 1) return;
    const double mean = (clockTicks.back() - clockTicks.front()) / double(clockTicks.size() - 1);
    if (!(mean > 0)) return;
    const double estimate = 60 / (mean * double(ticksPerBeat));
    // Small wobbles are ignored, but an estimate close to a tempo from another source still
    // passes, so that the source becomes midiClock.
    if (std::abs(estimate - bpm) <= clockDeadBand && source == Source::midiClock) return;
    setTempo(estimate, Source::midiClock, t);
}

void BeatClock::restart(double t) {
    anchorBeats = 0;
    anchorTime = t;
}

QJsonValue toJson(BeatClock::Source s) { return json::enumToJson(s, beatSourceNames); }
BeatClock::Source beatSourceFromJson(const QJsonValue& v) { return json::enumFromJson(v, beatSourceNames); }

}  // namespace lumora
