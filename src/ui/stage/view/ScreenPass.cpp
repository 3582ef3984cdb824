/*
 * Draws the layout's screens by splitting canvases into flat pieces, ordering them far to near
 * from the eye and painting each with its selection and drag marks. The top view draws a piece as
 * a line with its areas beside it, the other views as a face with background, content, area marks,
 * outline and name in that order. Layers, areas and crops are kept in canvas units until the
 * piece's plane turns them into stage points and the camera projects those. A piece refers to its
 * canvas by index, so pieces and layout must belong together.
 */
#include "ui/stage/view/ScreenPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <QCoreApplication>
#include <QPolygonF>

namespace lumora {

namespace {

QColor screenOutlineGrey() { return stageColor(106, 124, 142); }
QColor screenCyan(double opacity = 1) { return stageColor(34, 211, 238, opacity); }
QColor screenAmber(double opacity = 1) { return stageColor(251, 191, 36, opacity); }
QColor screenSlate(double opacity = 1) { return stageColor(152, 166, 179, opacity); }
QColor screenDarkSlate(double opacity = 1) { return stageColor(28, 38, 51, opacity); }

constexpr int kMostHatchLines = 4000;
constexpr int kGradientColumns = 24;
constexpr int kGradientRows = 8;

// Dashes are given in points; the pen takes them in line widths.
QList<qreal> dashOf(double on, double off, double width) { return {on / width, off / width}; }

QColor screenQColor(const ScreenColor& c, double opacity) {
    // Non-finite channels become 0. Alpha is clamped before and after the opacity is applied, so
    // an alpha of 2 at opacity 0.5 gives 0.5 and not 1.
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(c.r)), float(unit(c.g)), float(unit(c.b)), float(unit(unit(c.a) * opacity)));
}

