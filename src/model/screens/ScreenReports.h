#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/screens/ScreenLook.h"

namespace lumora {

// The screens app's report on one playing video.
struct ScreenVideoState {
    enum class Phase { opening, playing, paused, ended, failed, gone };

    QString play;
    ScreenSource source = ScreenSource::kestrune;
    QString asset;
    Phase phase = Phase::opening;
    double position = 0;  // seconds; never below 0
    std::optional<double> duration;
    bool audible = false;
    std::optional<QString> silent;
    std::optional<QString> problem;

    bool operator==(const ScreenVideoState&) const = default;
};

// One sound device the screens app can play through.
struct VistrelSoundOutput {
    QString id;
    QString name;
    bool isDefault = false;

    bool operator==(const VistrelSoundOutput&) const = default;
};

// The screens app's report on its sound output.
struct VistrelSound {
    enum class State { ready, missing, off };

    State state = State::off;
    std::optional<QString> output;
    std::optional<QString> detail;
    double level = 0;  // dB, −60 to 0
    double offset = 0;
    std::vector<VistrelSoundOutput> outputs;

    bool operator==(const VistrelSound&) const = default;
};

inline constexpr std::array<json::EnumName<ScreenVideoState::Phase>, 6> screenVideoPhaseNames{{
    {ScreenVideoState::Phase::opening, "opening"},
    {ScreenVideoState::Phase::playing, "playing"},
    {ScreenVideoState::Phase::paused, "paused"},
    {ScreenVideoState::Phase::ended, "ended"},
    {ScreenVideoState::Phase::failed, "failed"},
    {ScreenVideoState::Phase::gone, "gone"},
}};

inline constexpr std::array<json::EnumName<VistrelSound::State>, 3> vistrelSoundStateNames{{
    {VistrelSound::State::ready, "ready"},
    {VistrelSound::State::missing, "missing"},
    {VistrelSound::State::off, "off"},
}};

QJsonValue toJson(const ScreenVideoState& s);
QJsonValue toJson(const VistrelSoundOutput& o);
QJsonValue toJson(const VistrelSound& s);
// Each fails only for a value that is not an object; every key falls back on its own.
ScreenVideoState screenVideoStateFromJson(const QJsonValue& v);
VistrelSoundOutput vistrelSoundOutputFromJson(const QJsonValue& v);
VistrelSound vistrelSoundFromJson(const QJsonValue& v);

}  // namespace lumora
