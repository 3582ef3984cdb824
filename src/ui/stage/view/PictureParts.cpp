#include "ui/stage/view/PictureParts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QImage>

#include "ui/stage/view/PixelMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {

namespace {

QRect partWithin(const QImage& a, const QImage& b, const QRect& part) {
    if (a.depth() != 32 || b.depth() != 32 || a.size() != b.size()) return {};
    return part & a.rect();
}

#if defined(__SSE2__)
// Four pixels of `over` laid on `to` as byteMul and the sum below lay them one at a time, in 16-bit
// lanes: each channel times 255 − alpha fits, and so does the rounding added to it.
inline void laidFour(uint32_t* to, __m128i over) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(over, 24));
    const __m128i lanes = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const auto times = [&](__m128i channels, __m128i alpha) {
        const __m128i t = _mm_mullo_epi16(channels, alpha);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    };
    const __m128i low = times(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(lanes, lanes));
    const __m128i high = times(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(lanes, lanes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi32(over, _mm_packus_epi16(low, high)));
}
#endif

}  // namespace

void copyPicturePart(QImage& to, const QImage& from, const QRect& part) {
    const QRect r = partWithin(to, from, part);
    if (r.isEmpty()) return;
    const size_t bytes = size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.scanLine(y) + r.left() * 4, from.constScanLine(y) + r.left() * 4, bytes);
}

void clearPicturePart(QImage& picture, const QRect& part) {
    const QRect r = partWithin(picture, picture, part);
    if (r.isEmpty()) return;
    const size_t bytes = size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) std::memset(picture.scanLine(y) + r.left() * 4, 0, bytes);
}

void blendPicturePart(QImage& to, const QImage& over, const QRect& part) {
    const QRect r = partWithin(to, over, part);
    if (r.isEmpty() || over.format() != QImage::Format_ARGB32_Premultiplied) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* dst = reinterpret_cast<uint32_t*>(to.scanLine(y)) + r.left();
        const auto* src = reinterpret_cast<const uint32_t*>(over.constScanLine(y)) + r.left();
        int x = 0;
        const int n = r.width();
        while (x < n) {
#if defined(__SSE2__)
            // Eight clear pixels at a time are passed over, and eight with some paint laid four at a time.
            if (x + 8 <= n) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 4));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, b), _mm_setzero_si128())) != 0xFFFF) {
                    laidFour(dst + x, a);
                    laidFour(dst + x + 4, b);
                }
                x += 8;
                continue;
            }
#endif
            // The rest of the eight, or of the row, one at a time.
            for (const int end = std::min(x + 8, n); x < end; ++x) {
                const uint32_t s = src[x];
                const uint32_t alpha = s >> 24;
                if (alpha == 255) dst[x] = s;
                else if (s != 0) dst[x] = s + byteMul(dst[x], 255 - alpha);
            }
        }
    }
}

}  // namespace lumora
