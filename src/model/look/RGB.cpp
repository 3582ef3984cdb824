/*
 * Converts colours between channel values, hex text, colour temperature, hue-saturation-value and
 * JSON. Results are plain channel triples; `hex` and `fromKelvin` limit their channels, while
 * `fromHSV` and the JSON readers pass on what the input gives.
 */
#include "model/look/RGB.h"

#include <algorithm>
#include <cmath>

#include <QJsonObject>

#include "model/core/Blanks.h"
#include "model/json/FastJson.h"
#include "model/json/Json.h"
#include "model/json/JsonWriter.h"
#include "model/core/Numbers.h"

namespace lumora {

QString RGB::hex() const {
    // Without the clamp a channel above 1 would print three digits. A channel of 0.5 gives 127.5,
    // which rounds to 128 and prints as 80.
    auto byte = [](double v) { return int(std::round(num::clamp(v, 0, 1) * 255)); };
    return QString::asprintf("#%02x%02x%02x", byte(r), byte(g), byte(b));
}

std::optional<RGB> RGB::fromHex(const QString& text) {
    QStringView rest = trimBlanks(text);
    if (rest.startsWith(u'#')) rest = rest.mid(1);
    if (rest.size() != 6) return std::nullopt;
    for (QChar c : rest)
        if (!std::isxdigit(c.toLatin1()) || c.unicode() > 127) return std::nullopt;
    bool ok = false;
    const uint n = rest.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // "ff8000" gives 1, about 0.502 and 0.
    return RGB{((n >> 16) & 0xff) / 255.0, ((n >> 8) & 0xff) / 255.0, (n & 0xff) / 255.0};
}

RGB RGB::fromKelvin(double kelvin) {
    // `t` is in hundreds of kelvin, held between 10 and 400. The curves change over at 66, so 6600
    // K comes out as full white.
    const double t = kelvin < 1000 ? 10 : kelvin >= 40000 ? 400 : kelvin / 100;
    const double red = t <= 66 ? 255 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    const double green = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                                 : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    // The cut at 19 also keeps `t - 10` away from 0, where the logarithm has no finite value.
    const double blue = t >= 66 ? 255 : t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    auto unit = [](double v) { return num::clamp(v, 0, 255) / 255; };
    return {unit(red), unit(green), unit(blue)};
}

RGB RGB::fromHSV(double h, double s, double v) {
    // A hue that is not a number (or is infinite) has no place on the wheel: it reads as red.
    if (!std::isfinite(h)) h = 0;
    // Subtracting the floor wraps negative hues too: -0.25 becomes 0.75 and lands in sector 4. A
    // tiny negative hue can round up to 6, which the `default` case turns into red, as hue 0 would
    // be.
    const double hp = (h - std::floor(h)) * 6;
    const double c = s * v;
    const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    const double m = v - c;
    RGB out;
    switch (int(std::floor(hp))) {
    case 0: out = {c, x, 0}; break;
    case 1: out = {x, c, 0}; break;
    case 2: out = {0, c, x}; break;
    case 3: out = {0, x, c}; break;
    case 4: out = {x, 0, c}; break;
    default: out = {c, 0, x}; break;
    }
    return {out.r + m, out.g + m, out.b + m};
}

RGB::HSV RGB::hsv() const {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double delta = mx - mn;
    double hue = 0;
    if (delta > 0) {
        // `fmod` keeps the sign, so a red with more blue than green comes out negative and is
        // moved up a turn below: (1, 0, 0.5) gives about 0.917.
        if (mx == r) hue = std::fmod((g - b) / delta, 6.0);
        else if (mx == g) hue = (b - r) / delta + 2;
        else hue = (r - g) / delta + 4;
        hue /= 6;
        if (hue < 0) hue += 1;
    }
    // Black has no saturation to measure; the test avoids dividing zero by zero.
    return {hue, mx == 0 ? 0 : delta / mx, mx};
}

QJsonValue toJson(const RGB& c) { return QJsonObject{{"r", c.r}, {"g", c.g}, {"b", c.b}}; }

namespace {

template <class V>
RGB readRGB(const V& value) {
    const auto o = json::toObject(value);
    return {json::required(o, "r", json::toDouble), json::required(o, "g", json::toDouble),
            json::required(o, "b", json::toDouble)};
}

}  // namespace

RGB rgbFromJson(const QJsonValue& v) { return readRGB(v); }
RGB rgbFromJson(const json::FastValue& v) { return readRGB(v); }

void writeJson(json::Writer& w, const RGB& c) {
    w.beginObject();
    // Alphabetical, the order in which `QJsonObject` holds its keys.
    w.key("b");
    w.number(c.b);
    w.key("g");
    w.number(c.g);
    w.key("r");
    w.number(c.r);
    w.endObject();
}

}  // namespace lumora
