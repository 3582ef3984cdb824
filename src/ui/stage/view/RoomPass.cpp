/*
 * Builds the room's picture by projecting the stored outlines of a StageRoom through the camera
 * and appending fills and strokes to a scene. Hiding rests on drawing order: walls, house floor,
 * rake lines, deck faces and deck top follow one another, and walls and deck faces are sorted far
 * to near among themselves. A shape the camera cannot project is left out and the rest still gets
 * drawn. StageRoom::of has to run first, since buildRoomScene reads its fields without working
 * them out again; buildMountLines needs only the camera and the options.
 */
#include "ui/stage/view/RoomPass.h"
#include "model/geometry/StageGeometry.h"

#include <algorithm>
#include <cmath>

#include "ui/stage/view/StageCamera.h"

namespace lumora {

namespace {

struct FarFace {
    double distance = 0;
    QPainterPath path;
    bool back = false;
};

// A stable sort keeps faces at equal distance in their incoming order, so ties come out the same
// on each redraw.
void sortFarFirst(std::vector<FarFace>& faces) {
    std::stable_sort(faces.begin(), faces.end(), [](const FarFace& a, const FarFace& b) { return a.distance > b.distance; });
}

constexpr int kMaxFloorDots = 6000;

}  // namespace

// The derived fields match the stage stored beside them, so a changed stage needs a new StageRoom
// rather than an edit of one field.
StageRoom StageRoom::of(const Stage& stage) {
    StageRoom r;
    r.stage = stage;
    r.walls = roomWalls(stage);
    r.floor = floorPanels(stage);
    r.deck = deckOutline(stage);
    r.room = roomCorners(stage);
    r.deckWinding = outlineWinding(r.deck);
    // The deck top is y = 0 and the house floor lies below it: a deckHeight of 1.2 gives -1.2, and
    // a negative height counts as 0.
    r.floorY = -std::max(stage.deckHeight, 0.0);
    r.ceilingY = ceilingHeight(stage);
    r.downstage = downstageEdge(stage);
    // The qualifier is needed because the member rakeEnd hides the function of the same name here.
    r.rakeEnd = lumora::rakeEnd(stage);
    r.hits = RoomHitShape::of(stage);
    return r;
}

std::optional<Vec3> StageRoom::rayHit(const Vec3& origin, const Vec3& direction, double maxDistance) const {
    return lumora::rayHit(stage, hits, origin, direction, maxDistance);
}

std::pair<int, int> stageIndexRange(double from, double to, double step, int limit) {
    // NaN is caught first because clamp would let it through, and turning NaN into an int is
    // undefined. Clamping before the cast keeps huge values within int.
    const auto bound = [limit](double v) {
        if (std::isnan(v)) return -limit;
        return int(std::clamp(v, double(-limit), double(limit)));
    };
    // An unusable step gives an empty range, so a loop from first to last inclusive runs zero
    // times.
    if (!(step > 0) || !std::isfinite(step)) return {0, -1};
    return {bound(std::ceil(from / step)), bound(std::floor(to / step))};
}

double deckGridStep(const StageCamera& camera, const StagePassOptions& options, bool* aidGrid) {
    const bool aid = options.tool == StageDrawTool::move && options.aids.snapsGrid && options.aids.gridStep > 1e-6;
    if (aidGrid) *aidGrid = aid;
    double s = aid ? options.aids.gridStep : (options.unit == LengthUnit::metric ? 1.0 : 0.3048);
    if (!aid && options.unit == LengthUnit::metric) return s;
    // With 10 points to a stage unit, the 0.3048 step is 3.05 points wide and doubles once to
    // 0.6096, or 6.1 points. The narrower of the two axes decides, so a foreshortened view thins
    // the lines too.
    for (int i = 0; i < 6; ++i) {
        const auto o = camera.project({0, 0, 0});
        const auto x = camera.project({s, 0, 0});
        const auto z = camera.project({0, 0, s});
        if (!o || !x || !z) break;
        const double nearest = std::min(std::hypot(x->x() - o->x(), x->y() - o->y()), std::hypot(z->x() - o->x(), z->y() - o->y()));
        if (nearest >= 6) break;
        s *= 2;
    }
    return s;
}

StageScene buildRoomScene(const StageRoom& r, const StageCamera& camera, const StagePassOptions& options) {
    StageScene scene;
    const Stage& stage = r.stage;
    const bool top = camera.mode() == StageCamera::Mode::top;
    const Vec3 eye = camera.eye();

    if (!top) {
        std::vector<FarFace> walls;
        for (const Wall& w : r.walls) {
            const Vec3 mid = (w.start + w.end) / 2;
            // Keeps a wall only if the eye is on the side its normal points to. The negated test
            // also drops a NaN result.
            if (!(w.normal.dot(eye - mid) > 0)) continue;
            std::vector<Vec3> outline = floorLine(stage, w.start, w.end);
            // The ceiling corners are added end first, which closes the outline without crossing
            // itself.
            outline.push_back({w.end.x, r.ceilingY, w.end.z});
            outline.push_back({w.start.x, r.ceilingY, w.start.z});
            const auto view = camera.projectPolygon(outline);
            if (!view) continue;
            const Vec3 centre{mid.x, (r.floorY + r.ceilingY) / 2 + mid.y, mid.z};
            walls.push_back({(centre - eye).length(), closedPath(*view, camera.size()), w.normal.z > 0.7});
        }
        sortFarFirst(walls);
        for (const FarFace& w : walls) {
            scene.fill(w.path, w.back ? stageColor(12, 20, 28) : stageColor(10, 17, 24));
            scene.stroke(w.path, w.back ? stageColor(0x1B, 0x28, 0x34) : stageColor(0x17, 0x23, 0x2E), w.back ? 1.0 : 0.8);
        }
    }

    for (const auto& section : r.floor) {
        const auto view = camera.projectPolygon(section);
        if (!view) continue;
        // The lighter shade needs both flags: a panel above the house floor that is also not
        // level. A flat raised panel keeps the ordinary floor shade.
        bool raised = false, uneven = false;
        for (const Vec3& p : section) {
            raised = raised || p.y > r.floorY + 0.01;
            uneven = uneven || std::abs(p.y - section.front().y) > 0.01;
        }
        const QPainterPath path = closedPath(*view, camera.size());
        scene.fill(path, raised && uneven ? stageColor(10, 17, 25) : stageColor(7, 12, 17));
        scene.stroke(path, stageColor(23, 35, 46), 0.8);
    }

    if (stage.rake > 0.01 && r.rakeEnd) {
        QPainterPath rake;
        const double level = r.downstage + std::max(stage.pitDepth, 0.0);
        // With downstage 4, pitDepth 2 and rakeEnd 10, lines fall at z = 7, 8 and 9. The second
        // bound stops a very long rake after 199 lines.
        for (double z = level + 1; z < *r.rakeEnd - 0.05 && z < level + 200; z += 1) {
            const double y = floorHeight(stage, z);
            for (const Span& span : outlineSpans(r.room, z)) addStageSegment(rake, camera, {span.first, y, z}, {span.second, y, z});
        }
        if (!rake.isEmpty()) scene.stroke(rake, stageColor(255, 255, 255, 0.045), 0.6);
    }

    if (!top && r.floorY < -0.01) {
        std::vector<FarFace> faces;
        const size_t n = r.deck.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3& p = r.deck[i];
            const Vec3& q = r.deck[(i + 1) % n];
            if (p.z <= -stage.depth / 2 + 0.01 && q.z <= -stage.depth / 2 + 0.01) continue;
            const double dx = q.x - p.x, dz = q.z - p.z, l = std::hypot(dx, dz);
            // The winding's sign picks which perpendicular of the edge counts as outward: an edge
            // along +x gets -z for a positive winding and +z otherwise. An edge of no length would
            // divide by zero, so it gets a downward normal.
            const Vec3 normal = l <= 1e-9 ? Vec3{0, -1, 0}
                                : r.deckWinding > 0 ? Vec3{dz / l, 0, -dx / l}
                                                    : Vec3{-dz / l, 0, dx / l};
            Vec3 mid = (p + q) / 2;
            // floorY is negative, so this lowers the midpoint to half the face's height.
            mid.y += r.floorY / 2;
            if (!(normal.dot(eye - mid) > 0)) continue;
            const auto view = camera.projectPolygon({p, q, {q.x, r.floorY, q.z}, {p.x, r.floorY, p.z}});
            if (!view) continue;
            faces.push_back({(mid - eye).length(), closedPath(*view, camera.size()), false});
        }
        sortFarFirst(faces);
        for (const FarFace& f : faces) {
            scene.fill(f.path, stageColor(13, 22, 31));
            scene.stroke(f.path, stageColor(30, 44, 57), 0.8);
        }
    }

