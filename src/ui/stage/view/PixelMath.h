#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {

// Each channel of a 32-bit pixel times alpha/255, rounded as Qt's BYTE_MUL rounds it.
inline uint32_t byteMul(uint32_t x, uint32_t alpha) {
    uint32_t t = (x & 0xFF00FFu) * alpha;
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * alpha;
    x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return x | t;
}

#if defined(__SSE2__)
// 16-bit lanes of channels times alpha/255, each rounded as byteMul rounds it.
inline __m128i byteMulLanes(__m128i channels, __m128i alpha) {
    const __m128i t = _mm_mullo_epi16(channels, alpha);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// Four premultiplied pixels of `over` laid on `to` as SourceOver with byteMul lays them one at a time, in 16-bit
// lanes: each channel times 255 − alpha fits, and so does the rounding added to it.
inline void laidFour(uint32_t* to, __m128i over) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(over, 24));
    const __m128i lanes = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i low = byteMulLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(lanes, lanes));
    const __m128i high = byteMulLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(lanes, lanes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi32(over, _mm_packus_epi16(low, high)));
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMORA_WIDE_PIXELS 1
// Whether the pixel loops of eight a register run: on processors with AVX2, unless LUMORA_NO_AVX2
// is set (the tests run the loops of four so). Decided once for the process.
bool widePixelLoops();
#endif

}  // namespace lumora
