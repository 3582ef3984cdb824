#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Two doubles worked on side by side, for the walk of a pixel fixture's cells two at a time:
// SSE2's packed doubles where the machine has them, else a pair of doubles. Every operation is the
// scalar one on each lane, bit for bit, so the lanes give what the same walk one cell at a time
// would.
namespace lumora {

#if defined(__SSE2__)

struct LaneMask {
    __m128d bits;
};

struct Lanes {
    __m128d v;

    static Lanes of(double first, double second) { return {_mm_set_pd(second, first)}; }
    static Lanes all(double x) { return {_mm_set1_pd(x)}; }
    double first() const { return _mm_cvtsd_f64(v); }
    double second() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

    friend Lanes operator+(Lanes a, Lanes b) { return {_mm_add_pd(a.v, b.v)}; }
    friend Lanes operator-(Lanes a, Lanes b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_pd(a.v, b.v)}; }
    friend Lanes operator/(Lanes a, Lanes b) { return {_mm_div_pd(a.v, b.v)}; }
    // std::min(a, b) and std::max(a, b): the first of two equals, and the first where either is
    // not a number, as the library's comparisons give.
    friend Lanes min(Lanes a, Lanes b) { return {_mm_min_pd(b.v, a.v)}; }
    friend Lanes max(Lanes a, Lanes b) { return {_mm_max_pd(b.v, a.v)}; }
    friend LaneMask operator>(Lanes a, Lanes b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
    friend LaneMask operator<=(Lanes a, Lanes b) { return {_mm_cmple_pd(a.v, b.v)}; }
    // `yes` where the mask holds, else `no`.
    friend Lanes choose(LaneMask m, Lanes yes, Lanes no) {
        return {_mm_or_pd(_mm_and_pd(m.bits, yes.v), _mm_andnot_pd(m.bits, no.v))};
    }
};

// x truncated to an integer, plus one where what truncation left is a half or more: DMXRenderer's
// wideValue() of a value already in 0...65535, each lane.
inline void roundHalfUp(Lanes x, int& first, int& second) {
    const __m128i whole = _mm_cvttpd_epi32(x.v);
    const __m128d up = _mm_cmple_pd(_mm_set1_pd(0.5), _mm_sub_pd(x.v, _mm_cvtepi32_pd(whole)));
    // The masks' low halves beside each other: -1 where a lane rounds up.
    const __m128i upBy = _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i value = _mm_sub_epi32(whole, upBy);
    first = _mm_cvtsi128_si32(value);
    second = _mm_cvtsi128_si32(_mm_shuffle_epi32(value, _MM_SHUFFLE(1, 1, 1, 1)));
}

#else

struct LaneMask {
    bool first, second;
};

struct Lanes {
    double a, b;

    static Lanes of(double first, double second) { return {first, second}; }
    static Lanes all(double x) { return {x, x}; }
    double first() const { return a; }
    double second() const { return b; }

    friend Lanes operator+(Lanes x, Lanes y) { return {x.a + y.a, x.b + y.b}; }
    friend Lanes operator-(Lanes x, Lanes y) { return {x.a - y.a, x.b - y.b}; }
    friend Lanes operator*(Lanes x, Lanes y) { return {x.a * y.a, x.b * y.b}; }
    friend Lanes operator/(Lanes x, Lanes y) { return {x.a / y.a, x.b / y.b}; }
    friend Lanes min(Lanes x, Lanes y) { return {y.a < x.a ? y.a : x.a, y.b < x.b ? y.b : x.b}; }
    friend Lanes max(Lanes x, Lanes y) { return {x.a < y.a ? y.a : x.a, x.b < y.b ? y.b : x.b}; }
    friend LaneMask operator>(Lanes x, Lanes y) { return {x.a > y.a, x.b > y.b}; }
    friend LaneMask operator<=(Lanes x, Lanes y) { return {x.a <= y.a, x.b <= y.b}; }
    friend Lanes choose(LaneMask m, Lanes yes, Lanes no) { return {m.first ? yes.a : no.a, m.second ? yes.b : no.b}; }
};

inline void roundHalfUp(Lanes x, int& first, int& second) {
    const int a = int(x.a), b = int(x.b);
    first = a + int(x.a - a >= 0.5);
    second = b + int(x.b - b >= 0.5);
}

#endif

// num::clamp01() of each lane: NaN gives 0, -0 stays -0.
inline Lanes clamp01(Lanes x) {
    const Lanes zero = Lanes::all(0);
    return choose(zero <= x, min(x, Lanes::all(1)), zero);
}

}  // namespace lumora
