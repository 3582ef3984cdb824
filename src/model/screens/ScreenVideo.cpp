/*
 * Reads and writes a video layer's sound, play state and trim as JSON, and does the arithmetic of
 * a trim. A trim read from JSON goes through clamped(), which mends each field without knowing the
 * file's length. Once that length is known, fitted() drops what lies outside the file, and fade()
 * gives the factor for a moment of the trimmed part.
 */
#include "model/screens/ScreenVideo.h"

#include <cmath>

#include <QJsonObject>

#include "model/json/Json.h"
#include "model/json/JsonClamp.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {
// In seconds: the least stretch kept between a trim's start and its end.
constexpr double shortestPlay = 0.1;

double soundOrZero(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

// The start is settled first because the end is measured from it: start 5 with end 3 gives end
// 5.1. An infinite or NaN end becomes no end at all, so the video plays to the end of its file.
void ScreenVideoTrim::clamp() {
    start = std::isfinite(start) && start > 0 ? start : 0;
    if (end) {
        if (!std::isfinite(*end)) end.reset();
        else if (*end < start + shortestPlay) end = start + shortestPlay;
    }
    fadeIn = soundOrZero(fadeIn);
    fadeOut = soundOrZero(fadeOut);
}

ScreenVideoTrim ScreenVideoTrim::clamped() const {
    ScreenVideoTrim t = *this;
    t.clamp();
    return t;
}

ScreenVideoTrim ScreenVideoTrim::fitted(double duration) const {
    if (!std::isfinite(duration) || duration <= 0) return *this;
    ScreenVideoTrim t = *this;
    // Must precede the end's test, which uses the start. In a 10 s file a start of 12 becomes 0,
    // and an end of 8 is then kept; against the old start it would be dropped.
    if (t.start >= duration - shortestPlay) t.start = 0;
    if (t.end && (*t.end >= duration || *t.end <= t.start + shortestPlay)) t.end.reset();
    return t;
}

// Where the two fades overlap, the smaller factor wins. With length 10, fadeIn 2 and fadeOut 4, t
// = 1 gives 0.5, t = 5 gives 1 and t = 8 gives 2 / 4 = 0.5. A length that is not a positive number
// gives full strength.
double ScreenVideoTrim::fade(double t, double length) const {
    if (!std::isfinite(t) || !std::isfinite(length) || length <= 0) return 1;
    double f = 1;
    if (fadeIn > 0 && t / fadeIn < 1) f = t / fadeIn;
    if (fadeOut > 0) f = std::min(f, (length - t) / fadeOut);
    return num::clamp(f, 0, 1);
}

QJsonValue toJson(const ScreenVideoSound& s) { return QJsonObject{{"level", s.level}, {"alongside", s.alongside}}; }

QJsonValue toJson(const ScreenVideoPlay& p) {
    QJsonObject o{{"token", p.token}, {"paused", p.paused}};
    json::putOptional(o, "sound", p.sound, [](const ScreenVideoSound& s) { return toJson(s); });
    return o;
}

QJsonValue toJson(const ScreenVideoTrim& t) {
    QJsonObject o{{"start", t.start}, {"fadeIn", t.fadeIn}, {"fadeOut", t.fadeOut}};
    json::putOptional(o, "end", t.end, [](double e) { return QJsonValue(e); });
    return o;
}

ScreenVideoSound screenVideoSoundFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenVideoSound s;
    s.level = json::clampedNumber(o, "level", s.level, -60, 0);
    s.alongside = json::forgiving(o, "alongside", s.alongside, json::toBool);
    return s;
}

ScreenVideoPlay screenVideoPlayFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenVideoPlay p;
    p.token = json::forgiving(o, "token", p.token, json::toString);
    p.paused = json::forgiving(o, "paused", p.paused, json::toBool);
    p.sound = json::optionalForgiving(o, "sound", screenVideoSoundFromJson);
    return p;
}

ScreenVideoTrim screenVideoTrimFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenVideoTrim read;
    read.start = json::forgiving(o, "start", read.start, json::toDouble);
    read.end = json::optionalForgiving(o, "end", json::toDouble);
    read.fadeIn = json::forgiving(o, "fadeIn", read.fadeIn, json::toDouble);
    read.fadeOut = json::forgiving(o, "fadeOut", read.fadeOut, json::toDouble);
    // Both versions are kept so that each field clamp() changed can be reported with its old and
    // new value.
    const ScreenVideoTrim kept = read.clamped();
    if (kept.start != read.start) json::noteClamped("start", read.start, kept.start);
    // A removed end has no new value to show, so it is reported as dropped. In the branch below
    // both ends are set whenever they differ, as clamp() never adds one.
    if (read.end && !kept.end) json::noteDropped("end", QStringLiteral("is not a finite number"));
    else if (kept.end != read.end) json::noteClamped("end", *read.end, *kept.end);
    if (kept.fadeIn != read.fadeIn) json::noteClamped("fadeIn", read.fadeIn, kept.fadeIn);
    if (kept.fadeOut != read.fadeOut) json::noteClamped("fadeOut", read.fadeOut, kept.fadeOut);
    return kept;
}

}  // namespace lumora
