#include "ui/stage/view/FixturePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include "fixtures/CellOffsets.h"
#include "fixtures/CellPlace.h"
#include "fixtures/CellPlaces.h"
#include "fixtures/CellShapePreview.h"
#include "fixtures/PlaceCache.h"
#include "model/rig/FixtureKind.h"
#include "ui/stage/view/LabelLayout.h"
#include "ui/stage/view/PracticalDrawing.h"
#include "ui/stage/view/StageCamera.h"

namespace lumora {

namespace {

const QColor kCyan = stageColor(0x22, 0xD3, 0xEE);
const QColor kAmber = stageColor(0xFB, 0xBF, 0x24);
const QColor kSnow = stageColor(0xE8, 0xEE, 0xF3);
const QColor kSlate = stageColor(0x98, 0xA6, 0xB3);
const QColor kBodyGround = stageColor(0x1A, 0x24, 0x30);
const QColor kOutline = stageColor(0x3A, 0x4B, 0x5C);
const QColor kLedGround = stageColor(36, 48, 60);
const QColor kPlate = stageColor(0x0B, 0x11, 0x18, 0.85);

QPainterPath circle(QPointF c, double r) {
    QPainterPath p;
    p.addEllipse(c, r, r);
    return p;
}

// A body's rounded outline, made once for a place it comes back to: a lit body is drawn again at
// each change of its colour, in the same place. A path depends on the rectangle's and radius's bits.
QPainterPath bodyRect(const QRectF& rect, double radius) {
    struct Key {
        QRectF rect;
        double radius;
    };
    static_assert(sizeof(Key) == 5 * sizeof(double), "compared byte for byte");
    struct Entry {
        Key key;
        QPainterPath path;
    };
    constexpr size_t kKept = 32;
    thread_local std::vector<Entry> kept;
    thread_local size_t nextSlot = 0;
    const Key key{rect, radius};
    for (const Entry& e : kept)
        if (std::memcmp(&e.key, &key, sizeof(Key)) == 0) return e.path;
    QPainterPath path = roundedRectPath(rect, radius);
    if (kept.size() < kKept) {
        kept.push_back({key, path});
    } else {
        kept[nextSlot] = {key, path};
        nextSlot = (nextSlot + 1) % kKept;
    }
    return path;
}

QPainterPath bodyPath(const PatchedFixture& f, const FixtureProfile* profile, const DMXRenderer::Emission* e, QPointF p,
                      double r) {
    if (f.houseStyle) {
        switch (*f.houseStyle) {
        case HouseStyle::can: {
            QPainterPath path;
            path.addEllipse(QRectF(p.x() - 6, p.y() - 3.6, 12, 7.2));
            return path;
        }
        case HouseStyle::pendant: return bodyRect({p.x() - 4.8, p.y() - 6, 9.6, 12}, 4.8);
        case HouseStyle::sconce: return bodyRect({p.x() - 4.2, p.y() - 6, 8.4, 12}, 2);
        case HouseStyle::cove: return bodyRect({p.x() - 13.2, p.y() - 2.4, 26.4, 4.8}, 2);
        }
    }
    if (!profile) return circle(p, r);
    if (isMovingHead(profile->kind)) return bodyRect({p.x() - r, p.y() - r, 2 * r, 2 * r}, 5);
    if (profile->kind != FixtureKind::bar && profile->kind != FixtureKind::blinder) return circle(p, r);
    const int n = e ? int(e->cells.size()) : 0;
    const CellGrid grid = cellGrid(n, profile->physical.columns);
    const int c = n > 0 ? grid.columns : 0;
    const double rowFactor = c > 0 ? 0.24 * grid.rows : 0.24;
    const int leds = profile->physical.ledsPerCell && *profile->physical.ledsPerCell >= 2 ? *profile->physical.ledsPerCell : 1;
    const double widthFactor = n > 1 && leds > 1 ? c * leds * 0.12 : c * 0.24;
    if (profile->physical.shape) return circle(p, 1.4 * r);
    const double w = std::max(widthFactor, 1.6) * 9, h = std::max(rowFactor, 0.6) * r;
    return bodyRect({p.x() - w, p.y() - h, 2 * w, 2 * h}, 3);
}

}  // namespace

double halfMetreSpan(const StageCamera& camera, const Vec3& point, QPointF at) {
    double span = 0;
    for (const Vec3& step : {Vec3{0.5, 0, 0}, Vec3{0, 0.5, 0}, Vec3{0, 0, 0.5}})
        if (const auto p = camera.project(point + step)) span = std::max(span, std::hypot(p->x() - at.x(), p->y() - at.y()));
    return span;
}

std::optional<double> barTurn(const PatchedFixture& f, const StageCamera& camera, QPointF at) {
    const double yaw = f.yaw * M_PI / 180;
    Vec3 axis{std::cos(yaw), 0, -std::sin(yaw)};
    if (f.roll != 0) axis = axis.rotated({std::sin(yaw), 0, std::cos(yaw)}, -f.roll * M_PI / 180);
    const auto end = camera.project(f.position + axis * 0.5);
    if (!end) return std::nullopt;
    const QPointF d = *end - at;
    // Seen almost end-on a bar keeps its flat pose.
    if (!(std::hypot(d.x(), d.y()) > 0.15 * halfMetreSpan(camera, f.position, at))) return std::nullopt;
    return std::atan2(d.y(), d.x());
}

std::vector<LedDot> ledDots(const QRectF& cell, int leds) {
    std::vector<LedDot> dots;
    if (leds < 2) return dots;
    const double spacing = cell.width() / leds;
    const double diameter = std::max(std::min(cell.height(), spacing) - 0.8, 1.0);
    dots.reserve(size_t(leds));
    for (int k = 0; k < leds; ++k) dots.push_back({{cell.left() + (k + 0.5) * spacing, cell.center().y()}, diameter / 2});
    return dots;
}

StageScene buildFollowLinks(const ShowFile& show, const StageCamera& camera, const StagePassOptions& options) {
    StageScene scene;
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(show.fixtures);
    if (leaders.empty()) return scene;
    std::map<QUuid, const PatchedFixture*> byId;
    for (const PatchedFixture& f : show.fixtures) byId.emplace(f.id, &f);
    QPainterPath links;
    for (const auto& [follower, leader] : leaders) {
        if (options.tool != StageDrawTool::move && !options.selection.count(follower) && !options.selection.count(leader))
            continue;
        const auto a = byId.find(leader), b = byId.find(follower);
        if (a == byId.end() || b == byId.end()) continue;
        const auto from = camera.project(a->second->position), to = camera.project(b->second->position);
        if (!from || !to) continue;
        links.moveTo(*from);
        links.lineTo(*to);
    }
    if (!links.isEmpty()) scene.stroke(links, withOpacity(kCyan, 0.45), 1).dash = {3, 3};
    return scene;
}

std::optional<PlacedCells> placedCells(const PatchedFixture& f, const FixtureProfile* profile, const StageCamera& camera) {
    if (!profile || profile->physical.panRange > 0 || profile->physical.tiltRange > 0 || f.houseStyle) return std::nullopt;
    const int n = profile->highestCell(f.mode);
    if (n < 2) return std::nullopt;
    const std::optional<CellShape> shape = cellShape(profile->physical, n);
    if (!shape) return std::nullopt;
    const PlaceCache::Places places = cachedPlaces(*shape);
    const double drop = shape->kind == CellShape::Kind::cone && f.mounting == PatchedFixture::Mounting::hanging ? shape->height : 0;
    const PatchedFixture::Basis axes = f.basis();
    const auto onStage = [&](const Vec3& local) {
        return f.position + axes.x * local.x + axes.y * (local.y - drop) + axes.z * local.z;
    };
    PlacedCells layout;
    layout.places.reserve(places->size());
    double left = 0, right = 0, top = 0, bottom = 0;
    for (const CellShape::Place& place : *places) {
        const Vec3 point = onStage(place.position);
        const auto at = camera.project(point);
        if (!at) return std::nullopt;
        const Vec3 out = axes.x * place.out.x + axes.y * place.out.y + axes.z * place.out.z;
        const bool front = shape->kind != CellShape::Kind::cone || camera.faces(point, out);
        if (layout.places.empty()) {
            left = right = at->x();
            top = bottom = at->y();
        }
        left = std::min(left, at->x());
        right = std::max(right, at->x());
        top = std::min(top, at->y());
        bottom = std::max(bottom, at->y());
        layout.places.emplace_back(*at, front);
    }
    // Small on screen it is drawn as an ordinary body.
    if (!(std::max(right - left, bottom - top) > 26)) return std::nullopt;
    std::vector<QPointF> hull;
    for (const std::vector<Vec3>& ring : outline(*shape)) {
        std::vector<QPointF> seen;
        for (const Vec3& p : ring)
            if (const auto at = camera.project(onStage(p))) seen.push_back(*at);
        if (shape->kind == CellShape::Kind::cone) hull.insert(hull.end(), seen.begin(), seen.end());
        else if (seen.size() >= 3) layout.outline.addPath(closedPath(seen));
    }
    if (shape->kind == CellShape::Kind::cone) layout.outline = closedPath(convexHull(hull));
    layout.outline.setFillRule(Qt::OddEvenFill);
    return layout;
}

double cellDotRadius(const std::vector<std::pair<QPointF, bool>>& places) {
    double closest = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < places.size(); ++i)
        closest = std::min(closest, std::hypot(places[i].first.x() - places[i - 1].first.x(),
                                               places[i].first.y() - places[i - 1].first.y()));
    return std::isfinite(closest) ? std::clamp(0.4 * closest, 1.4, 6.0) : 1.4;
}

