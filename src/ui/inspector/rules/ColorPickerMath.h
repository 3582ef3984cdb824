#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QString>

#include "model/look/RGB.h"

namespace lumora::inspector {

// The hue wheel: hue rises counter-clockwise from red at the right, saturation from the centre.
namespace HueWheel {
// The colour under a point of a wheel of radius r drawn in a square from (0, 0); outside: full saturation.
RGB colorAt(QPointF p, double radius);
// Where the marker of a colour sits.
QPointF markerAt(const RGB& color, double radius);
enum class Arrow { left, right, up, down };
// An arrow key on the pad: 2° of hue (10° with Shift), 0.02 of saturation (0.1); always at full brightness.
RGB nudged(const RGB& color, Arrow arrow, bool shift);
// A swatch is outlined when the weighted distance to the pad's colour is below 0.002.
bool isClose(const RGB& a, const RGB& b);
}  // namespace HueWheel

// The white controls: a slider linear in mireds from 2000 K to 10000 K.
namespace WhiteScale {
struct Preset {
    int kelvin;
    const char* name;
};
const std::vector<Preset>& presets();
double sliderPosition(double kelvin);
// None for a position that is not a number, so nothing reaches the store.
std::optional<double> kelvin(double sliderPosition);
QString temperatureName(double kelvin);
// The readout: kelvin rounded to the nearest 50.
int readout(double kelvin);
bool marks(double kelvin, const Preset& preset);
// The temperature the controls show: 5600 without one.
double shown(std::optional<double> kelvin);
// The 17 track colours, 2000 K at the left to 10000 K at the right.
std::vector<RGB> track();
}  // namespace WhiteScale

}  // namespace lumora::inspector
