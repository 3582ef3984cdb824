/*
 * Turns stage coordinates into view points and back for a front, a walking perspective and a top
 * view. The constructor frames the stage and rig, applies the user's offset and zoom, and caches
 * the resulting eye, basis and focal length, which projection, clipping, facing and picking then
 * share. The top view is a plain scale and shift of x and z, so most methods branch on it before
 * any perspective arithmetic. View3D holds the walking viewpoint as raw values that are clamped
 * when used, and RigBox gathers the extents that framing has to fit.
 */
#include "ui/stage/view/StageCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QJsonObject>

#include "model/geometry/AimGeometry.h"
#include "model/geometry/StageGeometry.h"
#include "model/show/ShowFile.h"
#include "ui/stage/view/ScreenPass.h"

namespace lumora {

namespace {

// Twice the tangent of 20 degrees: an extent divided by it gives the focal length at which that
// extent spans 40 degrees.
constexpr double kTwoTan20 = 0.7279404685324047;
// Cutting happens at a depth of 0.1 while projection refuses 0.05 or less, so a point placed on
// the near plane still projects despite rounding.
constexpr double kNearPlane = 0.1;
constexpr double kNoViewPoint = 0.05;

double toRadians(double degrees) { return degrees * std::numbers::pi / 180; }

// NaN is taken as the lower bound.
double clampedOrLow(double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

// A zero vector comes back unchanged instead of being divided by zero.
Vec3 unit(const Vec3& v) {
    const double l = v.length();
    return l > 0 ? v / l : v;
}

std::optional<double> numberAt(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

std::optional<Vec3> vecAt(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isObject()) return std::nullopt;
    const QJsonObject p = v.toObject();
    const auto x = numberAt(p, "x"), y = numberAt(p, "y"), z = numberAt(p, "z");
    if (!x || !y || !z) return std::nullopt;
    return Vec3{*x, *y, *z};
}


}  // namespace

// The stored fields may hold anything; clamping on use keeps them as they were for saving.
// Stopping at 80 degrees keeps the cosine above zero, so the view direction retains a horizontal
// part.
double View3D::usedPitch() const { return clampedOrLow(height, -80, 80); }
double View3D::usedDistance() const { return clampedOrLow(distance, 1.5, 12); }
double View3D::usedZoom() const { return clampedOrLow(zoom, 0.4, 5); }

// The eye sits on a sphere around the target, then rises by 0.16 of the distance. With turn and
// pitch 0 and distance 6 it stands at target + (0, 0.96, 6). The lower limit of 0.3 is absolute,
// whatever the target's height.
Vec3 View3D::eye() const {
    const double p = toRadians(usedPitch());
    const double t = toRadians(turn);
    const double d = usedDistance();
    Vec3 e = target + Vec3{std::sin(t) * std::cos(p), std::sin(p), std::cos(t) * std::cos(p)} * d + Vec3{0, 0.16 * d, 0};
    e.y = std::max(e.y, 0.3);
    return e;
}

// Looks 10 units ahead against the orbit direction instead of at the target. Raising or limiting
// the eye therefore shifts the view without tilting it.
Vec3 View3D::lookPoint() const {
    const double p = toRadians(usedPitch());
    const double t = toRadians(turn);
    return eye() + Vec3{-std::sin(t) * std::cos(p), -std::sin(p), -std::cos(t) * std::cos(p)} * 10;
}

// The horizontal right-hand direction, the same one lookBasis derives for this view; turn 0 gives
// (1, 0, 0).
Vec3 View3D::sideways() const {
    const double t = toRadians(turn);
    return {std::cos(t), 0, -std::sin(t)};
}

// Keeps the target at least 1.6 above the given floor. A move that would sink below that slides
// along the ground instead, for the full length of the move.
void View3D::moveTarget(const Vec3& delta, double floor) {
    const double lowest = floor + 1.6;
    if (delta.y < 0 && target.y + delta.y < lowest) {
        const double flat = std::hypot(delta.x, delta.z);
        if (flat > 1e-9) {
            // For a delta of (3, -4, 0) the length is 5 and the flat part 3, so x advances by 3 +
            // 3 × 5/3 − 3 = 5 while the height stays, or is raised to the lowest allowed.
            const double stretch = delta.length() / flat;
            target.x += delta.x * stretch;
            target.z += delta.z * stretch;
            target.y = std::max(target.y, lowest);
        } else {
            target.y = lowest;
        }
        return;
    }
    target = target + delta;
    target.y = std::max(lowest, target.y);
}

View3D View3D::standard(const Stage& stage) {
    const double e = downstageEdge(stage);
    // The 6 taken off here is the viewing distance set below, which eye() adds back.
    const double reach = stage.depth / 2 + std::max(stage.width, 1.2 * (e + stage.depth / 2)) * 1.05 - 6;
    // The two long factors in x and z are the sine and cosine of the -28 degree turn, so the
    // target lies along the line on which the eye is set back.
    View3D v;
    v.target.x = -0.4694715627858908 * reach;
    v.target.z = 0.882947592858927 * reach + (e - stage.depth / 2) / 2;
    // Needs x and z already set, as both decide whether the target is over the deck.
    v.target.y = polygonContains(deckOutline(stage), v.target.x, v.target.z) ? 1.6
                                                                               : floorHeight(stage, v.target.z) + 1.6;
    v.turn = -28;
    v.height = -2;
    v.distance = 6;
    v.zoom = 1;
    return v;
}

double ViewAdjust::usedZoom() const { return clampedOrLow(zoom, 0.25, 8); }

QJsonValue toJson(const View3D& v) {
    return QJsonObject{{"target", toJson(v.target)},
                       {"turn", v.turn},
                       {"height", v.height},
                       {"distance", v.distance},
                       {"zoom", v.zoom}};
}

QJsonValue toJson(const ViewAdjust& a) { return QJsonObject{{"offset", toJson(a.offset)}, {"zoom", a.zoom}}; }

// All five values must be present and numeric; one missing or mistyped field rejects the whole
// view. Ranges are not checked here because the used… getters clamp.
std::optional<View3D> view3DFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto target = vecAt(o, "target");
    const auto turn = numberAt(o, "turn"), height = numberAt(o, "height");
    const auto distance = numberAt(o, "distance"), zoom = numberAt(o, "zoom");
    if (!target || !turn || !height || !distance || !zoom) return std::nullopt;
    return View3D{*target, *turn, *height, *distance, *zoom};
}

std::optional<ViewAdjust> viewAdjustFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto offset = vecAt(o, "offset");
    const auto zoom = numberAt(o, "zoom");
    if (!offset || !zoom) return std::nullopt;
    return ViewAdjust{*offset, *zoom};
}