namespace {

void addPlacedCells(StageScene& scene, const PatchedFixture& f, const PlacedCells& layout, const DMXRenderer::Emission* e,
                    bool selected, bool hovered, double fade) {
    const auto faded = [fade](QColor c) { return withOpacity(c, fade); };
    if (selected) scene.stroke(layout.outline, faded(withOpacity(kCyan, 0.25)), 7);
    scene.fill(layout.outline, faded(stageColor(20, 29, 39, 0.85)));
    const double d = cellDotRadius(layout.places);
    // Far cells first and faint, then the near ones with their glow.
    for (const bool front : {false, true}) {
        QPainterPath glowless;
        for (size_t i = 0; i < layout.places.size(); ++i) {
            const auto& [at, facing] = layout.places[i];
            if (facing != front) continue;
            RGB colour{1, 1, 1};
            double level = 0;
            if (e && i < e->cells.size()) {
                colour = e->cells[i].color;
                level = e->cells[i].level;
            } else if (e) {
                colour = e->color;
                level = e->level;
            }
            QPainterPath dot;
            dot.addEllipse(at, d, d);
            scene.fill(dot, faded(lightColor(colour, (level * 0.88 + 0.12) * (front ? 1 : 0.22))));
            if (front && level > 0.02) {
                QRadialGradient glow(at, 3 * d);
                glow.setColorAt(0, faded(lightColor(colour, level * 0.4)));
                glow.setColorAt(1, lightColor(colour, 0));
                QPainterPath halo;
                halo.addEllipse(at, 3 * d, 3 * d);
                scene.fill(halo, glow);
            }
        }
    }
    if (f.isHeld()) {
        auto& dashed = selected ? scene.stroke(layout.outline, faded(kCyan), 2)
                                : scene.stroke(layout.outline, faded(withOpacity(kAmber, hovered ? 1 : 0.7)), 1);
        dashed.dash = selected ? QList<qreal>{1.5, 1} : QList<qreal>{3, 2};
    } else {
        scene.stroke(layout.outline, faded(selected ? kCyan : hovered ? kSnow : kOutline), selected ? 1.8 : 1);
    }
}

}  // namespace

