/*
 * Fills a convex shape, less an optional convex hole, with one colour, row by row. The spans that
 * ConvexCover reports split each row: pixels wholly inside the hole are skipped, wholly covered
 * runs are written in bulk, and only edge pixels have their coverage share worked out and blended
 * one at a time.
 */
#include "ui/stage/view/SolidShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QImage>

#include "ui/stage/view/ConvexCover.h"
#include "ui/stage/view/PixelMath.h"

namespace lumora {

void fillCover(QImage& to, const ConvexCover& cover, const ConvexCover* hole, const QColor& color, const QRect& part) {
    const QRect area = part & to.rect() & cover.bounds();
    const uint32_t solid = qPremultiply(color.rgba());
    const QImage::Format format = to.format();
    if (area.isEmpty() || solid == 0 || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return;
    uchar* const bits = to.bits();
    // The colour is premultiplied, so scaling all four channels by the share and adding what the
    // remaining alpha lets through gives SourceOver.
    const auto lay = [&](uint32_t& pixel, double share) {
        const auto a = uint32_t(std::lround(std::clamp(share, 0.0, 1.0) * 255));
        if (a == 0) return;
        const uint32_t s = a == 255 ? solid : byteMul(solid, a);
        const uint32_t sa = s >> 24;
        pixel = sa == 255 ? s : s + byteMul(pixel, 255 - sa);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const ConvexCover::Row r = cover.row(y, area);
        if (r.first > r.last) continue;
        auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * to.bytesPerLine());
        const ConvexCover::Row h = hole ? hole->row(y, area) : ConvexCover::Row{1, 0, 1, 0};
        const bool holed = hole && h.first <= h.last;
        for (int x = r.first; x <= r.last; ++x) {
            // Wholly within the hole: nothing.
            if (holed && x >= h.fullFirst && x <= h.fullLast) {
                // The loop's own ++x then steps to the first pixel past the hole's full span.
                x = h.fullLast;
                continue;
            }
            const bool byHole = holed && x >= h.first && x <= h.last;
            if (!byHole && x >= r.fullFirst && x <= r.fullLast) {
                // A run wholly covered, up to the hole's edge.
                const int end = holed && h.first > x ? std::min(r.fullLast, h.first - 1) : r.fullLast;
                if (solid >> 24 == 255) {
                    std::fill(row + x, row + end + 1, solid);
                } else {
                    const uint32_t keep = 255 - (solid >> 24);
                    int i = x;
#if defined(__SSE2__)
                    for (const __m128i four = _mm_set1_epi32(int(solid)); i + 4 <= end + 1; i += 4) laidFour(row + i, four);
#endif
                    // Finishes the pixels left over from the groups of four, or the whole run
                    // without SSE2.
                    for (; i <= end; ++i) row[i] = solid + byteMul(row[i], keep);
                }
                x = end;
                continue;
            }
            // On the hole's edge its share comes off: 1 covered less 0.25 of hole leaves 0.75, an
            // alpha of 191.
            lay(row[x], cover.share(x, y) - (byHole ? hole->share(x, y) : 0));
        }
    }
}

}  // namespace lumora
