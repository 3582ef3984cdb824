/*
 * Builds the stage column, with the toolbar, the stage and its overlays, the DMX monitor and the
 * media drawer, and keeps it in step with the store and the shared view state. Signals lead into
 * refresh functions that reread the current state instead of taking a new value, so they can run
 * again at any time. StageStack places its overlays by hand above the stage, while StageArea makes
 * the stage view and passes it the camera, tool and lock. Locking hides the toolbar, monitor and
 * drawer. The store may be null; then no stage view or interaction is made.
 */
#include "ui/stage/StageArea.h"

#include <algorithm>
#include <cmath>

#include <mutex>

#include <QPainter>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "ui/stage/Banners.h"
#include "ui/stage/DMXMonitorView.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/Palette.h"
#include "ui/media/LookChangeBanner.h"
#include "ui/media/MediaDrawerView.h"
#include "ui/paste/LookNoticeBanner.h"
#include "ui/stage/StageToolbar.h"
#include "ui/stage/view/StageView.h"
#include "ui/stage/StageInteraction.h"
#include "ui/stage/StagePreviewWatch.h"
#include "ui/kit/NameSheet.h"

namespace lumora {

namespace {

// Draws the amber edge that says the stage shows the Blind look, over everything else.
class BlindFrame : public QWidget {
public:
    // The frame covers the whole stage and lies on top, so it must let the mouse through or it
    // would take each click meant for the stage.
    explicit BlindFrame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(Color::withOpacity(Color::warning(), 0.7), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // A 2-point pen reaches 1 point to each side of its path. Inset by 1, a frame 100 wide
        // runs from 1 to 99 and paints 0 to 2 and 98 to 100, so none of the edge is cut off.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// Turns the shared camera mode into the view's own type; a value outside the enum falls back to
// front.
StageCamera::Mode stageCameraMode(CameraMode mode) {
    switch (mode) {
    case CameraMode::front: return StageCamera::Mode::front;
    case CameraMode::perspective: return StageCamera::Mode::perspective;
    case CameraMode::top: return StageCamera::Mode::top;
    }
    return StageCamera::Mode::front;
}

StageDrawTool stageDrawTool(StageTool tool) {
    switch (tool) {
    case StageTool::select: return StageDrawTool::select;
    case StageTool::aim: return StageDrawTool::aim;
    case StageTool::move: return StageDrawTool::move;
    }
    return StageDrawTool::select;
}

QWidget* hairline(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Color::hairline());
    line->setPalette(pal);
    return line;
}

}  // namespace

StageStack::StageStack(const WindowEnvironment& environment, MainViewState* viewState, QWidget* parent)
    : QWidget(parent), env(environment), state(viewState) {
    // The stage is where the keyboard starts, so a stray key lands on no switch of the show.
    setFocusPolicy(Qt::StrongFocus);
    emptyRig_ = new EmptyRig(this);
    connect(emptyRig_, &EmptyRig::addFixtures, this, [this] { state->askAddFixtures(); });
    banners_ = new QWidget(this);
    auto* column = new QVBoxLayout(banners_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    blind_ = new BlindBanner(env, banners_);
    column->addWidget(blind_, 0, Qt::AlignHCenter);
    changes_ = new LookChangeBanner(env.store, env.now, banners_);
    column->addWidget(changes_, 0, Qt::AlignHCenter);
    // The banner column is in no layout of the stack, so a banner that appears or goes has to ask
    // for new placing itself.
    connect(changes_, &LookChangeBanner::shownChanged, this, &StageStack::place);
    notice_ = new LookNoticeBanner(env.store, env.now, banners_);
    column->addWidget(notice_, 0, Qt::AlignHCenter);
    connect(notice_, &LookNoticeBanner::shownChanged, this, &StageStack::place);
    std::vector<QString> views;
    for (CameraMode m : StageModes::cameraModes()) views.push_back(StageModes::camera(m).title);
    lockedView_ = new SegmentedPicker(views, 160, this);
    // The picker reports a position, which is valid here because its titles were added in the
    // order of cameraModes.
    connect(lockedView_, &SegmentedPicker::chosen, this,
            [this](int i) { state->setCameraMode(StageModes::cameraModes()[size_t(i)]); });
    frame_ = new BlindFrame(this);
    if (env.store)
        connect(env.store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            // Refresh reads only these three from the store; the camera mode comes through the
            // view state's signal below.
            if (f == F::locked || f == F::blind || f == F::show) refresh();
        });
    connect(state, &MainViewState::changed, this, &StageStack::refresh);
    refresh();
}

// Takes over the view, which must not be null, and deletes the one before it. The new view goes
// beneath the overlays and receives the keyboard focus given to the stack.
void StageStack::setStageView(QWidget* view) {
    delete stage_;
    stage_ = view;
    stage_->setParent(this);
    stage_->lower();
    setFocusProxy(stage_);
    place();
}

// The lock wins over Blind, so a locked stage shows neither the frame nor the Blind banner.
bool StageStack::showsBlindFrame() const { return env.store && env.store->blind() && !env.store->locked(); }

void StageStack::refresh() {
    const bool locked = env.store && env.store->locked();
    // The invitation to add fixtures needs a store with an empty show, and is held back while
    // locked.
    emptyRig_->setVisible(env.store && env.store->show().fixtures.empty() && !locked);
    blind_->setVisible(showsBlindFrame());
    frame_->setVisible(showsBlindFrame());
    lockedView_->setVisible(locked);
    const auto modes = StageModes::cameraModes();
    lockedView_->setCurrent(int(std::find(modes.begin(), modes.end(), state->cameraMode()) - modes.begin()));
    place();
}

// Sets each child's geometry by hand and then the stacking order. It has to run after a resize and
// after a change in what is visible.
void StageStack::place() {
    if (stage_) stage_->setGeometry(rect());
    const QSize card = emptyRig_->sizeHint();
    emptyRig_->setGeometry((width() - card.width()) / 2, (height() - card.height()) / 2, card.width(), card.height());
    // The banners keep 10 points from the stage's sides; a narrow stage wraps their messages.
    banners_->layout()->activate();
    const QSize hint = banners_->sizeHint();
    // On a stage 400 wide a banner hint of 600 becomes 380, placed at x = 10. Below a width of 20
    // the outer max keeps the result from going negative.
    const int bw = std::max(0, std::min(hint.width(), width() - 20));
    // Wrapped text grows taller as it narrows, so the height is asked for the width just chosen;
    // the plain hint serves when that gives nothing above zero.
    const int bh = banners_->layout()->hasHeightForWidth() ? banners_->layout()->heightForWidth(bw) : hint.height();
    banners_->setGeometry((width() - bw) / 2, 10, bw, bh > 0 ? bh : hint.height());
    const QSize v = lockedView_->sizeHint();
    // Fixed at 160 wide and 10 from the right edge: on a stage 800 wide it spans 630 to 790.
    lockedView_->setGeometry(width() - 160 - 10, 10, 160, v.height());
    frame_->setGeometry(rect());
    // Each raise puts its widget above the ones before, so this order leaves the frame on top.
    emptyRig_->raise();
    banners_->raise();
    lockedView_->raise();
    frame_->raise();
}

void StageStack::resizeEvent(QResizeEvent*) { place(); }

void StageStack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Color::appBackground());
}