CellGrid cellGrid(int cells, std::optional<int> columns) {
    const int n = std::max(cells, 0);
    if (n == 0) return {1, 1};
    const int c = columns && *columns > 0 ? std::min(*columns, n) : n;
    return {c, (n + c - 1) / c};
}

std::vector<QRectF> cellRects(const QRectF& body, int cells, std::optional<int> columns) {
    std::vector<QRectF> out;
    if (cells <= 0) return out;
    const QRectF r = body.adjusted(3, 3, -3, -3);
    const CellGrid g = cellGrid(cells, columns);
    const double cw = r.width() / g.columns, ch = r.height() / g.rows;
    out.reserve(size_t(cells));
    for (int i = 0; i < cells; ++i) {
        const int col = i % g.columns, row = i / g.columns;
        out.emplace_back(r.left() + col * cw + 0.5, r.top() + row * ch + 0.5, std::max(cw - 1, 1.0), std::max(ch - 1, 1.0));
    }
    return out;
}

QString fixtureLabel(const PatchedFixture& fixture, bool byName) {
    if (!byName) return QString::number(fixture.number);
    const QString name = fixture.name.trimmed();
    return name.size() > 18 ? name.left(17) + QStringLiteral("…") : name;
}

std::vector<const PatchedFixture*> sortFixturesByDepth(const std::vector<PatchedFixture>& fixtures) {
    std::vector<const PatchedFixture*> out;
    out.reserve(fixtures.size());
    for (const PatchedFixture& f : fixtures) out.push_back(&f);
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->position.z < b->position.z; });
    return out;
}

