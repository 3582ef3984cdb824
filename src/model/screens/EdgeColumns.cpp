/*
 * Lays out edge columns beside a main screen, first as pixel areas on a canvas and then as turned
 * placements in the room, and carries fixtures along when those screens move. The two halves meet
 * through area ids: a piece is turned into an id when areas are built, and the canvas methods look
 * areas up by that id to read the layout back, report what is missing or work out angles. Angling
 * starts from the main screen's plane, so the main area needs a size and a plane before columns
 * can be placed. Moving fixtures compares a canvas before and after the change.
 */
#include "model/screens/EdgeColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/core/Numbers.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;
const QString mainAreaID = QStringLiteral("main");

QString sideWord(EdgeSide side) { return side == EdgeSide::left ? QStringLiteral("left") : QStringLiteral("right"); }

Vec3 unit(const Vec3& v) {
    const double n = v.length();
    return n > 0 ? v / n : v;
}

// Degrees to 6 decimals, halves away from zero, with no negative zero.
double roundedAngle(double radians) {
    const double r = std::round(radians * degreesPerRadian * 1e6) / 1e6;
    return r == 0 ? 0 : r;
}

// Into (−180, 180].
double halfTurn(double d) {
    // One correction is enough only for input within a turn either way, so callers apply fmod by
    // 360 first. 270 becomes −90, and −180 becomes 180.
    if (d > 180) return d - 360;
    if (d <= -180) return d + 360;
    return d;
}

// Degrees about the vertical axis, the inverse of an across direction of (cos yaw, 0, −sin yaw).
// An across that points straight up or down has no heading and gives 0.
double heading(const ScreenPlane& p) {
    if (std::abs(p.across.x) < 1e-12 && std::abs(p.across.z) < 1e-12) return 0;
    return std::atan2(-p.across.z, p.across.x) * degreesPerRadian;
}

}  // namespace

QString EdgeColumnPiece::areaID() const {
    if (isMain) return mainAreaID;
    const QString column = sideWord(side) + QStringLiteral("-column");
    // The number is left out for the first column, and fromAreaID relies on that to keep one id
    // for each piece.
    return n <= 1 ? column : column + u'-' + QString::number(n);
}

std::optional<EdgeColumnPiece> EdgeColumnPiece::fromAreaID(const QString& id) {
    if (id == mainAreaID) return main();
    for (EdgeSide side : {EdgeSide::left, EdgeSide::right}) {
        const QString first = sideWord(side) + QStringLiteral("-column");
        if (id == first) return column(side, 1);
        const QString numbered = first + u'-';
        if (!id.startsWith(numbered)) continue;
        // 1 is refused because the first column's id has no number, and the upper bound is checked
        // before the value is narrowed to int.
        const std::optional<qint64> n = decimalInteger(QStringView(id).mid(numbered.size()));
        if (n && *n > 1 && *n <= std::numeric_limits<int>::max()) return column(side, int(*n));
    }
    return std::nullopt;
}

std::vector<EdgeColumnPiece> edgeColumnOrder(int perSide) {
    // A count below 1 is treated as 1, so the order has at least three pieces. For 2 it is left 2,
    // left 1, main, right 1, right 2.
    const int e = std::max(perSide, 1);
    std::vector<EdgeColumnPiece> order;
    order.reserve(size_t(2 * e + 1));
    for (int n = e; n >= 1; --n) order.push_back(EdgeColumnPiece::column(EdgeSide::left, n));
    order.push_back(EdgeColumnPiece::main());
    for (int n = 1; n <= e; ++n) order.push_back(EdgeColumnPiece::column(EdgeSide::right, n));
    return order;
}

