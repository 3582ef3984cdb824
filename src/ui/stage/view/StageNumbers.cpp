/*
 * Rounds doubles to whole numbers, checking the range before the cast, and builds the text from
 * that result.
 */
#include "ui/stage/view/StageNumbers.h"

#include <cmath>

namespace lumora {

std::optional<long long> wholeNumber(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::round(value);
    // Below this limit a double holds every whole number exactly.
    if (std::abs(r) >= 9.0e15) return std::nullopt;
    return r == 0 ? 0 : static_cast<long long>(r);
}

QString wholeNumberText(double value) {
    const auto n = wholeNumber(value);
    return n ? QString::number(*n) : QStringLiteral("—");
}

}  // namespace lumora
