/*
 * Turns a point on a hue disc into a colour and a colour back into a point, and does the like for
 * white light between kelvin and a slider place. The wheel goes through HSV and gives its colours
 * at brightness 1, so a dark colour has a marker but comes back bright. The white half works in
 * mireds, 1,000,000 / kelvin, running from 500 at the slider's left end down to 100 at its right.
 */
#include "ui/inspector/rules/ColorPickerMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/core/Numbers.h"

namespace lumora::inspector {

RGB HueWheel::colorAt(QPointF p, double radius) {
    // A zero, negative or NaN radius gives white here and so never reaches the division below.
    if (!(radius > 0)) return RGB{1, 1, 1};
    const double dx = p.x() - radius, dy = radius - p.y();
    // atan2 runs from −π to π, so points below the centre give a negative turn (straight down is
    // −0.25) before the fraction is taken.
    const double h = num::fraction(std::atan2(dy, dx) / (2 * std::numbers::pi));
    const double s = std::min(std::hypot(dx, dy) / radius, 1.0);
    return RGB::fromHSV(h, s, 1);
}

QPointF HueWheel::markerAt(const RGB& color, double radius) {
    const RGB::HSV hsv = color.hsv();
    const double a = 2 * std::numbers::pi * hsv.hue;
    return {radius + std::cos(a) * radius * hsv.saturation, radius - std::sin(a) * radius * hsv.saturation};
}

RGB HueWheel::nudged(const RGB& color, Arrow arrow, bool shift) {
    const RGB::HSV hsv = color.hsv();
    double h = hsv.hue, s = hsv.saturation;
    const double hueStep = shift ? 1.0 / 36 : 1.0 / 180;
    const double satStep = shift ? 0.1 : 0.02;
    switch (arrow) {
    case Arrow::left: h -= hueStep; break;
    case Arrow::right: h += hueStep; break;
    case Arrow::up: s += satStep; break;
    case Arrow::down: s -= satStep; break;
    }
    // Adding 1 first keeps a step left from red above zero: 0 − 1/180 becomes 0.994.
    return RGB::fromHSV(num::fraction(h + 1), num::clamp(s, 0, 1), 1);
}

bool HueWheel::isClose(const RGB& a, const RGB& b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    // A green gap of 0.06 gives 0.0021 and is not close; a blue gap of 0.13 gives 0.0019 and is.
    return 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db < 0.002;
}

const std::vector<WhiteScale::Preset>& WhiteScale::presets() {
    static const std::vector<Preset> list{
        {2700, "Warm"}, {3200, "Tungsten"}, {4000, "Neutral"}, {5600, "Daylight"}, {6500, "Cool"}};
    return list;
}

double WhiteScale::sliderPosition(double kelvin) {
    if (!(kelvin > 0)) return 0;
    const double m = 1'000'000 / kelvin;
    if (m < 100) return 1;
    // 4000 K is 250 mireds and sits at (500 − 250) / 400 = 0.625; anything below 2000 K stays at
    // 0.
    return (500 - std::min(m, 500.0)) / 400;
}

std::optional<double> WhiteScale::kelvin(double p) {
    if (std::isnan(p)) return std::nullopt;
    if (p < 0) return 2000;
    const double m = 500 - 400 * std::min(p, 1.0);
    // Half way is 300 mireds, or 3333.3 K, which is rounded to the nearest 10 as 3330.
    return std::round(1'000'000 / m / 10) * 10;
}

QString WhiteScale::temperatureName(double k) {
    if (k < 2400) return QStringLiteral("Candle");
    if (k < 3000) return QStringLiteral("Warm");
    if (k < 3600) return QStringLiteral("Tungsten");
    if (k < 4600) return QStringLiteral("Neutral");
    if (k < 6000) return QStringLiteral("Daylight");
    if (k < 7500) return QStringLiteral("Cool");
    return QStringLiteral("Blue sky");
}

int WhiteScale::readout(double k) { return int(num::clampToInt(std::round(k / 50) * 50, 0, 1'000'000)); }

bool WhiteScale::marks(double k, const Preset& preset) { return std::abs(k - preset.kelvin) < 25; }

double WhiteScale::shown(std::optional<double> kelvin) { return kelvin.value_or(5600); }

std::vector<RGB> WhiteScale::track() {
    std::vector<RGB> colors;
    for (int m = 500; m >= 100; m -= 25) colors.push_back(RGB::fromKelvin(1'000'000.0 / m));
    return colors;
}

}  // namespace lumora::inspector
