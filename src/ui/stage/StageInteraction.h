#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QUuid>

#include "model/rig/FixtureGroup.h"
#include "model/rig/PatchedFixture.h"
#include "model/rig/Truss.h"
#include "store/ShowStore.h"
#include "ui/kit/NameSheet.h"
#include "ui/stage/WalkKeys.h"
#include "ui/stage/view/MirrorTwins.h"
#include "ui/stage/view/StageView.h"

class QMenu;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace lumora {

class KeyShortcutStore;
class StageHintBar;
class UndoRegistrar;

// The operator's hands on the stage view: clicks and marquees that select, drags that move, turn and
// aim, the camera's mouse and wheel moves, and the right-click menus. Every edit goes through the
// store, one undo step a gesture.
class StageInteraction : public QObject {
    Q_OBJECT
public:
    enum class Kind { marquee, move, moveTruss, moveGroup, moveScreen, moveArea, orbit, turn, tilt, roll, aim };

    explicit StageInteraction(StageView* view, QObject* parent = nullptr);

    void setUndo(std::shared_ptr<UndoRegistrar> undo) { undo_ = std::move(undo); }
    void setAxes(std::set<StageAxis> axes) { axes_ = std::move(axes); }
    void setAskName(std::function<void(const NameRequest&)> ask) { askName_ = std::move(ask); }
    // The keys of the stage's actions and of walking.
    void setKeys(const KeyShortcutStore* keys) {
        keys_ = keys;
        walk_.keys = keys;
        showHintBar();
    }
    // A media item dropped on the stage: its hash and the drop point. By default it goes on the
    // screen under the point (dropMedia).
    std::function<void(const QString& sha256, QPointF at)> onMediaDropped;
    // The show's media item on the backdrop of the screen (or its area) under the point; nothing
    // for a hash no item has, or where no screen taking backdrops stands.
    void dropMedia(const QString& sha256, QPointF at);
    // One step of the walking keys, as the 60 Hz timer makes it.
    void walkTick() { walk_.tick(); }
    bool walking() const { return walk_.walking(); }
    const WalkKeys& walkKeys() const { return walk_; }
    StageHintBar* hintBar() const { return hintBar_; }
    // Shows a built menu at a global point; the default runs it. Tests take it over.
    std::function<void(QMenu& menu, QPoint global)> showMenu;

    // The knobs and the hover after the tool, the camera or the show changed.
    void refresh();
    std::optional<Kind> dragKind() const { return drag_ ? std::optional(drag_->kind) : std::nullopt; }
    std::optional<StageAxis> shiftLock() const { return shiftLock_; }
    const std::vector<TurnHandle>& knobs() const { return knobs_; }
    std::optional<QUuid> hoverFixture() const { return hover_; }
    // The context menu for a view point, or none.
    std::unique_ptr<QMenu> menuAt(QPointF at);
    // The help text of what lies under the pointer.
    QString hoverText() const;
    bool scrollSavePending() const { return scrollSave.isActive(); }
    // The zoom the pinch under way started from; none between pinches.
    std::optional<double> pinchStart() const { return pinchStart_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RigMemo {
        std::vector<PatchedFixture> fixtures;
        std::vector<Truss> trusses;
        std::vector<FixtureGroup> groups;
        std::vector<ScreenCanvas> canvases;
        bool operator==(const RigMemo&) const = default;
    };
    struct Drag {
        QPointF start;
        QPointF current;
        Kind kind = Kind::marquee;
        std::set<QUuid> base;
        std::vector<PatchedFixture> origins;
        QUuid anchor;
        QString screen;  // the canvas, and the area, a screen drag moves
        QString area;
        std::optional<MirrorLine> mirror;
        std::map<QUuid, MirrorMotion> motions;
        std::set<QUuid> mirrored;
        Truss original;
        std::map<QUuid, Vec3> riders;
        bool along = false;
        std::optional<std::pair<Truss, std::map<QUuid, Vec3>>> twin;
        Vec3 origin;
        View3D orbitStart;
        bool turnsTruss = false;
        Vec3 pivot;
        Vec3 axis;
        Vec3 arm;
        double length = 0;
        double from = 0;
        std::optional<double> upDown;
        std::optional<double> turnFrom;
        double turned = 0;
        std::optional<double> lastAngle;
        std::optional<QUuid> addedOnPress;
        std::optional<RigMemo> rigBefore;
        std::optional<ShowStore::LookMemo> lookBefore;
        QString undoName;
    };

    ShowStore& store() const { return *view_->showStore(); }
    const StageCamera& camera() const { return view_->camera(); }
    RigMemo rigMemo() const;
    static RigMemo rigMemo(const ShowStore& store);
    // Undone from the show's history, which outlives the stage: it keeps no hold on the stage.
    static void putBack(ShowStore& store, const std::weak_ptr<UndoRegistrar>& undo, const RigMemo& memo, const QString& name);

    void press(QPointF at, Qt::KeyboardModifiers mods);
    void move(QPointF at);
    void release(QPointF at, Qt::KeyboardModifiers mods);
    void click(QPointF at, bool shift, std::optional<QUuid> addedOnPress);
    // A press of the move tool on a placed screen or area: its drag, or none.
    std::optional<Drag> screenDrag(QPointF at) const;
    void hoverAt(std::optional<QPointF> at);
    void continueDrag(Drag& d);
    bool startKnob(const TurnHandle& knob);
    Drag moveDrag(const QUuid& anchor) const;
    void applyTurn(const Drag& d, double degrees);
    Vec3 dragMove(const Drag& d, const Vec3& reference);
    std::optional<QUuid> groupAt(QPointF at);
    void wheel(QWheelEvent* e);
    void pinch(QNativeGestureEvent* e);
    void cameraButton(QMouseEvent* e);
    void setCameras(const StageCameras& c);
    void showHintBar();
    void openMenu(QPointF at, QPoint global);
    void showKnobs();
    std::set<StageAxis> moveAxes() const;

    StageView* view_;
    std::shared_ptr<UndoRegistrar> undo_;
    std::set<StageAxis> axes_{StageAxis::across, StageAxis::depth};
    std::function<void(const NameRequest&)> askName_;
    std::optional<Drag> drag_;
    std::optional<StageAxis> shiftLock_;
    Qt::KeyboardModifiers mods_;  // as the last pointer event had them
    std::vector<TurnHandle> knobs_;
    std::optional<TurnHandle> hoverKnob_;
    std::optional<QUuid> hover_;
    std::optional<QUuid> hoverGroup_;
    std::optional<QUuid> hoverTruss_;
    // The right or middle button's drag.
    Qt::MouseButton cameraButton_ = Qt::NoButton;
    QPointF cameraStart;
    QPointF cameraLast;
    bool cameraDragged = false;
    View3D middleOrbitStart;
    QTimer scrollSave;
    std::optional<double> pinchStart_;
    double pinchScale_ = 1;
    const KeyShortcutStore* keys_ = nullptr;
    bool hovering_ = false;
    WalkKeys walk_;
    StageHintBar* hintBar_ = nullptr;
    bool keyPressed(class QKeyEvent* e);
    void walkStep(double seconds, const std::set<LumoraShortcut>& held, bool fast);
};

}  // namespace lumora