    const auto deckView = camera.projectPolygon(r.deck);
    if (deckView) {
        const QPainterPath deckTop = closedPath(*deckView, camera.size());
        scene.fill(deckTop, stageColor(17, 26, 35));
        bool aid = false;
        const double s = deckGridStep(camera, options, &aid);
        QPainterPath grid;
        // Lines sit on multiples of s counted from the origin, not from the deck's edge: a width
        // of 9 with s = 1 gives -4 to 4.
        const auto [i0, i1] = stageIndexRange(-stage.width / 2, stage.width / 2, s, 2000);
        for (int i = i0; i <= i1; ++i) addStageSegment(grid, camera, {i * s, 0, -stage.depth / 2}, {i * s, 0, r.downstage});
        const auto [j0, j1] = stageIndexRange(-stage.depth / 2, r.downstage, s, 2000);
        for (int j = j0; j <= j1; ++j) addStageSegment(grid, camera, {-stage.width / 2, 0, j * s}, {stage.width / 2, 0, j * s});
        // The segments span the deck's full width and depth, so the clip trims them to its real
        // outline.
        if (!grid.isEmpty()) scene.stroke(grid, stageColor(255, 255, 255, aid ? 0.08 : 0.035), 0.5).clip = deckTop;
        scene.stroke(deckTop, stageColor(0x2E, 0x41, 0x52), 1.5);

        if (aid && !r.room.empty()) {
            // The bounds are read without a check, which relies on the room being non-empty. Their
            // Y values are stage z.
            const auto b = PlanBounds::of(r.room);
            const auto [x0, x1] = stageIndexRange(b->minX, b->maxX, s, 400);
            const auto [z0, z1] = stageIndexRange(b->minY, b->maxY, s, 400);
            QPainterPath dots;
            int count = 0;
            // Both loops test the count, since leaving the inner one alone would not end the
            // outer. Only dots really added are counted.
            for (int i = x0; i <= x1 && count < kMaxFloorDots; ++i)
                for (int j = z0; j <= z1 && count < kMaxFloorDots; ++j) {
                    const double x = i * s, z = j * s;
                    if (polygonContains(r.deck, x, z) || !polygonContains(r.room, x, z)) continue;
                    const auto v = camera.project({x, floorHeight(stage, z), z});
                    if (!v) continue;
                    dots.addEllipse(*v, 0.8, 0.8);
                    ++count;
                }
            if (!dots.isEmpty()) scene.fill(dots, stageColor(255, 255, 255, 0.14));
        }
    }

