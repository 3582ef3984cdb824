#pragma once

#include <functional>
#include <optional>

#include <QTimer>
#include <QWidget>

#include "ui/stage/view/StageRenderer.h"

namespace lumora {

class ShowStore;

// The stage picture: the room, the rig and its light from the engine's live frame, redrawn up to
// 30 times a second while shown.
class StageView : public QWidget {
    Q_OBJECT
public:
    // `snapshot`: the documentation mode, which neither reads nor writes the stored cameras.
    explicit StageView(ShowStore* store, bool snapshot = false, QWidget* parent = nullptr);

    void setMode(StageCamera::Mode mode);
    void setTool(StageDrawTool tool);
    void setInteractive(bool interactive);
    void setWalker(std::optional<View3D> walker);
    // The redraw time source; tests and snapshots hold it still.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

    StageCamera::Mode mode() const { return mode_; }
    const StageCamera& camera() const { return renderer_.camera(); }
    const StageRenderer& renderer() const { return renderer_; }
    // The stage point under a view point, for the stage's pointer handling.
    std::optional<Vec3> stagePointAt(QPointF at) const { return renderer_.camera().stagePoint(at); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void showChanged();
    void rebuildCamera();
    void rebuildOptions();

    ShowStore* store;
    bool snapshot;
    StageCamera::Mode mode_ = StageCamera::Mode::front;
    StageDrawTool tool_ = StageDrawTool::select;
    bool interactive_ = true;
    std::optional<View3D> view3D_;
    std::optional<ViewAdjust> frontView_;
    std::optional<ViewAdjust> topView_;
    StageRenderer renderer_;
    QTimer ticks;
    std::function<double()> clock_ = stageRedrawTime;
};

}  // namespace lumora