// An empty result means there is nothing to draw: the projection failed, fewer than three points
// remained, or the closed path came out empty. Callers skip the shape.
std::optional<QPainterPath> projectedPath(const std::array<Vec3, 4>& corners, const StageCamera& camera) {
    const auto points = camera.projectPolygon({corners.begin(), corners.end()});
    if (!points || points->size() < 3) return std::nullopt;
    QPainterPath path = closedPath(*points, camera.size());
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QPainterPath> rectPathOn(const ScreenRect& r, const ScreenPlane& plane, const StageCamera& camera) {
    return projectedPath(plane.corners(r), camera);
}

// screenLayerCells and screensMove share this test, so a layer gridded for its beat is also
// reported as moving.
bool hasBeatEffect(const ScreenLayer& layer) {
    return std::any_of(layer.effects.begin(), layer.effects.end(),
                       [](const ScreenEffect& e) { return ScreenEffect::isBeat(e.kind); });
}

// Cells across a share of the layer: the whole layer gets `whole`, a part fewer, never fewer than one.
int screenCellCount(double visible, double layer, int whole) {
    // Half of a layer with whole = 24 gives 12. The small subtraction stops rounding noise such as
    // 12.0000001 from adding a thirteenth cell.
    const double n = std::ceil(visible * whole / layer - 0.000001);
    return std::isnan(n) ? 1 : int(std::clamp(n, 1.0, double(whole)));
}

// The position is measured against the full layer, not the visible part, so pieces that each show
// a share of a layer continue one gradient.
ScreenColor gradientCellColor(const ScreenMedia& media, const ScreenRect& layer, double cx, double cy) {
    const std::vector<ScreenColor> none;
    const std::vector<ScreenColor>& colors = media.colors ? *media.colors : none;
    if (colors.size() < 2) return ScreenColor::sampleGradient(colors, 0);
    const double theta = media.angle.value_or(0) * std::numbers::pi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    // This is the layer's length along the gradient's direction, which makes t run from 0 to 1
    // between opposite limits. At angle 0 a layer 200 wide starting at x = 0 gives cx = 50 a t of
    // (50 - 100) / 200 + 0.5 = 0.25.
    const double extent = std::abs(c * layer.width) + std::abs(s * layer.height);
    double t = 0;
    if (extent > 0) {
        t = ((cx - (layer.x + layer.width / 2)) * c + (cy - (layer.y + layer.height / 2)) * s) / extent + 0.5;
        // Written as a negated test so that NaN lands on the first colour too.
        if (!(t >= 0)) t = 0;
    }
    return ScreenColor::sampleGradient(colors, std::min(t, 1.0));
}

void addPictureLayer(StageScene& scene, const ScreenLayer& layer, const ScreenRect& layerRect, const ScreenRect& visible,
                     const QPainterPath& path, const ScreenPlane& plane, const StageCamera& camera, double a,
                     const ScreenThumbnails& thumbnails) {
    std::optional<ScreenThumbnail> thumb;
    if (layer.media.asset && thumbnails) thumb = thumbnails(*layer.media.asset);
    // Without a usable thumbnail the layer still shows as a flat panel, and its tint effects are
    // not applied.
    if (!thumb || thumb->image.isNull()) {
        scene.fill(path, stageColor(36, 48, 61, a));
        return;
    }
    const QSizeF points = thumb->image.deviceIndependentSize();
    // The size given with the thumbnail wins over the image's own, which may be smaller than the
    // picture it stands for. Only the proportions and fit depend on it, as the image is stretched
    // to the placed frame.
    const double w = thumb->width >= 1 ? thumb->width : std::trunc(points.width());
    const double h = thumb->height >= 1 ? thumb->height : std::trunc(points.height());
    const ScreenPictureFrame placed = screenPictureFrame(layer, layerRect, w, h);
    const ScreenRect& whole = placed.whole;
    const auto p0 = camera.project(plane.point(whole.x, whole.y));
    const auto p1 = camera.project(plane.point(whole.x + whole.width, whole.y));
    const auto p2 = camera.project(plane.point(whole.x, whole.y + whole.height));
    if (!p0 || !p1 || !p2) return;
    QPainterPath clip = path;
    // The transform places the whole uncropped picture, so cropped margins must be cut away by
    // narrowing the clip to the kept frame.
    if (!placed.crop.isEmpty())
        if (const auto overlap = visible.intersection(placed.frame))
            if (const auto cut = rectPathOn(*overlap, plane, camera)) clip = clip.intersected(*cut);
    const QPointF ax = *p1 - *p0, ay = *p2 - *p0;
    // The three projected corners form an affine map that takes the unit square's origin to p0,
    // its x axis to p1 and its y axis to p2.
    scene.image(thumb->image, QTransform(ax.x(), ax.y(), ay.x(), ay.y(), p0->x(), p0->y()), clip, a);
    // Tint goes on after the image as a flat fill. The colour's own alpha is replaced by the
    // effect's strength, and a missing colour means white.
    for (const ScreenEffect& e : layer.effects) {
        if (e.kind != ScreenEffect::Kind::tint) continue;
        const ScreenColor c = e.color.value_or(ScreenColor{1, 1, 1, 1});
        scene.fill(path, screenQColor({c.r, c.g, c.b, 1}, screenTintOpacity(e) * a));
    }
}

void addCell(StageScene& scene, const ScreenRect& rect, const QColor& color, const ScreenPlane& plane,
             const StageCamera& camera) {
    const std::array<Vec3, 4> corners = plane.corners(rect);
    const auto points = camera.projectPolygon({corners.begin(), corners.end()});
    if (!points) return;
    const std::vector<QPointF> shown = viewPolygon(*points, camera.size());
    // Fewer than three points enclose no area, so the cell is off view or seen edge-on.
    if (shown.size() < 3) return;
    scene.cell(QPolygonF(QList<QPointF>(shown.begin(), shown.end())), color, 0.6);
}

void addCellLayer(StageScene& scene, const std::vector<ScreenCell>& cells, const ScreenRect& visible,
                  const ScreenPlane& plane, const StageCamera& camera, double a) {
    if (cells.empty()) return;
    // A pulsed colour's grid is one colour throughout: drawn as one cell, it looks the same and
    // costs one fill instead of a grid's.
    const QColor first = screenQColor(cells.front().color, a);
    // The converted colours are compared, so cells whose raw values differ only beyond the 0 to 1
    // range still count as one colour.
    const bool plain = std::all_of(cells.begin(), cells.end(),
                                   [&](const ScreenCell& c) { return screenQColor(c.color, a) == first; });
    if (plain) {
        addCell(scene, visible, first, plane, camera);
        return;
    }
    // A gradient's grid: its cells filled sharp, within the face's soft outline, cost a fraction of
    // as many antialiased and edged ones.
    const auto face = rectPathOn(visible, plane, camera);
    if (!face) return;
    std::vector<std::pair<QPolygonF, QColor>> sharp;
    sharp.reserve(cells.size());
    for (const ScreenCell& cell : cells) {
        const std::array<Vec3, 4> corners = plane.corners(cell.rect);
        const auto points = camera.projectPolygon({corners.begin(), corners.end()});
        if (!points) continue;
        const std::vector<QPointF> shown = viewPolygon(*points, camera.size());
        if (shown.size() < 3) continue;
        sharp.emplace_back(QPolygonF(QList<QPointF>(shown.begin(), shown.end())), screenQColor(cell.color, a));
    }
    scene.sharpCells(std::move(sharp), *face);
}

// The caption is centred on the visible part, not the whole layer, so each piece showing a share
// of the input carries its own. If that point cannot be projected, the panel stays without text.
void addInputLayer(StageScene& scene, const ScreenLayer& layer, const ScreenLayout& layout, const ScreenRect& visible,
                   const QPainterPath& path, const ScreenPlane& plane, const StageCamera& camera, double a) {
    scene.fill(path, stageColor(20, 28, 36, a));
    if (const auto at = camera.project(plane.point(visible.x + visible.width / 2, visible.y + visible.height / 2)))
        scene.text(screenInputCaption(layout, layer.media), *at, screenSlate(a), 9);
}

// The canvas's layers in the shown list, in order.
std::vector<const ScreenLayer*> layersOn(const std::vector<ScreenLayer>& layers, const QString& canvas) {
    // The pointers lead into the given list, which must outlive the result and stay unchanged
    // while it is used.
    std::vector<const ScreenLayer*> out;
    for (const ScreenLayer& l : layers)
        if (l.canvas == canvas) out.push_back(&l);
    return out;
}

// An upright screen seen from above is just a line, so the piece is drawn along its middle row
// from left to right. Widths are in points and do not grow with the zoom.
void addTopPiece(StageScene& scene, const ScreenPiece& piece, const ScreenCanvas& canvas, const StageCamera& camera,
                 const ScreenPieceMarks& marks) {
    const ScreenPlane& plane = piece.plane;
    const ScreenRect& r = plane.rect;
    const double left = r.x, right = r.x + r.width, top = r.y, middle = r.y + r.height * 0.5, bottom = r.y + r.height;
    const Vec3 n = plane.facing();
    const QColor outline = marks.marked() ? screenCyan() : screenOutlineGrey();
    QPainterPath line;
    addStageSegment(line, camera, plane.point(left, middle), plane.point(right, middle));
    if (!line.isEmpty()) {
        // The wide dark stroke goes first and leaves a border on both sides of the thin outline.
        scene.stroke(line, screenDarkSlate(), 6);
        scene.stroke(line, outline, 1);
    }
    // A tilted screen covers ground when seen from above, so its projected face is outlined as
    // well.
    if (showsScreenFootprint(n))
        if (const auto face = projectedPath(plane.corners({left, top, r.width, bottom - top}), camera))
            scene.stroke(*face, withOpacity(outline, 0.6), 1);
    // Area strips are moved along the horizontal part of the normal so that they lie beside the
    // screen's line. A screen facing straight up has no such part and its strips stay on the line.
    const Vec3 ahead = Vec3{n.x, 0, n.z} * 0.12;
    for (const ScreenArea& area : piece.areas) {
        // Areas are cut to the piece's own width; one wholly outside it ends with to at or below
        // from and is skipped.
        const double from = std::max(area.rect.x, left), to = std::min(area.rect.x + area.rect.width, right);
        if (!(to > from)) continue;
        QPainterPath span;
        addStageSegment(span, camera, plane.point(from, middle) + ahead, plane.point(to, middle) + ahead);
        if (span.isEmpty()) continue;
        if (marks.selectedArea && *marks.selectedArea == area.id) {
            scene.stroke(span, screenCyan(), 4);
        } else if (area.content == ScreenArea::Content::excluded) {
            scene.stroke(span, screenAmber(0.8), 2).dash = dashOf(3, 3, 2);
        } else {
            scene.stroke(span, screenCyan(0.85), 2);
        }
    }
    // The tick shows which way the screen faces, and the name goes on the opposite side: with p0
    // at (100, 100) and p1 at (100, 130), the text sits at (100, 82). If either point fails, both
    // tick and name are left out.
    const auto p0 = camera.project(plane.center);
    const auto p1 = camera.project(plane.center + n * 0.6);
    if (!p0 || !p1) return;
    QPainterPath tick;
    tick.moveTo(*p0);
    tick.lineTo(*p1);
    scene.stroke(tick, withOpacity(outline, 0.7), 1);
    if (piece.labeled) scene.text(canvas.name, *p0 - (*p1 - *p0) * 0.6, screenSlate(), 9);
}

void addFacePiece(StageScene& scene, const ScreenPiece& piece, const ScreenLayout& layout, const ScreenCanvas& canvas,
                  const StageCamera& camera, const Vec3& eye, const ScreenFrame& frame, const ScreenPieceMarks& marks,
                  StageDrawTool tool, const ScreenThumbnails& thumbnails, const ScreenLivePictures& live) {
    const ScreenPlane& plane = piece.plane;
    const ScreenRect& r = plane.rect;
    const auto outlinePath = rectPathOn(r, plane, camera);
    if (!outlinePath) return;
    const QColor outline = marks.marked() ? screenCyan() : screenOutlineGrey();
    // From behind, or exactly edge-on, the piece gets a dark back and an outline, with no content,
    // areas or name.
    if (!(plane.facing().dot(eye - plane.center) > 0)) {
        scene.fill(*outlinePath, stageColor(14, 20, 27));
        scene.stroke(*outlinePath, withOpacity(outline, 0.6), 1);
        return;
    }
    scene.fill(*outlinePath, screenBackgroundFill(canvas.background));

    // Content is chosen in a fixed order: the preview, then a live picture, then a fade from the
    // previous layers, then the current layers. The live source is not asked during a preview, and
    // a null picture falls through to the layers.
    const bool previewing = frame.preview.has_value();
    const std::vector<ScreenLayer>& shownList = previewing ? *frame.preview : frame.layers;
    const std::vector<const ScreenLayer*> shown = layersOn(shownList, canvas.id);
    std::optional<QImage> picture;
    if (!previewing && live) picture = live(canvas);
    if (previewing) {
        addScreenLayers(scene, shown, layout, canvas, plane, camera, frame.beats, 1, thumbnails);
    } else if (picture && !picture->isNull()) {
        // The corners are those of the full canvas, not of this piece. The clip then leaves the
        // piece's share, so pieces of one canvas show matching parts of one picture.
        const auto p0 = camera.project(plane.point(0, 0));
        const auto p1 = camera.project(plane.point(double(canvas.size.width), 0));
        const auto p2 = camera.project(plane.point(0, double(canvas.size.height)));
        if (p0 && p1 && p2) {
            const QPointF ax = *p1 - *p0, ay = *p2 - *p0;
            scene.image(*picture, QTransform(ax.x(), ax.y(), ay.x(), ay.y(), p0->x(), p0->y()), *outlinePath, 1);
        }
    } else if (frame.from) {
        // The old layers stay at full strength while the new ones come in over them, so at
        // progress 0.25 they are drawn at 1 and 0.25. Fading both would let the background show
        // through midway.
        addScreenLayers(scene, layersOn(*frame.from, canvas.id), layout, canvas, plane, camera, frame.beats, 1, thumbnails);
        addScreenLayers(scene, shown, layout, canvas, plane, camera, frame.beats, frame.progress, thumbnails);
    } else {
        addScreenLayers(scene, shown, layout, canvas, plane, camera, frame.beats, 1, thumbnails);
    }

    // When the canvas has layers and the move tool is off, areas shrink to faint dashed outlines
    // so that their fills do not cover the content.
    const bool pictureSpeaks = !shown.empty() && tool != StageDrawTool::move;
    for (const ScreenArea& area : piece.areas) {
        if (!(area.rect.width > 0 && area.rect.height > 0)) continue;
        const auto path = rectPathOn(area.rect, plane, camera);
        if (!path) continue;
        if (pictureSpeaks) {
            scene.stroke(*path, QColor::fromRgbF(1, 1, 1, 0.18f), 0.7).dash = dashOf(3, 3, 0.7);
        } else if (area.content == ScreenArea::Content::excluded) {
            QPainterPath hatch;
            for (const auto& [a, b] : screenHatch(area.rect, double(canvas.size.height)))
                addStageSegment(hatch, camera, plane.point(a.x(), a.y()), plane.point(b.x(), b.y()));
            scene.fill(*path, QColor::fromRgbF(0, 0, 0, 0.35f));
            // Hatch lines run past the area's sides by design of screenHatch, and the clip cuts
            // them back.
            if (!hatch.isEmpty()) scene.stroke(hatch, screenAmber(0.35), 0.7).clip = *path;
            scene.stroke(*path, screenAmber(0.75), 1).dash = dashOf(4, 3, 1);
        } else {
            scene.fill(*path, screenCyan(0.07));
            scene.stroke(*path, screenCyan(0.75), 1);
        }
    }
    scene.stroke(*outlinePath, outline, marks.marked() ? 2 : 1.2);
    // Drawn after the piece's outline so that the selected area's edge stays visible where the two
    // coincide.
    if (marks.selectedArea)
        for (const ScreenArea& area : piece.areas)
            if (area.id == *marks.selectedArea) {
                if (const auto path = rectPathOn(area.rect, plane, camera)) scene.stroke(*path, screenCyan(), 2.5);
                break;
            }
    if (piece.labeled)
        if (const auto at = camera.project(plane.point(r.x + r.width * 0.5, r.y + r.height)))
            scene.text(canvas.name, *at + QPointF(0, 10), screenSlate(), 10);
}

}  // namespace

