/*
 * Gives haze modes and presets their labels and levels, tells whether a fixture mode gives light,
 * and converts haze levels, settings and scene haze to and from JSON. Saved settings are read
 * forgivingly, member by member, while a hazer's level needs both its numbers and a scene's haze
 * must be a number or "off".
 */
#include "model/look/Atmosphere.h"

#include <algorithm>

#include <QJsonObject>

#include "model/rig/FixtureProfile.h"

namespace lumora {

QString label(HazeMode mode) {
    switch (mode) {
    case HazeMode::off: return QStringLiteral("Off");
    case HazeMode::continuous: return QStringLiteral("Continuous");
    case HazeMode::interval: return QStringLiteral("Interval");
    }
    // Reached only by a value that is none of the enumerators; the label is then a null string.
    return {};
}

QString label(HazePreset preset) {
    switch (preset) {
    case HazePreset::off: return QStringLiteral("Off");
    case HazePreset::light: return QStringLiteral("Light");
    case HazePreset::medium: return QStringLiteral("Medium");
    case HazePreset::heavy: return QStringLiteral("Heavy");
    }
    return {};
}

std::optional<HazerLevel> level(HazePreset preset) {
    switch (preset) {
    case HazePreset::off: return std::nullopt;
    case HazePreset::light: return HazerLevel{0.25, 0.3};
    case HazePreset::medium: return HazerLevel{0.5, 0.5};
    case HazePreset::heavy: return HazerLevel{0.8, 0.7};
    }
    return std::nullopt;
}

// A fixture counts as a hazer by its kind or by a haze or fan channel in this mode; all others
// give light without a closer look. A hazer gives light as soon as one function is outside
// `noLight`, so a mode without functions gives none.
bool givesLight(const FixtureProfile& profile, const QString& mode) {
    const std::set<ChannelFunction> functions = profile.functions(mode);
    const bool hazer = profile.kind == FixtureKind::haze || functions.contains(ChannelFunction::haze) ||
                       functions.contains(ChannelFunction::fan);
    if (!hazer) return true;
    using enum ChannelFunction;
    // Intensity and shutter are listed because on a hazer they do not prove a lamp. Keep the size
    // equal to the number of entries: spare places would hold the enumerator of value 0 and rule
    // that function out as well.
    static constexpr std::array<ChannelFunction, 10> noLight{haze,    fan,    intensity, shutter, control,
                                                             speed,   unused, generic,   effect,  panTiltSpeed};
    return std::any_of(functions.begin(), functions.end(), [](ChannelFunction f) {
        return std::find(noLight.begin(), noLight.end(), f) == noLight.end();
    });
}

QJsonValue toJson(const HazerLevel& l) { return QJsonObject{{"output", l.output}, {"fan", l.fan}}; }

HazerLevel hazerLevelFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    return {json::required(o, "output", json::toDouble), json::required(o, "fan", json::toDouble)};
}

QJsonValue toJson(const AtmosphereSettings& s) {
    return QJsonObject{{"hazers", json::writeUuidMap(s.hazers, [](const HazerLevel& l) { return toJson(l); })},
                       {"runSeconds", s.runSeconds},
                       {"everySeconds", s.everySeconds},
                       {"autoOffHours", s.autoOffHours}};
}

// Starts from the defaults, so whatever cannot be read keeps its default. A missing or null value
// does so silently; any other non-object is reported.
AtmosphereSettings atmosphereSettingsFromJson(const QJsonValue& v) {
    AtmosphereSettings s;
    if (!v.isObject()) {
        if (!v.isUndefined() && !v.isNull()) json::noteDropped({}, QStringLiteral("should be an object"));
        return s;
    }
    const QJsonObject o = v.toObject();
    // One bad key or level anywhere empties the whole map.
    s.hazers = json::forgiving(o, "hazers", s.hazers,
                               [](const QJsonValue& m) { return json::uuidMap(m, hazerLevelFromJson); });
    // Numbers are taken as saved, without limits; AtmosphereRun brings them into range when it
    // uses them.
    s.runSeconds = json::forgiving(o, "runSeconds", s.runSeconds, json::toDouble);
    s.everySeconds = json::forgiving(o, "everySeconds", s.everySeconds, json::toDouble);
    s.autoOffHours = json::forgiving(o, "autoOffHours", s.autoOffHours, json::toDouble);
    return s;
}

QJsonValue toJson(const SceneHaze& h) { return h.level ? QJsonValue(*h.level) : QJsonValue(QStringLiteral("off")); }

// Levels above 1 become 1, and zero or less becomes off: 1.7 reads as 1, -0.2 as off. A level of
// exactly 0 is written as a number but reads back as off. The word is accepted in any letter case.
SceneHaze sceneHazeFromJson(const QJsonValue& v) {
    if (v.isDouble()) {
        const double x = v.toDouble();
        return x > 0 ? SceneHaze::at(std::min(x, 1.0)) : SceneHaze::off();
    }
    if (v.isString() && v.toString().toLower() == QLatin1String("off")) return SceneHaze::off();
    json::fail(QStringLiteral("haze is \"off\" or a level 0…1"));
}

}  // namespace lumora