// Starts from the first point, not from zero, so a set of points away from the origin does not
// stretch the box to it.
std::optional<RigBox> RigBox::of(const std::vector<Vec3>& points) {
    if (points.empty()) return std::nullopt;
    RigBox box{points.front(), points.front()};
    for (const Vec3& p : points) {
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

RigBox RigBox::stageBox(const Stage& stage) {
    std::vector<Vec3> points = deckOutline(stage);
    if (points.empty())
        return {{-stage.width / 2, 0, -stage.depth / 2}, {stage.width / 2, 2, downstageEdge(stage)}};
    // The count is taken first because the loop appends to the list it reads. Each outline point
    // gets a copy 2 higher, giving the box its height.
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) points.push_back(points[i] + Vec3{0, 2, 0});
    return *of(points);
}

std::array<Vec3, 8> RigBox::corners() const {
    std::array<Vec3, 8> c;
    size_t i = 0;
    // x varies slowest and z fastest, so corner 0 is min and corner 7 is max.
    for (double x : {min.x, max.x})
        for (double y : {min.y, max.y})
            for (double z : {min.z, max.z}) c[i++] = {x, y, z};
    return c;
}

RigBox RigBox::widened(double by) const { return {min - Vec3{by, by, by}, max + Vec3{by, by, by}}; }

// Builds the view axes with a level horizon: right is forward turned a quarter in the horizontal
// plane. Looking along (0, 0, -1) gives right (1, 0, 0) and up (0, 1, 0). Coinciding points count
// as looking straight down, where right has no horizontal direction to take and gets a fixed one.
CameraBasis lookBasis(const Vec3& eye, const Vec3& target) {
    const Vec3 d = target - eye;
    const Vec3 forward = d.length() <= 1e-9 ? Vec3{0, -1, 0} : unit(d);
    const Vec3 flat{-forward.z, 0, forward.x};
    const Vec3 right = flat.length() <= 1e-9 ? Vec3{0, -1, 0} : unit(flat);
    return {forward, right, right.cross(forward)};
}

std::vector<QPointF> convexHull(std::vector<QPointF> points) {
    const auto before = [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    };
    // A beam's two dozen points are sorted in place: a stable sort takes a buffer from the heap for
    // them every time. Insertion keeps equal points in order as the stable sort does; a point that is
    // not a number orders with nothing, so such a list goes to the stable sort as before.
    const bool numbers = std::all_of(points.begin(), points.end(), [](const QPointF& p) { return !std::isnan(p.x()) && !std::isnan(p.y()); });
    if (points.size() <= 32 && numbers) {
        for (size_t i = 1; i < points.size(); ++i) {
            const QPointF p = points[i];
            size_t j = i;
            for (; j > 0 && before(p, points[j - 1]); --j) points[j] = points[j - 1];
            points[j] = p;
        }
    } else {
        std::stable_sort(points.begin(), points.end(), before);
    }
    if (points.size() <= 2) return points;
    // The cross product of a→b and a→p. Zero means the three are in line, and the loops drop the
    // middle point then too, so the hull keeps no points along its edges.
    const auto turn = [](const QPointF& a, const QPointF& b, const QPointF& p) {
        return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    };
    // The lower chain, then the upper one from the last point back, in one list.
    std::vector<QPointF> hull(2 * points.size());
    size_t k = 0;
    for (const QPointF& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The upper chain may not pop below this mark, which protects the finished lower chain.
    const size_t lower = k;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (k > lower && turn(hull[k - 2], hull[k - 1], *it) <= 0) --k;
        hull[k++] = *it;
    }
    // The upper chain ends on the starting point again, so the last entry is dropped.
    hull.resize(k - 1);
    return hull;
}

// Uses a fixed viewpoint in front of the stage while the stage and rig fit the view, and otherwise
// backs away from the middle of their box without changing direction.
StageCamera::Framing StageCamera::frontFraming(const Stage& stage, const std::optional<RigBox>& rig, double w,
                                                double h) {
    const double e = downstageEdge(stage);
    const double span = std::max(stage.width, (stage.depth / 2 + e) * 1.4);
    const double eyeZ = span * 1.05 + e;
    const Vec3 eye{0, std::max(0.42 * stage.height, floorHeight(stage, eyeZ) + 1.2), eyeZ};
    const Vec3 target{0, 0.42 * stage.height, -0.1 * stage.depth};
    // Written as negations so that a NaN size also takes this exit.
    if (!(w > 1) || !(h > 1)) return {eye, target};

    RigBox box = RigBox::stageBox(stage);
    if (rig) {
        const RigBox r = rig->widened(0.4);
        box = *RigBox::of({box.min, box.max, r.min, r.max});
    }
    const CameraBasis b = lookBasis(eye, target);
    const double f = std::min(0.75 * w, 1.2 * h) / kTwoTan20;
    const auto corners = box.corners();
    // A corner fits when it is more than 0.3 ahead of the eye and its projection stays within half
    // the view each way.
    const bool fits = std::all_of(corners.begin(), corners.end(), [&](const Vec3& c) {
        const Vec3 r = c - eye;
        const double k = b.forward.dot(r);
        return k > 0.3 && std::abs(b.right.dot(r)) / k * f <= w / 2 && std::abs(b.up.dot(r)) / k * f <= h / 2;
    });
    if (fits) return {eye, target};
    // The eye moves back along the old forward axis from the box's middle, so the basis computed
    // above remains valid.
    const Vec3 m = (box.min + box.max) / 2;
    double s = 1;
    for (const Vec3& c : corners) {
        const Vec3 q = c - m;
        const double n = b.forward.dot(q);
        // Solves for the distance at which each corner lands within 90% of the half view. With 3
        // across, focal 600, width 800 and n = -1 it needs 3 × 600 / 360 + 1 = 6, which puts the
        // corner at depth 5. The last term keeps each corner at least 0.5 ahead.
        s = std::max({s, std::abs(b.right.dot(q)) * f / (0.9 * w / 2) - n, std::abs(b.up.dot(q)) * f / (0.9 * h / 2) - n,
                      0.5 - n});
    }
    return {m - b.forward * s, m};
}

StageCamera::TopFraming StageCamera::topFraming(const Stage& stage, const std::optional<RigBox>& rig, double w,
                                                 double h) {
    const double defMinX = -0.625 * stage.width, defMaxX = 0.625 * stage.width;
    const double defMinZ = -0.7 * stage.depth;
    const double defMaxZ = std::min(backOfHouse(stage) + 0.5, downstageEdge(stage) + 0.7 * stage.depth);
    double minX = defMinX, maxX = defMaxX, minZ = defMinZ, maxZ = defMaxZ;
    // Only ever widens the default extent, so a small rig does not zoom the view in.
    const auto take = [&](const RigBox& b) {
        minX = std::min(minX, b.min.x);
        maxX = std::max(maxX, b.max.x);
        minZ = std::min(minZ, b.min.z);
        maxZ = std::max(maxZ, b.max.z);
    };
    take(RigBox::stageBox(stage).widened(0.5));
    if (rig) take(rig->widened(0.6));
    const bool grewX = minX < defMinX || maxX > defMaxX;
    const bool grewZ = minZ < defMinZ || maxZ > defMaxZ;
    // An axis that outgrew its default gets a margin by filling 90% of the view; the default
    // extent is used as it is.
    const double across = (maxX - minX) / (grewX ? 0.9 : 1);
    const double deep = (maxZ - minZ) / (grewZ ? 0.9 : 1);
    // A strip kept free in view points: a height of 100 gives 25, a height of 200 gives 44.
    const double pad = (grewX || grewZ) ? std::min(0.25 * h, 44.0) : 0;
    TopFraming t;
    t.scale = std::min((h - pad) / std::max(deep, 1.0), w / std::max(across, 1.0));
    t.centerX = (minX + maxX) / 2;
    // Moving the centre by half the strip, in stage units, lifts the picture so that the free
    // space falls at the bottom.
    t.centerZ = (minZ + maxZ) / 2 + 0.5 * pad / t.scale;
    return t;
}

// The points that framing must keep in sight: truss ends, fixture positions and the corners of
// each placed screen surface.
std::vector<Vec3> StageCamera::rigPoints(const ShowFile& show) {
    std::vector<Vec3> points;
    points.reserve(show.trusses.size() * 2 + show.fixtures.size());
    for (const Truss& t : show.trusses) {
        points.push_back(t.start);
        points.push_back(t.end);
    }
    for (const PatchedFixture& f : show.fixtures) points.push_back(f.position);
    for (const ScreenPiece& piece : screenPieces(show.screens))
        for (const Vec3& corner : piece.plane.corners(piece.plane.rect)) points.push_back(corner);
    return points;
}

StageCamera::StageCamera(Mode mode, const Stage& stage, QSizeF size, std::optional<View3D> view3D,
                         std::optional<RigBox> rig, std::optional<ViewAdjust> adjust)
    : mode_(mode), stage_(stage), size_(size), view3D_(std::move(view3D)), rig_(rig), adjust_(adjust) {
    const ViewAdjust a = adjust_.value_or(ViewAdjust{});
    const Framing front = frontFraming(stage_, rig_, size_.width(), size_.height());
    // Eye and target shift together, so an offset pans without turning the view.
    frontEye_ = front.eye + a.offset;
    frontTarget_ = front.target + a.offset;
    const TopFraming top = topFraming(stage_, rig_, size_.width(), size_.height());
    topScale_ = top.scale * a.usedZoom();
    topCenterX_ = top.centerX + a.offset.x;
    topCenterZ_ = top.centerZ + a.offset.z;
    // Has to come last: optics() reads the front eye and target and the top centre set above.
    optics_ = optics();
}

StageCamera::Optics StageCamera::optics() const {
    Optics o;
    // For a view of 800 × 500 both limits are 600, giving a focal length of about 824; the smaller
    // one decides for other shapes.
    const double base = std::min(0.75 * size_.width(), 1.2 * size_.height()) / kTwoTan20;
    switch (mode_) {
    case Mode::front:
        o.eye = frontEye_;
        o.basis = lookBasis(frontEye_, frontTarget_);
        o.focal = base * (adjust_ ? adjust_->usedZoom() : 1);
        break;
    case Mode::perspective: {
        const View3D w = walker();
        o.eye = w.eye();
        o.basis = lookBasis(o.eye, w.lookPoint());
        o.focal = base * w.usedZoom();
        break;
    }
    case Mode::top:
        // Top projection goes by topScale_, not by this focal length; the height of 100 matches
        // the origin of viewRay.
        o.eye = {topCenterX_, 100, topCenterZ_};
        o.basis = lookBasis(o.eye, {topCenterX_, 0, topCenterZ_});
        o.focal = base;
        break;
    }
    return o;
}

Vec3 StageCamera::eye() const { return optics_.eye; }
CameraBasis StageCamera::basis() const { return optics_.basis; }
double StageCamera::focalLength() const { return optics_.focal; }

// The stage length that one view point covers at the depth looked at. In perspective that depth is
// the 10 units to the look point, so a focal length of 800 gives 0.0125.
double StageCamera::metresPerPoint() const {
    switch (mode_) {
    case Mode::top: return 1 / topScale_;
    case Mode::front: return std::max((frontTarget_ - frontEye_).length(), 0.5) / optics_.focal;
    case Mode::perspective: {
        const View3D w = walker();
        return std::max((w.lookPoint() - w.eye()).length(), 0.5) / optics_.focal;
    }
    }
    return 1;
}

// Signed distance past the near plane; negative means too close or behind the eye.
double StageCamera::nearDistance(const Vec3& p, const Optics& o) const {
    return (p - o.eye).dot(o.basis.forward) - kNearPlane;
}

std::optional<QPointF> StageCamera::projectWith(const Vec3& p, const Optics& o) const {
    const double w = size_.width(), h = size_.height();
    if (mode_ == Mode::top) return QPointF(topScale_ * (p.x - topCenterX_) + w / 2, topScale_ * (p.z - topCenterZ_) + h / 2);
    const Vec3 v = p - o.eye;
    const double depth = v.dot(o.basis.forward);
    // Also turns away a NaN depth, as the comparison is negated.
    if (!(depth > kNoViewPoint)) return std::nullopt;
    // View y grows downwards, hence the minus. A point 2 to the right at depth 10 with focal 800
    // lands 160 right of the centre.
    return QPointF(w / 2 + o.focal * v.dot(o.basis.right) / depth, h / 2 - o.focal * v.dot(o.basis.up) / depth);
}

std::optional<QPointF> StageCamera::project(const Vec3& p) const { return projectWith(p, optics_); }

std::optional<std::pair<QPointF, QPointF>> StageCamera::projectSegment(Vec3 a, Vec3 b) const {
    if (mode_ != Mode::top) {
        const double s0 = nearDistance(a, optics_), s1 = nearDistance(b, optics_);
        if (s0 < 0 && s1 < 0) return std::nullopt;
        // Moves the end behind the near plane onto it. With s0 = -1 and s1 = 3 the fraction is -1
        // / -4 = 0.25, a quarter of the way to b.
        if (s0 < 0) a = a + (b - a) * (s0 / (s0 - s1));
        else if (s1 < 0) b = a + (b - a) * (s0 / (s0 - s1));
    }
    const auto pa = projectWith(a, optics_), pb = projectWith(b, optics_);
    if (!pa || !pb) return std::nullopt;
    return std::pair{*pa, *pb};
}

// Walks the closed outline, keeping points in front and adding one wherever an edge crosses the
// plane, so the order survives. A triangle with one corner behind becomes a four-sided shape.
std::vector<Vec3> StageCamera::clipToNearPlane(const std::vector<Vec3>& points) const {
    if (mode_ == Mode::top) return points;
    std::vector<Vec3> out;
    out.reserve(points.size() + 2);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % n];
        const double sa = nearDistance(a, optics_), sb = nearDistance(b, optics_);
        if (sa >= 0) out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) out.push_back(a + (b - a) * (sa / (sa - sb)));
    }
    return out;
}