// With placed areas, each area that has a plane becomes its own piece. Otherwise the canvas is one
// piece holding all its areas, or none if it has no placement. A canvas without a positive size
// gives none either.
std::vector<ScreenPiece> screenPieces(const ScreenCanvas& canvas, size_t index) {
    std::vector<ScreenPiece> out;
    if (!(canvas.size.width > 0 && canvas.size.height > 0)) return out;
    if (canvas.hasPlacedAreas()) {
        for (const ScreenCanvas::AreaPlane& p : canvas.planes()) {
            if (!p.area) continue;
            ScreenPiece piece;
            piece.canvas = index;
            piece.plane = p.plane;
            piece.areas = {*p.area};
            // An empty own means the piece lies on the canvas's placement rather than on one of
            // its own. The label choice below and screenPieceMarks both depend on this.
            if (p.area->placement) piece.own = p.area->id;
            out.push_back(std::move(piece));
        }
        if (out.empty()) return out;
        // Exactly one piece carries the name: the area "main" if present, else the first without
        // its own placement, else the first of all. The early return above keeps the last fallback
        // from pointing into an empty list.
        auto labeled = std::find_if(out.begin(), out.end(),
                                    [](const ScreenPiece& p) { return p.areas.front().id == QLatin1String("main"); });
        if (labeled == out.end())
            labeled = std::find_if(out.begin(), out.end(), [](const ScreenPiece& p) { return p.own.isEmpty(); });
        if (labeled == out.end()) labeled = out.begin();
        labeled->labeled = true;
        return out;
    }
    if (!canvas.placement) return out;
    ScreenPiece piece;
    piece.canvas = index;
    piece.plane = canvas.placement->plane(canvas.size);
    piece.areas = canvas.areas;
    piece.labeled = true;
    out.push_back(std::move(piece));
    return out;
}

