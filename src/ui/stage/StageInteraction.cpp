/*
 * Turns pointer, wheel, pinch, key and drop events on the stage view into selection, rig edits,
 * aiming and camera moves. An event filter routes the left button through press(), move() and
 * release(), which share one optional drag record. press() picks the kind and remembers the
 * originals, continueDrag() works from those at each move, and release() ends the gesture, as a
 * click if the pointer barely travelled, and registers its undo. The other buttons go through
 * cameraButton() with state of their own. Camera changes pass through setCameras(), which keeps
 * the hint bar in step.
 */
#include "ui/stage/StageInteraction.h"

#include <algorithm>
#include <cmath>

#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QWheelEvent>

#include "model/geometry/AimGeometry.h"
#include "model/geometry/LengthUnit.h"
#include "model/geometry/StageGeometry.h"
#include "model/show/SettingsStore.h"
#include "dmx/UptimeClock.h"
#include "keys/KeyCombo.h"
#include "keys/KeyShortcutStore.h"
#include "keys/StoreShortcuts.h"
#include "store/UndoRegistrar.h"
#include "ui/stage/view/MediaDrop.h"
#include "ui/stage/StageHintBar.h"
#include "ui/stage/StageMenus.h"
#include "ui/stage/view/StageDrag.h"
#include "ui/stage/view/StageHits.h"
#include "ui/stage/view/TurnHandles.h"

