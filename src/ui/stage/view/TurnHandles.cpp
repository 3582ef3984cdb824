/*
 * Places the knobs by which selected fixtures, or else the picked truss, are rolled, tilted and
 * turned. Knobs are points in the room chosen to appear at a wanted distance on screen, so the
 * helpers project steps of one metre through the camera and turn screen points into metres, giving
 * no knob where that scale is too small to use. For each fixture the roll and tilt knobs come
 * before the turn knob, which has to keep clear of them. Nothing is kept between calls: the list
 * is built anew from the store, the camera and the context.
 */
#include "ui/stage/view/TurnHandles.h"

#include <cmath>

#include "fixtures/FixtureCellPositions.h"
#include "model/geometry/AimGeometry.h"
#include "store/ShowStore.h"

namespace lumora::TurnHandles {

namespace {

// A vector of almost no length has no direction, and dividing by it would give useless numbers.
Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
    const double l = v.length();
    return l <= 1e-9 ? fallback : v / l;
}

// Points per metre at p, taken from the longest probe so that a direction seen end-on does not
// shrink the scale to nothing.
double screenScale(const StageCamera& camera, const Vec3& p, std::initializer_list<Vec3> probes) {
    double m = 0;
    for (const Vec3& v : probes) m = std::max(m, screenLength(camera, p, v));
    return m;
}

double distanceBetween(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

bool rollsAsBar(const PatchedFixture& f, const FixtureProfile* profile) {
    return profile && !f.practical && !f.houseStyle && !f.liesFlat.value_or(false) && profile->highestCell(f.mode) >= 2 &&
           !profile->physical.shape;
}

void fixtureKnobs(const ShowStore& store, const StageCamera& camera, const Context& context, const PatchedFixture& f,
                  std::vector<TurnHandle>& out) {
    const FixtureProfile* profile = store.profile(f);
    if (!profile) return;
    const StageCamera::Mode mode = camera.mode();
    const Vec3 d0 = unitOr(beamDirection(f, f.restPan, f.restTilt), {0, -1, 0});
    // out already holds the knobs of other fixtures; the clearance test further down looks only at
    // those from here on.
    const size_t first = out.size();
    const auto knob = [&](const Vec3& at, TurnHandle::Kind kind, std::optional<double> upDown = std::nullopt) {
        out.push_back({TurnHandle::Owner::fixture, f.id, f.position, at, kind, upDown});
    };
    if (mode != StageCamera::Mode::top && rollsAsBar(f, profile)) {
        const double psi = f.yaw * M_PI / 180;
        const Vec3 facing{std::sin(psi), 0, std::cos(psi)};
        Vec3 length{std::cos(psi), 0, -std::sin(psi)};
        if (f.roll != 0) length = length.rotated(facing, -f.roll * M_PI / 180);
        // At yaw 0 and roll 0, facing is (0, 0, 1) and length (1, 0, 0), so n is (0, 1, 0) and the
        // knob stands above the bar. If the light has neither pan nor tilt and its beam goes that
        // way too, the knob moves to the opposite side.
        Vec3 n = unitOr(facing.cross(length), {0, -1, 0});
        if (profile->physical.panRange <= 0 && profile->physical.tiltRange <= 0 && d0.dot(n) > 0.05) n = -n;
        if (const auto k = knobPoint(camera, f.position, n, 40)) knob(*k, TurnHandle::Kind::roll);
    }
    if (mode != StageCamera::Mode::top && store.isFixedLight(f)) {
        const bool tipping = context.tipping == f.id;
        // Gives nothing when the beam points nearly at the camera and the knob would show less
        // than 27.9 of its 62 points away. It is also skipped while this fixture is being tipped;
        // the knob then sits below the body, shifted by tipFollow.
        const auto along = tipping ? std::nullopt : knobPoint(camera, f.position, d0, 62);
        if (along) {
            knob(*along, TurnHandle::Kind::tilt);
        } else if (const auto k = knobBelow(camera, f.position, 44 + (tipping ? context.tipFollow : 0))) {
            const Vec3 d = beamDirection(f, f.restPan, f.restTilt);
            const Vec3 h = restHeading(f);
            // The beam's angle from straight up towards its heading, plus a quarter turn, so q is
            // the way the beam moves as that angle grows. A level beam gives an angle of 90
            // degrees and a of 180, so q points down; with the camera's up at (0, 1, 0) the knob
            // gets 0.5.
            const double a = std::atan2(h.dot(d), d.y) + M_PI / 2;
            const Vec3 q = h * std::sin(a) + Vec3{0, std::cos(a), 0};
            knob(*k, TurnHandle::Kind::tilt, q.dot(cameraUp(camera)) > 0 ? -0.5 : 0.5);
        }
    }
    if (mode == StageCamera::Mode::front) return;
    const int cells = profile->highestCell(f.mode);
    if (cells >= 2 && !profile->physical.shape && !profile->physical.columns) {
        const std::vector<Vec3> q = cellPositions(f, cells, profile->physical);
        if (!q.empty()) {
            const Vec3 span = q.back() - q.front();
            const double len = std::hypot(span.x, span.z);
            // A bar that is too short, or rises more than it runs, has no useful level direction
            // and goes on to the single knob placed by the beam.
            if (len > 0.05 && len > std::abs(span.y)) {
                const Vec3 u = Vec3{span.x, 0, span.z} / len;
                const int leds = profile->physical.ledsPerCell.value_or(0);
                const double g = leds <= 1 ? 0.24 * cells : 0.12 * leds * cells;
                // Four cells of one LED give g 0.96, raised to 1.6, and a reach of 28.4 points;
                // twelve give 2.88 and 39.92.
                const double r = std::max(g, 1.6) * 9 + 14;
                for (const Vec3& dir : {u, -u})
                    if (const auto k = knobBeyond(camera, f.position, dir, len / 2, r, 24)) knob(*k, TurnHandle::Kind::turn);
                return;
            }
        }
    }
    const Vec3 d = beamDirection(f, f.restPan, f.restTilt);
    const double psi = f.yaw * M_PI / 180;
    // A beam close to vertical has no steady heading, so the yaw decides: (0.1, -0.99, 0) at yaw 0
    // gives (0, 0, 1).
    const Vec3 flat = std::hypot(d.x, d.z) >= 0.2 ? Vec3{d.x, 0, d.z} : Vec3{std::sin(psi), 0, std::cos(psi)};
    const Vec3 e = unitOr(flat, {0, -1, 0});
    std::vector<QPointF> taken;
    for (size_t i = first; i < out.size(); ++i)
        if (const auto p = camera.project(out[i].knob)) taken.push_back(*p);
    // Ahead of the beam is tried first, then behind. If both lie within 18 points of this
    // fixture's other knobs, it gets no turn knob.
    for (const Vec3& v : {e, -e}) {
        const auto k = knobBeyond(camera, f.position, v, 0, 28, 24);
        if (!k) continue;
        const auto kp = camera.project(*k);
        if (!kp) continue;
        bool clear = true;
        for (QPointF t : taken) clear = clear && distanceBetween(*kp, t) >= 18;
        if (!clear) continue;
        knob(*k, TurnHandle::Kind::turn);
        return;
    }
}

void trussKnobs(const ShowStore& store, const StageCamera& camera, std::vector<TurnHandle>& out) {
    const Truss* t = store.truss(store.pickedTruss());
    if (!t) return;
    const Vec3 span = t->end - t->start;
    const double len = span.length();
    // 0.866 is the sine of 60 degrees; a steeper truss gets no knobs.
    if (len <= 1e-9 || std::abs(span.y) / len > 0.866) return;
    Vec3 a = span / len;
    // Makes the larger level part positive, so the knobs come in the same order whichever end is
    // the start: (0.6, 0, -0.8) becomes (-0.6, 0, 0.8).
    const double lead = std::abs(a.x) >= std::abs(a.z) ? a.x : a.z;
    if (lead < 0) a = -a;
    const Vec3 e = unitOr({a.x, 0, a.z}, {0, -1, 0});
    const Vec3 c = t->start + span / 2;
    for (const Vec3& dir : {e, -e})
        if (const auto k = knobBeyond(camera, c, dir, len / 2, 0, 24))
            out.push_back({TurnHandle::Owner::truss, t->id, c, *k, TurnHandle::Kind::turn, std::nullopt});
}

}  // namespace

// Returns 0 when either point does not project, which callers treat as too short to measure.
double screenLength(const StageCamera& camera, const Vec3& p, const Vec3& v) {
    const auto a = camera.project(p), b = camera.project(p + v);
    return a && b ? distanceBetween(*a, *b) : 0;
}

Vec3 cameraUp(const StageCamera& camera) {
    // The top view shows -z as up on the screen.
    return camera.mode() == StageCamera::Mode::top ? Vec3{0, 0, -1} : camera.basis().up;
}

std::optional<Vec3> knobPoint(const StageCamera& camera, const Vec3& p, const Vec3& v, double points) {
    const auto pp = camera.project(p);
    if (!pp) return std::nullopt;
    const double m = screenScale(camera, p, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    if (m <= 1) return std::nullopt;
    // At 40 points a metre, 62 points are 1.55 m.
    const Vec3 k = p + v * (points / m);
    const auto kp = camera.project(k);
    if (!kp || distanceBetween(*kp, *pp) < 0.45 * points) return std::nullopt;
    return k;
}

std::optional<Vec3> knobBelow(const StageCamera& camera, const Vec3& p, double points) {
    const auto pp = camera.project(p);
    if (!pp) return std::nullopt;
    const Vec3 u = cameraUp(camera);
    const auto below = camera.project(p - u);
    if (!below) return std::nullopt;
    // Measured along the same axis the knob is moved on, so no separate test for foreshortening is
    // needed.
    const double rho = distanceBetween(*below, *pp);
    if (rho <= 1) return std::nullopt;
    return p - u * (points / rho);
}

std::optional<Vec3> knobBeyond(const StageCamera& camera, const Vec3& p, const Vec3& v, double half, double reach,
                               double foreshortenedReach) {
    if (!camera.project(p)) return std::nullopt;
    const double m = screenScale(camera, p, {v, {1, 0, 0}, {0, 0, 1}});
    if (m <= 1) return std::nullopt;
    Vec3 w = v;
    double b = reach;
    if (screenLength(camera, p, v) < 0.35) {
        // A direction seen end-on would put the knob over the body, so it goes a quarter turn
        // aside on the level.
        w = {-v.z, 0, v.x};
        b = foreshortenedReach;
    }
    // Points become metres only where one metre along w can be measured on screen; elsewhere the
    // knob would land at a distance that means nothing, so there is none.
    const double d = screenLength(camera, p, w);
    if (b > 0 && d <= 1) return std::nullopt;
    // At least 30 points past the half length, or further if the reach asks for it. With 60 points
    // a metre both ways, half 1 and reach 28.4, that is the larger of 1.5 and 0.47 m. A reach of
    // 0, as for a truss, leaves d unused.
    const double s = std::max(30 / m + half, b > 0 ? b / d : 0.0);
    return p + w * s;
}

std::vector<TurnHandle> of(const ShowStore& store, const StageCamera& camera, const Context& context) {
    std::vector<TurnHandle> out;
    if (!context.shown) return out;
    const std::vector<PatchedFixture> selected = store.selectedFixtures();
    // With more than 11 fixtures selected none of them gets knobs, and a picked truss may show its
    // own instead.
    if (!selected.empty() && selected.size() <= 11) {
        for (const PatchedFixture& f : selected) fixtureKnobs(store, camera, context, f, out);
    } else if (camera.mode() != StageCamera::Mode::front) {
        trussKnobs(store, camera, out);
    }
    return out;
}

}  // namespace lumora::TurnHandles