std::vector<ScreenPiece> screenPieces(const ScreenLayout& layout) {
    std::vector<ScreenPiece> out;
    for (size_t i = 0; i < layout.canvases.size(); ++i)
        for (ScreenPiece& p : screenPieces(layout.canvases[i], i)) out.push_back(std::move(p));
    return out;
}

// The top view has no standing point, so one 100 units above the view's centre serves for sorting
// pieces by distance.
Vec3 screenEye(const StageCamera& camera) {
    switch (camera.mode()) {
    case StageCamera::Mode::front: return camera.frontEye();
    case StageCamera::Mode::perspective: return camera.walker().eye();
    case StageCamera::Mode::top: break;
    }
    return {camera.topCenterX(), 100, camera.topCenterZ()};
}

// Returns indices, farthest first, and leaves the pieces where they are. Distance is taken to each
// piece's centre, and equal distances keep layout order.
std::vector<size_t> screenDrawOrder(const std::vector<ScreenPiece>& pieces, const Vec3& eye) {
    std::vector<size_t> order(pieces.size());
    std::vector<double> distance(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        order[i] = i;
        distance[i] = (pieces[i].plane.center - eye).length();
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance[a] > distance[b]; });
    return order;
}

ScreenPieceMarks screenPieceMarks(const ScreenPiece& piece, const QString& canvasID, const ScreenMarksState& state) {
    ScreenPieceMarks m;
    if (state.draggingScreen && *state.draggingScreen == canvasID) {
        // Dragging the whole screen marks the pieces on its own placement, and separately placed
        // ones only if areas are carried along. Dragging an area marks just the piece with that
        // own id.
        if (!state.draggingArea) m.dragged = piece.own.isEmpty() || state.carryAreas;
        else m.dragged = piece.own == *state.draggingArea;
    }
    if (const auto& t = state.selected; t && t->canvas == canvasID) {
        // A selection without an area marks all pieces of the canvas. One with an area marks the
        // piece placed for it; if the area has no placement, the shared piece gets selectedArea
        // instead.
        m.selected = !t->area || *t->area == piece.own;
        if (piece.own.isEmpty() && t->area)
            for (const ScreenArea& a : piece.areas)
                if (a.id == *t->area) {
                    m.selectedArea = a.id;
                    break;
                }
    }
    return m;
}

