#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

namespace lumora {
namespace json {
class Writer;
class FastValue;
}  // namespace json

// A colour as three doubles from 0 to 1. Not clamped on construction: consumers clamp.
struct RGB {
    double r = 0;
    double g = 0;
    double b = 0;

    bool operator==(const RGB&) const = default;

    struct HSV {
        double hue = 0;  // turns, 0 to below 1
        double saturation = 0;
        double value = 0;
        bool operator==(const HSV&) const = default;
    };

    // "#rrggbb" in lower case, each channel clamped and rounded.
    QString hex() const;
    // Accepts "#rrggbb" or "rrggbb" with blanks (not line breaks) around it; nothing otherwise.
    static std::optional<RGB> fromHex(const QString& text);
    // The colour of a white light of that temperature (black-body curve fit).
    static RGB fromKelvin(double kelvin);
    // Hue in turns, saturation and brightness 0 to 1; a hue that is not finite counts as 0.
    static RGB fromHSV(double hue, double saturation, double brightness);
    HSV hsv() const;
};

QJsonValue toJson(const RGB& c);
RGB rgbFromJson(const QJsonValue& v);
RGB rgbFromJson(const json::FastValue& v);
// The same object as toJson, streamed.
void writeJson(json::Writer& w, const RGB& c);

}  // namespace lumora
