/*
 * Builds media values and carries them to and from JSON. Each builder starts from a default
 * ScreenMedia and sets the kind and the fields that go with it, so the others stay unset. Writing
 * and reading take the fields one by one without looking at the kind, so a field the kind does not
 * use is carried along too. Nothing here checks that the field a kind needs is present, so code
 * that shows media must test it first.
 */
#include "model/screens/ScreenMedia.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/JsonClamp.h"

namespace lumora {

ScreenMedia ScreenMedia::colorMedia(const ScreenColor& c) {
    ScreenMedia m;
    m.kind = Kind::color;
    m.color = c;
    return m;
}

// The stops are taken by value and moved in, their order kept; neither their number nor the angle
// is checked.
ScreenMedia ScreenMedia::gradientMedia(std::vector<ScreenColor> stops, double angle) {
    ScreenMedia m;
    m.kind = Kind::gradient;
    m.colors = std::move(stops);
    m.angle = angle;
    return m;
}

ScreenMedia ScreenMedia::imageMedia(const QString& asset) {
    ScreenMedia m;
    m.kind = Kind::image;
    m.asset = asset;
    return m;
}

ScreenMedia ScreenMedia::inputMedia(const QString& input) {
    ScreenMedia m;
    m.kind = Kind::input;
    m.input = input;
    return m;
}

QJsonValue toJson(const ScreenMedia& m) {
    const auto text = [](const QString& s) { return QJsonValue(s); };
    QJsonObject o{{"kind", json::enumToJson(m.kind, screenMediaKindNames)}};
    json::putOptional(o, "color", m.color, [](const ScreenColor& c) { return toJson(c); });
    json::putOptional(o, "colors", m.colors, [](const std::vector<ScreenColor>& cs) {
        return json::writeList(cs, [](const ScreenColor& c) { return toJson(c); });
    });
    json::putOptional(o, "angle", m.angle, [](double a) { return QJsonValue(a); });
    json::putOptional(o, "asset", m.asset, text);
    json::putOptional(o, "playback", m.playback, [](ScreenMedia::Playback p) { return json::enumToJson(p, screenPlaybackNames); });
    json::putOptional(o, "play", m.play, [](const ScreenVideoPlay& p) { return toJson(p); });
    json::putOptional(o, "trim", m.trim, [](const ScreenVideoTrim& t) { return toJson(t); });
    json::putOptional(o, "input", m.input, text);
    json::putOptional(o, "text", m.text, [](const ScreenText& t) { return toJson(t); });
    json::putOptional(o, "canvas", m.canvas, text);
    return o;
}

ScreenMedia screenMediaFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenMedia m;
    // The one required key, read first: media without a known kind fails before any other field is
    // looked at.
    m.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, screenMediaKindNames); });
    m.color = json::optional(o, "color", screenColorFromJson);
    m.colors = json::optional(o, "colors", [](const QJsonValue& cs) { return json::list(cs, screenColorFromJson); });
    m.angle = json::optional(o, "angle", json::toDouble);
    m.asset = json::optional(o, "asset", json::toString);
    // Read forgivingly, with loop as the fallback, unlike the strict keys around it. The test for
    // the key keeps a missing playback unset; without it, absent would turn into loop and be
    // written out on the next save.
    if (json::has(o, "playback"))
        m.playback = json::forgivingEnum(o, "playback", screenPlaybackNames, ScreenMedia::Playback::loop);
    m.play = json::optional(o, "play", screenVideoPlayFromJson);
    m.trim = json::optional(o, "trim", screenVideoTrimFromJson);
    m.input = json::optional(o, "input", json::toString);
    m.text = json::optional(o, "text", screenTextFromJson);
    m.canvas = json::optional(o, "canvas", json::toString);
    return m;
}

}  // namespace lumora