const StageEmissions& shownEmissions(const StageEmissions& live, const std::optional<StageEmissions>& preview) {
    return preview ? *preview : live;
}

StageScene buildFixtures(const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                         const StagePassOptions& options, bool hazeBursting) {
    StageScene scene;
    buildFixtures(scene, show, camera, emissions, options, hazeBursting);
    return scene;
}

void buildFixtures(StageScene& scene, const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                   const StagePassOptions& options, bool hazeBursting) {
    scene.clear();
    scene.append(buildFollowLinks(show, camera, options));
    for (const PatchedFixture* fp : sortFixturesByDepth(show.fixtures)) {
        const auto emissionIt = emissions.find(fp->id);
        addFixtureBody(scene, show, camera, *fp, emissionIt == emissions.end() ? nullptr : &emissionIt->second, options,
                       hazeBursting);
    }
}

void addFixtureBody(StageScene& scene, const ShowFile& show, const StageCamera& camera, const PatchedFixture& f,
                    const DMXRenderer::Emission* e, const StagePassOptions& options, bool hazeBursting) {
    const auto at = camera.project(f.position);
    if (!at) return;
    const QPointF p = *at;
    const auto profileIt = show.profiles.find(f.profileID);
    const FixtureProfile* profile = profileIt == show.profiles.end() ? nullptr : &profileIt->second;
    const double r = profile && isMovingHead(profile->kind) ? 11 : 9;
    const bool selected = options.selection.count(f.id) > 0;
    const bool hovered = options.hover == f.id;
    const bool held = f.isHeld();
    std::optional<QTransform> bodyTurn;
    const size_t turnFrom = scene.size();

    if (f.practical) {
        PracticalDrawing piece{f, *f.practical, profile ? std::optional(profile->physical) : std::nullopt,
                               e ? std::optional(*e) : std::nullopt, camera, options.ceiling};
        if (piece.isLegible()) {
            StageScene drawn;
            if (const auto box = piece.draw(drawn, selected, hovered)) {
                // A held set piece steps back in the select tool, as other fixtures do.
                const double dim = held && options.tool != StageDrawTool::move ? 0.35 : 1;
                for (StagePrimitive& item : drawn.items())
                    if (item.brush.gradient() == nullptr) item.brush.setColor(withOpacity(item.brush.color(), dim));
                scene.append(drawn);
                return;
            }
        }
    }
    if (const auto cells = placedCells(f, profile, camera)) {
        addPlacedCells(scene, f, *cells, e, selected, hovered, held && options.tool != StageDrawTool::move ? 0.35 : 1);
        return;
    }
    QColor body = e ? lightColor(e->color, e->level * 0.75 + 0.25) : stageColor(128, 128, 128);
    if (options.hazers.count(f.id) && (!e || e->level < 0.01)) {
        const auto level = show.atmosphere.hazers.find(f.id);
        const double h = hazeBursting ? (level == show.atmosphere.hazers.end() ? 0.4 : level->second.output) : 0;
        if (h > 0.01) {
            const double reach = (2 * h + 2.2) * r;
            QRadialGradient cloud(p, reach);
            cloud.setColorAt(0, stageColor(255, 255, 255, 0.32 * h));
            cloud.setColorAt(1, stageColor(255, 255, 255, 0));
            scene.fill(circle(p, reach), cloud);
            body = QColor::fromRgbF(float(0.6 + 0.4 * h), float(0.6 + 0.4 * h), float(0.6 + 0.4 * h),
                                    float(std::clamp(0.45 + 0.55 * h, 0.0, 1.0)));
        } else {
            body = QColor::fromRgbF(0.3f, 0.3f, 0.3f);
        }
    }
    if (f.houseStyle == HouseStyle::pendant) {
        // The cord it hangs from, up to the ceiling.
        QPainterPath cord;
        addStageSegment(cord, camera, {f.position.x, options.ceiling, f.position.z}, f.position);
        if (!cord.isEmpty()) scene.stroke(cord, kOutline, 1);
    }
    if (f.houseStyle == HouseStyle::pendant && e && e->level > 0.01) {
        QRadialGradient glow(p, 16);
        glow.setColorAt(0, lightColor(e->color, 0.6 * e->level));
        glow.setColorAt(1, lightColor(e->color, 0));
        scene.fill(circle(p, 16), glow);
    }
    QPainterPath path = bodyPath(f, profile, e, p, r);
    // A bar lies along its own axis on screen, unless seen almost end-on.
    if (!f.houseStyle && profile && (profile->kind == FixtureKind::bar || profile->kind == FixtureKind::blinder)) {
        if (const auto turn = barTurn(f, camera, p)) {
            QTransform turned;
            turned.translate(p.x(), p.y());
            turned.rotateRadians(*turn);
            turned.translate(-p.x(), -p.y());
            bodyTurn = turned;
        }
    }
    // A held fixture in the select tool steps back.
    const double fade = held && options.tool != StageDrawTool::move ? 0.35 : 1;
    const auto faded = [fade](QColor c) { return withOpacity(c, fade); };
    if (selected) {
        QPainterPathStroker stroker;
        stroker.setWidth(8);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        scene.fill(stroker.createStroke(path), faded(withOpacity(kCyan, 0.25)));
    }
    scene.fill(path, faded(kBodyGround));
    const int n = e ? int(e->cells.size()) : 0;
    const std::optional<CellShape> shape = e && n >= 2 && profile ? cellShape(profile->physical, n) : std::nullopt;
    if (shape) {
        // Cells where the profile's shape puts them, flattened into the body.
        const FittedCells fitted = flatPoints(*shape, path.boundingRect().adjusted(1.5, 1.5, -1.5, -1.5));
        const double radius = std::min(fitted.radius, 2.6);
        for (size_t i = 0; i < size_t(n) && i < fitted.points.size(); ++i) {
            const auto& cell = e->cells[i];
            QPainterPath dot;
            dot.addEllipse(fitted.points[i], radius, radius);
            scene.fill(dot, faded(lightColor(cell.color, cell.level * 0.8 + 0.2)));
        }
    } else if (e && n >= 2 && profile) {
        const auto rects = cellRects(path.boundingRect(), n, profile->physical.columns);
        const int leds = profile->physical.ledsPerCell ? *profile->physical.ledsPerCell : 1;
        for (int i = 0; i < n; ++i) {
            const auto& cell = e->cells[size_t(i)];
            const QColor colour = faded(lightColor(cell.color, cell.level * 0.8 + 0.2));
            if (leds < 2) {
                QPainterPath c;
                c.addRect(rects[size_t(i)]);
                scene.fill(c, colour);
                continue;
            }
            // A cell of several LEDs: its dark ground with a dot per LED.
            scene.fill(roundedRectPath(rects[size_t(i)], 1), faded(kLedGround));
            QPainterPath dots;
            for (const LedDot& d : ledDots(rects[size_t(i)], leds)) dots.addEllipse(d.centre, d.radius, d.radius);
            scene.fill(dots, colour);
        }
    } else {
        QTransform shrink;
        shrink.translate(p.x(), p.y());
        shrink.scale(0.6, 0.6);
        shrink.translate(-p.x(), -p.y());
        scene.fill(shrink.map(path), faded(body));
    }
    const QColor outline = selected ? kCyan : hovered ? kSnow : kOutline;
    if (!held) {
        scene.stroke(path, faded(outline), selected ? 2 : 1);
    } else {
        const QRectF b = path.boundingRect();
        QPainterPath diagonal;
        diagonal.moveTo(b.left() + 2, b.bottom() - 2);
        diagonal.lineTo(b.right() - 2, b.top() + 2);
        scene.stroke(diagonal, faded(kAmber), 1.5);
        auto& dashed = selected ? scene.stroke(path, faded(kCyan), 2)
                                : scene.stroke(path, faded(withOpacity(kAmber, hovered ? 1 : 0.7)), 1);
        dashed.dash = selected ? QList<qreal>{1.5, 1} : QList<qreal>{3, 2};
    }
    if (bodyTurn)
        for (size_t i = turnFrom; i < scene.size(); ++i) {
            StagePrimitive& item = scene.items()[i];
            item.path = bodyTurn->map(item.path);
        }
    if (profile && (profile->physical.panRange > 0 || profile->physical.tiltRange > 0) &&
        options.tool == StageDrawTool::move) {
        const double yaw = f.yaw * M_PI / 180;
        if (const auto tip = camera.project(f.position + Vec3{std::sin(yaw), 0, std::cos(yaw)} * 0.7)) {
            const QPointF t = *tip;
            if (std::hypot(t.x() - p.x(), t.y() - p.y()) > r + 4) {
                const double b = std::atan2(t.y() - p.y(), t.x() - p.x());
                QPainterPath arrow;
                arrow.moveTo(p);
                arrow.lineTo(t);
                arrow.moveTo(t);
                arrow.lineTo(t - QPointF(std::cos(b - 0.5), std::sin(b - 0.5)) * 6);
                arrow.moveTo(t);
                arrow.lineTo(t - QPointF(std::cos(b + 0.5), std::sin(b + 0.5)) * 6);
                scene.stroke(arrow, selected ? withOpacity(kCyan, 0.9) : withOpacity(kSlate, 0.45), 1.2);
            }
        }
    }
}

