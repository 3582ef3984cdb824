#include "ui/stage/view/CoverageLayers.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "ui/stage/view/LightRaster.h"
#include "ui/stage/view/PictureParts.h"
#include "ui/stage/view/PixelMath.h"

namespace lumora {

namespace {

bool solidFill(const StagePrimitive& p) {
    return p.kind == StagePrimitive::Kind::fill && p.brush.style() == Qt::SolidPattern &&
           p.blend == StagePrimitive::Blend::normal && !p.clip;
}

// A convex polygon is filled by the scene's own filler, which is as quick as laying it and rounds
// its own way: it is painted.
bool layable(const StagePrimitive& p) { return solidFill(p) && !convexCorners(p.path); }

// A stroke whose work depends only on its colour and the pixels it touches.
bool solidStroke(const StagePrimitive& p) {
    return p.kind == StagePrimitive::Kind::stroke && p.brush.style() == Qt::SolidPattern &&
           p.blend == StagePrimitive::Blend::normal && !p.clip;
}

// The colour as Qt's raster engine lays a solid brush: premultiplied at 16 bits, then rounded to 8.
uint32_t laidColour(const QColor& c) { return qPremultiply(c.rgba64()).toArgb32(); }

}  // namespace

bool CoverageLayers::sameShapes(const StageScene& a, const StageScene& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const StagePrimitive &p = a.items()[i], &q = b.items()[i];
        // On the same path a piece is convex or not alike, so the polygon test runs only where the
        // paths differ, and then neither may be laid.
        if (p.path == q.path ? solidFill(p) != solidFill(q) : layable(p) || layable(q)) return false;
    }
    return true;
}

std::optional<CoverageLayers> CoverageLayers::of(const StageScene& scene, QSize size, const QTransform& transform) {
    if (std::none_of(scene.items().begin(), scene.items().end(), layable)) return std::nullopt;
    CoverageLayers made;
    made.shape_ = scene;
    made.size_ = size;
    made.transform_ = transform;
    // Opaque white laid at a pixel's coverage leaves that coverage in every channel. One painter
    // paints every fill, each on the cleared picture: beginning a painter costs more than a body's fill.
    QImage scratch(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    uchar* const bits = scratch.bits();
    const size_t bytes = size_t(scratch.bytesPerLine()) * size_t(scratch.height());
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(transform);
    StageScene one;
    const auto paintedWhite = [&](const StagePrimitive& p) {
        std::memset(bits, 0, bytes);
        one.clear();
        one.items().push_back(p);
        one.items().back().brush = QBrush(QColor(255, 255, 255));
        paintScene(painter, one);
    };
    for (const StagePrimitive& p : scene.items()) {
        Layer layer;
        if (const bool laid = layable(p); !laid || size.isEmpty()) {
            layer.painted = !laid;
            // Opaque white at any coverage above none leaves some alpha: the pixels left clear are
            // those the stroke leaves as they were in every colour.
            if (layer.painted && solidStroke(p) && !size.isEmpty()) {
                paintedWhite(p);
                for (int y = 0; y < size.height(); ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(y));
                    for (int x = 0; x < size.width(); ++x)
                        if (row[x] >> 24) layer.touched.push_back(y * size.width() + x);
                }
            }
            made.layers_.push_back(std::move(layer));
            continue;
        }
        paintedWhite(p);
        const std::vector<RowReach> reach = rowReaches(scratch);
        for (int y = 0; y < scratch.height(); ++y)
            if (const RowReach& row = reach[size_t(y)]; row.to >= row.from) layer.rect |= QRect(row.from, y, row.to - row.from + 1, 1);
        layer.coverage.reserve(size_t(layer.rect.width()) * size_t(std::max(0, layer.rect.height())));
        for (int y = layer.rect.top(); y <= layer.rect.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(y));
            for (int x = layer.rect.left(); x <= layer.rect.right(); ++x) layer.coverage.push_back(uint8_t(row[x] >> 24));
        }
        made.layers_.push_back(std::move(layer));
    }
    return made;
}