namespace lumora {

namespace {

double travelOf(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The knob kinds differ from the other drags in two ways: the handles stay visible while they run,
// and a release without travel is not taken as a click.
bool isKnobKind(StageInteraction::Kind k) {
    return k == StageInteraction::Kind::turn || k == StageInteraction::Kind::tilt || k == StageInteraction::Kind::roll;
}

// fmod keeps the sign of its input, so negative results are lifted by a full turn: -30 becomes
// 330, 750 becomes 30.
double yawInRange(double yaw) {
    double y = std::fmod(yaw, 360);
    if (y < 0) y += 360;
    return y;
}

}  // namespace

// Wires the view, the walking keys and the hint bar together. The walk clock reads the store's
// uptime, or 0 while the view has no store.
StageInteraction::StageInteraction(StageView* view, QObject* parent)
    : QObject(parent), view_(view), walk_([view] { return view->showStore() ? view->showStore()->uptime().uptime() : 0.0; }) {
    // Without tracking, moves arrive only while a button is down, and hovering would see nothing.
    view_->setMouseTracking(true);
    // The right button is also a camera drag, so the menu is opened by cameraButton() at release,
    // not by Qt's own context menu event.
    view_->setContextMenuPolicy(Qt::PreventContextMenu);
    view_->installEventFilter(this);
    onMediaDropped = [this](const QString& sha256, QPointF at) { dropMedia(sha256, at); };
    connect(view_, &StageView::goingAway, this, [this] { view_->removeEventFilter(this); });
    scrollSave.setSingleShot(true);
    // Each wheel event restarts the timer, so a run of scrolling is saved once, 400 ms after its
    // last step.
    scrollSave.setInterval(400);
    connect(&scrollSave, &QTimer::timeout, view_, &StageView::saveCameras);
    // exec() blocks until the menu closes. openMenu() destroys the menu right after this returns,
    // so a replacement must not hold on to it.
    showMenu = [](QMenu& menu, QPoint global) { menu.exec(global); };
    view_->setAcceptDrops(true);
    // Walking acts while the pointer is over the stage, as the hint says.
    walk_.active = [this] { return hovering_; };
    walk_.step = [this](double seconds, const std::set<LumoraShortcut>& held, bool fast) { walkStep(seconds, held, fast); };
    walk_.stopped = [this] { view_->saveCameras(); };
    // A view that is already visible sends no Show event, so the walking has to be started here.
    if (view_->isVisible()) walk_.start();
    hintBar_ = new StageHintBar(view_);
    connect(hintBar_, &StageHintBar::labelsToggled, this, [this] {
        SettingsStore& settings = store().settings();
        const QString key = QStringLiteral("stageLabelsByName");
        settings.setValue(key, !settings.value(key).toBool());
        showHintBar();
    });
    connect(hintBar_, &StageHintBar::zoomed, this, [this](double factor) {
        StageCameras c = view_->cameras();
        // No pointer position is passed, as the pointer is on the button and not on a spot of the
        // stage.
        c.zoom(camera(), factor, std::nullopt);
        setCameras(c);
        view_->saveCameras();
    });
    connect(hintBar_, &StageHintBar::resetAsked, this, [this] {
        StageCameras c = view_->cameras();
        c.reset(view_->mode());
        setCameras(c);
        view_->saveCameras();
    });
    if (view_->showStore())
        connect(view_->showStore(), &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            // Knob places derive from the rig, the selection and the picked truss; other fields
            // leave them as they are.
            if (f == F::show || f == F::selection || f == F::pickedTruss) showKnobs();
        });
    showKnobs();
}

void StageInteraction::refresh() {
    showKnobs();
    showHintBar();
}

// The hint bar is refreshed with each camera change because its reset button is enabled only away
// from the standard view. Saving is left to the callers, since this runs at each step of a drag.
void StageInteraction::setCameras(const StageCameras& c) {
    view_->setCameras(c);
    showHintBar();
}

void StageInteraction::showHintBar() {
    if (!view_->showStore()) return;
    const std::optional<QString> keys = keys_ ? store_shortcuts::stageHintKeys(*keys_) : std::nullopt;
    hintBar_->show(view_->mode(), keys, store().settings().value(QStringLiteral("stageLabelsByName")).toBool(),
                   view_->cameras().isStandard(view_->mode()));
    // Placed after show(), which sets the bar's size: in a view 600 high, a bar 30 high lands at y
    // 560, 10 above the bottom edge.
    hintBar_->move(10, view_->height() - hintBar_->height() - 10);
    hintBar_->raise();
}

StageInteraction::RigMemo StageInteraction::rigMemo() const { return rigMemo(store()); }

// The parts of the show that a stage drag can change. Taken at the press and compared at release,
// it tells whether there is anything to undo.
StageInteraction::RigMemo StageInteraction::rigMemo(const ShowStore& store) {
    const ShowFile& s = store.show();
    return {s.fixtures, s.trusses, s.groups, s.screens.canvases};
}

// One undo step for a whole drag: the rig as it was at the press, put back as it was.
void StageInteraction::putBack(ShowStore& st, const std::weak_ptr<UndoRegistrar>& undo, const RigMemo& memo,
                               const QString& name) {
    // Taken before the write, since it becomes the state that the reverse step puts back.
    const RigMemo now = rigMemo(st);
    st.changeShow([&](ShowFile& s) {
        s.fixtures = memo.fixtures;
        s.trusses = memo.trusses;
        s.groups = memo.groups;
    });
    // Canvases go through setScreens() and only if they differ. The outputs and inputs passed
    // along are the present ones, so changes made to them since the drag survive the undo.
    if (!(st.show().screens.canvases == memo.canvases))
        st.setScreens(memo.canvases, st.show().screens.outputs, st.show().screens.inputs);
    st.pushRig();
    st.scheduleSave();
    // Registers the replaced state under the same name, which lets undo and redo alternate. The
    // closure holds the registrar weakly because the registrar keeps the closure, and a strong
    // pointer would keep both alive for good. The store is guarded too, as it may be gone when the
    // step runs.
    if (const auto registrar = undo.lock())
        registrar->registerUndo(name, [store = QPointer(&st), undo, now, name] {
            if (store) putBack(*store, undo, now, name);
        });
}

// A direction locked by Shift overrides the chosen axes while it lasts.
std::set<StageAxis> StageInteraction::moveAxes() const {
    return shiftLock_ ? std::set<StageAxis>{*shiftLock_} : axes_;
}

// Rebuilds the turn handles and hands them to the view with the hovered one and the label of a
// running knob drag. press() and hoverAt() hit-test against this same list, so it has to follow
// the rig, the selection and the tool.
void StageInteraction::showKnobs() {
    if (!view_->showStore()) return;
    TurnHandles::Context c;
    // Handles belong to the move tool on an interactive stage. They are hidden during a move,
    // marquee, aim or orbit, and stay during a knob's own drag.
    c.shown = view_->tool() == StageDrawTool::move && view_->isInteractive() && (!drag_ || isKnobKind(drag_->kind));
    // In this form of tilt the pointer's vertical travel sets the angle, so the handle is told how
    // far the pointer has gone from the press.
    if (drag_ && drag_->kind == Kind::tilt && drag_->upDown && !drag_->origins.empty()) {
        c.tipping = drag_->origins.front().id;
        c.tipFollow = drag_->current.y() - drag_->start.y();
    }
    knobs_ = TurnHandles::of(store(), camera(), c);
    std::optional<KnobDrag> label;
    if (drag_ && isKnobKind(drag_->kind)) {
        KnobDrag k;
        k.kind = drag_->kind == Kind::turn ? TurnHandle::Kind::turn
                 : drag_->kind == Kind::tilt ? TurnHandle::Kind::tilt
                                             : TurnHandle::Kind::roll;
        k.start = drag_->start;
        k.current = drag_->current;
        k.turned = drag_->turned;
        k.from = drag_->from;
        label = k;
    }
    view_->setKnobs(knobs_, hoverKnob_ ? std::optional(hoverKnob_->knob) : std::nullopt, label);
}

bool StageInteraction::eventFilter(QObject* watched, QEvent* event) {
    // Without a store the events go on to the view untouched, so the handlers below can use
    // store() freely.
    if (watched != view_ || !view_->showStore()) return false;
    // The modifiers are kept because continueDrag() and dragMove() get no event of their own and
    // have to know whether Shift is down.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease)
        mods_ = static_cast<QMouseEvent*>(event)->modifiers();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && e->modifiers().testFlag(Qt::MetaModifier)) {
            // Meta-click is the right click of a one-button pointer.
            openMenu(e->position(), e->globalPosition().toPoint());
            return true;
        }
        if (e->button() == Qt::LeftButton) {
            // A further left press during a running drag is swallowed, which protects the
            // originals and the undo memo taken at the first one.
            if (!drag_) press(e->position(), e->modifiers());
            return true;
        }
        cameraButton(e);
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A camera drag comes first, even with the left button down as well. Hovering is looked up
        // only with neither in progress.
        if (cameraButton_ != Qt::NoButton) {
            cameraButton(e);
        } else if (e->buttons().testFlag(Qt::LeftButton)) {
            move(e->position());
        } else {
            hovering_ = true;
            hoverAt(e->position());
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) release(e->position(), e->modifiers());
        else cameraButton(e);
        return true;
    }
    case QEvent::Wheel: wheel(static_cast<QWheelEvent*>(event)); return true;
    case QEvent::NativeGesture: pinch(static_cast<QNativeGestureEvent*>(event)); return true;
    case QEvent::Leave:
        // Walking stops acting and hover marks go once the pointer leaves. The event is still
        // passed on to the view.
        hovering_ = false;
        hoverAt(std::nullopt);
        return false;
    case QEvent::Enter: hovering_ = true; return false;
    case QEvent::KeyPress: return keyPressed(static_cast<QKeyEvent*>(event));
    case QEvent::Show: walk_.start(); return false;
    case QEvent::Hide: walk_.uninstall(); return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves the two.
        // Any text is accepted here; whether it names media is decided at the drop.
        auto* e = static_cast<QDropEvent*>(event);
        if (e->mimeData()->hasText()) e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasText()) return true;
        e->acceptProposedAction();
        if (const auto hash = MediaDrop::hash(e->mimeData()->text()))
            if (view_->isInteractive() && onMediaDropped) onMediaDropped(*hash, e->position());
        return true;
    }
    case QEvent::Resize:
        showHintBar();
        // The filter sees the resize before the view does. Queuing the call lets the view handle
        // the event first, so the knobs are placed by its settled state.
        QMetaObject::invokeMethod(this, [this] { showKnobs(); }, Qt::QueuedConnection);
        return false;
    default: return false;
    }
}

