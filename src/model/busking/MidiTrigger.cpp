/*
 * Labels, hashes and converts the actions and triggers that tie MIDI messages to the show. The
 * variant's index holds it together: it picks the label, the JSON case name and the hash seed of
 * an action without a scene. Reading goes from list to trigger to action, and a range error thrown
 * for a message travels back up to the list loop, which drops that one element.
 */
#include "model/busking/MidiTrigger.h"

#include <QHashFunctions>
#include <QJsonObject>

#include "model/json/Json.h"
#include "model/json/JsonCase.h"

namespace lumora {

using Action = MidiTrigger::Action;

namespace {
// Indexed by the variant's index when writing and matched by the switch when reading, so a new
// action needs the same position here, in the variant and in both switches.
constexpr const char* kTriggerActionCases[] = {"scene", "tap", "blackout", "nextScene", "previousScene"};
}  // namespace

QString Action::labelNaming(const QString* sceneName) const {
    switch (value.index()) {
    case 0:
        return sceneName ? QStringLiteral("Recall “%1”").arg(*sceneName) : QStringLiteral("Recall a deleted scene");
    case 1: return QStringLiteral("Tap tempo");
    case 2: return QStringLiteral("Blackout on/off");
    case 3: return QStringLiteral("Next scene");
    case 4: return QStringLiteral("Previous scene");
    }
    return {};
}

size_t qHash(const Action& a, size_t seed) {
    // The scene's id joins the hash, so recalls of different scenes spread apart; the other
    // actions differ by index alone.
    if (const auto* scene = std::get_if<Action::Scene>(&a.value)) return qHashMulti(seed, 0, scene->id);
    return qHashMulti(seed, int(a.value.index()));
}

QJsonValue toJson(const Action& a) {
    QJsonObject payload;
    if (const auto* scene = std::get_if<Action::Scene>(&a.value)) payload.insert("_0", json::fromUuid(scene->id));
    return json::writeCase(kTriggerActionCases[a.value.index()], payload);
}

Action midiTriggerActionFromJson(const QJsonValue& v) {
    return json::readCase(v, kTriggerActionCases,
                          [](int index, const QJsonObject& payload) -> Action {
                              switch (index) {
                              case 0: return {Action::Scene{json::required(payload, "_0", json::toUuid)}};
                              case 1: return {Action::Tap{}};
                              case 2: return {Action::Blackout{}};
                              case 3: return {Action::NextScene{}};
                              default: return {Action::PreviousScene{}};
                              }
                          });
}

QJsonValue toJson(const MidiTrigger& t) {
    return QJsonObject{{"id", json::fromUuid(t.id)}, {"message", toJson(t.message)}, {"action", toJson(t.action)}};
}

MidiTrigger midiTriggerFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    return {json::required(o, "id", json::toUuid), json::required(o, "message", midiMessageFromJson),
            json::required(o, "action", midiTriggerActionFromJson)};
}

std::vector<MidiTrigger> midiTriggersFromJson(const QJsonValue& v) {
    const QJsonArray a = json::toArray(v);
    std::vector<MidiTrigger> out;
    out.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Declared outside the try block, so it is still in force when the handler reports the
        // drop.
        json::KeyScope scope(i);
        try {
            out.push_back(midiTriggerFromJson(a.at(i)));
        } catch (const MidiRangeError& e) {
            json::noteDropped({}, QString::fromUtf8(e.what()));
        }
    }
    return out;
}

}  // namespace lumora
