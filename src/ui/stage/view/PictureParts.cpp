/*
 * Copies, clears and blends one rectangle of 32-bit pictures, row by row. The entry points first
 * cut the rectangle to what the pictures hold, and return with no pixel touched when nothing is
 * left or the format does not fit. The blends then meet in blendRow, which takes pixels eight a
 * register where it can, then in groups of eight, then singly. A caller of the blend with reaches
 * gets them from rowReaches beforehand, and must take them again once the layer is repainted, or
 * new paint outside them is left out.
 */
#include "ui/stage/view/PictureParts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QImage>
#include <QtGlobal>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ui/stage/view/PixelMath.h"

namespace lumora {

namespace {

// The callers step four bytes a pixel and use one set of coordinates for both pictures, so another
// depth or unequal sizes give an empty rectangle, which they take as nothing to do.
QRect partWithin(const QImage& a, const QImage& b, const QRect& part) {
    if (a.depth() != 32 || b.depth() != 32 || a.size() != b.size()) return {};
    return part & a.rect();
}

}  // namespace

void copyPicturePart(QImage& to, const QImage& from, const QRect& part) {
    const QRect r = partWithin(to, from, part);
    if (r.isEmpty()) return;
    const size_t bytes = size_t(r.width()) * 4;
    // QRect's bottom is the last row itself, not one past it, hence the <=.
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.scanLine(y) + r.left() * 4, from.constScanLine(y) + r.left() * 4, bytes);
}

void clearPicturePart(QImage& picture, const QRect& part) {
    const QRect r = partWithin(picture, picture, part);
    if (r.isEmpty()) return;
    const size_t bytes = size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) std::memset(picture.scanLine(y) + r.left() * 4, 0, bytes);
}

namespace {

#if defined(LUMORA_WIDE_PIXELS)
// blendRow eight pixels a register, for processors that have AVX2: the same sums in lanes twice as
// wide. Unpacking and packing work within each half, which holds four pixels and their alphas alike.
__attribute__((target("avx2"))) int blendEights(uint32_t* dst, const uint32_t* src, int n) {
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i full = _mm256_set1_epi32(255), half = _mm256_set1_epi16(0x80);
    // Divides by 255 without a division: 200 times 127 is 25400, plus its own high byte 99 and 128
    // is 25627, whose high byte is 100, the rounded 99.6. The largest sum, 65025 + 254 + 128 =
    // 65407, still fits the unsigned 16-bit lane.
    const auto times = [&](__m256i channels, __m256i by) __attribute__((target("avx2"))) {
        const __m256i t = _mm256_mullo_epi16(channels, by);
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8);
    };
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i over = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        if (_mm256_testz_si256(over, over)) continue;
        auto* to = reinterpret_cast<__m256i*>(dst + x);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(over, alpha), alpha)) == -1) {
            _mm256_storeu_si256(to, over);
            continue;
        }
        // A source alpha of 64 leaves 191 (0xBF) of what lies below. It is doubled to 0x00BF00BF,
        // and unpacking that with itself gives one copy for each of the pixel's four channels.
        const __m256i inverse = _mm256_sub_epi32(full, _mm256_srli_epi32(over, 24));
        const __m256i lanes = _mm256_or_si256(inverse, _mm256_slli_epi32(inverse, 16));
        const __m256i d = _mm256_loadu_si256(to);
        const __m256i low = times(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(lanes, lanes));
        const __m256i high = times(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(lanes, lanes));
        // A 32-bit add will do for four channels: premultiplied paint has no channel above its
        // alpha, and what lies below is scaled to at most 255 minus alpha, so no byte carries into
        // the next.
        _mm256_storeu_si256(to, _mm256_add_epi32(over, _mm256_packus_epi16(low, high)));
    }
    return x;
}
#endif

