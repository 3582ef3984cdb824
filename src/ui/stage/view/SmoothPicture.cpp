/*
 * Draws a picture through an affine map by walking the destination pixels and sampling the source
 * under each one. The map's outline, cut by the bounding polygon, becomes a ConvexCover that gives
 * each row's touched span and wholly covered span, so only edge pixels need a coverage share.
 * Source positions advance in 16.16 fixed point, pairAt turns them into neighbours and weights,
 * and between mixes the four neighbours. Every refusal comes before the first write, so a false
 * result leaves the target as it was.
 */
#include "ui/stage/view/SmoothPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QTransform>

#include "ui/stage/view/ConvexCover.h"
#include "ui/stage/view/PixelMath.h"

namespace lumora {

namespace {

// From `a` towards `b` by t/256, two channels at a time.
inline uint32_t between(uint32_t a, uint32_t b, uint32_t t) {
    // The masks leave each 8-bit channel 16 bits of room, and as u + t is 256 a sum is at most 255
    // × 256 = 65280, so no channel spills into its neighbour. Halfway from 0 to 255 gives 127,
    // since the shift rounds down.
    const uint32_t u = 256 - t;
    const uint32_t rb = (((a & 0xFF00FFu) * u + (b & 0xFF00FFu) * t) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * u + ((b >> 8) & 0xFF00FFu) * t) & 0xFF00FF00u;
    return rb | ag;
}

// A sample position's two picture columns or rows, clamped to the picture, and the weight of the
// second (of 256).
struct Pair {
    int first, second;
    uint32_t weight;
};

inline Pair pairAt(int64_t fixed, int size) {
    // The shift rounds towards minus infinity, so a position of -0.25 gives -1 and takes the first
    // pixel unblended.
    const int64_t whole = fixed >> 16;
    const auto weight = uint32_t((fixed >> 8) & 0xFF);
    if (whole < 0) return {0, 0, 0};
    if (whole >= size - 1) return {size - 1, size - 1, 0};
    return {int(whole), int(whole) + 1, weight};
}

}  // namespace

bool drawSmoothPicture(QImage& to, const QImage& picture, const QTransform& unitSquare, const QPolygonF& within,
                       double opacity, const QRect& part) {
    const auto drawable = [](QImage::Format f) {
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    };
    // A picture shared with another would be copied by the first write, away from a painter on it.
    if (!drawable(to.format()) || !drawable(picture.format()) || !to.isDetached() || !unitSquare.isAffine() ||
        !unitSquare.isInvertible())
        return false;
    const QPolygonF square = unitSquare.map(QPolygonF(QRectF(0, 0, 1, 1)));
    std::optional<ConvexCover> cover = ConvexCover::of({square.begin(), square.end()});
    if (!cover) return false;
    if (!within.isEmpty()) {
        const std::optional<ConvexCover> bound = ConvexCover::of({within.begin(), within.end()});
        if (!bound) return false;
        cover->intersect(*bound);
    }
    const QRect area = part & to.rect() & cover->bounds();
    const auto alpha = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    // Nothing to lay counts as drawn, which spares the caller its QPainter fallback.
    if (picture.isNull() || area.isEmpty() || alpha == 0) return true;

    // Device pixels back to picture pixels; a pixel's colour is sampled at its centre.
    const int width = picture.width(), height = picture.height();
    // Qt applies the left factor first: device to unit square, then unit square to picture pixels.
    // A 100-pixel picture laid across 200 device pixels gets a stepX of 0.5 × 65536 = 32768.
    const QTransform back = unitSquare.inverted() * QTransform::fromScale(width, height);
    const auto stepX = int64_t(std::llround(back.m11() * 65536)), stepY = int64_t(std::llround(back.m12() * 65536));
    const bool opaque = picture.format() == QImage::Format_RGB32;
    uchar* const bits = to.bits();
    const uchar* const source = picture.constBits();
    const qsizetype sourceLine = picture.bytesPerLine();

    for (int y = area.top(); y <= area.bottom(); ++y) {
        const ConvexCover::Row r = cover->row(y, area);
        if (r.first > r.last) continue;
        auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * to.bytesPerLine());
        const QPointF start = back.map(QPointF(r.first + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
        // Each row starts from the unrounded map, so the steps' rounding error builds up along one
        // row only.
        auto tx = int64_t(std::llround(start.x() * 65536)), ty = int64_t(std::llround(start.y() * 65536));
        for (int x = r.first; x <= r.last; ++x, tx += stepX, ty += stepY) {
            auto share = uint32_t(alpha);
            if (x < r.fullFirst || x > r.fullLast) {
                share = uint32_t(std::lround(cover->share(x, y) * alpha));
                if (share == 0) continue;
            }
            const Pair across = pairAt(tx, width), down = pairAt(ty, height);
            const auto* upper = reinterpret_cast<const uint32_t*>(source + down.first * sourceLine);
            const auto* lower = reinterpret_cast<const uint32_t*>(source + down.second * sourceLine);
            uint32_t s = between(between(upper[across.first], upper[across.second], across.weight),
                                 between(lower[across.first], lower[across.second], across.weight), down.weight);
            // The blend below reads the top byte as alpha, and RGB32 gives that byte no meaning,
            // so it is set before any scaling.
            if (opaque) s |= 0xFF000000u;
            if (share != 255) s = byteMul(s, share);
            const uint32_t sa = s >> 24;
            if (sa == 255) row[x] = s;
            else if (s != 0) row[x] = s + byteMul(row[x], 255 - sa);
        }
    }
    return true;
}

}  // namespace lumora
