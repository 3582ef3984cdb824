#include "ui/stage/view/StageView.h"
#include "model/geometry/StageGeometry.h"

#include <QJsonDocument>
#include <QPainter>

#include "engine/LightingEngine.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"

namespace lumora {

StageView::~StageView() { emit goingAway(); }

StageView::StageView(ShowStore* showStore, bool snapshotMode, QWidget* parent)
    : QWidget(parent), store(showStore), snapshot(snapshotMode) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (store && !snapshot) cameras_ = StageCameras::load(store->settings());
    ticks.setInterval(33);
    connect(&ticks, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (store) {
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            if (f == F::show) showChanged();
            else if (f == F::selection || f == F::pickedTruss) rebuildOptions();
        });
        connect(&store->settings(), &SettingsStore::changed, this, [this](const QString&) { rebuildOptions(); });
    }
    showChanged();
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
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    update();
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
    update();
}

void StageView::setHover(std::optional<QUuid> fixture, std::optional<QUuid> group) {
    if (fixture == hover_ && group == hoverGroup_) return;
    hover_ = fixture;
    hoverGroup_ = group;
    rebuildOptions();
}

void StageView::setKnobs(std::vector<TurnHandle> knobs, std::optional<Vec3> hoverKnob, std::optional<KnobDrag> drag) {
    renderer_.setKnobs(std::move(knobs), hoverKnob, drag);
    update();
}

std::vector<std::pair<QUuid, QRectF>> StageView::groupPills() {
    std::vector<std::pair<QUuid, QRectF>> out;
    if (!store) return out;
    const StageMarks& m = renderer_.marks(copyStageFrame(store->engine()));
    size_t i = 0;
    for (const FixtureGroup& g : store->show().groups) {
        if (!renderer_.camera().project(store->groupCenter(g))) continue;
        if (i < m.groupPills.size()) out.emplace_back(g.id, m.groupPills[i++]);
    }
    return out;
}

void StageView::showChanged() {
    if (store) renderer_.setShow(store->show());
    rebuildOptions();
    rebuildCamera();
}

void StageView::rebuildCamera() {
    const ShowFile empty;
    const ShowFile& show = store ? store->show() : empty;
    const std::optional<ViewAdjust> adjust = mode_ == StageCamera::Mode::front ? cameras_.front
                                             : mode_ == StageCamera::Mode::top ? cameras_.top
                                                                               : std::nullopt;
    const std::optional<RigBox> rig = frozenRig_ ? *frozenRig_ : RigBox::of(StageCamera::rigPoints(show));
    renderer_.setCamera(StageCamera(mode_, show.stage, QSizeF(size()), cameras_.view3D, rig, adjust));
    update();
}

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
        const Stage& stage = store->show().stage;
        o.ceiling = ceilingHeight(stage);
        for (const PatchedFixture& h : store->hazers()) o.hazers.insert(h.id);
        for (const FixtureGroup& g : store->show().groups)
            o.groups.push_back({g.id, g.name, store->groupCenter(g), g.fixtureIDs});
        if (tool_ == StageDrawTool::move) {
            const ShowFile& show = store->show();
            for (const PatchedFixture& f : show.fixtures) {
                const FixtureMount mount = store->effectiveMount(f, show.trusses);
                if (mount.on == FixtureMount::On::free) continue;
                const MountFrame frame = store->mountFrame(f);
                const Vec3 d = f.position - frame.origin;
                double x = d.dot(frame.along);
                if (frame.range) x = std::clamp(x, frame.range->lower, frame.range->upper);
                const double c = mount.on == FixtureMount::On::ground ? d.dot(frame.across) : 0;
                o.mountLines.push_back({frame.origin + frame.along * x + frame.across * c, f.position,
                                        o.selection.count(f.id) > 0});
            }
        }
    }
    renderer_.setOptions(o);
    update();
}

void StageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(5, 9, 13));
    const StageFrameCopy frame = store ? copyStageFrame(store->engine()) : StageFrameCopy{};
    renderer_.render(p, frame, clock_(), marquee_);
    if (interactive_ && hasFocus()) {
        QPen ring(QColor(0x22, 0xD3, 0xEE, int(0.55 * 255)), 1.2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6));
    }
}

void StageView::resizeEvent(QResizeEvent*) { rebuildCamera(); }

void StageView::showEvent(QShowEvent*) { ticks.start(); }

void StageView::hideEvent(QHideEvent*) { ticks.stop(); }

}  // namespace lumora
