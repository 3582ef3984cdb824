#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRect>
#include <QRgba64>
#include <QSize>
#include <QTransform>

#include "ui/stage/view/StageScene.h"

class QImage;

namespace lumora {

// A small scene kept as each solid fill's coverage of a picture's pixels. Laid again in other
// colours it makes, pixel for pixel, the picture QPainter paints of the scene in those colours: the
// fills are blended as Qt blends them, without working out their antialiased outlines again, and
// every other piece (a stroke, whose thin lines Qt draws pixel by pixel; a gradient; a clipped
// piece; a convex polygon, which the scene's own filler fills) is painted in its turn. A fixture's
// body that only fades or dims is laid so.
class CoverageLayers {
public:
    // None when no piece is a solid fill of a curved outline, laid normally and unclipped.
    static std::optional<CoverageLayers> of(const StageScene& scene, QSize size, const QTransform& transform);
    // Whether two scenes have the same pieces, colours and what is painted aside: layers made of
    // one lay the other.
    static bool sameShapes(const StageScene& a, const StageScene& b);
    // Whether `scene` has the pieces these were made from, at that size and transform.
    bool fits(const StageScene& scene, QSize size, const QTransform& transform) const;
    // The scene's pieces in their own colours laid on `picture` (premultiplied ARGB32, the layers'
    // size), in order.
    void lay(const StageScene& scene, QImage& picture) const;

private:
    struct Layer {
        bool painted = false;           // by QPainter when laid
        QRect rect;                     // the pixels it covers at all
        std::vector<uint8_t> coverage;  // row by row over rect, 0 … 255
        // A painted solid stroke: the pixels it touches (row by row, y × width + x), and what it
        // made of them when last painted over the pixels it found there in its colour. Painting is
        // the same work on the same pixels, so where they are found again it is not done again.
        std::vector<int> touched;
        mutable std::vector<uint32_t> under, made;
        mutable std::optional<QRgba64> madeIn;
    };
    static bool findsUnder(const QImage& picture, const Layer& layer);
    static void remember(const QImage& picture, const Layer& layer, std::vector<uint32_t>& into);

    StageScene shape_;
    QSize size_;
    QTransform transform_;
    std::vector<Layer> layers_;
};

}  // namespace lumora