std::vector<ScreenArea> edgeColumnAreas(qint64 width, qint64 height, int perSide,
                                        const std::optional<std::vector<EdgeColumnPiece>>& given, double columnWidth,
                                        double gap) {
    const int e = std::max(perSide, 1);
    const double w = double(width);
    std::vector<EdgeColumnPiece> order = edgeColumnOrder(perSide);
    // The given order is used only when it is a rearrangement of the default one. With equal sizes
    // and each expected piece found exactly once, there is no room for a duplicate or a foreign
    // piece.
    if (given && given->size() == order.size() &&
        std::all_of(order.begin(), order.end(), [&](const EdgeColumnPiece& p) {
            return std::count(given->begin(), given->end(), p) == 1;
        }))
        order = *given;

    // Columns are narrowed until all of them fit the canvas: at 1920 pixels with two a side, none
    // is wider than 480.
    const double c = std::min(num::clamp(columnWidth, 0, std::numeric_limits<double>::max()), w / (2.0 * e));
    const auto mainAt = std::find(order.begin(), order.end(), EdgeColumnPiece::main());
    const bool mainFirst = mainAt == order.begin() || mainAt == order.end();
    const bool mainLast = mainAt == order.end() - 1;
    // The number of sides on which main has a neighbour. A main screen at either end of the order
    // gets a gap on one side only.
    const int k = (mainFirst ? 0 : 1) + (mainLast ? 0 : 1);
    const double rest = w - 2.0 * e * c;
    double g = 0;
    // The gap can take no more than the columns leave over, and the negated test also turns NaN
    // into 0. With 1920 pixels, one 200-pixel column a side and a gap of 20, rest is 1520, g is 20
    // and main gets 1480.
    if (k > 0 && rest / k >= 0) g = !(gap >= 0) ? 0 : std::min(gap, rest / k);
    const double m = std::max(rest - k * g, 0.0);

    std::vector<ScreenArea> areas;
    areas.reserve(order.size());
    double x = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const EdgeColumnPiece& piece = order[i];
        ScreenArea a;
        a.id = piece.areaID();
        a.fit = ScreenFit::fit;
        if (piece.isMain) {
            // Gaps are added only around main, so neighbouring columns on the same side touch. In
            // the example above main starts at 220 and the right column at 1720.
            if (i != 0) x += g;
            a.name = QStringLiteral("Main screen");
            a.rect = {x, 0, m, double(height)};
            a.content = ScreenArea::Content::allowed;
            x += m;
            if (i + 1 != order.size()) x += g;
        } else {
            const QString side = piece.side == EdgeSide::left ? QStringLiteral("Left") : QStringLiteral("Right");
            a.name = perSide < 2 ? side + QStringLiteral(" column") : side + QStringLiteral(" column ") + QString::number(piece.n);
            a.rect = {x, 0, c, double(height)};
            a.content = ScreenArea::Content::excluded;
            x += c;
        }
        areas.push_back(std::move(a));
    }
    return areas;
}

QString joinedList(const QStringList& texts) {
    if (texts.isEmpty()) return {};
    if (texts.size() == 1) return texts.front();
    return texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + texts.back();
}

// Reads the settings back from the areas' ids and rectangles. Columns count only in pairs: with
// three on the left and two on the right, perSide is 2 and the third left column is ignored.
std::optional<EdgeColumnLayout> ScreenCanvas::edgeColumnLayout() const {
    const ScreenArea* main = area(mainAreaID);
    if (!main) return std::nullopt;
    int perSide = 0;
    while (perSide < int(areas.size()) && area(EdgeColumnPiece::column(EdgeSide::left, perSide + 1).areaID()) &&
           area(EdgeColumnPiece::column(EdgeSide::right, perSide + 1).areaID()))
        ++perSide;
    if (perSide == 0) return std::nullopt;

    EdgeColumnLayout layout;
    layout.perSide = perSide;
    // The first left column stands for all of them, even if others have been given different
    // widths.
    layout.columnWidth = area(EdgeColumnPiece::column(EdgeSide::left, 1).areaID())->rect.width;
    std::vector<std::pair<EdgeColumnPiece, const ScreenArea*>> found;
    for (const EdgeColumnPiece& piece : edgeColumnOrder(perSide))
        if (const ScreenArea* a = area(piece.areaID())) found.emplace_back(piece, a);
    std::vector<std::pair<EdgeColumnPiece, const ScreenArea*>> byX = found;
    // Stable, so pieces that start at the same x keep the default order.
    std::stable_sort(byX.begin(), byX.end(), [](const auto& a, const auto& b) { return a.second->rect.x < b.second->rect.x; });
    for (const auto& [piece, a] : byX) layout.order.push_back(piece);

    std::optional<double> smallest;
    for (const auto& [piece, a] : found) {
        if (piece.isMain) continue;
        const double end = a->rect.x + a->rect.width;
        // A column that ends no more than half a pixel past main's left edge is measured on that
        // side, any other from main's right edge. Outer columns give larger distances, so the
        // smallest one is the gap beside main; an overlap counts as 0.
        double gap = end <= main->rect.x + 0.5 ? main->rect.x - end : a->rect.x - (main->rect.x + main->rect.width);
        if (gap < 0) gap = 0;
        if (!smallest || gap < *smallest) smallest = gap;
    }
    layout.gap = smallest.value_or(0);
    return layout;
}