std::optional<std::vector<QPointF>> StageCamera::projectPolygon(const std::vector<Vec3>& points) const {
    if (points.size() < 3) return std::nullopt;
    std::vector<QPointF> view;
    view.reserve(points.size() + 2);
    for (const Vec3& p : clipToNearPlane(points))
        if (const auto v = projectWith(p, optics_)) view.push_back(*v);
    // Clipping can leave nothing or a sliver, so the count is checked again after it.
    if (view.size() <= 2) return std::nullopt;
    return view;
}

// Strict comparisons: a surface seen exactly edge-on does not face the camera.
bool StageCamera::faces(const Vec3& point, const Vec3& normal) const {
    if (mode_ == Mode::top) return normal.y > 0;
    return (optics_.eye - point).dot(normal) > 0;
}

// The inverse of project: the view's centre gives the forward axis itself, and the offsets are
// divided by the focal length that projection multiplies by.
StageCamera::Ray StageCamera::viewRay(QPointF at) const {
    const double w = size_.width(), h = size_.height();
    if (mode_ == Mode::top)
        return {{(at.x() - w / 2) / topScale_ + topCenterX_, 100, (at.y() - h / 2) / topScale_ + topCenterZ_}, {0, -1, 0}};
    const CameraBasis& b = optics_.basis;
    const double sx = (at.x() - w / 2) / optics_.focal;
    const double sy = -(at.y() - h / 2) / optics_.focal;
    const Vec3 d = b.forward + b.right * sx + b.up * sy;
    return {optics_.eye, d.length() <= 1e-9 ? Vec3{0, -1, 0} : unit(d)};
}

