#pragma once

#include <functional>
#include <optional>

#include <QTimer>
#include <QWidget>

#include "ui/stage/view/CameraMoves.h"
#include "ui/stage/view/EngineFrameWatch.h"
#include "ui/stage/view/RedrawPacer.h"
#include "ui/stage/view/StageRenderer.h"

namespace lumora {

class SettingsStore;
class ShowStore;

// A media item's thumbnail for the screens, the item's older version kept on air included; none
// without such an item or a readable thumbnail.
std::optional<ScreenThumbnail> stageThumbnail(const ShowStore& store, const QString& sha256);
// Whether dragging a whole screen carries its separately placed areas along (on unless set off).
bool carryPlacedAreas(const SettingsStore& settings);

// The stage picture: the room, the rig and its light from the engine's live frame. While shown it
// looks at the engine's frame about 30 times a second and redraws, at most that often, only when
// the frame differs from the one it drew, while a strobe or spin moves, or when the show, camera or
// options changed: an unchanged stage costs no painting at all, and while the engine's frames stay
// alike it does not look at them either. A new frame repaints only the parts
// of the view where a fixture's light or body changed; a paint copies the renderer's kept picture.
class StageView : public QWidget {
    Q_OBJECT
public:
    // `snapshot`: the documentation mode, which neither reads nor writes the stored cameras.
    explicit StageView(ShowStore* store, bool snapshot = false, QWidget* parent = nullptr);
    ~StageView() override;

    void setMode(StageCamera::Mode mode);
    void setTool(StageDrawTool tool);
    void setInteractive(bool interactive);
    void setWalker(std::optional<View3D> walker);
    // The redraw time source; tests and snapshots hold it still.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // The steady seconds the redraw rate is kept by; tests drive it.
    void setPaceClock(std::function<double()> clock);
    // What the redraw timer runs: asks for a redraw when the engine's frame moved on from the one
    // drawn or its light moves by itself, and makes any asked-for redraw the rate allows.
    void tick();
    // Something the picture shows changed: redrawn now, or at the next tick the rate allows.
    void requestRedraw();
    // How many redraws the view has asked Qt for.
    int redrawsAsked() const { return asked_; }
    // Whether the redraw timer runs: it sleeps while the engine's frames are alike and nothing
    // drawn moves by itself, until the engine's frames move or a redraw is asked for.
    bool ticking() const { return ticks.isActive(); }

    StageCamera::Mode mode() const { return mode_; }
    const StageCamera& camera() const { return renderer_.camera(); }
    const StageRenderer& renderer() const { return renderer_; }
    // The stage point under a view point, for the stage's pointer handling.
    std::optional<Vec3> stagePointAt(QPointF at) const { return renderer_.camera().stagePoint(at); }

    // What the stage's pointer handling reads and sets.
    ShowStore* showStore() const { return store; }
    StageDrawTool tool() const { return tool_; }
    bool isInteractive() const { return interactive_; }
    bool isSnapshot() const { return snapshot; }
    const StageCameras& cameras() const { return cameras_; }
    void setCameras(const StageCameras& cameras);
    // Writes the cameras to the settings: only the interactive stage outside the snapshot mode does,
    // so a preview never overwrites the main stage's views.
    void saveCameras();
    // The rig box the views are framed on while a move drag lasts; none: the live rig.
    void setFrozenRig(std::optional<std::optional<RigBox>> rig);
    void setMarquee(std::optional<QRectF> rect);
    void setHover(std::optional<QUuid> fixture, std::optional<QUuid> group);
    void setKnobs(std::vector<TurnHandle> knobs, std::optional<Vec3> hoverKnob, std::optional<KnobDrag> drag);
    // The screens app's live pictures of canvases shown whole; a new one arriving calls livePictureArrived.
    void setLivePictures(ScreenLivePictures live);
    void livePictureArrived();
    // The screen (and area) a move drag holds, for its marks.
    void setScreenDrag(std::optional<QString> canvas, std::optional<QString> area);
    // Each drawn group pill with its group, for hit tests.
    std::vector<std::pair<QUuid, QRectF>> groupPills();

signals:
    // Before the widget's own teardown sends its last events, so watchers can stop reading it.
    void goingAway();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void showChanged();
    void redrawIfDue();
    void wakeTicks();
    void rebuildCamera();
    void rebuildOptions();
    void paintFocusRing(QPainter& painter, const QRegion& region);
    void updateFocusRing();

    void rebuildScreenSources();

    ShowStore* store;
    bool snapshot;
    ScreenLivePictures live_;
    std::optional<QString> draggingScreen_;
    std::optional<QString> draggingArea_;
    std::vector<MediaItem> shownMedia_;
    StageCamera::Mode mode_ = StageCamera::Mode::front;
    StageDrawTool tool_ = StageDrawTool::select;
    bool interactive_ = true;
    StageCameras cameras_;
    std::optional<std::optional<RigBox>> frozenRig_;
    std::optional<QRectF> marquee_;
    std::optional<QUuid> hover_;
    std::optional<QUuid> hoverGroup_;
    StageRenderer renderer_;
    QTimer ticks;
    std::function<double()> clock_ = stageRedrawTime;
    std::function<double()> paceClock_;
    RedrawPacer pacer_{30};  // the most redraws a second
    std::optional<StageFrameCopy> drawn_;  // the engine's frame the picture was last brought up to
    StageFrameCopy spare_;                 // the one before, its storage kept for the next copy
    int asked_ = 0;
    EngineFrameWatch watch_{[this] { wakeTicks(); }};
};

}  // namespace lumora