// Goes by id alone, in the order of the areas, so a column without a partner on the other side is
// included here, unlike in edgeColumnLayout.
std::vector<ScreenArea> ScreenCanvas::edgeColumnPieces() const {
    std::vector<ScreenArea> out;
    for (const ScreenArea& a : areas) {
        const std::optional<EdgeColumnPiece> piece = EdgeColumnPiece::fromAreaID(a.id);
        if (piece && !piece->isMain) out.push_back(a);
    }
    return out;
}

// Returns the first obstacle to angling as text for the operator, or nothing when
// angledEdgeColumns can go ahead.
std::optional<QString> ScreenCanvas::edgeColumnProblem(int perSide) const {
    const ScreenArea* main = area(mainAreaID);
    if (!main) return QStringLiteral("It needs a main screen: an area with the id “main”.");
    QStringList missing;
    for (EdgeSide side : {EdgeSide::left, EdgeSide::right})
        for (int n = 1; n == 1 || n <= perSide; ++n) {
            const QString id = EdgeColumnPiece::column(side, n).areaID();
            if (!area(id)) missing.push_back(QStringLiteral("“") + id + QStringLiteral("”"));
        }
    if (!missing.isEmpty()) {
        const QString count = perSide < 2 ? QStringLiteral("a column") : QString::number(perSide) + QStringLiteral(" columns");
        return QStringLiteral("It needs ") + count + QStringLiteral(" each side of the main screen. Missing: ") +
               joinedList(missing) + QStringLiteral(". Edge columns, under the canvas’s picture, lays them out.");
    }
    // angledEdgeColumns divides by both of these sizes. The negated form also catches NaN.
    if (!(main->rect.width > 0 && main->rect.height > 0)) return QStringLiteral("Its main screen has no size.");
    if (!plane(*main)) return QStringLiteral("Its main screen isn’t in the room. Put the canvas in the room first.");
    return std::nullopt;
}

std::optional<std::map<QString, ScreenAreaPlacement>> ScreenCanvas::angledEdgeColumns(const EdgeColumnAngling& angling) const {
    // This check must come first: the main area and its plane are dereferenced below without
    // another test.
    if (edgeColumnProblem(angling.perSide)) return std::nullopt;
    const ScreenArea& main = *area(mainAreaID);
    const ScreenPlane m = *plane(main);
    // Metres per canvas pixel on the main screen, used to size columns that have no placement of
    // their own.
    const double kx = m.width / main.rect.width;
    const double ky = m.height / main.rect.height;
    const double middleRow = main.rect.y + main.rect.height / 2;
    const double theta = (angling.turn == EdgeColumnAngling::Turn::outward ? -angling.angle : angling.angle) / degreesPerRadian;
    // The direction the main screen faces: across (1, 0, 0) and up (0, 1, 0) give (0, 0, 1).
    const Vec3 facing = m.across.cross(m.up);
    const Vec3 up = unit(m.up);
    const double gap = std::max(angling.gap, 0.0);
    const double spacing = std::max(angling.spacing, 0.0);

    std::map<QString, ScreenAreaPlacement> placements;
    for (EdgeSide side : {EdgeSide::left, EdgeSide::right}) {
        const double sigma = side == EdgeSide::left ? -1 : 1;
        // The column's own across direction, turned opposite ways on the two sides so that they
        // mirror each other. With the main screen facing +z and 30 degrees inward, the right
        // column gets yaw −30 and the left one 30, both facing towards the middle.
        const Vec3 d = unit(m.across * std::cos(theta) + facing * (sigma * std::sin(theta)));
        const Vec3 f = d.cross(up);
        // Rounding can push f.y just past 1, where asin would give NaN.
        const double pitch = std::asin(num::clamp(f.y, -1, 1));
        double yaw = 0, roll = 0;
        // Facing straight up or down, f has almost no horizontal part to take a yaw from. The yaw
        // then comes from the across direction and roll stays 0.
        if (std::abs(f.y) > 0.999999999) {
            yaw = std::atan2(-d.z, d.x);
        } else {
            yaw = std::atan2(f.x, f.z);
            const double sy = std::sin(yaw), cy = std::cos(yaw);
            roll = std::atan2(std::sin(pitch) * (sy * d.x + cy * d.z) - std::cos(pitch) * d.y, cy * d.x - sy * d.z);
        }
        // Distance from main's centre to the inner edge of the next column. With a main screen 4 m
        // wide, a gap of 0.5, columns of 1 m and a spacing of 0.2, the centres lie at 3.0 and 4.2.
        double s = m.width / 2 + gap;
        for (int n = 1; n <= std::max(angling.perSide, 1); ++n) {
            const ScreenArea* column = area(EdgeColumnPiece::column(side, n).areaID());
            if (!column) continue;
            const double cw = column->placement ? column->placement->width : column->rect.width * kx;
            const double ch = column->placement ? column->placement->height : column->rect.height * ky;
            const double h = sigma * (s + cw / 2);
            // Canvas rows grow downwards while up points upwards, hence main's middle minus the
            // column's.
            const double v = (middleRow - (column->rect.y + column->rect.height / 2)) * ky;
            ScreenAreaPlacement p;
            p.center = m.center + m.across * h + m.up * v;
            p.width = cw;
            p.height = ch;
            p.yaw = roundedAngle(yaw);
            p.pitch = roundedAngle(pitch);
            p.roll = roundedAngle(roll);
            placements[column->id] = p;
            s += spacing + cw;
        }
    }
    return placements;
}