std::vector<FixtureMark> fixtureMarks(const ShowFile& show, const StageCamera& camera, const StageEmissions& emissions,
                                      const StagePassOptions& options) {
    std::vector<FixtureMark> marks;
    marks.reserve(show.fixtures.size());
    for (const PatchedFixture& f : show.fixtures) {
        const auto at = camera.project(f.position);
        if (!at) continue;
        const auto profileIt = show.profiles.find(f.profileID);
        const FixtureProfile* profile = profileIt == show.profiles.end() ? nullptr : &profileIt->second;
        const auto emissionIt = emissions.find(f.id);
        const DMXRenderer::Emission* e = emissionIt == emissions.end() ? nullptr : &emissionIt->second;
        const double r = profile && isMovingHead(profile->kind) ? 11 : 9;
        const bool selected = options.selection.count(f.id) > 0;
        const bool held = f.isHeld();
        const double fade = held && options.tool != StageDrawTool::move ? 0.35 : 1;
        FixtureMark mark;
        mark.id = f.id;
        mark.at = *at;
        mark.selected = selected;
        mark.label = fixtureLabel(f, options.labelsByName);
        std::optional<QRectF> piece;
        if (f.practical) {
            const PracticalDrawing drawing{f, *f.practical, profile ? std::optional(profile->physical) : std::nullopt,
                                           e ? std::optional(*e) : std::nullopt, camera, options.ceiling};
            StageScene scratch;
            if (drawing.isLegible()) piece = drawing.draw(scratch, false, false);
        }
        const std::optional<PlacedCells> cells = piece ? std::nullopt : placedCells(f, profile, camera);
        if (cells) {
            // Labelled under its shape, never on a plate.
            const QRectF box = cells->outline.boundingRect();
            mark.body = box;
            mark.labelAt = {box.center().x(), box.bottom() + 9};
            const QColor colour = selected ? kCyan : held && options.tool == StageDrawTool::move ? kAmber : kSlate;
            mark.labelColour = withOpacity(colour, fade);
        } else if (piece) {
            mark.body = *piece;
            mark.labelAt = {piece->center().x(), piece->bottom() + 9};
            mark.labelColour = withOpacity(selected ? kCyan : kSlate, fade);
        } else {
            QPainterPath body = bodyPath(f, profile, e, *at, r);
            if (!f.houseStyle && profile && (profile->kind == FixtureKind::bar || profile->kind == FixtureKind::blinder))
                if (const auto turn = barTurn(f, camera, *at)) {
                    QTransform turned;
                    turned.translate(at->x(), at->y());
                    turned.rotateRadians(*turn);
                    turned.translate(-at->x(), -at->y());
                    body = turned.map(body);
                }
            mark.body = body.boundingRect();
            // A label beside a truss or on the floor stands over busy lines: it gets a dark plate.
            if (f.mount) {
                const bool ground = f.mount->on == FixtureMount::On::ground;
                const bool side = f.mount->on == FixtureMount::On::truss && isSide(f.mount->side);
                mark.plate = ground || (camera.mode() != StageCamera::Mode::top && side);
            }
            const bool above = camera.mode() != StageCamera::Mode::top && f.mount &&
                               f.mount->on == FixtureMount::On::truss && f.mount->side == MountSide::top;
            mark.labelAbove = above;
            mark.labelAt = {at->x(), above ? at->y() - r - 8 : at->y() + r + 8};
            const QColor colour = selected ? kCyan : held && options.tool == StageDrawTool::move ? kAmber : kSlate;
            mark.labelColour = withOpacity(colour, fade);
        }
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::vector<QRectF> fixtureLabelCandidates(const FixtureMark& mark, QSizeF text) {
    const double w = text.width(), h = text.height();
    const QRectF& b = mark.body;
    const QPointF first = mark.labelAt;
    // The other side of the body from the usual place, then beside it, then one line further out.
    const double gap = first.y() - (mark.labelAbove ? b.top() : b.bottom());
    const QPointF other(first.x(), mark.labelAbove ? b.bottom() + std::abs(gap) : b.top() - std::abs(gap));
    const double step = (mark.labelAbove ? -1 : 1) * (h + 2);
    const QPointF centres[] = {
        first,
        other,
        {b.right() + 4 + w / 2, mark.at.y()},
        {b.left() - 4 - w / 2, mark.at.y()},
        first + QPointF(0, step),
        other - QPointF(0, step),
        {b.right() + 2 + w / 2, first.y()},
        {b.left() - 2 - w / 2, first.y()},
    };
    std::vector<QRectF> out;
    out.reserve(std::size(centres));
    for (const QPointF& c : centres) out.emplace_back(c.x() - w / 2, c.y() - h / 2, w, h);
    return out;
}

StageScene buildFixtureLabels(const std::vector<FixtureMark>& marks, LabelLayout& layout) {
    // Selected fixtures keep their labels first; the rest in patch order, so of two fixtures that
    // stand close the later one's label makes way.
    std::vector<const FixtureMark*> order;
    order.reserve(marks.size());
    for (const FixtureMark& m : marks) order.push_back(&m);
    std::stable_partition(order.begin(), order.end(), [](const FixtureMark* m) { return m->selected; });
    std::map<const FixtureMark*, QRectF> placed;
    for (const FixtureMark* m : order) {
        if (m->label.isEmpty()) continue;
        const QSizeF text = stageTextSize(m->label, 10);
        if (const auto box = layout.place(fixtureLabelCandidates(*m, text))) placed[m] = *box;
    }
    StageScene scene;
    for (const FixtureMark& m : marks) {
        const auto it = placed.find(&m);
        if (it == placed.end()) continue;
        const QPointF c = it->second.center();
        if (m.plate) {
            const QSizeF t = stageTextSize(m.label, 10).boundedTo({60, 20});
            scene.fill(roundedRectPath({c.x() - t.width() / 2 - 2.5, c.y() - t.height() / 2 + 1, t.width() + 5, t.height() - 2}, 3),
                       kPlate);
        }
        scene.text(m.label, c, m.labelColour, 10);
    }
    return scene;
}

}  // namespace lumora
