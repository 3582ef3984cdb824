/*
 * Turns a look into JSON and back, forgiving bad keys on the way in. Reading starts from a default
 * ScreenLook and replaces its fields one at a time, so a key that cannot be used leaves the rest
 * of the look intact. Fade and idle are checked here, while each layer is handed to
 * screenLayerFromJson.
 */
#include "model/screens/ScreenLook.h"

#include <cmath>

#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

// A map whose every value is text, else an empty one; then only the idle words stay.
std::optional<std::map<QString, ScreenIdle>> idleFromJson(const QJsonObject& o) {
    const QJsonValue v = json::valueOf(o, "idle");
    if (!v.isObject()) return std::nullopt;
    const QJsonObject words = v.toObject();
    for (auto it = words.begin(); it != words.end(); ++it)
        if (!it.value().isString()) {
            json::noteDropped("idle", QStringLiteral("holds a value that is not text"));
            return std::nullopt;
        }
    // From here an unknown word costs just its own entry, whereas one non-text value has already
    // discarded the whole map: {"a": "black", "b": "dim"} keeps a, but {"a": "black", "b": 3}
    // gives none.
    std::map<QString, ScreenIdle> idle;
    for (auto it = words.begin(); it != words.end(); ++it) {
        if (const auto word = json::enumFromName(it.value().toString(), screenIdleNames))
            idle.emplace(it.key(), *word);
        else
            json::noteDropped("idle", QStringLiteral("“%1” is not a known value").arg(it.value().toString()));
    }
    // When no word was known, none is returned, since the idle field must not hold an empty map.
    if (idle.empty()) return std::nullopt;
    return idle;
}

}  // namespace

ScreenSource screenSourceFromJson(const QJsonValue& v) {
    return v.isString() && v.toString() == QLatin1String("lumora") ? ScreenSource::lumora : ScreenSource::kestrune;
}

QJsonValue toJson(const ScreenLook& look) {
    QJsonObject o{
        {"source", json::enumToJson(look.source, screenSourceNames)},
        {"fade", look.fade},
        {"layers", json::writeList(look.layers, [](const ScreenLayer& l) { return toJson(l); })},
    };
    json::putOptional(o, "name", look.name, [](const QString& n) { return QJsonValue(n); });
    json::putOptional(o, "idle", look.idle, [](const std::map<QString, ScreenIdle>& idle) {
        return json::writeStringMap(idle, [](ScreenIdle i) { return json::enumToJson(i, screenIdleNames); });
    });
    return o;
}

ScreenLook screenLookFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenLook look;
    if (json::has(o, "source")) look.source = screenSourceFromJson(json::valueOf(o, "source"));
    look.name = json::optionalForgiving(o, "name", json::toString);
    look.fade = json::forgiving(o, "fade", look.fade, json::toDouble);
    // Negated so that NaN, which fails every comparison, is caught too; a fade of -2 is noted and
    // becomes 0.
    if (!(look.fade >= 0)) {
        json::noteClamped("fade", look.fade, 0);
        look.fade = 0;
    }
    look.layers = decodeLenientList(o, "layers", screenLayerFromJson);
    look.idle = idleFromJson(o);
    return look;
}

}  // namespace lumora