std::optional<Vec3> StageCamera::stagePoint(QPointF at) const {
    const Ray r = viewRay(at);
    if (const auto hit = rayHit(stage_, r.origin, r.direction, 1000)) return hit;
    if (std::abs(r.direction.y) > 1e-6) {
        // When the ray misses the stage, the plane at height 0 serves instead. From height 2 with
        // a direction y of -0.5, t is 4; a negative t would lie behind the eye.
        const double t = -r.origin.y / r.direction.y;
        if (t > 0) return r.origin + r.direction * t;
    }
    return std::nullopt;
}

QString rawValue(StageCamera::Mode mode) {
    switch (mode) {
    case StageCamera::Mode::front: return QStringLiteral("front");
    case StageCamera::Mode::perspective: return QStringLiteral("perspective");
    case StageCamera::Mode::top: return QStringLiteral("top");
    }
    return {};
}

// Compares against rawValue, so the two directions cannot drift apart, but a new mode has to be
// added to this list too. The match is case-sensitive and unknown text gives none.
std::optional<StageCamera::Mode> cameraModeFromRawValue(const QString& raw) {
    for (auto m : {StageCamera::Mode::front, StageCamera::Mode::perspective, StageCamera::Mode::top})
        if (rawValue(m) == raw) return m;
    return std::nullopt;
}

}  // namespace lumora