// Decides what a left drag will do, from the modifiers, the tool and what lies under the pointer.
// The order of the tests is the priority: orbit, knob, aim, group pill, fixture, truss, screen and
// at last the marquee. Orbiting also works on a stage that is not interactive; the rest does not.
// Except for a fixture picked by the move tool, selecting waits for release() or for the marquee
// to grow.
void StageInteraction::press(QPointF p, Qt::KeyboardModifiers mods) {
    ShowStore& st = store();
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool interactive = view_->isInteractive();
    if (interactive) view_->setFocus(Qt::MouseFocusReason);
    Drag d;
    d.start = d.current = p;
    if (mods.testFlag(Qt::AltModifier) && view_->mode() == StageCamera::Mode::perspective) {
        d.kind = Kind::orbit;
        // The walker as it stood at the press; each move applies the whole travel to it.
        d.orbitStart = view_->cameras().walker(st.show().stage);
        drag_ = d;
        return;
    }
    if (!interactive) return;
    const StageDrawTool tool = view_->tool();
    if (tool == StageDrawTool::move) {
        // Holds the rig's bounds as they are at the press, so that moving fixtures or trusses
        // cannot shift them under the pointer in mid-drag. release() lets them go.
        view_->setFrozenRig(RigBox::of(StageCamera::rigPoints(st.show())));
        if (const auto knob = StageHits::knobAt(knobs_, camera(), p)) {
            // startKnob() fills in the record through drag_, so it must be set first. If the knob
            // cannot be turned, the record is dropped and the press goes on to the tests below.
            drag_ = d;
            if (startKnob(*knob)) {
                showKnobs();
                return;
            }
            drag_.reset();
        }
    }
    if (tool == StageDrawTool::aim) {
        d.kind = Kind::aim;
        // The look before the first aim, kept so that release() can register the undo for the
        // whole drag.
        d.lookBefore = st.lookMemo();
        d.undoName = QStringLiteral("Aim");
        drag_ = d;
        return;
    }
    // Pills are tested ahead of fixtures, so a pill that covers a fixture takes the press. With
    // the select tool a group cannot be moved, and the drag becomes a marquee that adds to the
    // selection.
    if (const auto group = groupAt(p)) {
        if (tool == StageDrawTool::move) {
            const auto g = std::find_if(st.show().groups.begin(), st.show().groups.end(),
                                        [&](const FixtureGroup& x) { return x.id == *group; });
            d.kind = Kind::moveGroup;
            d.anchor = *group;
            d.origin = st.groupCenter(*g);
            d.rigBefore = rigMemo();
            d.undoName = QStringLiteral("Move Group");
        } else {
            d.kind = Kind::marquee;
            d.base = st.selection();
        }
        drag_ = d;
        return;
    }
    const std::optional<QUuid> fixture = StageHits::fixtureAt(st.show(), camera(), p);
    if (tool == StageDrawTool::select) {
        d.kind = Kind::marquee;
        // A press on a fixture or with Shift adds to the selection; on an empty spot the marquee
        // starts from nothing. The selection itself is not changed yet, as the press may still
        // turn out to be a click.
        d.base = fixture || shift ? st.selection() : std::set<QUuid>{};
        drag_ = d;
        return;
    }
    if (fixture) {
        // A press on a selected fixture keeps the whole selection, so several can be dragged by
        // one of them. An unselected one is selected first, alone or with Shift added, because
        // moveDrag() builds its list from the selection.
        const bool wasSelected = st.selection().count(*fixture) > 0;
        if (!wasSelected) {
            std::set<QUuid> sel = shift ? st.selection() : std::set<QUuid>{};
            sel.insert(*fixture);
            st.setSelection(sel);
        }
        st.setPickedTruss(std::nullopt);
        Drag m = moveDrag(*fixture);
        m.start = m.current = p;
        // Tells click() that this press already added the fixture; otherwise a plain Shift-click
        // would add it here and take it out again at release.
        if (shift && !wasSelected) m.addedOnPress = *fixture;
        m.rigBefore = rigMemo();
        m.undoName = QStringLiteral("Move");
        drag_ = m;
        return;
    }
    if (const auto trussID = StageHits::trussAt(st.show(), camera(), p)) {
        const Truss* t = st.truss(*trussID);
        d.kind = Kind::moveTruss;
        d.original = *t;
        // The fixtures on the truss ride with it, from their positions at the press.
        for (const PatchedFixture& f : st.fixturesOn(t->id)) d.riders[f.id] = f.position;
        const DrawingSettings aids = DrawingSettings::load(st.settings(), currentLengthUnit(st.settings()) == LengthUnit::imperial);
        if (aids.mirrors) {
            d.mirror = aids.line;
            const MirrorTwins::TrussTwin twin = MirrorTwins::trussTwin(*t, st.show().trusses, aids.line, MirrorTwins::kTolerance);
            // With mirroring on, a truss that lies along the mirror line may not leave it
            // sideways; continueDrag() enforces that. A twin on the other side is stored with its
            // own riders and follows as the mirror image.
            d.along = twin.along;
            if (twin.twin)
                if (const Truss* other = st.truss(*twin.twin)) {
                    std::map<QUuid, Vec3> riders;
                    for (const PatchedFixture& f : st.fixturesOn(other->id)) riders[f.id] = f.position;
                    d.twin = std::pair{*other, riders};
                }
        }
        d.rigBefore = rigMemo();
        d.undoName = QStringLiteral("Move ") + StageMenus::kindWord(t->kind);
        drag_ = d;
        return;
    }
    if (std::optional<Drag> screen = screenDrag(p)) {
        drag_ = std::move(screen);
        view_->setScreenDrag(drag_->screen, drag_->kind == Kind::moveArea ? std::optional(drag_->area) : std::nullopt);
        return;
    }
    d.kind = Kind::marquee;
    d.base = shift ? st.selection() : std::set<QUuid>{};
    drag_ = d;
}

// An area with a place of its own is dragged alone, otherwise its canvas if that is placed. With
// neither there is no drag, and press() falls back to the marquee.
std::optional<StageInteraction::Drag> StageInteraction::screenDrag(QPointF p) const {
    const ShowStore& st = store();
    const ScreenLayout& layout = st.show().screens;
    const std::optional<ScreenHit> hit = StageHits::screenAt(layout, camera(), p);
    const ScreenCanvas* canvas = hit ? layout.canvas(hit->canvas) : nullptr;
    if (!canvas) return std::nullopt;
    Drag d;
    d.start = d.current = p;
    d.screen = canvas->id;
    // Screens are part of the rig memo, so release() undoes these moves in the same way as fixture
    // moves.
    d.rigBefore = rigMemo();
    if (hit->area)
        if (const ScreenArea* area = canvas->area(*hit->area); area && area->placement) {
            d.kind = Kind::moveArea;
            d.area = area->id;
            d.origin = area->placement->center;
            d.undoName = QStringLiteral("Move Area");
            return d;
        }
    if (!canvas->placement) return std::nullopt;
    d.kind = Kind::moveScreen;
    d.origin = canvas->placement->center;
    d.undoName = QStringLiteral("Move Screen");
    return d;
}

// Media lands only on a canvas that takes a backdrop. An unknown hash, a miss or another kind of
// canvas leaves the show unchanged.
void StageInteraction::dropMedia(const QString& sha256, QPointF at) {
    if (!view_->isInteractive()) return;
    ShowStore& st = store();
    const std::optional<MediaItem> item = st.mediaItem(sha256);
    if (!item) return;
    const std::optional<ScreenHit> hit = StageHits::pickableScreenAt(st.show().screens, camera(), at);
    const ScreenCanvas* canvas = hit ? st.show().screens.canvas(hit->canvas) : nullptr;
    if (!canvas || !canvas->backdrop) return;
    st.putMedia(*item, {canvas->id, hit->area});
}

