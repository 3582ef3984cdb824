#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/json/Json.h"
#include "model/geometry/PanTiltBox.h"
#include "model/look/PositionEntry.h"
#include "model/look/PositionPattern.h"
#include "model/look/RGB.h"

namespace lumora {

struct FixtureState;

// One effect that runs over a set of fixtures on the beat. Whoever makes an effect fills every
// field; the member values below only keep a default-built record determinate.
struct LightEffect {
    enum class Kind { dimmer, colorStep, colorFade, rainbow, strobeHit, circle, panSweep, tiltSweep, position };
    enum class Waveform { sine, ramp, square, chase };

    static constexpr std::array<json::EnumName<Kind>, 9> kindNames{{
        {Kind::dimmer, "dimmer"},
        {Kind::colorStep, "colorStep"},
        {Kind::colorFade, "colorFade"},
        {Kind::rainbow, "rainbow"},
        {Kind::strobeHit, "strobeHit"},
        {Kind::circle, "circle"},
        {Kind::panSweep, "panSweep"},
        {Kind::tiltSweep, "tiltSweep"},
        {Kind::position, "position"},
    }};
    static constexpr std::array<json::EnumName<Waveform>, 4> waveformNames{{
        {Waveform::sine, "sine"},
        {Waveform::ramp, "ramp"},
        {Waveform::square, "square"},
        {Waveform::chase, "chase"},
    }};

    QUuid id;
    Kind kind = Kind::dimmer;
    std::vector<QUuid> fixtureIDs;  // in the order the effect runs over them
    double beats = 0;               // one cycle, in beats of the show's tempo
    double spread = 0;              // 0 all together, 1 spread evenly over the cycle
    double depth = 0;               // 0...1 for dimmer and flash; degrees for the movement kinds
    Waveform waveform = Waveform::sine;
    std::vector<RGB> colors;
    bool enabled = false;
    std::optional<PositionPattern> pattern;
    std::optional<std::map<QUuid, PanTiltBox>> boxes;
    std::optional<bool> reversed;
    std::optional<bool> pixels;
    // Fitted at run time when a position animation starts; never saved and never compared.
    std::optional<PositionEntry> entry;

    bool operator==(const LightEffect& o) const;

    // Refits `entry` of an enabled position effect to the fixtures of it that have a state in
    // the look; other effects are left as they are.
    void fitPositionEntry(const std::map<QUuid, FixtureState>& states, const std::map<QUuid, PanTilt>& from,
                          double beatCount);
};

// The cycle length effects run with: never shorter than a sixteenth of a beat.
double effectCycleBeats(double beats);

QString label(LightEffect::Kind k);
bool isDimmerOrColor(LightEffect::Kind k);
bool isMovement(LightEffect::Kind k);
bool usesColorList(LightEffect::Kind k);

// Names read exactly: any other text gives nothing.
std::optional<LightEffect::Kind> effectKindFromName(const QString& name);
std::optional<LightEffect::Waveform> effectWaveformFromName(const QString& name);

QJsonValue toJson(LightEffect::Kind k);
QJsonValue toJson(LightEffect::Waveform w);
LightEffect::Kind effectKindFromJson(const QJsonValue& v);
LightEffect::Waveform effectWaveformFromJson(const QJsonValue& v);

QJsonValue toJson(const LightEffect& effect);
// Strict: a missing required key or a member that does not read fails the effect.
LightEffect lightEffectFromJson(const QJsonValue& v);

}  // namespace lumora