bool CoverageLayers::findsUnder(const QImage& picture, const Layer& layer) {
    if (layer.under.size() != layer.touched.size()) return false;
    const auto* const bits = reinterpret_cast<const uint32_t*>(picture.constBits());
    for (size_t k = 0; k < layer.touched.size(); ++k)
        if (bits[layer.touched[k]] != layer.under[k]) return false;
    return true;
}

void CoverageLayers::remember(const QImage& picture, const Layer& layer, std::vector<uint32_t>& into) {
    const auto* const bits = reinterpret_cast<const uint32_t*>(picture.constBits());
    into.resize(layer.touched.size());
    for (size_t k = 0; k < layer.touched.size(); ++k) into[k] = bits[layer.touched[k]];
}

bool CoverageLayers::fits(const StageScene& scene, QSize size, const QTransform& transform) const {
    return size == size_ && transform == transform_ && sameShapes(shape_, scene);
}

void CoverageLayers::lay(const StageScene& scene, QImage& picture) const {
    if (picture.size() != size_ || picture.format() != QImage::Format_ARGB32_Premultiplied) return;
    std::optional<QPainter> painter;
    StageScene one;
    for (size_t i = 0; i < layers_.size() && i < scene.size(); ++i) {
        const Layer& layer = layers_[i];
        const StagePrimitive& piece = scene.items()[i];
        if (layer.painted) {
            const bool remembered = !layer.touched.empty() && solidStroke(piece);
            if (remembered && layer.madeIn == piece.brush.color().rgba64() && findsUnder(picture, layer)) {
                uint32_t* const bits = reinterpret_cast<uint32_t*>(picture.bits());
                for (size_t k = 0; k < layer.touched.size(); ++k) bits[layer.touched[k]] = layer.made[k];
                continue;
            }
            if (remembered) {
                painter.reset();
                remember(picture, layer, layer.under);
            }
            if (!painter) {
                painter.emplace(&picture);
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setTransform(transform_);
            }
            one.clear();
            one.items().push_back(piece);
            paintScene(*painter, one);
            if (remembered) {
                // Read once the painter has laid all of it.
                painter.reset();
                remember(picture, layer, layer.made);
                layer.madeIn = piece.brush.color().rgba64();
            }
            continue;
        }
        // What the painter laid is in the picture before a fill is blended over it.
        painter.reset();
        const uint32_t colour = laidColour(piece.brush.color());
        if (colour == 0 || layer.rect.isEmpty()) continue;
        const bool opaque = colour >> 24 == 255;
        const uint8_t* coverage = layer.coverage.data();
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
#endif
        for (int y = layer.rect.top(); y <= layer.rect.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
            int x = layer.rect.left();
#if defined(__SSE2__)
            // Four pixels at a time: the colour times each one's coverage, then laid, which at no
            // coverage leaves the pixel and at whole coverage of an opaque colour sets it.
            for (; x + 3 <= layer.rect.right(); x += 4, coverage += 4) {
                uint32_t four;
                std::memcpy(&four, coverage, 4);
                if (four == 0) continue;
                const __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);  // c0 … c3 in 16 bits
                const __m128i c4 = _mm_unpacklo_epi16(c, c);                                // c0 c0 c1 c1 c2 c2 c3 c3
                const __m128i low = byteMulLanes(colour16, _mm_unpacklo_epi32(c4, c4));
                const __m128i high = byteMulLanes(colour16, _mm_unpackhi_epi32(c4, c4));
                laidFour(row + x, _mm_packus_epi16(low, high));
            }
#endif
            for (; x <= layer.rect.right(); ++x) {
                const uint32_t c = *coverage++;
                if (c == 0) continue;
                // As Qt lays a solid colour over a span at its coverage.
                if (c == 255 && opaque) {
                    row[x] = colour;
                    continue;
                }
                const uint32_t s = c == 255 ? colour : byteMul(colour, c);
                row[x] = s + byteMul(row[x], 255 - (s >> 24));
            }
        }
    }
}

}  // namespace lumora
