#pragma once

#include <array>
#include <map>
#include <optional>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/json/Json.h"

namespace lumora {

struct FixtureProfile;

enum class HazeMode { off, continuous, interval };

inline constexpr std::array<json::EnumName<HazeMode>, 3> hazeModeNames{
    {{HazeMode::off, "off"}, {HazeMode::continuous, "continuous"}, {HazeMode::interval, "interval"}}};

QString label(HazeMode mode);

// One hazer's haze output and fan, 0 to 1.
struct HazerLevel {
    double output = 0;
    double fan = 0;
    bool operator==(const HazerLevel&) const = default;
};

// Hazer levels and haze timing as saved with the show.
struct AtmosphereSettings {
    std::map<QUuid, HazerLevel> hazers;  // a hazer without an entry runs at the default level
    double runSeconds = 30;              // each burst, in interval mode
    double everySeconds = 300;           // from the start of one burst to the next
    double autoOffHours = 3;             // a running programme turns itself off after this long

    bool operator==(const AtmosphereSettings&) const = default;
};

// The haze a scene sets when it is taken: every hazer at a level, or off.
struct SceneHaze {
    std::optional<double> level;  // none is off

    static SceneHaze off() { return {}; }
    static SceneHaze at(double level) { return {level}; }
    bool isOff() const { return !level; }
    bool operator==(const SceneHaze&) const = default;
};

// The haze panel's quick choices.
enum class HazePreset { off, light, medium, heavy };

inline constexpr std::array<json::EnumName<HazePreset>, 4> hazePresetNames{
    {{HazePreset::off, "off"}, {HazePreset::light, "light"}, {HazePreset::medium, "medium"}, {HazePreset::heavy, "heavy"}}};

QString label(HazePreset preset);
// The level a preset gives every hazer; none for off, which turns the haze off instead.
std::optional<HazerLevel> level(HazePreset preset);

// False only for a hazer whose mode has nothing but haze, fan and housekeeping channels.
bool givesLight(const FixtureProfile& profile, const QString& mode);

QJsonValue toJson(const HazerLevel& l);
HazerLevel hazerLevelFromJson(const QJsonValue& v);
QJsonValue toJson(const AtmosphereSettings& s);
AtmosphereSettings atmosphereSettingsFromJson(const QJsonValue& v);
QJsonValue toJson(const SceneHaze& h);
SceneHaze sceneHazeFromJson(const QJsonValue& v);

}  // namespace lumora
