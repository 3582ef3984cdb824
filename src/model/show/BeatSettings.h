#pragma once

#include <QJsonValue>

namespace lumora {

// The show's manual tempo and the outside tempo sources it follows.
struct BeatSettings {
    double bpm = 120;
    bool followMidiClock = true;
    bool followOrvane = true;
    // Program 1 recalls the first scene; a learned trigger on the same program wins.
    bool programChangesRecallScenes = false;

    bool operator==(const BeatSettings&) const = default;
};

QJsonValue toJson(const BeatSettings& s);
BeatSettings beatSettingsFromJson(const QJsonValue& v);

}  // namespace lumora