StageArea::StageArea(const WindowEnvironment& environment, MainViewState* viewState, QWidget* parent)
    : QWidget(parent), env(environment), state(viewState) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new StageToolbar(env, state, this);
    stack_ = new StageStack(env, state, this);
    if (env.store) {
        auto* view = new StageView(env.store);
        stack_->setStageView(view);
        interaction_ = new StageInteraction(view, this);
        interaction_->setKeys(env.keys);
        if (env.stagePreviews) new StagePreviewWatch(view, *env.stagePreviews, this);
        // open returns at once, so the sheet is set to delete itself on closing.
        interaction_->setAskName([this](const NameRequest& request) {
            auto* sheet = new NameSheet(request, this);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        });
        // Passes everything the view and its interaction take from the shared state in one go, so
        // a single function serves each signal below.
        const auto follow = [this, view] {
            view->setMode(stageCameraMode(state->cameraMode()));
            view->setTool(stageDrawTool(state->activeTool()));
            view->setInteractive(!env.store->locked());
            interaction_->setAxes(state->axes());
            interaction_->refresh();
        };
        // With the view as context, the connection ends when the view is destroyed, and the
        // captured pointer is not used after that.
        connect(state, &MainViewState::changed, view, follow);
        connect(env.store, &ShowStore::fieldChanged, view, [follow](ShowStore::Field f) {
            if (f == ShowStore::Field::locked) follow();
        });
        // The signals report only later changes, so the starting state is applied here.
        follow();
    }
    monitorStrip_ = new QWidget(this);
    auto* strip = new QVBoxLayout(monitorStrip_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(hairline(monitorStrip_));
    monitor_ = new DMXMonitorView(32, monitorStrip_);
    monitor_->setFixedHeight(260);
    // At the window's smallest the strip is narrower than its header: it is cut, never widening the window.
    monitor_->setMinimumWidth(0);
    monitor_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    strip->addWidget(monitor_);
    drawer_ = new QWidget(this);
    auto* drawerColumn = new QVBoxLayout(drawer_);
    drawerColumn->setContentsMargins(0, 0, 0, 0);
    drawerColumn->setSpacing(0);
    column->addWidget(toolbar_);
    column->addWidget(stack_, 1);
    column->addWidget(monitorStrip_);
    column->addWidget(drawer_);
    if (ShowStore* store = env.store) {
        monitor_->setShow(store->show());
        monitor_->setValuesSource([store](int universe) {
            LightingEngine& engine = store->engine();
            // The engine's lock is held until the returned bytes have been made, because the
            // iterator points into the engine's own data.
            std::lock_guard hold(engine.lock);
            const auto& all = engine.latest().universes;
            const auto it = all.find(universe);
            // A universe with no entry in the latest output reads as 512 zeros.
            return it == all.end() ? Bytes(512, 0) : it->second;
        });
        monitor_->setFrameSource(&store->engine());
        // Of the drawer's fields only these two affect the layout here.
        connect(&store->drawer(), &MediaDrawer::changed, this, [this](MediaDrawer::Field f) {
            if (f == MediaDrawer::Field::shown || f == MediaDrawer::Field::height) refresh();
        });
        connect(store, &ShowStore::fieldChanged, this, [this, store](ShowStore::Field f) {
            if (f == ShowStore::Field::show) monitor_->setShow(store->show());
            if (f == ShowStore::Field::locked || f == ShowStore::Field::show) refresh();
        });
    }
    connect(state, &MainViewState::changed, this, &StageArea::refresh);
    connect(toolbar_->libraryToggle(), &QAbstractButton::clicked, this, &StageArea::refresh);
    refresh();
}

