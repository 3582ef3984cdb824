#include "ui/stage/view/StageRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QDateTime>
#include <QPainter>

#include "engine/LightingEngine.h"
#include "ui/stage/view/BandWork.h"
#include "ui/stage/view/BeamPass.h"
#include "ui/stage/view/ConvexCover.h"
#include "ui/stage/view/LabelLayout.h"
#include "ui/stage/view/LightRaster.h"
#include "ui/stage/view/MarkPass.h"
#include "ui/stage/view/MemberPass.h"
#include "ui/stage/view/PictureParts.h"

namespace lumora {

StageFrameCopy copyStageFrame(LightingEngine& engine) {
    StageFrameCopy copy;
    copyStageFrame(engine, copy);
    return copy;
}

void copyStageFrame(LightingEngine& engine, StageFrameCopy& copy) {
    std::lock_guard hold(engine.lock);
    const LightingEngine::Frame& latest = engine.latest();
    copy.emissions = latest.emissions;
    copy.preview = latest.previewEmissions;
    copy.hazeBursting = latest.atmosphere.bursting;
    copy.screens.layers = latest.screens.layers;
    copy.screens.from = latest.screens.from;
    copy.screens.progress = latest.screens.progress;
    copy.screens.preview = latest.previewScreens;
    copy.screens.beats = latest.beats;
}

double stageRedrawTime() {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

StageRenderer::StageRenderer() {
    // A moving beam's shafts are rebuilt every redraw; most go to the light filler as corners alone.
    scratch_.keepPolygons(true);
#ifdef __GLIBC__
    // Every redraw of a big rig takes and frees large raster buffers at the top of the heap; with the
    // allocator's default it hands them back to the system and faults them in again 30 times a
    // second, which costs more than the drawing. Kept up to this much, they are simply reused.
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
#endif
}

void StageRenderer::setShow(const ShowFile& show) {
    // Only the parts of the show the passes draw are kept; a change elsewhere (a look taken live, a
    // scene saved) leaves the picture as it is, and the engine's frames bring the light.
    if (show.stage == show_.stage && show.fixtures == show_.fixtures && show.trusses == show_.trusses &&
        show.atmosphere == show_.atmosphere && show.profiles == show_.profiles && show.screens == show_.screens &&
        drawnShow_)
        return;
    drawnShow_ = true;
    if (!(show.stage == show_.stage)) room_ = StageRoom::of(show.stage);
    show_.stage = show.stage;
    show_.fixtures = show.fixtures;
    show_.trusses = show.trusses;
    show_.atmosphere = show.atmosphere;
    show_.profiles = show.profiles;
    show_.screens = show.screens;
    hasScreens_ = !screenPieces(show_.screens).empty();
    static_.reset();
    members_.reset();
    membersLayerFresh_ = false;
    screensStale_ = true;
    marks_.reset();
    staticLayerFresh_ = false;
    stillScreensLayerFresh_ = false;
    built_ = false;
}

void StageRenderer::setCamera(const StageCamera& camera) {
    if (camera == camera_ && static_) return;
    camera_ = camera;
    static_.reset();
    members_.reset();
    membersLayerFresh_ = false;
    screensStale_ = true;
    marks_.reset();
    staticLayerFresh_ = false;
    stillScreensLayerFresh_ = false;
    built_ = false;
}

void StageRenderer::setOptions(const StagePassOptions& options) {
    if (options == options_) return;
    options_ = options;
    static_.reset();
    members_.reset();
    membersLayerFresh_ = false;
    screensStale_ = true;
    marks_.reset();
    staticLayerFresh_ = false;
    stillScreensLayerFresh_ = false;
    built_ = false;
}

void StageRenderer::setKnobs(std::vector<TurnHandle> handles, std::optional<Vec3> hoverKnob,
                             std::optional<KnobDrag> drag) {
    knobs_ = std::move(handles);
    hoverKnob_ = hoverKnob;
    knobDrag_ = drag;
    built_ = false;
}

void StageRenderer::setScreenSources(ScreenThumbnails thumbnails, ScreenLivePictures live) {
    thumbnails_ = std::move(thumbnails);
    live_ = std::move(live);
    screensStale_ = true;
}

StageScene StageRenderer::membersAndMountLines() const {
    StageScene s = buildMembers(show_.trusses, camera_, options_);
    s.append(buildMountLines(camera_, options_));
    return s;
}

const StageScene& StageRenderer::staticScene() {
    if (!static_) {
        StageScene s = buildRoomScene(room_, camera_, options_);
        if (!hasScreens_) s.append(membersAndMountLines());
        static_ = std::move(s);
    }
    return *static_;
}

const StageScene& StageRenderer::memberScene() {
    if (!members_) members_ = membersAndMountLines();
    return *members_;
}

bool StageRenderer::refreshScreens(const ScreenFrame& frame) {
    if (!hasScreens_) {
        const bool had = !screens_.empty();
        screens_.clear();
        stillScreensLayerFresh_ = false;
        screensBox_ = QRect();
        screensFrame_.reset();
        return had;
    }
    // The beat count changes every frame; it changes the picture only while a beat effect shows.
    ScreenFrame key = frame;
    if (!screensMove(frame)) key.beats = 0;
    if (!screensStale_ && screensFrame_ == key) return false;
    screensStale_ = false;
    screensFrame_ = std::move(key);
    stillScreensLayerFresh_ = false;
    screens_ = buildScreens(show_.screens, camera_, frame, options_.screenMarks, options_.tool, thumbnails_, live_);
    screensBox_ = pictureBox(screens_);
    return true;
}

bool StageRenderer::screensStandStill() const { return screensFrame_ && !screensMove(*screensFrame_); }

void StageRenderer::paintScreens(const QRect& part) {
    if (screens_.empty() || !screensBox_.intersects(part)) return;
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(part);
    painter.scale(ratio_, ratio_);
    paintScene(painter, screens_);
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
    built_ = false;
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

bool StageRenderer::layer(QImage& image, bool& fresh, const StageScene& scene, double pixelRatio,
                          std::optional<QColor> ground) {
    const QSize pixels = (camera_.size() * pixelRatio).toSize().expandedTo(QSize(1, 1));
    if (fresh && image.size() == pixels && image.devicePixelRatio() == pixelRatio) return false;
    const QImage::Format format = ground ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (image.size() != pixels || image.format() != format) image = QImage(pixels, format);
    image.setDevicePixelRatio(pixelRatio);
    if (ground) image.fill(*ground);
    else image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintScene(p, scene);
    fresh = true;
    return true;
}

namespace {

StageScene marqueeScene(const QRectF& marquee) {
    QPainterPath box;
    box.addRect(marquee.normalized());
    StageScene m;
    m.fill(box, stageColor(0x22, 0xD3, 0xEE, 0.08));
    m.stroke(box, stageColor(0x22, 0xD3, 0xEE, 0.7), 1);
    return m;
}

// The points a primitive may paint, antialiasing and a stroke's mitred corners included.
QRectF primitiveExtent(const StagePrimitive& item) {
    if (item.kind == StagePrimitive::Kind::text) {
        const QSizeF size = stageTextSize(item.text, item.pointSize);
        // The dark edge is drawn a point off each way.
        return QRectF(item.anchor.x() - size.width() / 2, item.anchor.y() - size.height() / 2, size.width(), size.height())
            .adjusted(-3, -3, 3, 3);
    }
    QRectF extent = item.kind == StagePrimitive::Kind::image ? item.transform.mapRect(QRectF(0, 0, 1, 1))
                                                             : item.path.controlPointRect();
    for (const auto& cell : item.cells) extent |= cell.first.boundingRect();
    if (item.kind == StagePrimitive::Kind::stroke || item.kind == StagePrimitive::Kind::cells) {
        // A mitre reaches at most half the miter limit (10) of line widths past the corner.
        const double reach = item.join == Qt::MiterJoin ? 5 * item.width : item.width;
        extent.adjust(-reach, -reach, reach, reach);
    }
    if (item.clip) extent &= item.clip->controlPointRect();
    return extent;
}

// A logical extent as whole pixels at `scale`, with a pixel's margin for antialiasing.
QRect pixelsOf(const QRectF& extent, double scale) {
    if (extent.isNull()) return {};
    const auto held = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    return QRect(QPoint(held(std::floor(extent.left() * scale)) - 1, held(std::floor(extent.top() * scale)) - 1),
                 QPoint(held(std::ceil(extent.right() * scale)) + 1, held(std::ceil(extent.bottom() * scale)) + 1));
}

// Rectangles that touch or overlap joined into their bounds until none do.
std::vector<QRect> joinedParts(std::vector<QRect> parts) {
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < parts.size() && !joined; ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                if (parts[i].intersects(parts[j].adjusted(-2, -2, 2, 2))) {
                    parts[i] |= parts[j];
                    parts.erase(parts.begin() + long(j));
                    joined = true;
                    break;
                }
    }
    return parts;
}

// More parts than this, or parts covering more than this share of the picture, and it is drawn whole.
constexpr size_t kMostParts = 48;
constexpr double kMostPartShare = 0.6;

}  // namespace

QRect StageRenderer::pictureBox(const StageScene& scene) const {
    QRect box;
    for (const StagePrimitive& item : scene.items()) box |= pixelsOf(primitiveExtent(item), ratio_);
    return box;
}

namespace {

// What of an emission a fixture's body shows: whether it has one, its colour, level and cells.
bool sameBody(const std::optional<DMXRenderer::Emission>& drawn, const DMXRenderer::Emission* e) {
    if (!drawn || !e) return !drawn && !e;
    return drawn->color == e->color && drawn->level == e->level && drawn->cells == e->cells;
}

// Light that has not changed for this many prepares joins the still sum.
constexpr int kStillAfter = 8;

// The fewest pixels in a band a helper thread takes, about a tenth of a millisecond's work: less is
// not worth waking it, and the few moving lights of most redraws are drawn on the calling thread.
// Summing the still light costs several times as much a pixel as copying it.
constexpr qint64 kLeastStillSumPixels = 20'000;
constexpr qint64 kLeastLightPixels = 60'000;
constexpr qint64 kLeastPicturePixels = 100'000;

}  // namespace

void StageRenderer::drawFixture(FixtureDrawing& drawing, const PatchedFixture& f, const DMXRenderer::Emission* e,
                                double redrawTime, bool hazeBursting, bool body) {
    drawing.emission = e ? std::optional(*e) : std::nullopt;
    drawing.hazeBursting = hazeBursting;
    drawing.moves = e && lightMovesByItself(*e);
    drawing.light.clear();
    drawing.lightBox = drawing.lightPixels = QRect();
    const auto profile = show_.profiles.find(f.profileID);
    if (e && profile != show_.profiles.end()) {
        scratch_.clear();
        addFixtureBeams(scratch_, f, profile->second, *e, room_, camera_, redrawTime);
        const double scale = ratio_ / lightFactor_;
        for (StagePrimitive& item : scratch_.items()) {
            LightPiece piece;
            if (item.kind == StagePrimitive::Kind::fill && item.blend == StagePrimitive::Blend::plusLighter && !item.clip) {
                // A shaft's corners are taken as they are where they are its path's, without the path.
                std::optional<std::vector<QPointF>> read;
                const std::vector<QPointF>* corners = nullptr;
                if (item.unmadePath && pathKeepsCorners(*item.unmadePath)) {
                    if (turnsOnceOneWay(*item.unmadePath)) corners = &*item.unmadePath;
                } else {
                    makePath(item);
                    if ((read = convexCorners(item.path))) corners = &*read;
                }
                if (corners && (piece.shape = LightShape::make(*corners, item.brush, scale))) piece.box = piece.shape->bounds();
            }
            if (!piece.shape) {
                makePath(item);
                piece.painted = item;
                piece.box = pixelsOf(primitiveExtent(item), scale);
            }
            piece.box &= light_.rect();
            if (piece.box.isEmpty()) continue;
            drawing.lightPixels |= piece.box;
            drawing.light.push_back(std::move(piece));
        }
        // A light pixel reaches the picture pixels under it and, enlarged, up to a light pixel round them.
        const int k = lightFactor_;
        if (!drawing.lightPixels.isEmpty())
            drawing.lightBox = QRect(drawing.lightPixels.left() * k, drawing.lightPixels.top() * k,
                                     drawing.lightPixels.width() * k, drawing.lightPixels.height() * k)
                                   .adjusted(-2 * k, -2 * k, 2 * k, 2 * k);
    }
    if (!body) return;
    drawing.body.clear();
    addFixtureBody(drawing.body, show_, camera_, f, e, options_, hazeBursting);
    drawing.bodyBox = pictureBox(drawing.body);
    drawing.bodyPictureFresh = false;
}

void StageRenderer::buildAll(const StageEmissions& shown, double redrawTime, bool hazeBursting) {
    drawings_.assign(show_.fixtures.size(), {});
    for (size_t i = 0; i < show_.fixtures.size(); ++i) {
        const PatchedFixture& f = show_.fixtures[i];
        const auto e = shown.find(f.id);
        drawFixture(drawings_[i], f, e == shown.end() ? nullptr : &e->second, redrawTime, hazeBursting, true);
        drawings_[i].still = !drawings_[i].moves;
    }
    depthOrder_.clear();
    std::map<const PatchedFixture*, size_t> index;
    for (size_t i = 0; i < show_.fixtures.size(); ++i) index[&show_.fixtures[i]] = i;
    for (const PatchedFixture* f : sortFixturesByDepth(show_.fixtures)) depthOrder_.push_back(index[f]);
    links_ = buildFollowLinks(show_, camera_, options_);
    linksBox_ = pictureBox(links_);
}

std::vector<QRect> StageRenderer::prepare(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee,
                                          double pixelRatio) {
    const QSize pixels = (camera_.size() * pixelRatio).toSize().expandedTo(QSize(1, 1));
    const StageEmissions& shown = shownEmissions(frame.emissions, frame.preview);
    marksFor(shown);
    const QRect whole(QPoint(0, 0), pixels);
    if (!built_ || picture_.size() != pixels || pixelRatio != ratio_ || drawings_.size() != show_.fixtures.size()) {
        ratio_ = pixelRatio;
        lightFactor_ = std::max(1, int(std::lround(2 * pixelRatio)));
        if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_RGB32);
        if (over_.size() != pixels) over_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        const QSize lightPixels((pixels.width() + lightFactor_ - 1) / lightFactor_,
                                (pixels.height() + lightFactor_ - 1) / lightFactor_);
        if (light_.size() != lightPixels) {
            light_ = QImage(lightPixels, QImage::Format_ARGB32_Premultiplied);
            still_ = QImage(lightPixels, QImage::Format_ARGB32_Premultiplied);
        }
        buildAll(shown, redrawTime, frame.hazeBursting);
        screensStale_ = true;
        refreshScreens(frame.screens);
        overlay_.clear();
        if (marquee) overlay_.append(marqueeScene(*marquee));
        if (options_.tool == StageDrawTool::move) overlay_.append(buildKnobs(knobs_, hoverKnob_, knobDrag_, camera_));
        marquee_ = marquee;
        built_ = true;
        stillWhole_ = overWhole_ = true;
        stillParts_.clear();
        overParts_.clear();
        joinStill_.clear();
        pending_ = {whole};
        return pending_;
    }
    std::vector<QRect> parts;
    {
        const QRect screensWere = screensBox_;
        if (refreshScreens(frame.screens)) {
            parts.push_back(screensWere);
            parts.push_back(screensBox_);
        }
    }
    for (size_t i = 0; i < drawings_.size(); ++i) {
        FixtureDrawing& d = drawings_[i];
        const PatchedFixture& f = show_.fixtures[i];
        const auto it = shown.find(f.id);
        const DMXRenderer::Emission* e = it == shown.end() ? nullptr : &it->second;
        const bool hazer = options_.hazers.count(f.id) > 0;
        const bool lightChanged = d.moves || (e ? !d.emission || !(*d.emission == *e) : d.emission.has_value());
        const bool bodyChanged = !sameBody(d.emission, e) || (hazer && d.hazeBursting != frame.hazeBursting);
        if (!lightChanged && !bodyChanged) {
            if (!d.still && ++d.unchanged >= kStillAfter) {
                d.still = true;
                joinStill_.push_back(i);
            }
            continue;
        }
        const QRect lightWas = d.lightBox, lightPixelsWere = d.lightPixels, bodyWas = d.bodyBox;
        drawFixture(d, f, e, redrawTime, frame.hazeBursting, bodyChanged);
        if (lightChanged) {
            d.unchanged = 0;
            if (d.still) {
                // Its old light leaves the still sum, summed again there without it.
                d.still = false;
                if (!lightPixelsWere.isEmpty()) stillParts_.push_back(lightPixelsWere);
                std::erase(joinStill_, i);
            }
            parts.push_back(lightWas);
            parts.push_back(d.lightBox);
        }
        if (bodyChanged) {
            for (const QRect& r : {bodyWas, d.bodyBox}) {
                parts.push_back(r);
                overParts_.push_back(r);
            }
        }
    }
    if (marquee != marquee_) {
        if (marquee_) parts.push_back(pictureBox(marqueeScene(*marquee_)));
        if (marquee) parts.push_back(pictureBox(marqueeScene(*marquee)));
        overlay_.clear();
        if (marquee) overlay_.append(marqueeScene(*marquee));
        if (options_.tool == StageDrawTool::move) overlay_.append(buildKnobs(knobs_, hoverKnob_, knobDrag_, camera_));
        marquee_ = marquee;
    }
    // Layers with many parts to paint again are painted whole.
    if (stillParts_.size() > kMostParts) {
        stillWhole_ = true;
        stillParts_.clear();
        joinStill_.clear();
    }
    if (overParts_.size() > kMostParts) {
        overWhole_ = true;
        overParts_.clear();
    }
    for (QRect& r : parts) r &= whole;
    std::erase_if(parts, [](const QRect& r) { return r.isEmpty(); });
    if (parts.empty()) return {};
    parts.insert(parts.end(), pending_.begin(), pending_.end());
    if (parts.size() > kMostParts) {
        pending_ = {whole};
        return pending_;
    }
    parts = joinedParts(std::move(parts));
    double area = 0;
    for (const QRect& r : parts) area += double(r.width()) * r.height();
    if (area > kMostPartShare * whole.width() * whole.height()) parts = {whole};
    pending_ = parts;
    return parts;
}

void StageRenderer::addLight(QImage& layer, const FixtureDrawing& d, const QRect& within) const {
    std::optional<QPainter> painter;
    for (const LightPiece& piece : d.light) {
        if (!piece.box.intersects(within)) continue;
        if (piece.shape) {
            piece.shape->addTo(layer, within);
            continue;
        }
        if (!painter) {
            painter.emplace(&layer);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setClipRect(within);
            painter->scale(ratio_ / lightFactor_, ratio_ / lightFactor_);
        }
        // Qt works out a path's outline for the painter lazily, in the record the path's copies
        // share: threads summing bands of the light must not paint the same piece at once.
        const std::lock_guard held(paintedLight_);
        StageScene one;
        one.items().push_back(piece.painted);
        paintScene(*painter, one);
    }
}

void StageRenderer::sumStill(QImage& still, const QRect& part) const {
    const QRect within = part & still.rect();
    if (within.isEmpty()) return;
    clearPicturePart(still, within);
    for (const FixtureDrawing& d : drawings_)
        if (d.still && d.lightPixels.intersects(within)) addLight(still, d, within);
}

void StageRenderer::sumLight(QImage& light, const QRect& lightPart) const {
    copyPicturePart(light, still_, lightPart);
    for (const FixtureDrawing& d : drawings_)
        if (!d.still && d.lightPixels.intersects(lightPart)) addLight(light, d, lightPart);
}

QRect StageRenderer::lightPartOf(const QRect& part) const {
    // An enlarged light pixel reaches the picture pixels round it.
    const int k = lightFactor_;
    return QRect(QPoint(part.left() / k - 1, part.top() / k - 1), QPoint(part.right() / k + 1, part.bottom() / k + 1)) &
           light_.rect();
}

void StageRenderer::paintOver(const QRect& part) {
    clearPicturePart(over_, part);
    // Begun only for what is painted: most parts lay only pictures of bodies.
    std::optional<QPainter> painter;
    const auto painted = [&](const StageScene& scene) {
        if (scene.items().empty()) return;
        if (!painter) {
            painter.emplace(&over_);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setClipRect(part);
            painter->setTransform(QTransform::fromScale(ratio_, ratio_));
        }
        paintScene(*painter, scene);
    };
    painted(marks_->tags);
    if (linksBox_.intersects(part)) painted(links_);
    for (size_t i : depthOrder_) {
        FixtureDrawing& d = drawings_[i];
        if (!d.bodyBox.intersects(part)) continue;
        // The neighbours a part reaches are laid from their pictures, not painted again.
        if (const QImage* body = bodyPictureOf(d)) blendPictureAt(over_, *body, (d.bodyBox & over_.rect()).topLeft(), part);
        else painted(d.body);
    }
    painter.reset();
    blendPicturePart(over_, marksLayer_, part);
    if (part == over_.rect() || overReach_.size() != size_t(over_.height())) {
        overReach_ = rowReaches(over_);
        return;
    }
    for (int y = std::max(0, part.top()); y <= std::min(part.bottom(), over_.height() - 1); ++y) {
        RowReach& row = overReach_[size_t(y)];
        row = row.to < row.from ? RowReach{part.left(), part.right()}
                                : RowReach{std::min(row.from, part.left()), std::max(row.to, part.right())};
    }
}

const QImage* StageRenderer::bodyPictureOf(FixtureDrawing& drawing) const {
    if (!drawing.bodyPictureFresh) {
        drawing.bodyPictureFresh = true;
        // Within the layer, as the picture's top left is placed again when laid.
        const QRect box = drawing.bodyBox & over_.rect();
        // Added light lays differently on a clear picture than on what lies under it.
        drawing.bodyPainted = box.isEmpty() ||
                              std::any_of(drawing.body.items().begin(), drawing.body.items().end(), [](const StagePrimitive& p) {
                                  return p.blend != StagePrimitive::Blend::normal;
                              });
        if (drawing.bodyPainted) return nullptr;
        if (drawing.bodyPicture.size() != box.size())
            drawing.bodyPicture = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        drawing.bodyPicture.fill(Qt::transparent);
        // Whole pixels off the over layer's own transform: the same edges, the same coverage.
        const QTransform transform = QTransform::fromScale(ratio_, ratio_) * QTransform::fromTranslate(-box.x(), -box.y());
        if (drawing.bodyLayers && !drawing.bodyLayers->fits(drawing.body, box.size(), transform)) drawing.bodyLayers.reset();
        if (const auto& last = drawing.bodyPaintedLast; !drawing.bodyLayers && last && last->size == box.size() &&
                                                        last->transform == transform &&
                                                        CoverageLayers::sameShapes(last->scene, drawing.body))
            drawing.bodyLayers = CoverageLayers::of(drawing.body, box.size(), transform);
        if (drawing.bodyLayers) {
            drawing.bodyLayers->lay(drawing.body, drawing.bodyPicture);
        } else {
            QPainter painter(&drawing.bodyPicture);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(transform);
            paintScene(painter, drawing.body);
            drawing.bodyPaintedLast = FixtureDrawing::PaintedBody{drawing.body, box.size(), transform};
        }
    }
    return drawing.bodyPainted ? nullptr : &drawing.bodyPicture;
}

void StageRenderer::drawGround(const QRect& part) {
    if (hasScreens_ && stillScreensLayerFresh_) {
        copyPicturePart(picture_, stillScreensLayer_, part);
    } else {
        copyPicturePart(picture_, staticLayer_, part);
        if (hasScreens_) paintScreens(part);
    }
}

void StageRenderer::layOver(QImage& picture, const QRect& part) const {
    if (hasScreens_) blendPicturePart(picture, membersLayer_, part & membersBox_);
    // Light is soft: it is summed at a fraction of the resolution and added to the picture enlarged,
    // which keeps the additive gradient fills of many wide beams within the redraw's time.
    LightRaster::addEnlarged(picture, light_, lightFactor_, part);
    blendPicturePart(picture, over_, part, overReach_);
}

void StageRenderer::drawPrepared() {
    if (pending_.empty() || !marks_) return;
    layer(staticLayer_, staticLayerFresh_, staticScene(), ratio_, stageGround());
    if (hasScreens_) {
        // The layer is mostly clear: blending only where it has paint spares a pass over the picture.
        if (layer(membersLayer_, membersLayerFresh_, memberScene(), ratio_)) membersBox_ = pictureBox(memberScene());
    }
    if (hasScreens_ && screensStandStill() && !stillScreensLayerFresh_) {
        // Painted as a part of the picture is, clip and all (a clip changes the painter's edges),
        // so that the copy holds the pixels a part painted over the screens would.
        stillScreensLayer_ = staticLayer_.copy();
        stillScreensLayer_.setDevicePixelRatio(1);
        if (!screens_.empty()) {
            QPainter painter(&stillScreensLayer_);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setClipRect(stillScreensLayer_.rect());
            painter.scale(ratio_, ratio_);
            paintScene(painter, screens_);
        }
        stillScreensLayerFresh_ = true;
    }
    if (!marksLayerFresh_) {
        StageScene over = marks_->labels;
        over.append(marks_->pills);
        over.append(marks_->walker);
        layer(marksLayer_, marksLayerFresh_, over, ratio_);
    }
    // Light joining the still sum is added first: a part summed again after it then holds it once.
    const bool stillWhole = stillWhole_;
    if (!stillWhole) {
        for (size_t i : joinStill_) addLight(still_, drawings_[i], drawings_[i].lightPixels);
        for (const QRect& r : joinedParts(std::move(stillParts_))) sumStill(still_, r);
    }
    stillWhole_ = false;
    stillParts_.clear();
    joinStill_.clear();
    // The light of the parts (the still sum copied, the moving light added) is summed by helper
    // threads, band by band of light rows, while this thread paints the over layer and the picture
    // under the light: neither reads what the other writes.
    std::vector<QRect> lightParts;
    QRect lightRows;
    for (const QRect& part : pending_) {
        lightParts.push_back(lightPartOf(part));
        lightRows |= lightParts.back();
    }
    if (stillWhole) lightRows = still_.rect();
    const PictureMemory stillMemory(still_), lightMemory(light_);
    BandWork light(lightRows, stillWhole ? kLeastStillSumPixels : kLeastLightPixels, [&](const QRect& band) {
        QImage still = stillMemory.image(), lit = lightMemory.image();
        if (stillWhole) sumStill(still, band);
        // Parts whose light overlaps are summed in turn, as the picture's parts are drawn.
        for (const QRect& r : lightParts) sumLight(lit, r & band);
    });
    if (overWhole_) {
        paintOver(over_.rect());
    } else {
        for (const QRect& r : joinedParts(std::move(overParts_))) paintOver(r & over_.rect());
    }
    overWhole_ = false;
    overParts_.clear();
    for (const QRect& part : pending_) drawGround(part);
    light.finish();
    const PictureMemory pictureMemory(picture_);
    for (const QRect& part : pending_)
        inBands(part, kLeastPicturePixels, [&](const QRect& band) {
            QImage picture = pictureMemory.image();
            layOver(picture, band);
        });
    if (!overlay_.empty())
        for (const QRect& part : pending_) {
            QPainter painter(&picture_);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setClipRect(part);
            painter.scale(ratio_, ratio_);
            paintScene(painter, overlay_);
        }
    pending_.clear();
}

std::vector<QRect> StageRenderer::update(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee,
                                         double pixelRatio) {
    std::vector<QRect> parts = prepare(frame, redrawTime, marquee, pixelRatio);
    drawPrepared();
    return parts;
}

StageScene StageRenderer::scene(const StageFrameCopy& frame, double redrawTime, std::optional<QRectF> marquee) {
    StageScene all = staticScene();
    if (hasScreens_) {
        all.append(buildScreens(show_.screens, camera_, frame.screens, options_.screenMarks, options_.tool, thumbnails_,
                                live_));
        all.append(memberScene());
    }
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
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    update(frame, redrawTime, marquee, ratio);
    painter.drawImage(QRectF(QPointF(0, 0), camera_.size()), picture_);
}

}  // namespace lumora
