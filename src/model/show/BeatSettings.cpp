/*
 * Turns the beat settings into a JSON object of four keys and back, with a default-constructed
 * BeatSettings supplying the fallback for each key.
 */
#include "model/show/BeatSettings.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const BeatSettings& s) {
    return QJsonObject{{"bpm", s.bpm},
                       {"followMidiClock", s.followMidiClock},
                       {"followOrvane", s.followOrvane},
                       {"programChangesRecallScenes", s.programChangesRecallScenes}};
}

BeatSettings beatSettingsFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    const BeatSettings d;
    // These fill the struct in its order of declaration. Three of them are bools, so a swapped
    // pair would still compile.
    return {json::strict(o, "bpm", d.bpm, json::toDouble),
            json::strict(o, "followMidiClock", d.followMidiClock, json::toBool),
            json::strict(o, "followOrvane", d.followOrvane, json::toBool),
            json::strict(o, "programChangesRecallScenes", d.programChangesRecallScenes, json::toBool)};
}

}  // namespace lumora
