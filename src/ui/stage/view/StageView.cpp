/*
 * Keeps a renderer's inputs in step with the show, the settings and the view's own state, and
 * paces how often the widget repaints. Most setters store their value and end in rebuildCamera or
 * rebuildOptions, which hand the renderer a new camera or options and then ask for a redraw.
 * Requests collect in pacer_ until redrawIfDue may spend one; it then asks Qt to repaint the whole
 * view or just the parts the renderer reports. paintEvent brings the kept picture up to date and
 * copies it out. A timer compares the engine's frame with drawn_ and, once both are alike and
 * nothing moves, hands the waiting to watch_, which starts it again.
 */
#include "ui/stage/view/StageView.h"
#include "model/geometry/StageGeometry.h"

#include <algorithm>
#include <chrono>

#include <QJsonDocument>
#include <QPaintEvent>
#include <QRegion>
#include <QPainter>

#include "engine/LightingEngine.h"
#include "model/media/MediaThumbnail.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/PictureCache.h"

namespace lumora {

namespace {

// Compared where it lies under the engine's lock: a copy is only made for a redraw.
bool stageFrameStill(LightingEngine& engine, const StageFrameCopy& drawn) {
    std::lock_guard hold(engine.lock);
    const LightingEngine::Frame& latest = engine.latest();
    const ScreenFrame& screens = drawn.screens;
    return latest.atmosphere.bursting == drawn.hazeBursting && latest.emissions == drawn.emissions &&
           latest.previewEmissions == drawn.preview && latest.screens.layers == screens.layers &&
           latest.screens.from == screens.from && latest.screens.progress == screens.progress &&
           latest.previewScreens == screens.preview;
}

// Strobes, gobo and prism spins are drawn at the redraw's time, so a lit one changes the picture
// with no change in the frame; so does a screen's beat effect as the beat clock runs.
bool stageLightMoves(const StageFrameCopy& frame) {
    if (screensMove(frame.screens)) return true;
    // A light at level 0.005 counts as dark, so its strobe does not keep the redraws going; a
    // prism's spin counts only while the prism is in.
    for (const auto& [id, e] : shownEmissions(frame.emissions, frame.preview))
        if (e.level > 0.01 && (e.strobe > 0 || e.goboSpin != 0 || (e.prism && e.prismSpin != 0))) return true;
    return false;
}

// pacer_ is first built in the header with a 30 of its own; change the two together, or
// setPaceClock would switch the rate.
constexpr double kRedrawsPerSecond = 30;

// The steady clock does not jump when the system time is set, so the intervals between redraws
// stay true.
double stageSteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<ScreenThumbnail> stageThumbnail(const ShowStore& store, const QString& sha256) {
    std::optional<MediaItem> item = store.mediaItem(sha256);
    if (!item)
        if (const MediaHold* held = store.heldMedia(sha256)) item = held->old;
    if (!item) return std::nullopt;
    // Built from the found item's hash, not the argument, so the picture and the size returned
    // below belong to the same item, held or current.
    const auto path = mediaThumbnailPath(store.mediaFolder(), item->sha256);
    const auto image = path ? cachedImage(*path) : std::nullopt;
    if (!image) return std::nullopt;
    // The size is the media's own, not the thumbnail image's.
    return ScreenThumbnail{*image, double(item->width), double(item->height)};
}

bool carryPlacedAreas(const SettingsStore& settings) {
    const QVariant v = settings.value(QStringLiteral("screensCarryPlacedAreas"));
    // An unset key has to be told apart first: an invalid QVariant reads as false, which would
    // turn the default off.
    return !v.isValid() || v.toBool();
}

// Sent while the members still stand; QObject's own destroyed signal comes only after they are
// gone.
StageView::~StageView() { emit goingAway(); }

StageView::StageView(ShowStore* showStore, bool snapshotMode, QWidget* parent)
    : QWidget(parent), store(showStore), snapshot(snapshotMode) {
    // Qt no longer fills the background before a paint, so paintEvent has to cover all of the
    // exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (store && !snapshot) cameras_ = StageCameras::load(store->settings());
    // Must be set before the rebuild calls below: they request redraws, which call this clock, and
    // an empty std::function throws.
    paceClock_ = stageSteadySeconds;
    // Just over the rate's interval and precise, so steady ticks are never refused as early.
    ticks.setTimerType(Qt::PreciseTimer);
    // At 30 redraws a second the interval is 33.3 ms, rounded up here.
    ticks.setInterval(34);
    connect(&ticks, &QTimer::timeout, this, &StageView::tick);
    if (store) {
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            // A changed show can move the framing as well as the content, so camera and options
            // are both rebuilt; a changed pick touches only the options, and other fields ask for
            // nothing.
            if (f == F::show) showChanged();
            else if (f == F::selection || f == F::pickedTruss || f == F::pickedScreen || f == F::screenSelected)
                rebuildOptions();
        });
        connect(&store->settings(), &SettingsStore::changed, this, [this](const QString&) { rebuildOptions(); });
    }
    rebuildScreenSources();
    showChanged();
}