// Builds the move of the selected fixtures and, with mirroring on, of their twins across the line.
// The anchor must already be selected, since continueDrag() measures the move from its position
// and does nothing if it is not in the list.
StageInteraction::Drag StageInteraction::moveDrag(const QUuid& anchor) const {
    ShowStore& st = store();
    Drag d;
    d.kind = Kind::move;
    d.anchor = anchor;
    d.origins = st.selectedFixtures();
    const DrawingSettings aids = DrawingSettings::load(st.settings(), currentLengthUnit(st.settings()) == LengthUnit::imperial);
    if (!aids.mirrors) return d;
    MirrorTwins::Placed placed;
    for (const PatchedFixture& f : st.show().fixtures) placed.emplace_back(f.id, f.position);
    std::set<QUuid> dragged;
    // Marks what is already in the list, so a fixture that is selected along with its twin is not
    // entered twice. The motions tell continueDrag() how each one follows the anchor.
    for (const PatchedFixture& f : d.origins) dragged.insert(f.id);
    d.mirror = aids.line;
    d.motions = MirrorTwins::mirrorMotions(placed, dragged, anchor, aids.line, MirrorTwins::kTolerance);
    for (const PatchedFixture& f : st.show().fixtures)
        if (d.motions.count(f.id) && !dragged.count(f.id)) {
            d.origins.push_back(f);
            dragged.insert(f.id);
        }
    return d;
}

// Completes the record in drag_ for the knob that was pressed: what turns, about which pivot and
// axis, and from which angle. Returns false if the thing is gone or cannot turn this way; the
// caller then discards the half-filled record.
bool StageInteraction::startKnob(const TurnHandle& knob) {
    ShowStore& st = store();
    Drag& d = *drag_;
    const DrawingSettings aids = DrawingSettings::load(st.settings(), currentLengthUnit(st.settings()) == LengthUnit::imperial);
    d.rigBefore = rigMemo();
    d.pivot = knob.pivot;
    if (knob.kind == TurnHandle::Kind::turn) {
        d.kind = Kind::turn;
        d.undoName = QStringLiteral("Turn");
        if (knob.owner == TurnHandle::Owner::truss) {
            const Truss* t = st.truss(knob.id);
            if (!t) return false;
            d.turnsTruss = true;
            d.original = *t;
            if (aids.mirrors) d.mirror = aids.line;
        } else {
            d.origins = st.selectedFixtures();
            if (aids.mirrors) {
                MirrorTwins::Placed placed;
                for (const PatchedFixture& f : st.show().fixtures) placed.emplace_back(f.id, f.position);
                std::set<QUuid> ids;
                for (const PatchedFixture& f : d.origins) ids.insert(f.id);
                const auto motions = MirrorTwins::mirrorMotions(placed, ids, knob.id, aids.line, MirrorTwins::kTolerance);
                // Only twins that move as a mirror image and are not selected themselves are
                // added. They are listed in mirrored so that applyTurn() gives them the opposite
                // angle.
                for (const PatchedFixture& f : st.show().fixtures) {
                    const auto m = motions.find(f.id);
                    if (m != motions.end() && m->second == MirrorMotion::mirrored && !ids.count(f.id)) {
                        d.origins.push_back(f);
                        d.mirrored.insert(f.id);
                    }
                }
            }
        }
        // The knob's direction from the pivot in plan, measured from +z towards +x: a knob
        // straight along +z gives 0, along +x gives 90. Later angles are taken relative to this,
        // so the press itself turns nothing.
        d.turnFrom = std::atan2(knob.knob.x - knob.pivot.x, knob.knob.z - knob.pivot.z) * 180 / M_PI;
        return true;
    }
    // Trusses turn in plan only; the tilt and roll cases below work on fixtures.
    if (knob.owner == TurnHandle::Owner::truss) return false;
    const PatchedFixture* f = st.fixture(knob.id);
    if (!f) return false;
    const bool roll = knob.kind == TurnHandle::Kind::roll;
    // Keeps fixtures of a mixed selection that this knob cannot turn out of the drag. Rolling
    // needs at least two cells, no physical shape, and a fixture that is not lying flat, practical
    // or house style; tipping needs a fixed light.
    const auto swings = [&](const PatchedFixture& x) {
        if (roll) {
            const FixtureProfile* p = st.profile(x);
            return p && !x.practical && !x.houseStyle && !x.liesFlat.value_or(false) && p->highestCell(x.mode) >= 2 &&
                   !p->physical.shape;
        }
        return st.isFixedLight(x);
    };
    for (const PatchedFixture& x : st.selectedFixtures())
        if (swings(x)) d.origins.push_back(x);
    if (aids.mirrors) {
        MirrorTwins::Placed placed;
        for (const PatchedFixture& x : st.show().fixtures) placed.emplace_back(x.id, x.position);
        const auto motions = MirrorTwins::mirrorMotions(placed, st.selection(), f->id, aids.line, MirrorTwins::kTolerance);
        for (const PatchedFixture& x : st.show().fixtures) {
            const auto m = motions.find(x.id);
            if (m != motions.end() && m->second == MirrorMotion::mirrored && !st.selection().count(x.id) && swings(x)) {
                d.origins.push_back(x);
                d.mirrored.insert(x.id);
            }
        }
    }
    d.length = (knob.knob - knob.pivot).length();
    // A knob that sits on its pivot gives no direction, and the division below would be by zero.
    if (d.length <= 1e-6) return false;
    if (roll) {
        d.kind = Kind::roll;
        d.undoName = QStringLiteral("Roll");
        // The axis is the way the fixture faces in plan: yaw 0 gives +z, yaw 90 gives +x.
        d.axis = {std::sin(f->yaw * M_PI / 180), 0, std::cos(f->yaw * M_PI / 180)};
        d.arm = (knob.knob - knob.pivot) / d.length;
        d.from = f->roll;
    } else {
        d.kind = Kind::tilt;
        d.undoName = QStringLiteral("Tip");
        // The swing plane holds the vertical and the resting heading, and the axis is the level
        // line square to it: heading (0, 0, 1) gives axis (1, 0, 0). A heading with no level part
        // has no such line, so a fixed axis stands in and avoids dividing by zero.
        const Vec3 b = beamDirection(*f, f->restPan, f->restTilt);
        const Vec3 h = restHeading(*f);
        const Vec3 a{h.z, 0, -h.x};
        d.axis = a.length() <= 1e-9 ? Vec3{0, -1, 0} : a / a.length();
        d.arm = {0, 1, 0};
        // Measured from straight up: a beam pointing up is 0, one level along the heading is 90,
        // one straight down is 180. The arm set above is that zero direction.
        d.from = std::atan2(b.dot(h), b.y) * 180 / M_PI;
        d.upDown = knob.upDown;
    }
    return true;
}

