#pragma once

#include <optional>

#include <QImage>
#include <QRectF>

#include "model/show/ShowFile.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/KnobPass.h"
#include "ui/stage/view/RoomPass.h"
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
};

// Copies what the stage draws, holding the engine's lock for the copy only.
StageFrameCopy copyStageFrame(LightingEngine& engine);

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

// Runs the passes in order over one painter. The room and the members are built once per show,
// camera and options and kept; the light and the fixtures are built on every redraw.
class StageRenderer {
public:
    StageRenderer();
    void setShow(const ShowFile& show);
    void setCamera(const StageCamera& camera);
    void setOptions(const StagePassOptions& options);

    // The knobs of the move tool and the knob drag, as the stage's pointer handling has them.
    void setKnobs(std::vector<TurnHandle> handles, std::optional<Vec3> hoverKnob, std::optional<KnobDrag> drag);

    const StageCamera& camera() const { return camera_; }
    const StageRoom& room() const { return room_; }
    // The marks as the last redraw laid them out (or as they would be for the frame given).
    const StageMarks& marks(const StageFrameCopy& frame);

    // Every pass's primitives for one redraw, in painting order.
    StageScene scene(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee = std::nullopt);
    void render(QPainter& painter, const StageFrameCopy& frame, double redrawTime,
                std::optional<QRectF> marquee = std::nullopt);

private:
    const StageScene& staticScene();
    const StageMarks& marksFor(const StageEmissions& shown);
    // A scene that changes only with the show, camera or options, painted once into a picture of the
    // view's size and pixel ratio; later redraws copy the picture. On a `ground` the picture is opaque,
    // and a redraw copies it rather than blending it over a filled view.
    const QImage& layer(QImage& image, bool& fresh, const StageScene& scene, double pixelRatio,
                        std::optional<QColor> ground = std::nullopt);

    ShowFile show_;
    StageRoom room_ = StageRoom::of(Stage{});
    StageCamera camera_;
    StagePassOptions options_;
    std::optional<StageScene> static_;
    std::optional<StageMarks> marks_;
    std::vector<int> marksCells_;  // the cell count of each fixture's emission the marks were laid out for
    QImage lightLayer_;
    QImage staticLayer_;
    bool staticLayerFresh_ = false;
    QImage marksLayer_;
    bool marksLayerFresh_ = false;
    // Rebuilt on every redraw into the same storage: a fresh list of a big rig each time makes the
    // allocator hand memory back and fault it in again, frame after frame.
    StageScene lightScratch_;
    StageScene fixtureScratch_;
    std::vector<TurnHandle> knobs_;
    std::optional<Vec3> hoverKnob_;
    std::optional<KnobDrag> knobDrag_;
};

}  // namespace lumora