void StageView::rebuildScreenSources() {
    if (!store) return;
    // The lambda holds a copy of the store pointer rather than the view. live_ is passed along
    // each time, so a new set of live pictures reaches the renderer only through this call.
    renderer_.setScreenSources(
        [store = store](const QString& sha256) { return stageThumbnail(*store, sha256); },
        live_);
    requestRedraw();
}

void StageView::setLivePictures(ScreenLivePictures live) {
    live_ = std::move(live);
    rebuildScreenSources();
}

void StageView::livePictureArrived() {
    // A live picture changes neither the show nor the engine's frame, so the screens have to be
    // marked as out of date by hand.
    renderer_.invalidateScreens();
    requestRedraw();
}

void StageView::setScreenDrag(std::optional<QString> canvas, std::optional<QString> area) {
    if (canvas == draggingScreen_ && area == draggingArea_) return;
    draggingScreen_ = std::move(canvas);
    draggingArea_ = std::move(area);
    rebuildOptions();
}

void StageView::setMode(StageCamera::Mode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    rebuildCamera();
}

void StageView::setTool(StageDrawTool tool) {
    if (tool == tool_) return;
    tool_ = tool;
    rebuildOptions();
}

void StageView::setInteractive(bool interactive) {
    interactive_ = interactive;
    rebuildOptions();
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    // The ring depends on interactive_ as well as on focus, and no focus event need follow this
    // change.
    updateFocusRing();
}

void StageView::setWalker(std::optional<View3D> walker) {
    cameras_.view3D = walker;
    rebuildCamera();
}

void StageView::setCameras(const StageCameras& cameras) {
    if (cameras == cameras_) return;
    cameras_ = cameras;
    rebuildCamera();
}

void StageView::saveCameras() {
    if (!store || snapshot || !interactive_) return;
    cameras_.save(store->settings());
}

void StageView::setFrozenRig(std::optional<std::optional<RigBox>> rig) {
    frozenRig_ = rig;
    rebuildCamera();
}

void StageView::setMarquee(std::optional<QRectF> rect) {
    if (rect == marquee_) return;
    marquee_ = rect;
    requestRedraw();
}

void StageView::setHover(std::optional<QUuid> fixture, std::optional<QUuid> group) {
    if (fixture == hover_ && group == hoverGroup_) return;
    hover_ = fixture;
    hoverGroup_ = group;
    rebuildOptions();
}

void StageView::setKnobs(std::vector<TurnHandle> knobs, std::optional<Vec3> hoverKnob, std::optional<KnobDrag> drag) {
    renderer_.setKnobs(std::move(knobs), hoverKnob, drag);
    requestRedraw();
}

std::vector<std::pair<QUuid, QRectF>> StageView::groupPills() {
    std::vector<std::pair<QUuid, QRectF>> out;
    if (!store) return out;
    const StageMarks& m = renderer_.marks(copyStageFrame(store->engine()));
    size_t i = 0;
    for (const FixtureGroup& g : store->show().groups) {
        // Pills are matched to groups by order, so groups without a projected centre are passed
        // over without using up a pill. With groups A, B and C where B does not project, A takes
        // pill 0 and C takes pill 1; counting B would give C's pill to the wrong group.
        if (!renderer_.camera().project(store->groupCenter(g))) continue;
        if (i < m.groupPills.size()) out.emplace_back(g.id, m.groupPills[i++]);
    }
    return out;
}

void StageView::showChanged() {
    if (store) {
        // A thumbnail that failed to read may have come with the media that changed.
        if (!(store->show().media == shownMedia_)) {
            shownMedia_ = store->show().media;
            forgetFailedImages();
            renderer_.invalidateScreens();
        }
        renderer_.setShow(store->show());
    }
    rebuildOptions();
    rebuildCamera();
}

void StageView::rebuildCamera() {
    const ShowFile empty;
    const ShowFile& show = store ? store->show() : empty;
    const std::optional<ViewAdjust> adjust = mode_ == StageCamera::Mode::front ? cameras_.front
                                             : mode_ == StageCamera::Mode::top ? cameras_.top
                                                                               : std::nullopt;
    // Two levels of optional: an empty outer one means the live rig, while a set one holding no
    // box freezes the framing on having none. Freezing keeps the picture from rescaling under the
    // pointer as a dragged fixture widens the rig.
    const std::optional<RigBox> rig = frozenRig_ ? *frozenRig_ : RigBox::of(StageCamera::rigPoints(show));
    renderer_.setCamera(StageCamera(mode_, show.stage, QSizeF(size()), cameras_.view3D, rig, adjust));
    requestRedraw();
}

