#include "ui/stage/view/CoverageLayers.h"

#include <QImage>
#include <QPainter>

#include "ui/stage/view/PictureParts.h"
#include "ui/stage/view/PixelMath.h"

namespace lumora {

namespace {

// A dashed line's dashes overlap at its corners, where a translucent colour laid twice is not the
// colour laid once at the sum of the coverage.
bool layable(const StagePrimitive& p) {
    return (p.kind == StagePrimitive::Kind::fill || p.kind == StagePrimitive::Kind::stroke) &&
           p.brush.style() == Qt::SolidPattern && p.blend == StagePrimitive::Blend::normal && !p.clip && p.dash.isEmpty();
}

bool sameShape(const StagePrimitive& a, const StagePrimitive& b) {
    return a.kind == b.kind && a.path == b.path && a.width == b.width && a.cap == b.cap && a.join == b.join && layable(b);
}

// The colour as Qt's raster engine lays a solid brush: premultiplied at 16 bits, then rounded to 8.
uint32_t laidColour(const QColor& c) { return qPremultiply(c.rgba64()).toArgb32(); }

}  // namespace

std::optional<CoverageLayers> CoverageLayers::of(const StageScene& scene, QSize size, const QTransform& transform) {
    for (const StagePrimitive& p : scene.items())
        if (!layable(p)) return std::nullopt;
    CoverageLayers made;
    made.shape_ = scene;
    made.size_ = size;
    made.transform_ = transform;
    if (size.isEmpty()) return made;
    // Opaque white laid at a pixel's coverage leaves that coverage in every channel.
    QImage scratch(size, QImage::Format_ARGB32_Premultiplied);
    StageScene one;
    for (const StagePrimitive& p : scene.items()) {
        scratch.fill(Qt::transparent);
        one.clear();
        one.items().push_back(p);
        one.items().back().brush = QBrush(QColor(255, 255, 255));
        {
            QPainter painter(&scratch);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(transform);
            paintScene(painter, one);
        }
        QRect covered;
        const std::vector<RowReach> reach = rowReaches(scratch);
        for (int y = 0; y < size.height(); ++y)
            if (const RowReach& row = reach[size_t(y)]; row.to >= row.from) covered |= QRect(row.from, y, row.to - row.from + 1, 1);
        Layer layer;
        layer.rect = covered;
        layer.coverage.reserve(size_t(covered.width()) * size_t(std::max(0, covered.height())));
        for (int y = covered.top(); y <= covered.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(y));
            for (int x = covered.left(); x <= covered.right(); ++x) layer.coverage.push_back(uint8_t(row[x] >> 24));
        }
        made.layers_.push_back(std::move(layer));
    }
    return made;
}

bool CoverageLayers::fits(const StageScene& scene, QSize size, const QTransform& transform) const {
    if (size != size_ || transform != transform_ || scene.size() != shape_.size()) return false;
    for (size_t i = 0; i < scene.size(); ++i)
        if (!sameShape(shape_.items()[i], scene.items()[i])) return false;
    return true;
}

void CoverageLayers::lay(const StageScene& scene, QImage& picture) const {
    if (picture.size() != size_ || picture.format() != QImage::Format_ARGB32_Premultiplied) return;
    for (size_t i = 0; i < layers_.size() && i < scene.size(); ++i) {
        const Layer& layer = layers_[i];
        const uint32_t colour = laidColour(scene.items()[i].brush.color());
        if (colour == 0 || layer.rect.isEmpty()) continue;
        const bool opaque = colour >> 24 == 255;
        const uint8_t* coverage = layer.coverage.data();
        for (int y = layer.rect.top(); y <= layer.rect.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
            for (int x = layer.rect.left(); x <= layer.rect.right(); ++x) {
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
