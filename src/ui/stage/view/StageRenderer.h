#pragma once

#include <mutex>
#include <optional>

#include <QImage>
#include <QRectF>

#include "model/show/ShowFile.h"
#include "ui/stage/view/CoverageLayers.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/KnobPass.h"
#include "ui/stage/view/LightRaster.h"
#include "ui/stage/view/PictureParts.h"
#include "ui/stage/view/RoomPass.h"
#include "ui/stage/view/ScreenPass.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

class QPainter;

namespace lumora {

class LightingEngine;

// What a redraw takes of the engine's latest frame.
struct StageFrameCopy {
    StageEmissions emissions;
    std::optional<StageEmissions> preview;
    bool hazeBursting = false;
    ScreenFrame screens;
};

// Copies what the stage draws, holding the engine's lock for the copy only.
StageFrameCopy copyStageFrame(LightingEngine& engine);
// The same into a frame kept from an earlier redraw: its maps' nodes and cells' storage are reused.
void copyStageFrame(LightingEngine& engine, StageFrameCopy& into);

// The colour under everything on the stage.
inline QColor stageGround() { return QColor(5, 9, 13); }

// Seconds since 1 January 2001, the time strobes and spins are drawn at.
double stageRedrawTime();

// The labels, pills and walker: they change with the show, the camera, the options and the size of
// the fixtures' bodies, not from one redraw to the next, so they are laid out once and kept.
struct StageMarks {
    StageScene tags;    // the members' name tags in the move tool
    StageScene labels;  // fixture labels and the members' names on the plan
    StageScene pills;   // group markers
    StageScene walker;
    std::vector<QRectF> labelBoxes;  // every label, tag and pill, none covering another
    std::vector<QRectF> groupPills;  // where each group's pill stands, for hit-testing
};

// Runs the passes in order and keeps the picture they make. The room and the members are built once
// per show, camera and options and kept, as are the labels, pills and walker; each fixture's light
// and body are kept with what they were drawn from, and a new frame draws again only the parts of
// the picture where a fixture's light or body changed (before and after), so a few moving lights
// cost what their part of the picture costs. The light is summed at a fraction of the picture's
// size and added to it enlarged. A large part's pixel work (the light's sums, its enlargement, the
// layers' blends) is shared out in bands of rows to helper threads; everything with text, and the
// screens, are painted on the calling thread. The picture comes out the same either way.
class StageRenderer {
public:
    StageRenderer();
    void setShow(const ShowFile& show);
    void setCamera(const StageCamera& camera);
    void setOptions(const StagePassOptions& options);
    // Where the screens' pictures come from: media thumbnails and the screens app's live pictures.
    void setScreenSources(ScreenThumbnails thumbnails, ScreenLivePictures live);
    // The screens are drawn again at the next prepare: a live picture or a thumbnail arrived.
    void invalidateScreens() { screensStale_ = true; }

    // The knobs of the move tool and the knob drag, as the stage's pointer handling has them.
    void setKnobs(std::vector<TurnHandle> handles, std::optional<Vec3> hoverKnob, std::optional<KnobDrag> drag);

    const StageCamera& camera() const { return camera_; }
    const StagePassOptions& options() const { return options_; }
    const StageRoom& room() const { return room_; }
    // The marks as the last redraw laid them out (or as they would be for the frame given).
    const StageMarks& marks(const StageFrameCopy& frame);

    // Every pass's primitives for one redraw, in painting order.
    StageScene scene(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee = std::nullopt);

    // Works out what of the picture the frame changes, at `pixelRatio` device pixels a point, and
    // keeps those parts to draw; returns them (device pixels), none when nothing shown changed. The
    // whole picture when nothing is kept or the show, camera, options, knobs or labels changed.
    std::vector<QRect> prepare(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee,
                               double pixelRatio);
    // Draws the parts prepared so far into the picture.
    void drawPrepared();
    // Whether the next prepare draws the whole picture, so it may as well wait for the paint.
    bool wholePictureDue() const { return !built_; }
    // The picture as last drawn: device pixels, opaque.
    const QImage& picture() const { return picture_; }
    // Prepares and draws the frame; the parts drawn.
    std::vector<QRect> update(const StageFrameCopy& frame, double redrawTime,
                              std::optional<QRectF> marquee = std::nullopt, double pixelRatio = 1);
    // The whole picture is drawn again at the next prepare.
    void invalidate() { built_ = false; }
    // Brings the picture up to the frame at the painter's pixel ratio and paints it whole.
    void render(QPainter& painter, const StageFrameCopy& frame, double redrawTime,
                std::optional<QRectF> marquee = std::nullopt);

private:
    // A primitive of a fixture's light made ready for the light layer: a convex fill through the
    // filler, anything else painted; with the light-layer pixels it may touch.
    struct LightPiece {
        std::optional<LightShape> shape;
        StagePrimitive painted;
        QRect box;
    };
    // One fixture as last drawn: what it was drawn from, its light and body, and the picture's
    // pixels each may change.
    struct FixtureDrawing {
        std::optional<DMXRenderer::Emission> emission;
        bool hazeBursting = false;
        bool moves = false;  // its light changes with the redraw time alone
        std::vector<LightPiece> light;
        QRect lightBox;       // picture pixels, the enlargement's spread included
        QRect lightPixels;    // light-layer pixels
        bool still = false;   // its light is in the still layer
        int unchanged = 0;    // prepares since its light last changed
        StageScene body;
        QRect bodyBox;
        // The body painted alone over bodyBox, made when first laid after the body changed: a
        // part of the over layer lays it rather than painting its paths again. Kept while stale,
        // so that a body that changes every redraw is painted again on the same picture, whose
        // paint engine Qt keeps.
        QImage bodyPicture;
        // The body as QPainter last painted it whole. A change that keeps its shapes (a fade, a
        // dimmer) makes the body's coverage layers, kept while the shapes stay, which lay it and
        // every such change after it in their new colours: a body drawn once is not made into layers.
        struct PaintedBody {
            StageScene scene;
            QSize size;
            QTransform transform;
        };
        std::optional<PaintedBody> bodyPaintedLast;
        std::optional<CoverageLayers> bodyLayers;
        bool bodyPictureFresh = false;
        bool bodyPainted = false;  // painted in place: it adds light
    };

