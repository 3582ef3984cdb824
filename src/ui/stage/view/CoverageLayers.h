#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRect>
#include <QSize>
#include <QTransform>

#include "ui/stage/view/StageScene.h"

class QImage;

namespace lumora {

// A small scene of solid fills and strokes kept as each piece's coverage of a picture's pixels.
// Laid again in other colours it makes the picture QPainter paints of the scene in those colours
// (within a level of each channel's rounding), without working out its antialiased outlines again:
// a fixture's body that only fades or dims costs a blend per covered pixel.
class CoverageLayers {
public:
    // None when some piece is not a solid fill or an undashed stroke, laid normally and unclipped.
    static std::optional<CoverageLayers> of(const StageScene& scene, QSize size, const QTransform& transform);
    // Whether `scene` has the pieces these were made from, at that size and transform, whatever
    // their colours.
    bool fits(const StageScene& scene, QSize size, const QTransform& transform) const;
    // The scene's pieces in their own colours laid on `picture` (premultiplied ARGB32, the layers'
    // size), in order, as SourceOver lays them.
    void lay(const StageScene& scene, QImage& picture) const;

private:
    struct Layer {
        QRect rect;                     // the pixels it covers at all
        std::vector<uint8_t> coverage;  // row by row over rect, 0 … 255
    };
    StageScene shape_;
    QSize size_;
    QTransform transform_;
    std::vector<Layer> layers_;
};

}  // namespace lumora
