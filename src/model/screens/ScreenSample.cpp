/*
 * Moves tempo, sample points and measured colours to and from JSON, and parses signed decimal text
 * into 64 bits. Reading sorts fields into two kinds: the ids that tie a point or sample to its
 * fixture and canvas are required and fail the whole value, while numbers and colours fall back to
 * the struct's defaults. Samples arrive in two JSON value types, and one template reads both so
 * that the rules cannot drift apart.
 */
#include "model/screens/ScreenSample.h"

#include <limits>
#include <type_traits>

#include <QJsonObject>

#include "model/json/FastJson.h"
#include "model/json/Json.h"

namespace lumora {

std::optional<qint64> decimalInteger(QStringView text) {
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) at = 1;
    // Empty text and a lone sign have no digit; without this test they would read as 0.
    if (at == text.size()) return std::nullopt;
    // Counted towards the negative end, which holds one more than the positive.
    qint64 n = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        // Only the ASCII digits pass, so spaces, separators and the digits of other scripts give
        // none.
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds towards
        // zero, which makes the limit exact: with n at −922337203685477580 a digit 8 still fits
        // and lands on the lowest value, while a 9 moves the limit to −922337203685477579 and is
        // refused.
        if (n < (lowest + digit) / 10) return std::nullopt;
        n = n * 10 - digit;
    }
    // "9223372036854775808" gets through the loop, but its positive value does not exist in 64
    // bits; with a minus sign the same digits are valid.
    if (!negative && n == lowest) return std::nullopt;
    return negative ? n : -n;
}

QJsonValue toJson(const ScreenTempo& t) { return QJsonObject{{"bpm", t.bpm}, {"beatAt", t.beatAt}}; }

QJsonValue toJson(const ScreenSamplePoint& p) {
    return QJsonObject{{"id", p.id}, {"canvas", p.canvas}, {"x", p.x}, {"y", p.y}, {"radius", p.radius}};
}

QJsonValue toJson(const ScreenSample& s) { return QJsonObject{{"id", s.id}, {"color", toJson(s.color)}}; }

QJsonArray samplePointsToJson(const std::vector<ScreenSamplePoint>& points) {
    return json::writeList(points, [](const ScreenSamplePoint& p) { return toJson(p); });
}

ScreenTempo screenTempoFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenTempo t;
    t.bpm = json::forgiving(o, "bpm", t.bpm, json::toDouble);
    t.beatAt = json::forgiving(o, "beatAt", t.beatAt, json::toDouble);
    return t;
}

ScreenSamplePoint screenSamplePointFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenSamplePoint p;
    p.id = json::required(o, "id", json::toString);
    p.canvas = json::required(o, "canvas", json::toString);
    p.x = json::forgiving(o, "x", p.x, json::toDouble);
    p.y = json::forgiving(o, "y", p.y, json::toDouble);
    p.radius = json::forgiving(o, "radius", p.radius, json::toDouble);
    return p;
}

namespace {

template <class V>
ScreenSample readScreenSample(const V& v) {
    const auto o = json::toObject(v);
    ScreenSample s;
    s.id = json::required(o, "id", json::toString);
    s.color = json::forgiving(o, "color", s.color, [](const V& c) {
        // Each colour reader takes its own value type, so the branch must be dropped at compile
        // time; a plain if would have to compile both calls for both types.
        if constexpr (std::is_same_v<V, QJsonValue>) return screenColorFromJson(c);
        else return screenColorFromFastJson(c);
    });
    return s;
}

}  // namespace

ScreenSample screenSampleFromJson(const QJsonValue& v) { return readScreenSample(v); }
ScreenSample screenSampleFromFastJson(const json::FastValue& v) { return readScreenSample(v); }

}  // namespace lumora