// The handles are rebuilt after each step of a knob drag, so the knob and its angle label follow
// the pointer.
void StageInteraction::move(QPointF at) {
    if (!drag_) return;
    drag_->current = at;
    continueDrag(*drag_);
    if (drag_ && isKnobKind(drag_->kind)) showKnobs();
}

// Turns the pointer's travel since the press into a move in stage units, measured at the reference
// point and subject to the axes, the length step and the drawing aids. The aids are read anew at
// each call, so a changed setting acts in mid-drag.
Vec3 StageInteraction::dragMove(const Drag& d, const Vec3& reference) {
    ShowStore& st = store();
    StageDrag::MoveInput in;
    in.start = d.start;
    in.current = d.current;
    in.reference = reference;
    in.axes = axes_;
    in.shift = mods_.testFlag(Qt::ShiftModifier);
    in.shiftLock = shiftLock_;
    const bool imperial = currentLengthUnit(st.settings()) == LengthUnit::imperial;
    in.lengthStep = imperial ? StageDrag::kImperialStep : StageDrag::kMetricStep;
    in.aids = DrawingSettings::load(st.settings(), imperial);
    const StageDrag::MoveResult r = StageDrag::stageMove(camera(), in);
    // The locked direction is fed back into the next call while Shift is held, and forgotten as
    // soon as it is let go.
    shiftLock_ = in.shift ? r.shiftLock : std::nullopt;
    return r.move;
}

// Applies the drag from press to present each time, on top of the originals and not of the last
// result. Rounding therefore does not pile up, and going back to the start brings the originals
// back. Several cases return early if the result is what the show already has, which saves a store
// write per mouse event.
void StageInteraction::continueDrag(Drag& d) {
    ShowStore& st = store();
    switch (d.kind) {
    case Kind::marquee: {
        // Up to this distance the gesture still counts as a click, and release() treats it with
        // the same limit.
        if (travelOf(d.current, d.start) <= StageDrag::kClickTravel) return;
        const QRectF rect = StageHits::marqueeRect(d.start, d.current);
        view_->setMarquee(rect);
        // Starts from the base each time, so fixtures that the rectangle no longer covers drop out
        // again.
        std::set<QUuid> sel = d.base;
        const std::set<QUuid> inside = StageHits::insideMarquee(st.show(), camera(), rect);
        sel.insert(inside.begin(), inside.end());
        if (sel != st.selection()) st.setSelection(sel);
        return;
    }
    case Kind::move: {
        const auto anchor = std::find_if(d.origins.begin(), d.origins.end(), [&](const PatchedFixture& f) { return f.id == d.anchor; });
        if (anchor == d.origins.end()) return;
        const Vec3 m = dragMove(d, anchor->position);
        // Read after dragMove(), which may just have set or cleared the direction locked by Shift.
        const std::set<StageAxis> axes = moveAxes();
        const bool planar = axes.count(StageAxis::across) || axes.count(StageAxis::depth);
        std::vector<std::pair<PatchedFixture, Vec3>> pairs;
        pairs.reserve(d.origins.size());
        for (const PatchedFixture& f : d.origins) {
            // Without a mirror line everything gets the same move. With one, each fixture's move
            // follows its own motion, and those without an entry move like the anchor.
            const auto motion = d.motions.find(f.id);
            pairs.emplace_back(f, d.mirror ? MirrorTwins::motionMove(*d.mirror, motion == d.motions.end() ? MirrorMotion::same : motion->second, m) : m);
        }
        st.dragFixtures(pairs, planar);
        return;
    }
    case Kind::moveTruss: {
        // The middle of the truss is the reference point of the move.
        const Vec3 c = d.original.start + (d.original.end - d.original.start) * 0.5;
        Vec3 m = dragMove(d, c);
        // Keeps a truss that lies along the mirror line on it, by dropping the move across: x for
        // the centre line, z for the other.
        if (d.mirror && d.along) (d.mirror->axis == MirrorLine::Axis::centerLine ? m.x : m.z) = 0;
        // No move and an unchanged truss need no write. If the truss had already been moved and
        // the pointer came back, the write below is what returns it to its place.
        if (m == Vec3{}) {
            const Truss* now = st.truss(d.original.id);
            if (now && *now == d.original) return;
        }
        const double lowest = std::min(d.original.start.y, d.original.end.y);
        // The lower end stops at height 0: with ends at 4 and 1.5 and a move of -2, 1.5 - 2 is
        // below 0, so the move becomes -1.5. This comes before the twin's move, so both sides stop
        // together.
        if (lowest + m.y < 0) m.y = -lowest;
        st.dragTruss(d.original.id, d.original, m, d.riders);
        if (d.twin && d.mirror)
            st.dragTruss(d.twin->first.id, d.twin->first, MirrorTwins::motionMove(*d.mirror, MirrorMotion::mirrored, m), d.twin->second);
        return;
    }
    case Kind::moveGroup: {
        const Vec3 m = dragMove(d, d.origin);
        // The floor is looked up at the new depth, since its height can differ along z. A group at
        // height 1 pulled down by 3 would be at -2, and over a floor at 0.5 it stays at 0.5.
        const double z = d.origin.z + m.z;
        st.setGroupPosition(d.anchor, {d.origin.x + m.x, std::max(d.origin.y + m.y, floorHeight(st.show().stage, z)), z});
        return;
    }
    case Kind::moveScreen: {
        const ScreenCanvas* canvas = st.show().screens.canvas(d.screen);
        if (!canvas || !canvas->placement) return;
        const Vec3 to = StageDrag::screenDragCentre(*canvas, d.origin, dragMove(d, d.origin), st.show().stage);
        if (to == canvas->placement->center) return;
        st.moveCanvasInRoom(d.screen, carryPlacedAreas(st.settings()), to);
        return;
    }
    case Kind::moveArea: {
        const ScreenCanvas* canvas = st.show().screens.canvas(d.screen);
        const ScreenArea* area = canvas ? canvas->area(d.area) : nullptr;
        if (!area || !area->placement) return;
        const Vec3 to = StageDrag::areaDragCentre(*area, *area->placement, d.origin, dragMove(d, d.origin), st.show().stage);
        if (to == area->placement->center) return;
        st.moveAreaInRoom(d.area, d.screen, to);
        return;
    }
    case Kind::orbit: {
        StageCameras c = view_->cameras();
        c.orbit(d.orbitStart, d.current - d.start, st.settings().value(QStringLiteral("lookDragInverted")).toBool());
        setCameras(c);
        return;
    }
    case Kind::aim: {
        const auto p = view_->stagePointAt(d.current);
        // If the pointer hits no point of the stage, the lights keep their last aim.
        if (!p) return;
        st.aim(*p, currentAimSpread(st.settings()));
        return;
    }
    case Kind::turn: {
        if (!d.turnFrom) return;
        const auto a = StageDrag::planAngle(camera(), d.current, d.pivot, 0);
        if (!a) return;
        // The difference is wrapped before it is stepped, so crossing the point where the angle
        // jumps by a full turn does not spin the fixture round.
        const double step = StageDrag::turnStep(StageDrag::wrapDegrees(*a - *d.turnFrom), mods_.testFlag(Qt::ShiftModifier));
        if (step == d.turned) return;
        d.turned = step;
        applyTurn(d, step);
        return;
    }
    case Kind::tilt: {
        double g = 0;
        // Either the vertical pointer travel sets the angle, or the swing of the pointer about the
        // axis does. From 30, a travel of 20 pixels at 0.5 degrees a pixel gives 40.
        if (d.upDown) {
            g = d.from + (d.current.y() - d.start.y()) * *d.upDown;
        } else {
            const auto a = StageDrag::swingAngle(camera(), d.current, d.pivot, d.axis, d.arm, d.length, d.lastAngle.value_or(d.from));
            if (!a) return;
            g = *a;
        }
        // Stored before the Shift rounding, so the next swing angle is worked out from where the
        // pointer really is.
        d.lastAngle = g;
        // Shift rounds the angle itself and not the change: starting at 30, a pointer at 40 goes
        // to 45, which makes the change 15.
        const double j = mods_.testFlag(Qt::ShiftModifier) ? 15 * std::round(g / 15) : g;
        const double t = StageDrag::wrapDegrees(j - d.from);
        if (t == d.turned) return;
        d.turned = t;
        std::vector<PatchedFixture> out;
        for (const PatchedFixture& o : d.origins) {
            // Only the resting aim is replaced, on the fixture as it is now, so other fields
            // written during the drag are kept. The aim itself is computed from the original, so
            // it does not build up from step to step.
            const PatchedFixture* now = st.fixture(o.id);
            PatchedFixture f = now ? *now : o;
            const PatchedFixture turned = turnRestAim(o, t);
            f.restPan = turned.restPan;
            f.restTilt = turned.restTilt;
            out.push_back(f);
        }
        st.updateFixtures(out);
        return;
    }
    case Kind::roll: {
        const auto a = StageDrag::swingAngle(camera(), d.current, d.pivot, d.axis, d.arm, d.length, d.lastAngle.value_or(0));
        if (!a) return;
        d.lastAngle = *a;
        double g = StageDrag::wrapDegrees(d.from - *a);
        if (mods_.testFlag(Qt::ShiftModifier)) g = 15 * std::round(g / 15);
        // The change is counted backwards, so it is subtracted below. From roll 10 with a swing of
        // -32 the new angle is 42, or 45 with Shift; then r is -35, and 10 - (-35) is 45. A
        // mirrored twin at -10 gets -10 + (-35), which is -45.
        const double r = StageDrag::wrapDegrees(d.from - g);
        if (r == d.turned) return;
        d.turned = r;
        std::vector<PatchedFixture> out;
        for (const PatchedFixture& o : d.origins) {
            const PatchedFixture* now = st.fixture(o.id);
            PatchedFixture f = now ? *now : o;
            f.roll = StageDrag::wrapDegrees(d.mirrored.count(o.id) ? o.roll + r : o.roll - r);
            out.push_back(f);
        }
        st.updateFixtures(out);
        return;
    }
    }
}

