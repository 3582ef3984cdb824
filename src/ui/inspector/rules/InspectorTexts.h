#pragma once

#include <optional>

#include <QString>

namespace lumora::inspector {

// Value texts of the inspector's sliders and buttons. A value that is not finite reads as 0.
// Times 100 rounded, halves away from zero, then "%": 0.125 reads 13%.
QString roundedPercent(double v);
// Times 100 cut toward zero; a value stored as 0.29 still reads 29.
long long cutHundredths(double v);
// cutHundredths followed by "%".
QString cutPercent(double v);
// Whole degrees cut toward zero, then "°": −0.7 reads 0°.
QString degreesLabel(double v);

// The quick level buttons of the Intensity card: "Off", "25", "50", "75", "Full".
QString quickLevelTitle(double level);
QString strobeText(double v);
// Below 0.02 a strobe is off.
double strobeFloor(double v);

QString zoomText(double v);
QString irisText(double v);
QString spinText(double v);
// A spin within 0.05 of the centre stops.
double spinDeadBand(double v);

// The colour card's emitter rows: White's "Auto" below 0; Amber and UV clear below 0.01.
QString whiteText(double v);
std::optional<double> whiteLevel(double sliderValue);
std::optional<double> emitterLevel(double sliderValue);

// The Position card's help beside the pad, in Markdown: the Aim key's name in bold.
QString positionPadHelp();

// Spread of an effect: "Together" below 0.02, else cut percent.
QString spreadText(double v);

// A number from a slider or a field, when it may reach the store: finite, and clamped into the
// control's range. None for NaN or infinity.
std::optional<double> acceptedNumber(double v, double lo, double hi);

}  // namespace lumora::inspector
