/*
 * Turns slider and button values into short texts and slider values into what may be stored. The
 * percent and degree texts replace a value that is not finite with 0 and limit the number before
 * printing it. The small dead zones at the ends or the centre of a slider are applied twice, once
 * as a word in the text and once as a stored zero or an empty value.
 */
#include "ui/inspector/rules/InspectorTexts.h"

#include <cmath>

#include "model/core/Numbers.h"

namespace lumora::inspector {

namespace {

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

QString roundedPercent(double v) {
    return QString::number(num::clampToInt(std::round(finiteOrZero(v) * 100), -1'000'000, 1'000'000)) + u'%';
}

long long cutHundredths(double v) {
    // A hair of slack: 0.29 × 100 is 28.999… in binary and must still read 29.
    const double x = finiteOrZero(v) * 100;
    // The slack follows the sign, so −0.29 reads −29 just as 0.29 reads 29.
    const double cut = std::trunc(x + (x >= 0 ? 1e-9 : -1e-9));
    return num::clampToInt(cut, -1'000'000, 1'000'000);
}

QString cutPercent(double v) { return QString::number(cutHundredths(v)) + u'%'; }

QString degreesLabel(double v) {
    const double cut = std::trunc(finiteOrZero(v));
    return QString::number(num::clampToInt(cut, -1'000'000, 1'000'000)) + QStringLiteral("°");
}

QString positionPadHelp() {
    return QStringLiteral("Drag the pad to move every selected mover together — or hold **Ctrl** and click on the stage "
                          "where they should point.");
}

QString quickLevelTitle(double level) {
    if (level == 0) return QStringLiteral("Off");
    if (level == 1) return QStringLiteral("Full");
    // No percent sign here, unlike the slider texts: 0.25 reads "25".
    return QString::number(cutHundredths(level));
}

QString strobeText(double v) { return v == 0 ? QStringLiteral("Off") : cutPercent(v); }

// Gives an exact 0, the one value that strobeText calls "Off"; 0.01 left as it is would read "1%".
double strobeFloor(double v) { return v < 0.02 ? 0 : v; }

QString zoomText(double v) {
    // Both limits are strict, so 0.05 itself reads "5%" and 0.95 reads "95%".
    if (v < 0.05) return QStringLiteral("Narrow");
    if (v > 0.95) return QStringLiteral("Wide");
    return cutPercent(v);
}

QString irisText(double v) { return v > 0.97 ? QStringLiteral("Open") : cutPercent(v); }

QString spinText(double v) {
    // Written as a negated test so that NaN, which fails every comparison, also reads "Stop".
    if (!(std::abs(v) >= 0.05)) return QStringLiteral("Stop");
    // The direction is in the word, so the number is made positive: −0.25 reads "CCW 25".
    return v > 0 ? QStringLiteral("CW %1").arg(cutHundredths(v)) : QStringLiteral("CCW %1").arg(cutHundredths(-v));
}

double spinDeadBand(double v) { return std::abs(v) < 0.05 ? 0 : v; }

QString whiteText(double v) { return v < 0 ? QStringLiteral("Auto") : cutPercent(v); }

std::optional<double> whiteLevel(double sliderValue) {
    // 0 is a real level and is kept; only the part of the slider below it means no value.
    if (sliderValue < 0) return std::nullopt;
    return sliderValue;
}

std::optional<double> emitterLevel(double sliderValue) {
    if (sliderValue < 0.01) return std::nullopt;
    return sliderValue;
}

QString spreadText(double v) { return v < 0.02 ? QStringLiteral("Together") : cutPercent(v); }

std::optional<double> acceptedNumber(double v, double lo, double hi) {
    // Infinity is refused before the clamp, which would otherwise turn it into an end of the
    // range.
    if (!std::isfinite(v)) return std::nullopt;
    return num::clamp(v, lo, hi);
}

}  // namespace lumora::inspector