// Turns from the angles at the press, with mirrored twins going the other way: at 20 degrees, a
// yaw of 350 becomes 10 and its twin at 10 becomes 350. A truss without a plan angle is left
// alone.
void StageInteraction::applyTurn(const Drag& d, double degrees) {
    ShowStore& st = store();
    if (d.turnsTruss) {
        if (const auto angle = d.original.planAngle()) st.setTrussAngle(d.original.id, *angle + degrees, d.mirror);
        return;
    }
    std::vector<PatchedFixture> out;
    for (const PatchedFixture& o : d.origins) {
        const PatchedFixture* now = st.fixture(o.id);
        PatchedFixture f = now ? *now : o;
        f.yaw = yawInRange(o.yaw + (d.mirrored.count(o.id) ? -degrees : degrees));
        out.push_back(f);
    }
    st.updateFixtures(out);
}

// Ends the left-button gesture. The record is moved out first; then the click or the saving is
// done, the helper marks on the view are cleared, and the undo is registered against the rig as it
// ended up.
void StageInteraction::release(QPointF at, Qt::KeyboardModifiers mods) {
    if (!drag_) {
        click(at, mods.testFlag(Qt::ShiftModifier), std::nullopt);
        return;
    }
    ShowStore& st = store();
    Drag d = std::move(*drag_);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool dragged = travelOf(at, d.start) > StageDrag::kClickTravel;
    if (dragged) {
        // A plain marquee replaces the selection, so a selected screen is let go as well.
        if (d.kind == Kind::marquee && d.base.empty() && !shift && st.screenSelected()) st.setScreenSelected(false);
    } else if (!isKnobKind(d.kind)) {
        // The drag ends before the click is handled, because a selection change rebuilds the knobs
        // and they stay hidden while a drag of this kind is on record.
        drag_.reset();
        click(at, shift, d.addedOnPress);
    }
    if (d.kind == Kind::orbit) view_->saveCameras();
    drag_.reset();
    shiftLock_.reset();
    view_->setMarquee(std::nullopt);
    view_->setFrozenRig(std::nullopt);
    view_->setScreenDrag(std::nullopt, std::nullopt);
    // One undo step for the whole gesture, whatever number of writes it made.
    if (undo_ && d.rigBefore && !(rigMemo() == *d.rigBefore)) {
        // A drag that ended where it began leaves the rig equal to the memo and never gets here,
        // so it adds no empty undo step.
        const RigMemo before = *d.rigBefore;
        const QString name = d.undoName;
        undo_->registerUndo(name, [store = QPointer(&st), undo = std::weak_ptr(undo_), before, name] {
            if (store) putBack(*store, undo, before, name);
        });
    }
    if (undo_ && d.lookBefore) st.registerLookUndo(*d.lookBefore, d.undoName, undo_);
    showKnobs();
}