// For a unit normal, 0.3 is a tilt of about 17 degrees from upright.
bool showsScreenFootprint(const Vec3& normal) { return std::abs(normal.y) > 0.3; }

QColor screenBackgroundFill(const ScreenColor& c) {
    // A background whose brightest channel is under 0.08 is replaced by dark slate, so black
    // becomes slate too and the screen still stands out.
    if (!(std::max({c.r, c.g, c.b}) >= 0.08)) return screenDarkSlate();
    return screenQColor(c, 1);
}

std::vector<std::pair<QPointF, QPointF>> screenHatch(const ScreenRect& area, double canvasHeight) {
    std::vector<std::pair<QPointF, QPointF>> out;
    const double step = std::max(canvasHeight / 12, 8.0);
    // Lines lean down to the left, so those starting up to one height beyond the right edge still
    // cross the area. With a canvas height of 1080 the step is 90, and an area of 300 by 200 has a
    // reach of 500, giving six lines from d = 0 to 450.
    const double reach = area.width + area.height;
    // A non-finite value would give meaningless points, so it yields no lines.
    if (!std::isfinite(step) || !std::isfinite(reach) || !std::isfinite(area.x) || !std::isfinite(area.y)) return out;
    for (int i = 0; i < kMostHatchLines; ++i) {
        const double d = i * step;
        if (!(d < reach)) break;
        out.emplace_back(QPointF(area.x + d, area.y), QPointF(area.x + d - area.height, area.y + area.height));
    }
    return out;
}