// Premultiplied pixels laid on a row as SourceOver lays them; clear ones are passed over.
void blendRow(uint32_t* dst, const uint32_t* src, int n) {
    int x = 0;
#if defined(LUMORA_WIDE_PIXELS)
    // The wide loop returns how many pixels it has dealt with, a multiple of eight; the loops
    // below go on from there.
    if (widePixelLoops()) x = blendEights(dst, src, n);
#endif
    while (x < n) {
#if defined(__SSE2__)
        // Eight clear pixels at a time are passed over, and eight with some paint laid four at a time.
        if (x + 8 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 4));
            const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, b), _mm_setzero_si128())) == 0xFFFF) {
                // Clear: nothing laid.
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_and_si128(a, b), alpha), alpha)) == 0xFFFF) {
                // Opaque: laid as they are.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), a);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), b);
            } else {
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
            // Half-opaque 0x80400000 on white: 127/255 of white is 0x7F7F7F7F, and the sum is
            // 0xFFBF7F7F. Skipping a zero pixel changes nothing, since scaling by 255/255 gives
            // the same value back.
            if (alpha == 255) dst[x] = s;
            else if (s != 0) dst[x] = s + byteMul(dst[x], 255 - alpha);
        }
    }
}

}  // namespace

void blendPicturePart(QImage& to, const QImage& over, const QRect& part) {
    const QRect r = partWithin(to, over, part);
    if (r.isEmpty() || over.format() != QImage::Format_ARGB32_Premultiplied) return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        blendRow(reinterpret_cast<uint32_t*>(to.scanLine(y)) + r.left(),
                 reinterpret_cast<const uint32_t*>(over.constScanLine(y)) + r.left(), r.width());
}

// The result has an entry for each row even when the depth is refused, and clear rows keep the
// default {0, -1}. Paint in columns 3 and 6 alone gives {3, 6}, clear pixels between included.
std::vector<RowReach> rowReaches(const QImage& picture) {
    std::vector<RowReach> reach(size_t(std::max(0, picture.height())));
    if (picture.depth() != 32) return reach;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        int from = 0;
        while (from < width && row[from] == 0) ++from;
        if (from == width) continue;
        // This scan needs no bound, because it stops at the latest on the painted pixel found from
        // the left.
        int to = width - 1;
        while (row[to] == 0) --to;
        reach[size_t(y)] = {from, to};
    }
    return reach;
}

void blendPicturePart(QImage& to, const QImage& over, const QRect& part, const std::vector<RowReach>& reach) {
    const QRect r = partWithin(to, over, part);
    if (r.isEmpty() || over.format() != QImage::Format_ARGB32_Premultiplied || reach.size() != size_t(over.height())) return;
    // bits() detaches a shared picture, so it is called once here, and the rows are found by
    // stride.
    uchar* const toBits = to.bits();
    const uchar* const overBits = over.constBits();
    const qsizetype toStride = to.bytesPerLine(), overStride = over.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const RowReach& row = reach[size_t(y)];
        // Part columns 4 to 20 and a reach of 10 to 30 leave 10 to 20, eleven pixels. A clear
        // row's -1 ends before any start and is passed over.
        const int from = std::max(r.left(), row.from), last = std::min(r.right(), row.to);
        if (last < from) continue;
        blendRow(reinterpret_cast<uint32_t*>(toBits + y * toStride) + from,
                 reinterpret_cast<const uint32_t*>(overBits + y * overStride) + from, last - from + 1);
    }
}

void blendPictureAt(QImage& to, const QImage& over, QPoint at, const QRect& part) {
    const QImage::Format format = to.format();
    // An RGB32 target stays opaque: its 255 alpha is scaled to 255 minus the source's, which the
    // add then fills up again.
    if (over.format() != QImage::Format_ARGB32_Premultiplied ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return;
    // The part is in the coordinates of `to`. With `at` at (100, 50), row 60 of `to` takes row 10
    // of `over`.
    const QRect r = part & to.rect() & QRect(at, over.size());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        blendRow(reinterpret_cast<uint32_t*>(to.scanLine(y)) + r.left(),
                 reinterpret_cast<const uint32_t*>(over.constScanLine(y - at.y())) + (r.left() - at.x()), r.width());
}

#if defined(LUMORA_WIDE_PIXELS)
bool widePixelLoops() {
    // The variable counts as set even with an empty value, and setting it after the first call has
    // no effect.
    static const bool wide = __builtin_cpu_supports("avx2") && !qEnvironmentVariableIsSet("LUMORA_NO_AVX2");
    return wide;
}
#endif

}  // namespace lumora