// Starts from default options each time, so a mark that no longer applies cannot linger. Anything
// that feeds the options has to call this when it changes.
void StageView::rebuildOptions() {
    StagePassOptions o;
    o.tool = tool_;
    o.hover = hover_;
    o.hoverGroup = hoverGroup_;
    if (store) {
        SettingsStore& settings = store->settings();
        o.unit = currentLengthUnit(settings);
        o.aids = DrawingSettings::load(settings, o.unit == LengthUnit::imperial);
        o.selection = store->selection();
        if (store->pickedTruss()) o.highlightedMembers.insert(*store->pickedTruss());
        o.labelsByName = settings.value(QStringLiteral("stageLabelsByName")).toBool();
        // A view that is not interactive shows no selected screen.
        if (interactive_ && store->screenSelected()) o.screenMarks.selected = store->pickedScreen();
        o.screenMarks.draggingScreen = draggingScreen_;
        o.screenMarks.draggingArea = draggingArea_;
        o.screenMarks.carryAreas = carryPlacedAreas(settings);
        const Stage& stage = store->show().stage;
        o.ceiling = ceilingHeight(stage);
        for (const PatchedFixture& h : store->hazers()) o.hazers.insert(h.id);
        for (const FixtureGroup& g : store->show().groups)
            o.groups.push_back({g.id, g.name, store->groupCenter(g), g.fixtureIDs});
        // With the move tool, each fixture that does not hang free gets a line from its mount to
        // its position.
        if (tool_ == StageDrawTool::move) {
            const ShowFile& show = store->show();
            for (const PatchedFixture& f : show.fixtures) {
                const FixtureMount mount = store->effectiveMount(f, show.trusses);
                if (mount.on == FixtureMount::On::free) continue;
                const MountFrame frame = store->mountFrame(f);
                const Vec3 d = f.position - frame.origin;
                double x = d.dot(frame.along);
                // Keeps the line's foot on the mount. With the origin at (0, 5, 0), along (1, 0,
                // 0), a range of 0 to 4 and a fixture at (4.5, 4.6, 0), x is 4.5 and is cut to 4,
                // so the line starts at (4, 5, 0).
                if (frame.range) x = std::clamp(x, frame.range->lower, frame.range->upper);
                // On the ground the foot may lie anywhere on the surface; on other mounts it stays
                // on the line along the mount.
                const double c = mount.on == FixtureMount::On::ground ? d.dot(frame.across) : 0;
                o.mountLines.push_back({frame.origin + frame.along * x + frame.across * c, f.position,
                                        o.selection.count(f.id) > 0});
            }
        }
    }
    renderer_.setOptions(o);
    requestRedraw();
}

void StageView::setPaceClock(std::function<double()> clock) {
    paceClock_ = std::move(clock);
    // The beat kept so far was on the other clock.
    const bool wanted = pacer_.wanted();
    pacer_ = RedrawPacer(kRedrawsPerSecond);
    // The new pacer knows nothing of a request still waiting on the old one, and without this its
    // redraw would be lost.
    if (wanted) pacer_.request();
}

void StageView::tick() {
    if (!store) {
        redrawIfDue();
        return;
    }
    LightingEngine& engine = store->engine();
    // Read first: a frame that moves after this rings the watch.
    const uint64_t moves = engine.frameMoves();
    // An empty drawn_, as after the view is shown, counts as changed, so the first look asks for a
    // redraw.
    const bool still = drawn_ && stageFrameStill(engine, *drawn_) && !stageLightMoves(*drawn_);
    if (!still) pacer_.request();
    redrawIfDue();
    // Nothing to draw until the engine's frames move: the timer sleeps until they do.
    if (still && !pacer_.wanted() && ticks.isActive()) {
        // Stopped before the watch is armed: wakeTicks returns at once while the timer runs, so a
        // wake arriving in between would be dropped and the view would sleep on.
        ticks.stop();
        watch_.armAfter(engine, moves);
    }
}

void StageView::wakeTicks() {
    // A hidden view stays asleep until showEvent starts the timer. A wake that comes after a
    // redraw request has already restarted it has nothing left to do.
    if (!isVisible() || ticks.isActive()) return;
    ticks.start();
    // Looks at once, so the frame that woke the view does not wait 34 ms for the first timeout.
    tick();
}

void StageView::requestRedraw() {
    pacer_.request();
    redrawIfDue();
    // A redraw the rate held back is made at a later tick.
    if (isVisible() && !ticks.isActive()) ticks.start();
}

