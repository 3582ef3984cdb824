#pragma once

#include <vector>

#include <QJsonValue>

#include "model/look/ColorGradient.h"
#include "model/look/RGB.h"

namespace lumora {

// A gradient of colour stops to spread across fixtures or cells.
struct GradientFill {
    std::vector<RGB> stops{RGB{1, 0, 0.5}, RGB{0.2, 0, 1}};
    ColorGradient::Direction direction = ColorGradient::Direction::leftToRight;
    ColorGradient::Style style = ColorGradient::Style::blend;

    bool operator==(const GradientFill&) const = default;
};

size_t qHash(const GradientFill& fill, size_t seed = 0);

QJsonValue toJson(const GradientFill& fill);
// All three keys are required; no default is taken for a missing one.
GradientFill gradientFillFromJson(const QJsonValue& v);

}  // namespace lumora