ScreenRect screenLayerRect(const ScreenLayer& layer, const ScreenCanvas& canvas) {
    // An area id the canvas does not know falls back to the whole canvas, as if no area were set.
    if (layer.area)
        if (const ScreenArea* a = canvas.area(*layer.area)) return a->rect;
    return {0, 0, double(canvas.size.width), double(canvas.size.height)};
}

std::vector<ScreenCell> screenLayerCells(const ScreenLayer& layer, const ScreenRect& layerRect, const ScreenRect& visible,
                                         double beats) {
    std::vector<ScreenCell> out;
    const ScreenMedia& media = layer.media;
    const bool gradient = media.kind == ScreenMedia::Kind::gradient;
    if (!gradient && media.kind != ScreenMedia::Kind::color) return out;
    // A colour without a beat effect needs one cell. With one, its cells still come out alike,
    // because the effects get no position, and addCellLayer then merges them.
    const bool grid = gradient || hasBeatEffect(layer);
    const int cols = grid ? screenCellCount(visible.width, layerRect.width, kGradientColumns) : 1;
    const int rows = grid ? screenCellCount(visible.height, layerRect.height, kGradientRows) : 1;
    const double w = visible.width / cols, h = visible.height / rows;
    out.reserve(size_t(cols * rows));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const ScreenRect cell{visible.x + c * w, visible.y + r * h, w, h};
            // Each cell takes the gradient's colour at its centre, before the effects are applied
            // for the given beat.
            ScreenColor color = gradient ? gradientCellColor(media, layerRect, cell.x + w / 2, cell.y + h / 2)
                                         : media.color.value_or(ScreenColor{0, 0, 0, 1});
            out.push_back({cell, ScreenEffect::apply(layer.effects, color, beats)});
        }
    return out;
}

