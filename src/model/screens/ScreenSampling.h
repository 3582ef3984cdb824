#pragma once

#include <optional>
#include <vector>

#include "model/screens/ScreenLayout.h"

namespace lumora {

// The room planes of a list of canvases, worked out once, for finding where room points sample
// them. Holds the list by reference: it must outlive this.
class CanvasSampling {
public:
    explicit CanvasSampling(const std::vector<ScreenCanvas>& canvases);

    struct Hit {
        size_t canvas = 0;  // index into the list
        ScreenPixel pixel;
        double pixelWidth = 0;  // the width of the hit plane's rect, pixels
        double metreWidth = 0;  // the same width in the room
    };
    // The nearest screen of all canvases; the earlier canvas wins a tie.
    std::optional<Hit> nearest(const Vec3& at, double within) const;
    // The nearest plane of one canvas; the earlier plane wins a tie.
    std::optional<Hit> on(size_t canvas, const Vec3& at, double within) const;
    const std::vector<ScreenCanvas>& canvases() const { return list; }

private:
    const std::vector<ScreenCanvas>& list;
    // The planes of each canvas with areas placed on their own; empty for the others.
    std::vector<std::vector<ScreenPlane>> areaPlanes;
    std::vector<char> usesAreas;
};

}  // namespace lumora