// Acts on what lies under the pointer, tried in the order group pill, fixture, truss, screen. A
// click on none of them clears the selection, unless Shift is held.
void StageInteraction::click(QPointF at, bool shift, std::optional<QUuid> addedOnPress) {
    if (!view_->isInteractive()) return;
    ShowStore& st = store();
    const StageDrawTool tool = view_->tool();
    if (tool == StageDrawTool::aim) {
        const auto p = view_->stagePointAt(at);
        if (!p) return;
        const ShowStore::LookMemo before = st.lookMemo();
        st.aim(*p, currentAimSpread(st.settings()));
        if (undo_) st.registerLookUndo(before, QStringLiteral("Aim"), undo_);
        return;
    }
    if (const auto group = groupAt(at)) {
        const auto g = std::find_if(st.show().groups.begin(), st.show().groups.end(), [&](const FixtureGroup& x) { return x.id == *group; });
        st.selectGroup(*g, shift);
        return;
    }
    if (const auto f = StageHits::fixtureAt(st.show(), camera(), at)) {
        if (shift) {
            // Toggles the fixture, except when this same click already added it at the press.
            if (addedOnPress != f) {
                std::set<QUuid> sel = st.selection();
                if (!sel.erase(*f)) sel.insert(*f);
                st.setSelection(sel);
                st.selectionChanged();
            }
        } else {
            st.setSelection({*f});
            st.setScreenSelected(false);
        }
        st.setPickedTruss(std::nullopt);
        return;
    }
    // Trusses can be picked with the move tool only; with another tool the click goes on to what
    // lies behind.
    if (tool == StageDrawTool::move)
        if (const auto t = StageHits::trussAt(st.show(), camera(), at)) {
            st.setSelection({});
            st.setScreenSelected(false);
            // Clearing first makes the pick a change even if this truss was picked already.
            st.setPickedTruss(std::nullopt);
            st.setPickedTruss(*t);
            return;
        }
    // A canvas that takes no backdrop counts as nothing hit.
    if (const auto hit = StageHits::pickableScreenAt(st.show().screens, camera(), at)) {
        const ScreenCanvas* canvas = st.show().screens.canvas(hit->canvas);
        if (canvas && canvas->backdrop) {
            st.pickScreen({hit->canvas, hit->area}, shift);
            return;
        }
    }
    if (!shift) {
        st.setSelection({});
        st.setScreenSelected(false);
        st.setPickedTruss(std::nullopt);
    }
}

std::optional<QUuid> StageInteraction::groupAt(QPointF at) {
    std::vector<QUuid> ids;
    std::vector<QRectF> boxes;
    for (const auto& [id, box] : view_->groupPills()) {
        ids.push_back(id);
        boxes.push_back(box);
    }
    return StageHits::groupPillAt(ids, boxes, at);
}

// Looks for what is under the pointer in the same order as press(), so the highlight shows what a
// press would take. With no position every mark is cleared.
void StageInteraction::hoverAt(std::optional<QPointF> at) {
    std::optional<TurnHandle> knob;
    std::optional<QUuid> group, fixture, truss;
    if (at) {
        knob = StageHits::knobAt(knobs_, camera(), *at);
        if (!knob) group = groupAt(*at);
        if (!knob && !group) fixture = StageHits::fixtureAt(store().show(), camera(), *at);
        if (!knob && !group && !fixture && view_->tool() == StageDrawTool::move && view_->isInteractive())
            truss = StageHits::trussAt(store().show(), camera(), *at);
    }
    const bool knobChanged = knob != hoverKnob_;
    hoverKnob_ = knob;
    hover_ = fixture;
    hoverGroup_ = group;
    hoverTruss_ = truss;
    view_->setHover(fixture, group);
    // hoverText() reads the members set above, so they have to be up to date first.
    view_->setToolTip(hoverText());
    if (at) view_->setCursor(view_->tool() == StageDrawTool::aim ? Qt::CrossCursor : Qt::ArrowCursor);
    // The knobs are rebuilt only when another one is hovered, not at every mouse move.
    if (knobChanged) showKnobs();
}

QString StageInteraction::hoverText() const {
    ShowStore& st = store();
    if (hoverKnob_) {
        switch (hoverKnob_->kind) {
        case TurnHandle::Kind::turn: return QStringLiteral("Drag to turn it round the vertical (Shift: 15° steps)");
        case TurnHandle::Kind::tilt: return QStringLiteral("Drag to tip where it points, up or down (Shift: 15° steps)");
        case TurnHandle::Kind::roll:
            return QStringLiteral("Drag to roll it about the way it faces: on its side, upright (Shift: 15° steps)");
        }
    }
    if (hoverGroup_)
        for (const FixtureGroup& g : st.show().groups)
            if (g.id == *hoverGroup_)
                return QStringLiteral("%1: %2 fixtures \u2014 click to select them, right-click for more").arg(g.name).arg(g.fixtureIDs.size());
    if (hover_)
        if (const PatchedFixture* f = st.fixture(*hover_)) {
            // Fixture 12 named Front at universe 1, address 101 reads "12 · Front — U1.101",
            // followed by a note if it is held and, with the move tool, by what it hangs on.
            QString t = QStringLiteral("%1 \u00B7 %2 \u2014 U%3.%4").arg(f->number).arg(f->name).arg(f->universe).arg(f->address);
            if (f->isHeld()) t += QStringLiteral(" \u2014 disabled: dark, its DMX held");
            if (view_->tool() == StageDrawTool::move) t += QStringLiteral(" \u2014 on: ") + st.mountSummary(*f);
            return t;
        }
    if (hoverTruss_)
        if (const Truss* t = st.truss(*hoverTruss_))
            return QStringLiteral("%1: %2 fixtures on it \u2014 click to name and size it, right-click for more")
                .arg(t->displayName())
                .arg(st.fixturesOn(t->id).size());
    return {};
}

// Devices that report pixels are taken at their word, the others by wheel notch. The camera is
// saved by the timer and not here, as a wheel has no event that ends it.
void StageInteraction::wheel(QWheelEvent* e) {
    ShowStore& st = store();
    const bool precise = !e->pixelDelta().isNull();
    const QPoint raw = precise ? e->pixelDelta() : e->angleDelta();
    // Alt turns the wheel sideways on some desktops.
    const double steps = raw.y() != 0 ? raw.y() : raw.x();
    // An ordinary wheel notch is 120 units, so 240 counts as 2 steps, while pixel distances pass
    // unchanged.
    const double delta = precise ? steps : steps / 120.0;
    StageCameras c = view_->cameras();
    c.scrolled(camera(), delta, precise, e->modifiers().testFlag(Qt::AltModifier), e->position());
    setCameras(c);
    scrollSave.start();
    Q_UNUSED(st);
}