void StageView::redrawIfDue() {
    // A request the rate refuses stays in the pacer; tick sees it as wanted and keeps the timer
    // running.
    if (!pacer_.take(paceClock_())) return;
    // A whole picture is drawn at the paint, after whatever else changes with it.
    if (!store || renderer_.wholePictureDue()) {
        ++asked_;
        update();
        return;
    }
    // Copied into the frame drawn the time before: a copy of its own every redraw cost as much again.
    copyStageFrame(store->engine(), spare_);
    const double ratio = devicePixelRatioF();
    const std::vector<QRect> parts = renderer_.prepare(spare_, clock_(), marquee_, ratio);
    if (!drawn_) drawn_.emplace();
    // Done even when no part changed, so the next tick compares with the frame just looked at and
    // the view can go to sleep.
    std::swap(*drawn_, spare_);
    if (parts.empty()) return;
    QRegion changed;
    // Parts come in device pixels and update takes points, so each is rounded outward. At a ratio
    // of 1.5, x 101 and width 50 span 67.33 to 100.67 and become 67 to 101; rounding inward would
    // leave stale edges.
    for (const QRect& part : parts)
        changed += QRectF(part.x() / ratio, part.y() / ratio, part.width() / ratio, part.height() / ratio).toAlignedRect();
    ++asked_;
    update(changed);
}

void StageView::paintEvent(QPaintEvent* event) {
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    // The size differs after a resize or on a screen with another pixel ratio, and the parts
    // prepared earlier then no longer fit.
    if (renderer_.wholePictureDue() || renderer_.picture().size() != pixels) {
        StageFrameCopy frame = store ? copyStageFrame(store->engine()) : StageFrameCopy{};
        renderer_.prepare(frame, clock_(), marquee_, ratio);
        drawn_ = std::move(frame);
    }
    // redrawIfDue stops at preparing, so the picture has to be brought up to date here before it
    // is copied.
    renderer_.drawPrepared();
    // The picture is opaque and covers the view: no fill under it, and each part of the paint is a
    // copy of the kept picture.
    QPainter p(this);
    const QImage& picture = renderer_.picture();
    // The target is in points and the source in device pixels: at a ratio of 2, the rectangle (10,
    // 20, 30, 40) is filled from (20, 40, 60, 80).
    for (const QRect& r : event->region())
        p.drawImage(QRectF(r), picture, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    if (interactive_ && hasFocus()) paintFocusRing(p, event->region());
}

void StageView::paintFocusRing(QPainter& p, const QRegion& region) {
    // A 1.2-point line just inside the edge, as rings of whole device pixels at the share of each
    // the line covers: filled rectangles where the paint reaches the edge, without the stroker's
    // outline of the whole view.
    const double ratio = devicePixelRatioF();
    const QRect all(QPoint(0, 0), (QSizeF(size()) * ratio).toSize());
    QRegion reached;
    for (const QRect& r : region)
        reached += QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
    const double line = 1.2 * ratio;
    p.save();
    // Cancels the painter's own pixel ratio, so one unit below is one device pixel.
    p.scale(1 / ratio, 1 / ratio);
    // At a ratio of 2 the line is 2.4 pixels: insets 0 and 1 get the full 0.55 alpha and inset 2
    // gets 0.4 of it, 0.22.
    for (int inset = 0; inset < line; ++inset) {
        const QRect r = all.adjusted(inset, inset, -inset, -inset);
        if (r.width() < 3 || r.height() < 3) break;
        QColor c(0x22, 0xD3, 0xEE);
        c.setAlphaF(float(0.55 * std::min(1.0, line - inset)));
        // The upright sides leave out the corners: the colour is translucent, and a pixel filled
        // twice would show darker.
        const QRect sides[] = {
            {r.left(), r.top(), r.width(), 1},
            {r.left(), r.bottom(), r.width(), 1},
            {r.left(), r.top() + 1, 1, r.height() - 2},
            {r.right(), r.top() + 1, 1, r.height() - 2},
        };
        for (const QRect& side : sides)
            for (const QRect& shown : reached.intersected(side)) p.fillRect(shown, c);
    }
    p.restore();
}

void StageView::resizeEvent(QResizeEvent*) { rebuildCamera(); }

void StageView::showEvent(QShowEvent*) {
    // Hidden, it drew nothing: whatever changed meanwhile is drawn when it is shown.
    drawn_.reset();
    ticks.start();
}

void StageView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    updateFocusRing();
}

void StageView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    updateFocusRing();
}

void StageView::updateFocusRing() {
    // The ring's 1.2 points lie within the outer two.
    const QRect all = rect();
    // The ring is painted over the copied picture and never into it, so repainting this band is
    // enough to show or remove it, without asking the pacer.
    update(QRegion(all).subtracted(all.adjusted(2, 2, -2, -2)));
}

// requestRedraw and wakeTicks both check isVisible, so the timer stays off until showEvent.
void StageView::hideEvent(QHideEvent*) { ticks.stop(); }

}  // namespace lumora
