#pragma once

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QString>

#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenPlane.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

// One surface of a screen in the room: a whole placed canvas, or one area of it, on the canvas's
// plane or on a placement of its own.
struct ScreenPiece {
    size_t canvas = 0;  // its canvas in the layout's list
    ScreenPlane plane;
    std::vector<ScreenArea> areas;  // every area for a whole canvas, else the one
    QString own;                    // the area's id when it stands on a placement of its own
    bool labeled = false;           // carries the canvas's name; one surface per canvas does

    bool operator==(const ScreenPiece&) const = default;
};

// The surfaces of one canvas; none for a canvas without a size or a place in the room.
std::vector<ScreenPiece> screenPieces(const ScreenCanvas& canvas, size_t index = 0);
// Every canvas's surfaces in layout order, the pointer handling's list as much as the drawing's.
std::vector<ScreenPiece> screenPieces(const ScreenLayout& layout);

// The point surfaces are sorted and their facing judged from, in the camera's mode.
Vec3 screenEye(const StageCamera& camera);
// The surfaces' drawing order: farthest from the eye first, ties in list order.
std::vector<size_t> screenDrawOrder(const std::vector<ScreenPiece>& pieces, const Vec3& eye);

struct ScreenPieceMarks {
    bool dragged = false;
    bool selected = false;
    std::optional<QString> selectedArea;  // an area riding the surface that the picked target names

    bool marked() const { return dragged || selected; }
    bool operator==(const ScreenPieceMarks&) const = default;
};

ScreenPieceMarks screenPieceMarks(const ScreenPiece& piece, const QString& canvasID, const ScreenMarksState& state);

// Whether the top view outlines the whole face: it leans well away from upright.
bool showsScreenFootprint(const Vec3& normal);
// The fill behind a canvas's picture: its background, or dark slate for a background near black.
QColor screenBackgroundFill(const ScreenColor& background);
// The hatch of an excluded area as canvas pixel segments, at most 4,000 of them.
std::vector<std::pair<QPointF, QPointF>> screenHatch(const ScreenRect& area, double canvasHeight);

// The rectangle a layer covers: its area's, else the whole canvas (a missing area included).
ScreenRect screenLayerRect(const ScreenLayer& layer, const ScreenCanvas& canvas);

// A cell of a colour or gradient layer with its colour after the layer's effects.
struct ScreenCell {
    ScreenRect rect;
    ScreenColor color;
    bool operator==(const ScreenCell&) const = default;
};
// The cells of the part `visible` of a colour or gradient layer covering `layerRect`: 24 × 8 over
// the whole layer for a gradient or a beat-driven colour, else one; column by column from the left.
std::vector<ScreenCell> screenLayerCells(const ScreenLayer& layer, const ScreenRect& layerRect, const ScreenRect& visible,
                                         double beats);

// Where a picture of `width` × `height` pixels lands in a layer: the cropped part's frame under
// the layer's fit, and the whole uncropped picture around it.
struct ScreenPictureFrame {
    ScreenRect frame;
    ScreenRect whole;
    CropEdges crop;
    bool operator==(const ScreenPictureFrame&) const = default;
};
ScreenPictureFrame screenPictureFrame(const ScreenLayer& layer, const ScreenRect& layerRect, double width, double height);
// How strongly a tint washes a picture, before the layer's opacity.
double screenTintOpacity(const ScreenEffect& effect);
// "● " and the live input's name, "Camera" when the layout has no such input.
QString screenInputCaption(const ScreenLayout& layout, const ScreenMedia& media);

// A media item's thumbnail with the item's own size in pixels (0 when unknown).
struct ScreenThumbnail {
    QImage image;
    double width = 0;
    double height = 0;
};
using ScreenThumbnails = std::function<std::optional<ScreenThumbnail>(const QString& sha256)>;
// The screens app's fresh picture of a canvas shown whole by an output; none without one.
using ScreenLivePictures = std::function<std::optional<QImage>(const ScreenCanvas& canvas)>;

// What the screens show in the engine's frame. Preview layers are there only while Blind is on.
struct ScreenFrame {
    std::vector<ScreenLayer> layers;
    std::optional<std::vector<ScreenLayer>> from;
    double progress = 1;
    std::optional<std::vector<ScreenLayer>> preview;
    double beats = 0;
    bool operator==(const ScreenFrame&) const = default;
};

// The outputs that show a canvas standing in the room whole: the stage shows their live pictures.
std::set<QString> wholeCanvasOutputs(const ScreenLayout& layout);

// Whether the picture on the screens moves by itself: a fade under way or a beat effect on a
// shown colour or gradient layer.
bool screensMove(const ScreenFrame& frame);

// The picture the layers make on one surface, later layers over earlier ones.
void addScreenLayers(StageScene& scene, const std::vector<const ScreenLayer*>& layers, const ScreenLayout& layout,
                     const ScreenCanvas& canvas, const ScreenPlane& plane, const StageCamera& camera, double beats,
                     double opacity, const ScreenThumbnails& thumbnails);

// Every placed screen far to near with its picture, areas, marks and caption.
StageScene buildScreens(const ScreenLayout& layout, const StageCamera& camera, const ScreenFrame& frame,
                        const ScreenMarksState& marks, StageDrawTool tool, const ScreenThumbnails& thumbnails,
                        const ScreenLivePictures& live);

}  // namespace lumora