    if (options.tool == StageDrawTool::move && options.aids.mirrors && !r.room.empty()) {
        const auto b = PlanBounds::of(r.room);
        const MirrorLine& line = options.aids.line;
        const bool centre = line.axis == MirrorLine::Axis::centerLine;
        const double from = centre ? b->minY : b->minX, to = centre ? b->maxY : b->maxX;
        QPainterPath mirror;
        bool joined = false;
        // Sampling every 0.25 lets the line follow the deck edge and the rake. The small tolerance
        // keeps the last sample despite rounding.
        for (int k = 0; k < 4000 && from + k * 0.25 <= to + 1e-9; ++k) {
            const double along = from + k * 0.25;
            const double x = centre ? line.offset : along, z = centre ? along : line.offset;
            const double y = (polygonContains(r.deck, x, z) ? 0 : floorHeight(stage, z)) + 0.01;
            const auto v = camera.project({x, y, z});
            // A point that cannot be projected breaks the line, and the next good one starts a new
            // stretch instead of bridging the gap.
            if (!v) {
                joined = false;
                continue;
            }
            if (joined) mirror.lineTo(*v);
            else mirror.moveTo(*v);
            joined = true;
        }
        if (!mirror.isEmpty()) scene.stroke(mirror, stageColor(0x22, 0xD3, 0xEE, 0.5), 1).dash = {8, 5};
    }
    return scene;
}

// Lines are gathered into two paths so that the selected ones are stroked last, over the others. A
// line with either end unprojectable is dropped whole.
StageScene buildMountLines(const StageCamera& camera, const StagePassOptions& options) {
    StageScene scene;
    if (options.tool != StageDrawTool::move) return scene;
    QPainterPath other, selected;
    for (const MountLine& m : options.mountLines) {
        const auto a = camera.project(m.foot), b = camera.project(m.position);
        if (!a || !b) continue;
        QPainterPath& path = m.selected ? selected : other;
        path.moveTo(*a);
        path.lineTo(*b);
    }
    if (!other.isEmpty()) scene.stroke(other, stageColor(140, 154, 168, 0.6), 1.4);
    if (!selected.isEmpty()) scene.stroke(selected, stageColor(0x22, 0xD3, 0xEE, 0.9), 2);
    return scene;
}

}  // namespace lumora
