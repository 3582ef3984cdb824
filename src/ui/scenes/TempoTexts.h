#pragma once

#include <optional>

#include <QString>

#include "engine/BeatClock.h"

namespace lumora {

// What the tempo panel shows and how it reads a typed tempo.
namespace TempoTexts {

// 120 shows "120.0".
QString bpmText(double bpm);
// The field's text when typing begins: 120.4 gives "120".
QString typingText(double bpm);
// The whole text must be a number in the C locale, 30 to 300 with both ends.
std::optional<double> typedTempo(const QString& text);
QString sourceName(BeatClock::Source source);
// With `key` the tap key's label ("T"); without, none.
QString tapHelp(const std::optional<QString>& key);
QString learnTitle();
// "Remove MIDI Trigger (Note 36 ch 1)"
QString removeTitle(const QString& messageLabel);

// The four beat dots at a beat position: which one is lit and how brightly.
struct BeatDots {
    int lit = 0;
    double opacity = 1;
    bool operator==(const BeatDots&) const = default;
};
BeatDots beatDots(double beats);

// How long the strip may wait before it reads the tempo again: until the dots next change, but never
// longer than a tenth of a second (a new tempo or clock shows that soon) nor shorter than a hundredth
// (the frame it reads comes 40 times a second).
int refreshWaitMs(double beats, double bpm);

// A typed tempo: the beat count carries on unbroken from uptime t, only faster or slower.
void setTypedTempo(BeatClock& clock, double bpm, double t);

}  // namespace TempoTexts
}  // namespace lumora