// Picks the area whose plane is nearest to the point, on either side of it. Areas without a size
// or a plane are passed over, and of equally near ones the first wins.
const ScreenArea* ScreenCanvas::area(const Vec3& at, double within) const {
    const ScreenArea* best = nullptr;
    double bestDistance = 0;
    for (const ScreenArea& a : areas) {
        if (!(a.rect.width > 0 && a.rect.height > 0)) continue;
        const std::optional<ScreenPlane> p = plane(a);
        if (!p) continue;
        const std::optional<ScreenPixel> hit = p->pixel(at, within);
        if (hit && (!best || std::abs(hit->distance) < bestDistance)) {
            best = &a;
            bestDistance = std::abs(hit->distance);
        }
    }
    return best;
}

// Called on the canvas as it was, with the new state in `after`. Returns only the fixtures that
// change. A fixture whose nearest area is not in `moved` stays put, even if a moved area is also
// within reach.
std::vector<PatchedFixture> ScreenCanvas::edgeColumnFixtureMoves(const std::vector<PatchedFixture>& fixtures,
                                                                 const std::set<QString>& moved,
                                                                 const ScreenCanvas& after) const {
    constexpr double setInto = 0.5;
    std::vector<PatchedFixture> out;
    if (moved.empty()) return out;
    for (const PatchedFixture& fixture : fixtures) {
        const ScreenArea* under = area(fixture.position, setInto);
        if (!under || !moved.count(under->id)) continue;
        const std::optional<ScreenPlane> from = plane(*under);
        const ScreenArea* there = after.area(under->id);
        const std::optional<ScreenPlane> to = there ? after.plane(*there) : std::nullopt;
        if (!from || !to) continue;
        // No distance limit here, since area() has already applied one; only the pixel and the
        // signed distance are wanted.
        const std::optional<ScreenPixel> spot = from->pixel(fixture.position, std::numeric_limits<double>::infinity());
        if (!spot) continue;
        PatchedFixture next = fixture;
        // Same pixel and same distance along the facing direction on the new plane, so a fixture
        // in front of the screen stays as far in front of it.
        next.position = to->point(spot->x, spot->y) + to->across.cross(to->up) * spot->distance;
        if (next.position != fixture.position) next.mount.reset();
        const double delta = halfTurn(std::fmod(heading(*to) - heading(*from), 360.0));
        // The threshold keeps rounding noise from marking an unturned fixture as changed. A yaw of
        // 170 turned by 30 becomes −160.
        if (std::abs(delta) > 1e-9) next.yaw = halfTurn(std::fmod(fixture.yaw + delta, 360.0));
        if (!(next == fixture)) out.push_back(std::move(next));
    }
    return out;
}

}  // namespace lumora
