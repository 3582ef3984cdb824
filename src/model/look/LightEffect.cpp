/*
 * Compares, classifies, names and stores beat effects, and prepares the run-time entry of position
 * animations. That entry is derived from the effect and the fixtures of the look, and neither
 * comparison nor saving takes it in. An effect read from JSON therefore has no entry until one is
 * fitted. The name tables in the header tie each kind and waveform to its saved text for both
 * directions.
 */
#include "model/look/LightEffect.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonObject>

#include "model/look/FixtureState.h"

namespace lumora {

// Written out so that entry can be left aside: fitting a position effect does not make it differ
// from its saved form. A new field counts only once it is added here.
bool LightEffect::operator==(const LightEffect& o) const {
    return id == o.id && kind == o.kind && fixtureIDs == o.fixtureIDs && beats == o.beats && spread == o.spread &&
           depth == o.depth && waveform == o.waveform && colors == o.colors && enabled == o.enabled &&
           pattern == o.pattern && boxes == o.boxes && reversed == o.reversed && pixels == o.pixels;
}

// Keeps the order of the ids, which is the order the effect runs in, and drops those without a
// state. Ids C, A, B with states for A and C give C, A.
template <class Map>
static std::vector<QUuid> idsIn(const std::vector<QUuid>& ids, const Map& states) {
    std::vector<QUuid> out;
    for (const QUuid& id : ids)
        if (states.count(id)) out.push_back(id);
    return out;
}

void LightEffect::fitPositionEntry(const std::map<QUuid, FixtureState>& states, const std::map<QUuid, PanTilt>& from,
                                   double beatCount) {
    // A disabled effect keeps whatever entry it had, so enabling it does not by itself bring the
    // entry up to date.
    if (kind != Kind::position || !enabled) return;
    entry = PositionEntry::fitted(*this, idsIn(fixtureIDs, states), from, beatCount);
}

// Zero or a negative length becomes 0.0625, so dividing by the cycle stays possible. fmax returns
// the other argument when one is NaN, so NaN gives 0.0625 too.
double effectCycleBeats(double beats) { return std::fmax(beats, 0.0625); }

QString label(LightEffect::Kind k) {
    using K = LightEffect::Kind;
    switch (k) {
    case K::dimmer: return QStringLiteral("Dimmer pulse");
    case K::colorStep: return QStringLiteral("Color step");
    case K::colorFade: return QStringLiteral("Color fade");
    case K::rainbow: return QStringLiteral("Rainbow");
    case K::strobeHit: return QStringLiteral("Flash on beat");
    case K::circle: return QStringLiteral("Circle");
    case K::panSweep: return QStringLiteral("Pan sweep");
    case K::tiltSweep: return QStringLiteral("Tilt sweep");
    case K::position: return QStringLiteral("Position animation");
    }
    // Reached only by a value outside the enum. Having no default case lets compilers warn when a
    // kind is added without a label.
    return {};
}

// strobeHit is neither in this group nor in isMovement, so one test cannot stand in for the
// negation of the other.
bool isDimmerOrColor(LightEffect::Kind k) {
    using K = LightEffect::Kind;
    return k == K::dimmer || k == K::colorStep || k == K::colorFade || k == K::rainbow;
}

bool isMovement(LightEffect::Kind k) {
    using K = LightEffect::Kind;
    return k == K::circle || k == K::panSweep || k == K::tiltSweep || k == K::position;
}

bool usesColorList(LightEffect::Kind k) { return k == LightEffect::Kind::colorStep || k == LightEffect::Kind::colorFade; }

std::optional<LightEffect::Kind> effectKindFromName(const QString& name) {
    return json::enumFromName(name, LightEffect::kindNames);
}

std::optional<LightEffect::Waveform> effectWaveformFromName(const QString& name) {
    return json::enumFromName(name, LightEffect::waveformNames);
}

QJsonValue toJson(LightEffect::Kind k) { return json::enumToJson(k, LightEffect::kindNames); }
QJsonValue toJson(LightEffect::Waveform w) { return json::enumToJson(w, LightEffect::waveformNames); }
LightEffect::Kind effectKindFromJson(const QJsonValue& v) { return json::enumFromJson(v, LightEffect::kindNames); }
LightEffect::Waveform effectWaveformFromJson(const QJsonValue& v) {
    return json::enumFromJson(v, LightEffect::waveformNames);
}

QJsonValue toJson(const LightEffect& e) {
    QJsonObject o{
        {"id", json::fromUuid(e.id)},
        {"kind", toJson(e.kind)},
        {"fixtureIDs", json::writeList(e.fixtureIDs, json::fromUuid)},
        {"beats", e.beats},
        {"spread", e.spread},
        {"depth", e.depth},
        {"waveform", toJson(e.waveform)},
        {"colors", json::writeList(e.colors, [](const RGB& c) { return toJson(c); })},
        {"enabled", e.enabled},
    };
    // These four are written only when set, so a flag that is unset and one set to false stay
    // distinct in the saved effect.
    json::putOptional(o, "pattern", e.pattern, [](PositionPattern p) { return toJson(p); });
    json::putOptional(o, "boxes", e.boxes, [](const std::map<QUuid, PanTiltBox>& boxes) {
        return json::writeUuidMap(boxes, [](const PanTiltBox& b) { return toJson(b); });
    });
    json::putOptional(o, "reversed", e.reversed, [](bool b) { return QJsonValue(b); });
    json::putOptional(o, "pixels", e.pixels, [](bool b) { return QJsonValue(b); });
    return o;
}

LightEffect lightEffectFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    LightEffect e;
    e.id = json::required(o, "id", json::toUuid);
    e.kind = json::required(o, "kind", effectKindFromJson);
    e.fixtureIDs = json::required(o, "fixtureIDs", [](const QJsonValue& a) { return json::list(a, json::toUuid); });
    e.beats = json::required(o, "beats", json::toDouble);
    e.spread = json::required(o, "spread", json::toDouble);
    e.depth = json::required(o, "depth", json::toDouble);
    e.waveform = json::required(o, "waveform", effectWaveformFromJson);
    e.colors = json::required(o, "colors", [](const QJsonValue& a) { return json::list(a, [](const QJsonValue& c) { return rgbFromJson(c); }); });
    e.enabled = json::required(o, "enabled", json::toBool);
    e.pattern = json::optional(o, "pattern", positionPatternFromJson);
    e.boxes = json::optional(o, "boxes", [](const QJsonValue& a) { return json::uuidMap(a, panTiltBoxFromJson); });
    e.reversed = json::optional(o, "reversed", json::toBool);
    e.pixels = json::optional(o, "pixels", json::toBool);
    return e;
}

}  // namespace lumora