ScreenPictureFrame screenPictureFrame(const ScreenLayer& layer, const ScreenRect& layerRect, double width, double height) {
    ScreenPictureFrame out;
    out.crop = cropEdges(layer.transform);
    const double fw = out.crop.keptWidth(), fh = out.crop.keptHeight();
    out.frame = frame(layer.fit, width * fw, height * fh, layerRect);
    const double w = out.frame.width, h = out.frame.height;
    // Scales the fitted, kept part back up to the full picture. With a left crop of 0.25, a kept
    // width of 0.75 and a frame 300 wide at x = 0, the whole is 400 wide and starts at -100. The
    // kept shares are divisors and must not be zero.
    out.whole = {out.frame.x - out.crop.left * w / fw, out.frame.y - out.crop.top * h / fh, w / fw, h / fh};
    return out;
}

double screenTintOpacity(const ScreenEffect& e) {
    // Negative and NaN amounts give no tint. Others are capped at 1 and scaled, so 0.5 gives 0.3
    // and the picture shows through even at full strength.
    if (!(e.amount >= 0)) return 0;
    return std::min(e.amount, 1.0) * 0.6;
}

QString screenInputCaption(const ScreenLayout& layout, const ScreenMedia& media) {
    // A missing or unknown input is captioned with the translated word "Camera".
    const ScreenInput* input = media.input ? layout.input(*media.input) : nullptr;
    const QString name = input ? input->name : QCoreApplication::translate("StageView", "Camera");
    return QCoreApplication::translate("StageView", "● %1").arg(name);
}

