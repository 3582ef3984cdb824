#pragma once

#include <optional>

#include "model/look/RGB.h"

namespace lumora {

inline double lerp(double a, double b, double x) { return a + (b - a) * x; }

inline RGB lerp(const RGB& a, const RGB& b, double x) { return {lerp(a.r, b.r, x), lerp(a.g, b.g, x), lerp(a.b, b.b, x)}; }

// An emitter level absent on one side counts as 0; absent on both stays absent.
inline std::optional<double> lerpLevel(const std::optional<double>& a, const std::optional<double>& b, double x) {
    if (!a && !b) return std::nullopt;
    return lerp(a.value_or(0), b.value_or(0), x);
}

}  // namespace lumora
