#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

// Every number that arrives from a file, a packet, a request or a text field passes through here.
namespace lumora::num {

// Clamps into [lo, hi]; NaN gives lo.
inline double clamp(double v, double lo, double hi) {
    if (std::isnan(v) || v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// As clamp(v, 0, 1) (NaN gives 0, -0 stays -0), written so it compiles without branches: a min,
// a compare and a mask. The renderer calls it for every channel of every fixture each frame.
inline double clamp01(double v) {
    const double below = v < 1 ? v : 1;
    return v >= 0 ? below : 0;
}

// Clamps into [lo, hi]; NaN gives the fallback.
inline double clampOr(double v, double lo, double hi, double fallback) {
    return std::isnan(v) ? fallback : clamp(v, lo, hi);
}

// A double as an integer of [lo, hi], rounded to nearest; NaN gives lo. Safe for any input.
inline int64_t clampToInt(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v) || v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return int64_t(std::llround(v));
}

// The double as an integer when it is finite, whole and within [lo, hi]; else nothing.
inline std::optional<int64_t> exactInt(double v, int64_t lo, int64_t hi) {
    if (!std::isfinite(v) || v < double(lo) || v > double(hi) || std::trunc(v) != v) return std::nullopt;
    // double(INT64_MAX) rounds up to 2^63, which no int64_t holds.
    if (v >= 9223372036854775808.0) return std::nullopt;
    return int64_t(v);
}

// The double rounded to the nearest integer (halves away from zero) when that lies within [lo, hi];
// nothing for NaN, infinities and numbers outside.
inline std::optional<int64_t> roundedInt(double v, int64_t lo, int64_t hi) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::round(v);
    if (r < double(lo) || r > double(hi) || r >= 9223372036854775808.0) return std::nullopt;
    return int64_t(r);
}

// The fractional part, in [0, 1): a hair below a whole number would otherwise round up to 1.
inline double fraction(double v) {
    // The floor through a whole-number conversion where that is exact (effects call this per cell
    // every frame, and std::floor is a library call on plain x86-64); std::floor elsewhere and for NaN.
    double whole;
    if (v > -9e15 && v < 9e15) {
        whole = double(int64_t(v));
        if (whole > v) whole -= 1;
    } else {
        whole = std::floor(v);
    }
    const double f = v - whole;
    return f < 1 ? f : 0;
}

// The smoothstep (3 − 2x)·x² of x in [0, 1]: the fades' and the effect blends' ease in and out.
inline double smoothstep(double x) { return (3 - 2 * x) * x * x; }

}  // namespace lumora::num
