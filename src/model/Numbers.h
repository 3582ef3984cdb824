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

}  // namespace lumora::num