// A trackpad pinch, where the platform delivers one: each step scales the zoom the pinch began
// with by the whole magnification so far; the camera is saved when the fingers lift.
void StageInteraction::pinch(QNativeGestureEvent* e) {
    switch (e->gestureType()) {
    case Qt::BeginNativeGesture:
        pinchStart_.reset();
        pinchScale_ = 1;
        return;
    case Qt::ZoomNativeGesture: {
        StageCameras c = view_->cameras();
        const Stage& stage = store().show().stage;
        // The starting zoom is read at the first zoom step and not at the begin event, so a
        // gesture without one still works. It also marks that something was zoomed: an end without
        // it saves nothing.
        if (!pinchStart_) {
            pinchStart_ = c.zoomInForce(view_->mode(), stage);
            pinchScale_ = 1;
        }
        // Qt hands each step as a change of scale: 1 + value multiplies what came before.
        if (std::isfinite(e->value()) && e->value() > -1) pinchScale_ *= 1 + e->value();
        // Applied to the starting zoom, not to the current one: two steps of 0.1 give 1.1 and then
        // 1.21 times the start. Values of -1 or less are skipped above, as they would bring the
        // scale to zero or below.
        c.pinched(view_->mode(), stage, *pinchStart_, pinchScale_);
        setCameras(c);
        return;
    }
    case Qt::EndNativeGesture:
        if (!pinchStart_) return;
        pinchStart_.reset();
        pinchScale_ = 1;
        view_->saveCameras();
        return;
    default: return;
    }
}

// Runs the right and middle button from press to release. Up to the click distance nothing moves,
// so a right click can still open the menu; past it, the gesture remains a camera drag even if the
// pointer comes back.
void StageInteraction::cameraButton(QMouseEvent* e) {
    const QPointF at = e->position();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() != Qt::RightButton && e->button() != Qt::MiddleButton) return;
        cameraButton_ = e->button();
        cameraStart = cameraLast = at;
        cameraDragged = false;
        // Only the middle button's orbit uses this. It applies the whole travel to the walker at
        // the press, while looking and panning add up small steps.
        middleOrbitStart = view_->cameras().walker(store().show().stage);
        return;
    case QEvent::MouseMove: {
        if (!cameraDragged && travelOf(at, cameraStart) <= StageDrag::kClickTravel) return;
        cameraDragged = true;
        // The last position is still the press point at the first step past the limit, so the
        // distance travelled until then is not lost.
        const QPointF step = at - cameraLast;
        cameraLast = at;
        StageCameras c = view_->cameras();
        const bool inverted = store().settings().value(QStringLiteral("lookDragInverted")).toBool();
        if (cameraButton_ == Qt::RightButton) {
            c.rightDragged(camera(), step, inverted);
        } else if (view_->mode() == StageCamera::Mode::perspective && !e->modifiers().testFlag(Qt::ShiftModifier)) {
            // Alt-drag belongs to the window manager on many desktops: the middle button orbits too.
            c.orbit(middleOrbitStart, at - cameraStart, inverted);
        } else {
            c.pan(camera(), step);
        }
        setCameras(c);
        return;
    }
    case QEvent::MouseButtonRelease: {
        // Another button let go in the meantime does not end the drag.
        if (e->button() != cameraButton_) return;
        const bool dragged = cameraDragged;
        const Qt::MouseButton button = cameraButton_;
        // Cleared before the menu opens: the menu may run its own event loop, and moves arriving
        // then must not count as a camera drag.
        cameraButton_ = Qt::NoButton;
        if (dragged) view_->saveCameras();
        else if (button == Qt::RightButton) openMenu(at, e->globalPosition().toPoint());
        return;
    }
    default: return;
    }
}

// Returns true only if a shortcut was carried out; otherwise the key goes on to the view. A stage
// that is not interactive or a locked store leaves all keys alone.
bool StageInteraction::keyPressed(QKeyEvent* e) {
    if (!keys_) return false;
    const std::optional<KeyCombo> combo = KeyCombo::fromEvent(e);
    if (!combo) return false;
    if (!view_->isInteractive() || store().locked()) return false;
    const auto action = store_shortcuts::stageAction(combo->key, combo->modifiers, *keys_);
    return action && store_shortcuts::perform(store(), *action);
}

// Moves the camera for one time slice with the walking keys now held; held shortcuts that are not
// in the table are ignored. Nothing is saved here, as the walk's stopped callback does that once.
void StageInteraction::walkStep(double seconds, const std::set<LumoraShortcut>& held, bool fast) {
    static const std::map<LumoraShortcut, StageCameras::Walk> steps{
        {LumoraShortcut::walkForward, StageCameras::Walk::forward}, {LumoraShortcut::walkBack, StageCameras::Walk::back},
        {LumoraShortcut::walkLeft, StageCameras::Walk::left},       {LumoraShortcut::walkRight, StageCameras::Walk::right},
        {LumoraShortcut::walkDown, StageCameras::Walk::down},       {LumoraShortcut::walkUp, StageCameras::Walk::up}};
    std::set<StageCameras::Walk> walks;
    for (LumoraShortcut a : held)
        if (const auto it = steps.find(a); it != steps.end()) walks.insert(it->second);
    StageCameras c = view_->cameras();
    // Both the application's button state and this class's own record are asked, so the right
    // button counts if either knows of it.
    const bool rightHeld = QGuiApplication::mouseButtons().testFlag(Qt::RightButton) || cameraButton_ == Qt::RightButton;
    c.walkStep(camera(), seconds, walks, fast, rightHeld);
    setCameras(c);
}

// Finds the menu for what is under the pointer, in the order group pill, fixture, truss. Returns
// null on a stage that is not interactive or when nothing is hit, and openMenu() then shows
// nothing.
std::unique_ptr<QMenu> StageInteraction::menuAt(QPointF at) {
    if (!view_->isInteractive()) return nullptr;
    ShowStore& st = store();
    auto menu = std::make_unique<QMenu>(view_);
    StageMenus::Context context{&st, view_->tool(), askName_, view_->mode() == StageCamera::Mode::front};
    if (const auto group = groupAt(at))
        for (const FixtureGroup& g : st.show().groups)
            if (g.id == *group) {
                StageMenus::groupMenu(menu.get(), context, g);
                return menu;
            }
    if (const auto f = StageHits::fixtureAt(st.show(), camera(), at)) {
        // The targets are worked out from the fixture under the pointer and the store, so the menu
        // need not act on that one fixture alone.
        StageMenus::fixtureMenu(menu.get(), context, StageMenus::menuTargets(st, *f));
        return menu;
    }
    if (const auto t = StageHits::trussAt(st.show(), camera(), at)) {
        StageMenus::trussMenu(menu.get(), context, *st.truss(*t));
        return menu;
    }
    return nullptr;
}

void StageInteraction::openMenu(QPointF at, QPoint global) {
    if (std::unique_ptr<QMenu> menu = menuAt(at)) showMenu(*menu, global);
}

}  // namespace lumora
