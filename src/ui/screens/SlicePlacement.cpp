/*
 * Places a canvas, or part of one, on an output: of() works out the rectangles and scales, and
 * map() applies them.
 */
#include "ui/screens/SlicePlacement.h"

#include <algorithm>

namespace lumora {

SlicePlacement SlicePlacement::of(const ScreenSlice& slice, const ScreenCanvas& canvas, const ScreenSize& output) {
    SlicePlacement p;
    p.src = slice.from.value_or(ScreenRect{0, 0, double(canvas.size.width), double(canvas.size.height)});
    p.dst = slice.to.value_or(ScreenRect{0, 0, double(output.width), double(output.height)});
    p.placed = (p.src.width > 0 && p.src.height > 0) ? frame(slice.fit, p.src.width, p.src.height, p.dst) : p.dst;
    // The floor keeps an empty src from dividing by zero.
    p.fx = p.placed.width / std::max(p.src.width, 0.000001);
    p.fy = p.placed.height / std::max(p.src.height, 0.000001);
    return p;
}

ScreenRect SlicePlacement::map(const ScreenRect& r) const {
    // With src 1920 x 1080 placed on 960 x 540, both at 0, 0, fx is 0.5 and x = 100 lands at 50.
    return {placed.x + (r.x - src.x) * fx, placed.y + (r.y - src.y) * fy, r.width * fx, r.height * fy};
}

double pictureScale(double w, double h, const ScreenSize& output) {
    // The smaller ratio lets both sides fit.
    return std::min(w / std::max(double(output.width), 1.0), h / std::max(double(output.height), 1.0));
}

double pictureAspect(const ScreenSize& output) {
    return output.height < 1 ? 16.0 / 9.0 : double(output.width) / double(output.height);
}

}  // namespace lumora
