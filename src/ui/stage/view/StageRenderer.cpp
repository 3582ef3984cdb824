#include "ui/stage/view/StageRenderer.h"

#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QDateTime>
#include <QPainter>

#include "engine/LightingEngine.h"
#include "ui/stage/view/BeamPass.h"
#include "ui/stage/view/LabelLayout.h"
#include "ui/stage/view/LightRaster.h"
#include "ui/stage/view/MarkPass.h"
#include "ui/stage/view/MemberPass.h"

namespace lumora {

StageFrameCopy copyStageFrame(LightingEngine& engine) {
    StageFrameCopy copy;
    std::lock_guard hold(engine.lock);
    const LightingEngine::Frame& latest = engine.latest();
    copy.emissions = latest.emissions;
    copy.preview = latest.previewEmissions;
    copy.hazeBursting = latest.atmosphere.bursting;
    return copy;
}

double stageRedrawTime() {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

StageRenderer::StageRenderer() {
#ifdef __GLIBC__
    // Every redraw of a big rig takes and frees large raster buffers at the top of the heap; with the
    // allocator's default it hands them back to the system and faults them in again 30 times a
    // second, which costs more than the drawing. Kept up to this much, they are simply reused.
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
#endif
}

void StageRenderer::setShow(const ShowFile& show) {
    if (!(show.stage == show_.stage)) room_ = StageRoom::of(show.stage);
    // Redrawn at every change of the show: the scenes and presets, which it never draws, stay out.
    show_ = showWithoutStoredLooks(show);
    static_.reset();
    marks_.reset();
    staticLayerFresh_ = false;
}

void StageRenderer::setCamera(const StageCamera& camera) {
    camera_ = camera;
    static_.reset();
    marks_.reset();
    staticLayerFresh_ = false;
}

void StageRenderer::setOptions(const StagePassOptions& options) {
    if (options == options_) return;
    options_ = options;
    static_.reset();
    marks_.reset();
    staticLayerFresh_ = false;
}

void StageRenderer::setKnobs(std::vector<TurnHandle> handles, std::optional<Vec3> hoverKnob,
                             std::optional<KnobDrag> drag) {
    knobs_ = std::move(handles);
    hoverKnob_ = hoverKnob;
    knobDrag_ = drag;
}

const StageScene& StageRenderer::staticScene() {
    if (!static_) {
        StageScene s = buildRoomScene(room_, camera_, options_);
        s.append(buildMembers(show_.trusses, camera_, options_));
        s.append(buildMountLines(camera_, options_));
        static_ = std::move(s);
    }
    return *static_;
}

namespace {

// A bar's body grows with the cells its emission has; nothing else of a body changes per redraw.
std::vector<int> emissionCellCounts(const ShowFile& show, const StageEmissions& shown) {
    std::vector<int> counts;
    counts.reserve(show.fixtures.size());
    for (const PatchedFixture& f : show.fixtures) {
        const auto it = shown.find(f.id);
        counts.push_back(it == shown.end() ? -1 : int(it->second.cells.size()));
    }
    return counts;
}

}  // namespace

const StageMarks& StageRenderer::marksFor(const StageEmissions& shown) {
    std::vector<int> cells = emissionCellCounts(show_, shown);
    if (marks_ && cells == marksCells_) return *marks_;
    marksCells_ = std::move(cells);
    marksLayerFresh_ = false;
    StageMarks m;
    LabelLayout layout;
    const std::vector<FixtureMark> fixtures = fixtureMarks(show_, camera_, shown, options_);
    for (const FixtureMark& f : fixtures) layout.block(f.body);
    // The walker stands in front of everything in the 3-D view: labels behind it would be hidden.
    m.walker = buildWalker(camera_);
    if (const auto figure = walkerFigure(m.walker)) layout.block(*figure);
    m.tags = buildMemberLabels(show_.trusses, camera_, options_, &layout);
    m.labels = buildFixtureLabels(fixtures, layout);
    m.pills = buildGroupMarkers(show_.fixtures, camera_, options_, &layout, &m.groupPills);
    m.labels.append(buildMemberNames(show_.trusses, camera_, options_, layout));
    m.labelBoxes = layout.taken();
    marks_ = std::move(m);
    return *marks_;
}

const StageMarks& StageRenderer::marks(const StageFrameCopy& frame) {
    return marksFor(shownEmissions(frame.emissions, frame.preview));
}

const QImage& StageRenderer::layer(QImage& image, bool& fresh, const StageScene& scene, double pixelRatio,
                                   std::optional<QColor> ground) {
    const QSize pixels = (camera_.size() * pixelRatio).toSize().expandedTo(QSize(1, 1));
    if (fresh && image.size() == pixels && image.devicePixelRatio() == pixelRatio) return image;
    const QImage::Format format = ground ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (image.size() != pixels || image.format() != format) image = QImage(pixels, format);
    image.setDevicePixelRatio(pixelRatio);
    if (ground) image.fill(*ground);
    else image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintScene(p, scene);
    fresh = true;
    return image;
}

namespace {

// The light's convex shapes go through LightRaster; anything else (gobo figures, clipped spots)
// through QPainter.
void paintLightLayer(QImage& layer, const StageScene& light, double scale) {
    std::optional<QPainter> painter;
    for (const StagePrimitive& item : light.items()) {
        if (item.kind == StagePrimitive::Kind::fill && item.blend == StagePrimitive::Blend::plusLighter && !item.clip &&
            LightRaster::takes(item.brush))
            if (const auto corners = convexCorners(item.path); corners && LightRaster::addConvex(layer, *corners, item.brush, scale))
                continue;
        if (!painter) {
            painter.emplace(&layer);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->scale(scale, scale);
        }
        StageScene one;
        one.items().push_back(item);
        paintScene(*painter, one);
    }
}

StageScene marqueeScene(const QRectF& marquee) {
    QPainterPath box;
    box.addRect(marquee.normalized());
    StageScene m;
    m.fill(box, stageColor(0x22, 0xD3, 0xEE, 0.08));
    m.stroke(box, stageColor(0x22, 0xD3, 0xEE, 0.7), 1);
    return m;
}

}  // namespace

StageScene StageRenderer::scene(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee) {
    StageScene all = staticScene();
    const StageEmissions& shown = shownEmissions(frame.emissions, frame.preview);
    const StageMarks& marks = marksFor(shown);
    all.append(buildBeams(show_, room_, camera_, shown, redrawTime));
    all.append(marks.tags);
    all.append(buildFixtures(show_, camera_, shown, options_, frame.hazeBursting));
    all.append(marks.labels);
    all.append(marks.pills);
    all.append(marks.walker);
    if (marquee) all.append(marqueeScene(*marquee));
    if (options_.tool == StageDrawTool::move) all.append(buildKnobs(knobs_, hoverKnob_, knobDrag_, camera_));
    return all;
}

void StageRenderer::render(QPainter& painter, const StageFrameCopy& frame, double redrawTime,
                           std::optional<QRectF> marquee) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(QPointF(0, 0), layer(staticLayer_, staticLayerFresh_, staticScene(), ratio, stageGround()));
    const StageEmissions& shown = shownEmissions(frame.emissions, frame.preview);
    // Light is soft: it is summed at half the resolution and added to the picture in one pass, which
    // keeps the additive gradient fills of many wide beams within the redraw's time.
    buildBeams(lightScratch_, show_, room_, camera_, shown, redrawTime);
    const StageScene& light = lightScratch_;
    if (!light.empty()) {
        const QSize half((camera_.size() / 2).toSize().expandedTo(QSize(1, 1)));
        if (lightLayer_.size() != half) lightLayer_ = QImage(half, QImage::Format_ARGB32_Premultiplied);
        lightLayer_.fill(Qt::transparent);
        paintLightLayer(lightLayer_, light, double(half.width()) / camera_.size().width());
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(QPointF(0, 0), camera_.size()), lightLayer_);
        painter.restore();
    }
    const StageMarks& marks = marksFor(shown);
    paintScene(painter, marks.tags);
    buildFixtures(fixtureScratch_, show_, camera_, shown, options_, frame.hazeBursting);
    paintScene(painter, fixtureScratch_);
    if (!marksLayerFresh_) {
        StageScene over = marks.labels;
        over.append(marks.pills);
        over.append(marks.walker);
        layer(marksLayer_, marksLayerFresh_, over, ratio);
    }
    painter.drawImage(QPointF(0, 0), layer(marksLayer_, marksLayerFresh_, {}, ratio));
    if (marquee) paintScene(painter, marqueeScene(*marquee));
    if (options_.tool == StageDrawTool::move) paintScene(painter, buildKnobs(knobs_, hoverKnob_, knobDrag_, camera_));
}

}  // namespace lumora