std::set<QString> wholeCanvasOutputs(const ScreenLayout& layout) {
    std::set<QString> out;
    for (const ScreenCanvas& c : layout.canvases) {
        // Canvases without a plane are not drawn on the stage, so their outputs are left out.
        if (c.planes().empty()) continue;
        if (const auto output = ScreenLayout::wholeCanvasOutput(layout.outputs, c)) out.insert(output->id);
    }
    return out;
}

// Tells whether the picture changes without an edit: during a fade, or when a shown colour or
// gradient layer has a beat effect. Beat effects on other kinds do not count, because
// addScreenLayers passes the beats only to cells. The preview is checked in place of the layers,
// as in addFacePiece.
bool screensMove(const ScreenFrame& frame) {
    if (frame.from) return true;
    const auto beating = [](const std::vector<ScreenLayer>& layers) {
        return std::any_of(layers.begin(), layers.end(), [](const ScreenLayer& l) {
            const bool cells = l.media.kind == ScreenMedia::Kind::color || l.media.kind == ScreenMedia::Kind::gradient;
            return cells && hasBeatEffect(l);
        });
    };
    return beating(frame.preview ? *frame.preview : frame.layers);
}

void addScreenLayers(StageScene& scene, const std::vector<const ScreenLayer*>& layers, const ScreenLayout& layout,
                     const ScreenCanvas& canvas, const ScreenPlane& plane, const StageCamera& camera, double beats,
                     double opacity, const ScreenThumbnails& thumbnails) {
    // At the very start of a fade the new layers would be invisible, so the work of building them
    // is skipped.
    if (!(opacity > 0.01)) return;
    for (const ScreenLayer* layer : layers) {
        const ScreenRect layerRect = screenLayerRect(*layer, canvas);
        if (!(layerRect.width > 0 && layerRect.height > 0)) continue;
        // A layer may spread over several pieces; only the share on this plane is drawn, while
        // layerRect keeps the full extent for gradients and picture fitting.
        const auto visible = layerRect.intersection(plane.rect);
        if (!visible) continue;
        const auto path = rectPathOn(*visible, plane, camera);
        if (!path) continue;
        // The layer's own opacity and the fade multiply: 0.8 at half progress gives 0.4.
        const double a = layer->opacity * opacity;
        switch (layer->media.kind) {
        case ScreenMedia::Kind::color:
        case ScreenMedia::Kind::gradient:
            addCellLayer(scene, screenLayerCells(*layer, layerRect, *visible, beats), *visible, plane, camera, a);
            break;
        case ScreenMedia::Kind::image:
        case ScreenMedia::Kind::video:
            addPictureLayer(scene, *layer, layerRect, *visible, *path, plane, camera, a, thumbnails);
            break;
        case ScreenMedia::Kind::input:
            addInputLayer(scene, *layer, layout, *visible, *path, plane, camera, a);
            break;
        case ScreenMedia::Kind::text:
        case ScreenMedia::Kind::canvas:
            break;
        }
    }
}

StageScene buildScreens(const ScreenLayout& layout, const StageCamera& camera, const ScreenFrame& frame,
                        const ScreenMarksState& marks, StageDrawTool tool, const ScreenThumbnails& thumbnails,
                        const ScreenLivePictures& live) {
    StageScene scene;
    const std::vector<ScreenPiece> pieces = screenPieces(layout);
    if (pieces.empty()) return scene;
    // One eye serves both the far-to-near order and the facing test in addFacePiece, so the two
    // agree on the viewpoint.
    const Vec3 eye = screenEye(camera);
    for (size_t i : screenDrawOrder(pieces, eye)) {
        const ScreenPiece& piece = pieces[i];
        const ScreenCanvas& canvas = layout.canvases[piece.canvas];
        const ScreenPieceMarks m = screenPieceMarks(piece, canvas.id, marks);
        if (camera.mode() == StageCamera::Mode::top) addTopPiece(scene, piece, canvas, camera, m);
        else addFacePiece(scene, piece, layout, canvas, camera, eye, frame, m, tool, thumbnails, live);
    }
    return scene;
}

}  // namespace lumora
