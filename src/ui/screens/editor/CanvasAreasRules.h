#pragma once

#include <optional>
#include <vector>

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "model/screens/ScreenLayout.h"

namespace lumora {

// The canvas areas picture's geometry and drags: drawn, moved and sized on the picture, edges
// snapping to the canvas's and to the other areas'. Points are view points; rectangles canvas pixels.
namespace CanvasAreasRules {

struct Drag {
    enum class Kind { move, resize, draw };
    Kind kind = Kind::draw;
    QString id;               // move, resize
    ScreenRect original;      // move, resize
    int corner = 0;           // resize: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    QPointF origin;           // draw: whole canvas pixels
    QPointF start;            // the press, in view points
    std::optional<ScreenRect> rect;
};

// The scale of the canvas in a view of w x h points.
double scale(double w, double h, const ScreenSize& canvas);
// Press: a handle of the selected area, else the topmost area under p, else a new drawing. Writes
// the selection as the picture does.
Drag begin(const ScreenCanvas& canvas, std::optional<QString>& selected, QPointF p, double s);
// The drag's rectangle at the pointer q; unchanged while the scale is not above 0.
void update(Drag& drag, const ScreenCanvas& canvas, QPointF q, double s);

struct Ending {
    enum class Kind { nothing, add, commit };
    Kind kind = Kind::nothing;
    QString id;
    ScreenRect rect;
};
// Release after a translation t: a click (3 points or less) commits nothing; a drawn rectangle
// under 4 x 4 pixels is dropped.
Ending end(const Drag& drag, QPointF t);

// A value snapped to the nearest candidate within 6 view points, else rounded.
double snapped(double v, const std::vector<double>& candidates, double s);
std::vector<double> candidates(const ScreenCanvas& canvas, bool horizontal, const QString& leaving);

// The hatch of a kept-out area, clipped to the picture and never more than kMostHatchLines lines,
// so an area of a billion pixels from a file draws as quickly as one that fits.
inline constexpr int kMostHatchLines = 4000;
std::vector<QLineF> hatch(const QRectF& area, const QRectF& picture);

// The label and its size rules: none when the rectangle is too small for it.
std::optional<QString> label(const ScreenArea& area, const QRectF& shown);

}  // namespace CanvasAreasRules

}  // namespace lumora