    const StageScene& staticScene();
    // With screens in the room the rigging lies over them, so it is a layer of its own.
    const StageScene& memberScene();
    StageScene membersAndMountLines() const;
    // The screens as the frame shows them, built again when that changed; false when unchanged.
    bool refreshScreens(const ScreenFrame& frame);
    void paintScreens(const QRect& part);
    bool screensStandStill() const;
    const StageMarks& marksFor(const StageEmissions& shown);
    // A scene that changes only with the show, camera or options, painted once into a picture of the
    // view's size and pixel ratio; later redraws copy the picture. On a `ground` the picture is opaque.
    // Whether it was painted again.
    bool layer(QImage& image, bool& fresh, const StageScene& scene, double pixelRatio,
               std::optional<QColor> ground = std::nullopt);
    void buildAll(const StageEmissions& shown, double redrawTime, bool hazeBursting);
    // Its light made ready again, and its body when `body`.
    void drawFixture(FixtureDrawing& drawing, const PatchedFixture& fixture, const DMXRenderer::Emission* emission,
                     double redrawTime, bool hazeBursting, bool body);
    QRect pictureBox(const StageScene& scene) const;
    // The drawing's light added to a light-layer picture within a part of it.
    void addLight(QImage& layer, const FixtureDrawing& drawing, const QRect& within) const;
    // The still light summed again over a part of the still layer.
    void sumStill(QImage& still, const QRect& within) const;
    // A part of the light layer: the still sum and the moving light.
    void sumLight(QImage& light, const QRect& lightPart) const;
    // The light-layer pixels a part of the picture reads.
    QRect lightPartOf(const QRect& part) const;
    void paintOver(const QRect& part);
    // The drawing's body picture, made when missing; none for a body that must be painted in place.
    const QImage* bodyPictureOf(FixtureDrawing& drawing) const;
    // A part of the picture under the light: the room, the screens.
    void drawGround(const QRect& part);
    // The members, the light and the over layer laid on a part of the picture.
    void layOver(QImage& picture, const QRect& part) const;

    ShowFile show_;  // what the passes draw of the show: its stage, profiles, fixtures, members, atmosphere
    bool drawnShow_ = false;
    StageRoom room_ = StageRoom::of(Stage{});
    StageCamera camera_;
    StagePassOptions options_;
    std::optional<StageScene> static_;
    bool hasScreens_ = false;  // some canvas or area stands in the room
    std::optional<StageScene> members_;
    QImage membersLayer_;
    bool membersLayerFresh_ = false;
    ScreenThumbnails thumbnails_;
    ScreenLivePictures live_;
    StageScene screens_;
    QRect screensBox_;
    QRect membersBox_;  // device pixels the members layer may have paint in
    std::optional<ScreenFrame> screensFrame_;  // what the screens were drawn from, beats kept only while they move
    bool screensStale_ = true;
    // The static layer with the screens painted over it whole, while their picture stands still:
    // a redraw of a part then copies it rather than painting every cell again.
    QImage stillScreensLayer_;
    bool stillScreensLayerFresh_ = false;
    std::optional<StageMarks> marks_;
    std::vector<int> marksCells_;  // the cell count of each fixture's emission the marks were laid out for
    QImage staticLayer_;
    bool staticLayerFresh_ = false;
    QImage marksLayer_;
    bool marksLayerFresh_ = false;
    std::vector<TurnHandle> knobs_;
    std::optional<Vec3> hoverKnob_;
    std::optional<KnobDrag> knobDrag_;

    // The kept picture and what it was drawn from.
    bool built_ = false;
    double ratio_ = 1;
    int lightFactor_ = 2;  // picture pixels per light-layer pixel, each way
    QImage picture_;
    // The light summed at 1/lightFactor_ of the picture's size: of the fixtures whose light has
    // stood still a while, and for a part being drawn, of them all. Added light saturates, so the
    // sum comes out the same in any order.
    QImage still_;
    QImage light_;
    // Everything laid over the light (the members' tags, follow links, bodies, labels, pills and
    // walker), kept so that a part of the picture is a copy, a sum and two blends.
    QImage over_;
    // The columns of each of its rows that may hold paint: exact after it is painted whole, widened
    // by each part painted since.
    std::vector<RowReach> overReach_;
    std::vector<FixtureDrawing> drawings_;  // in patch order
    mutable std::mutex paintedLight_;      // held while a light piece is painted through QPainter
    std::vector<size_t> depthOrder_;       // the bodies' painting order
    StageScene links_;
    QRect linksBox_;
    StageScene overlay_;  // the marquee and the knobs
    std::optional<QRectF> marquee_;
    std::vector<QRect> pending_;       // picture pixels to draw again
    bool overWhole_ = false;           // the over layer to paint whole
    std::vector<QRect> overParts_;     // its parts to paint again
    bool stillWhole_ = false;          // the still light to sum whole
    std::vector<QRect> stillParts_;    // its light pixels to sum again
    std::vector<size_t> joinStill_;    // fixtures whose light joins the still sum
    // Rebuilt for each fixture drawn into the same storage.
    StageScene scratch_;
};
}  // namespace lumora