// Without a store there is no interaction to receive the registrar, and the call does nothing.
void StageArea::setUndo(std::shared_ptr<UndoRegistrar> undo) {
    if (interaction_) interaction_->setUndo(std::move(undo));
}

void StageArea::refresh() {
    toolbar_->refresh();
    const bool shown = env.store && env.store->drawer().shown();
    // Compares the store's own flag, leaving the lock out: locking hides an open drawer below
    // without emitting drawerChanged.
    if (shown != drawerWasShown) {
        drawerWasShown = shown;
        emit drawerChanged(shown);
    }
    const bool locked = env.store && env.store->locked();
    toolbar_->setVisible(!locked);
    monitorStrip_->setVisible(state->showMonitor() && !locked);
    // Unlike the flag above, this takes the lock into account, so locking also discards the
    // drawer's view and unlocking builds a new one.
    const bool drawerShown = env.store && env.store->drawer().shown() && !locked;
    // The drawer's view starts afresh each time it opens.
    if (drawerShown && !drawerView_) {
        drawerView_ = new MediaDrawerView(*env.store, drawer_);
        drawerView_->setOpenWindow(env.openWindow);
        drawer_->layout()->addWidget(drawerView_);
    } else if (!drawerShown && drawerView_) {
        // Later: the drawer may be closing from one of its own keys or buttons.
        drawerView_->hide();
        drawerView_->deleteLater();
        // Cleared at once, so reopening builds a new view even while the old one still waits to be
        // deleted.
        drawerView_ = nullptr;
    }
    drawer_->setVisible(drawerShown);
    if (drawerShown) {
        const double h = env.store->drawer().height();
        // A height of 5000 becomes 4000 and -20 becomes 0. NaN and infinity are caught first and
        // give 250, since clamp would let NaN through to the int conversion.
        drawer_->setFixedHeight(std::isfinite(h) ? int(std::clamp(h, 0.0, 4000.0)) : 250);
    }
}

}  // namespace lumora
