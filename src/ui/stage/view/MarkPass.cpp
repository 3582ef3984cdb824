/*
 * Turns stage data and a camera into scenes of flat fills, strokes and text: labels on members,
 * group pills with leader lines, and the walker figure. Stage points are projected first, and a
 * mark whose needed points do not project is left out. The label builders consult a LabelLayout
 * that callers can share between them, so the order of calls can decide who gets a preferred spot.
 * Member labels belong to the move tool and member names to the other tools in top view, so one
 * set of options yields at most one of the two. walkerFigure reads back the scene buildWalker made
 * and relies on its shadow being black.
 */
#include "ui/stage/view/MarkPass.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>

#include "model/geometry/StageGeometry.h"
#include "ui/stage/view/LabelLayout.h"

namespace lumora {

namespace {

const QColor kMarkCyan = stageColor(0x22, 0xD3, 0xEE);
const QColor kMarkSnow = stageColor(0xE8, 0xEE, 0xF3);
const QColor kMarkSlate = stageColor(0x98, 0xA6, 0xB3);
const QColor kMarkPanel = stageColor(21, 32, 42);
const QColor kMarkLine = stageColor(42, 56, 70);

// Caps the measured size at `within`, so a very long name cannot ask for a larger box; the text
// itself is not shortened.
QSizeF textSize(const QString& text, double pointSize, QSizeF within) {
    const QRectF r = stageFontMetrics(pointSize).boundingRect(QRectF(QPointF(0, 0), within), Qt::AlignCenter, text);
    return {std::min(r.width(), within.width()), std::min(r.height(), within.height())};
}

}  // namespace

// Earlier members get first choice of place, so list order matters. With a null `layout`, labels
// avoid just one another.
StageScene buildMemberLabels(const std::vector<Truss>& members, const StageCamera& camera,
                             const StagePassOptions& options, LabelLayout* layout) {
    StageScene scene;
    if (options.tool != StageDrawTool::move) return scene;
    std::vector<QRectF> placed;
    const double width = camera.size().width();
    for (const Truss& t : members) {
        const auto anchor = camera.project((t.start + t.end) / 2);
        const auto a = camera.project(t.start), b = camera.project(t.end);
        if (!anchor || !a || !b) continue;
        // Judged on screen, not in the model, so a member can change sides as the camera turns. A
        // tie counts as not steep.
        const bool steep = std::abs(b->y() - a->y()) > std::abs(b->x() - a->x());
        const bool marked = options.highlightedMembers.count(t.id) > 0;
        const QString name = t.displayName();
        const QSizeF size = textSize(name, 10, {260, 20});
        const double w = size.width(), h = size.height();
        // Beside a steep member the text starts 14 px from the midpoint, on the right unless it
        // would pass the view's edge. With w = 60 and the midpoint at 740 in a view 800 wide, 740
        // + 60 + 20 exceeds 800, so the centre goes left to 740 - 44 = 696.
        QPointF centre = steep ? QPointF(anchor->x() + w + 20 > width ? anchor->x() - (w / 2 + 14) : anchor->x() + (w / 2 + 14),
                                         anchor->y())
                               : QPointF(anchor->x(), anchor->y() - 18);
        QRectF box(centre.x() - w / 2 - 5, centre.y() - h / 2 - 2, w + 10, h + 4);
        // Steep labels step down, the others up and away from their member. After the sixth step
        // the box is not tested again, so in a crowded view a label may overlap rather than
        // vanish.
        for (int move = 0; move < 6; ++move) {
            const bool hit = std::any_of(placed.begin(), placed.end(), [&](const QRectF& r) { return r.intersects(box); }) ||
                             (layout && !layout->isFree(box));
            if (!hit) break;
            box.translate(0, steep ? box.height() + 2 : -(box.height() + 2));
        }
        placed.push_back(box);
        if (layout) layout->take(box);
        scene.fill(roundedRectPath(box, 4), withOpacity(kMarkPanel, 0.8));
        scene.text(name, box.center(), marked ? kMarkCyan : withOpacity(kMarkSnow, 0.85), 10);
    }
    return scene;
}

// Places for a pill in order of preference, the exact spot first: 1 + 5 * 2 * 3 + 2 = 33 in total.
// Rows are 24 px apart for a 20 px pill, which leaves 4 px between neighbours.
std::vector<QRectF> groupPillCandidates(QPointF p, double w) {
    std::vector<QRectF> out;
    const QRectF at(p.x() - w / 2, p.y() - 10, w, 20);
    out.push_back(at);
    // Up and down first, a row at a time, then a half pill to either side of each row.
    for (int row = 1; row <= 5; ++row)
        for (double dy : {-24.0 * row, 24.0 * row})
            for (double dx : {0.0, -0.6 * w, 0.6 * w}) out.push_back(at.translated(dx, dy));
    for (double dx : {-0.6 * w, 0.6 * w}) out.push_back(at.translated(dx, 0));
    return out;
}

StageScene buildMemberNames(const std::vector<Truss>& members, const StageCamera& camera,
                            const StagePassOptions& options, LabelLayout& layout) {
    StageScene scene;
    if (options.tool == StageDrawTool::move || camera.mode() != StageCamera::Mode::top) return scene;
    for (const Truss& t : members) {
        const QString name = t.displayName();
        const QSizeF size = stageTextSize(name, 9);
        std::vector<QRectF> candidates;
        const auto box = [&](QPointF c) {
            candidates.emplace_back(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
        };
        // Nearest offsets come first, above before below, and at each offset the middle of the
        // member before its ends.
        for (double dy : {-12.0, 12.0, -22.0, 22.0})
            for (double along : {0.5, 0.3, 0.7, 0.15, 0.85})
                if (const auto p = camera.project(t.start + (t.end - t.start) * along)) box(*p + QPointF(0, dy));
        // Past either end, on the member's line, as a plot names its pipes.
        const auto a = camera.project(t.start), b = camera.project(t.end);
        if (a && b) {
            const QPointF d = *b - *a;
            const double length = std::hypot(d.x(), d.y());
            // A member seen end-on has no usable direction on screen, and dividing by its length
            // would blow up; it keeps the candidates above and below.
            if (length > 1) {
                const QPointF u = d / length;
                // Half the text box's extent along the member, so `gap` is the clearance past the
                // end at any angle. For 40 by 12 text, a horizontal member gives 20 and a vertical
                // one 6; with gap 6 the centres lie 26 and 12 px out.
                const double reach = std::abs(u.x()) * size.width() / 2 + std::abs(u.y()) * size.height() / 2;
                // Clear of a fixture hanging at the very end, if need be.
                for (double gap : {6.0, 18.0, 30.0}) {
                    box(*a - u * (reach + gap));
                    box(*b + u * (reach + gap));
                }
            }
        }
        // A name that finds no place is left out, unlike the labels of buildMemberLabels.
        if (const auto box = layout.place(candidates)) scene.text(name, box->center(), stageColor(0x98, 0xA6, 0xB3, 0.8), 9);
    }
    return scene;
}

// `boxes`, when given, receives the pills drawn. A group whose centre does not project adds none,
// so its indices need not match options.groups.
StageScene buildGroupMarkers(const std::vector<PatchedFixture>& fixtures, const StageCamera& camera,
                             const StagePassOptions& options, LabelLayout* layout, std::vector<QRectF>* boxes) {
    StageScene scene;
    for (const GroupMarker& g : options.groups) {
        const auto p = camera.project(g.centre);
        if (!p) continue;
        // Estimated from the character count rather than measured: ten characters give 92 px.
        const double w = double(g.name.size()) * 6.2 + 30;
        const QRectF pill = layout ? layout->placeAnyway(groupPillCandidates(*p, w)) : QRectF(p->x() - w / 2, p->y() - 10, w, 20);
        if (boxes) boxes->push_back(pill);
        // The emptiness test is needed because all_of is true for an empty range, which would show
        // an empty group as selected.
        const bool all = !g.fixtureIDs.empty() && std::all_of(g.fixtureIDs.begin(), g.fixtureIDs.end(), [&](const QUuid& id) {
            return options.selection.count(id) > 0;
        });
        const bool pointed = options.hoverGroup == g.id;
        if (all || pointed) {
            QPainterPath leaders;
            for (const QUuid& id : g.fixtureIDs) {
                const auto f = std::find_if(fixtures.begin(), fixtures.end(), [&](const PatchedFixture& x) { return x.id == id; });
                if (f == fixtures.end()) continue;
                const auto to = camera.project(f->position);
                if (!to) continue;
                // From the edge that faces the fixtures, wherever the pill was moved to.
                leaders.moveTo(pill.center().x(), to->y() < pill.top() ? pill.top() : pill.bottom());
                leaders.lineTo(*to);
            }
            // Dividing by the line width suits dashes counted in pen widths, as QPen counts them:
            // 3.75 widths of 0.8 px make 3 px.
            if (!leaders.isEmpty())
                scene.stroke(leaders, withOpacity(kMarkCyan, pointed ? 0.5 : 0.25), 0.8).dash = {3 / 0.8, 3 / 0.8};
        }
        const QPainterPath box = roundedRectPath(pill, 6);
        scene.fill(box, withOpacity(kMarkPanel, 0.92));
        scene.stroke(box, all ? kMarkCyan : pointed ? kMarkSnow : kMarkLine, all ? 1.6 : 1);
        const QColor symbol = all ? kMarkCyan : kMarkSlate;
        QPainterPath grid;
        // Two by two squares of 4.5 px at a 5.5 px pitch: 10 px across, centred in height and
        // ending 4 px before the name.
        for (int i = 0; i < 4; ++i)
            grid.addRect(pill.left() + 6 + (i % 2) * 5.5, pill.center().y() - 5 + (i / 2) * 5.5, 4.5, 4.5);
        scene.fill(grid, symbol);
        const QSizeF text = textSize(g.name, 10, {1000, 20});
        scene.text(g.name, {pill.left() + 20 + text.width() / 2, pill.center().y()}, all ? kMarkCyan : kMarkSnow, 10);
    }
    return scene;
}

// Offsets the point along a direction that lies across the view and measures the projected gap. In
// top view that is the x axis, since a height offset would shrink to nothing seen from above.
std::optional<double> screenLength(const StageCamera& camera, double metres, const Vec3& at) {
    const Vec3 u = camera.mode() == StageCamera::Mode::top ? Vec3{1, 0, 0} : camera.basis().up;
    const auto a = camera.project(at), b = camera.project(at + u * metres);
    if (!a || !b) return std::nullopt;
    return std::hypot(b->x() - a->x(), b->y() - a->y());
}

double walkerShadowOpacity(double d) { return d <= 0.05 ? 0.35 : std::max(0.35 - 0.03 * d, 0.12); }

StageScene buildWalker(const StageCamera& camera) {
    StageScene scene;
    if (camera.mode() != StageCamera::Mode::perspective) return scene;
    const View3D walker = camera.walker();
    const Stage& stage = camera.stage();
    const Vec3 t = walker.target;
    // The shadow lies on this floor even when the figure is above it: height 0 over the deck,
    // floorHeight elsewhere.
    const double floor = polygonContains(deckOutline(stage), t.x, t.z) ? 0 : floorHeight(stage, t.z);
    const Vec3 s = walker.sideways();
    const QColor body = withOpacity(kMarkCyan, 0.82);
    const QColor limbs = withOpacity(body, 0.85);
    const auto a = camera.project({t.x, floor, t.z});
    const auto b = camera.project(Vec3{t.x, floor, t.z} + s * 0.3);
    if (a && b) {
        const double c = std::max(std::hypot(b->x() - a->x(), b->y() - a->y()), 2.0);
        QPainterPath shadow;
        shadow.addEllipse(QRectF(a->x() - c, a->y() - 0.4 * c, 2 * c, 0.8 * c));
        scene.fill(shadow, stageColor(0, 0, 0, walkerShadowOpacity(t.y - 1.6 - floor)));
    }
    struct Limb {
        Vec3 from, to;
        double thickness;
        QColor colour;
    };
    // Measured down from the target, which sits at head height with the feet 1.6 below: legs,
    // arms, then the torso last so that it is added over the limbs.
    const Limb parts[] = {
        {Vec3{t.x, t.y - 0.78, t.z} - s * 0.13, Vec3{t.x, t.y - 1.6, t.z} - s * 0.143, 0.13, limbs},
        {Vec3{t.x, t.y - 0.78, t.z} + s * 0.13, Vec3{t.x, t.y - 1.6, t.z} + s * 0.143, 0.13, limbs},
        {Vec3{t.x, t.y - 0.2, t.z} - s * 0.21, Vec3{t.x, t.y - 0.82, t.z} - s * 0.3, 0.09, limbs},
        {Vec3{t.x, t.y - 0.2, t.z} + s * 0.21, Vec3{t.x, t.y - 0.82, t.z} + s * 0.3, 0.09, limbs},
        {Vec3{t.x, t.y - 0.26, t.z}, Vec3{t.x, t.y - 0.78, t.z}, 0.36, body},
    };
    for (const Limb& l : parts) {
        const auto p = camera.project(l.from), q = camera.project(l.to);
        // One width serves the whole limb, taken at its upper end; the 1.5 px minimum below keeps
        // a distant figure visible.
        const auto w = screenLength(camera, l.thickness, l.from);
        if (!p || !q || !w) continue;
        QPainterPath line;
        line.moveTo(*p);
        line.lineTo(*q);
        scene.stroke(line, l.colour, std::max(*w, 1.5)).cap = Qt::RoundCap;
    }
    const auto head = camera.project({t.x, t.y + 0.04, t.z});
    const auto size = screenLength(camera, 0.26, t);
    if (head && size) {
        QPainterPath circle;
        const double r = std::max(3.0, 0.5 * *size);
        circle.addEllipse(*head, r, r);
        scene.fill(circle, body);
    }
    return scene;
}

// Bounds of the drawn figure without its shadow; none when the scene is empty, as it is outside
// perspective view.
std::optional<QRectF> walkerFigure(const StageScene& walker) {
    std::optional<QRectF> box;
    for (const StagePrimitive& p : walker.items()) {
        // The shadow is the one black fill; labels may lie over the floor around the figure's feet.
        if (p.kind == StagePrimitive::Kind::fill && p.brush.color().rgb() == qRgb(0, 0, 0)) continue;
        QRectF r = p.path.boundingRect();
        // The path's bounds ignore the pen, so half its width is added on each side: 3 px for a 6
        // px limb.
        if (p.kind == StagePrimitive::Kind::stroke) r.adjust(-p.width / 2, -p.width / 2, p.width / 2, p.width / 2);
        box = box ? box->united(r) : r;
    }
    return box;
}

}  // namespace lumora
