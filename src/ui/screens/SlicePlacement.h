#pragma once

#include <optional>

#include "model/screens/ScreenGeometry.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// Where a slice's canvas lands in its output's picture, in output pixels. The output preview and
// the look pictures place canvases alike, so both draw what the screens app will.
struct SlicePlacement {
    ScreenRect src;     // canvas pixels taken
    ScreenRect dst;     // output pixels given
    ScreenRect placed;  // where src lands after the fit, centred in dst
    double fx = 1;
    double fy = 1;

    static SlicePlacement of(const ScreenSlice& slice, const ScreenCanvas& canvas, const ScreenSize& output);
    // A canvas rectangle in output pixels.
    ScreenRect map(const ScreenRect& canvasRect) const;
};

// The scale that fits an output of W x H pixels into w x h points.
double pictureScale(double w, double h, const ScreenSize& output);
// The aspect ratio a drawing of the output takes: 16:9 when it has no height.
double pictureAspect(const ScreenSize& output);

}  // namespace lumora
