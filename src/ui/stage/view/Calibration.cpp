/*
 * Searches by trial for the yaw, the pan and tilt inversions and, with three or more samples, the
 * position that bring a fixture's beam closest to its marks. solve picks the positions to test,
 * fit runs through yaws and inversions at one position, and trialError scores a single combination
 * as an angle. The facing functions serve a coarser check, by eye, of which way pan runs. No
 * result is kept between calls.
 */
#include "ui/stage/view/Calibration.h"

#include <cmath>

#include "model/geometry/AimGeometry.h"

namespace lumora::Calibration {

namespace {

// fmod keeps the sign of its argument, so negative angles need lifting: 450 gives 90, and −90
// gives 270.
double positiveRemainder(double a) {
    double r = std::fmod(a, 360);
    if (r < 0) r += 360;
    if (r < 0) r += 360;
    return r;
}

// A null pointer means the caller cannot cancel. Relaxed order is enough because the flag guards
// no other data.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

}  // namespace

double angle(Facing facing) {
    switch (facing) {
    case Facing::audience: return 0;
    case Facing::stageLeft: return 90;
    case Facing::upstage: return 180;
    case Facing::stageRight: return 270;
    }
    return 0;
}

QString rawValue(Facing facing) {
    switch (facing) {
    case Facing::audience: return QStringLiteral("audience");
    case Facing::stageLeft: return QStringLiteral("stageLeft");
    case Facing::upstage: return QStringLiteral("upstage");
    case Facing::stageRight: return QStringLiteral("stageRight");
    }
    return {};
}

const std::vector<Facing>& facings() {
    static const std::vector<Facing> all{Facing::audience, Facing::stageLeft, Facing::upstage, Facing::stageRight};
    return all;
}

Facing nearest(double planAngle) {
    const double a = positiveRemainder(planAngle);
    Facing best = Facing::audience;
    double bestDistance = 1e300;
    for (Facing f : facings()) {
        const double d = std::abs(angle(f) - a);
        // Measured round the circle: 350° is 350 from audience one way but only 10 the other, so
        // audience wins. On a tie the earlier entry of facings() stays, so 45° gives audience.
        const double circular = std::min(d, 360 - d);
        if (circular < bestDistance) {
            best = f;
            bestDistance = circular;
        }
    }
    return best;
}

std::optional<bool> panInverted(Facing seen, double yaw, double turn) {
    // e is what would be seen if pan runs the right way, f if it runs backwards. With yaw 0 and a
    // turn of 90, e is stageLeft and f is stageRight.
    const Facing e = nearest(yaw + turn), f = nearest(yaw - turn);
    // Both directions can end at the same facing, as at yaw 0 with a turn of 180; a match then
    // counts as not inverted.
    if (e == f) return seen == e ? std::optional(false) : std::nullopt;
    if (seen == e) return false;
    if (seen == f) return true;
    return std::nullopt;
}

std::vector<Mark> marks(const Stage& stage) {
    // The origin is the stage's centre and z grows downstage: a depth of 8 puts the downstage
    // marks at z = 3.5 and the upstage one at −3.
    const double w = stage.width, d = stage.depth;
    return {{QStringLiteral("Center stage"), {0, 0, 0}},
            {QStringLiteral("Downstage center"), {0, 0, d / 2 - 0.5}},
            {QStringLiteral("Downstage, stage left"), {w / 3, 0, d / 2 - 0.5}},
            {QStringLiteral("Downstage, stage right"), {-w / 3, 0, d / 2 - 0.5}},
            {QStringLiteral("Upstage center"), {0, 0, 1 - d / 2}}};
}

double trialError(const std::vector<Sample>& samples, const PatchedFixture& fixture, double yaw, bool invertPan,
                  bool invertTilt, const Vec3& position) {
    // A copy takes the trial yaw and position, so the caller's fixture stays as it is; the trial
    // inversions are applied by negating the sample's angles.
    PatchedFixture trial = fixture;
    trial.yaw = yaw;
    trial.position = position;
    double sum = 0;
    for (const Sample& s : samples) {
        const Vec3 d = beamDirection(trial, invertPan ? -s.pan : s.pan, invertTilt ? -s.tilt : s.tilt);
        Vec3 v = s.target - position;
        const double l = v.length();
        // A target at the fixture itself gives no direction, so straight down stands in for a
        // division by zero.
        v = l <= 1e-9 ? Vec3{0, -1, 0} : v / l;
        // Rounding can push the dot product of two unit vectors just past 1, where acos would give
        // NaN.
        const double miss = std::acos(std::clamp(d.dot(v), -1.0, 1.0)) * 180 / M_PI;
        sum += miss * miss;
    }
    // Needs at least one sample, or this is 0/0. Misses of 3° and 4° give √12.5, about 3.5°.
    return std::sqrt(sum / double(samples.size()));
}

std::optional<Result> fit(const std::vector<Sample>& samples, const PatchedFixture& fixture, bool quick,
                          const Vec3& position) {
    // Coarse and fine yaw steps in degrees: 5 then 1 for a quick fit, 1 then 0.1 for a full one.
    const double s1 = quick ? 5 : 1, s2 = quick ? 1 : 0.1;
    std::optional<Result> best;
    for (bool p : {false, true}) {
        for (bool t : {fixture.invertTilt, !fixture.invertTilt}) {
            for (int k = 0; k * s1 < 360; ++k) {
                const double y = k * s1;
                const double e = trialError(samples, fixture, y, p, t, position);
                // Errors within 1e-6 count as equal, and then the patched tilt inversion replaces
                // a flipped one, even if it is tried later.
                const bool better = !best || e < best->errorDegrees - 1e-6 ||
                                    (std::abs(e - best->errorDegrees) <= 1e-6 && t == fixture.invertTilt &&
                                     best->invertTilt != fixture.invertTilt);
                if (better) best = Result{y, p, t, position, e};
            }
        }
    }
    if (!best) return best;
    // The fine pass covers one coarse step either side of the winner, 21 yaws in a full fit. Start
    // and inversions are copied first because best changes inside the loop.
    const double start = best->yaw - s1;
    const int steps = int(std::round(2 * s1 / s2));
    const bool p = best->invertPan, t = best->invertTilt;
    for (int k = 0; k <= steps; ++k) {
        const double y = positiveRemainder(start + k * s2);
        const double e = trialError(samples, fixture, y, p, t, position);
        if (e < best->errorDegrees - 1e-6) best = Result{y, p, t, position, e};
    }
    return best;
}

std::optional<Result> solve(const std::vector<Sample>& samples, const PatchedFixture& fixture,
                            const std::atomic<bool>* cancel) {
    if (samples.size() < 2) return std::nullopt;
    std::optional<Result> best = fit(samples, fixture, false, fixture.position);
    if (!best || samples.size() == 2) return best;
    Vec3 centre = fixture.position;
    // The first pass looks up to 1 away in steps of 0.25, the second up to 0.25 round the first's
    // winner in steps of 0.05.
    for (const auto& [range, step] : {std::pair{1.0, 0.25}, std::pair{0.25, 0.05}}) {
        const double yRange = std::min(range, 0.6);
        // Height is searched over at most ±0.6, which gives five heights in the first pass. The
        // 1e-9 keeps a quotient just under a whole number from losing its last step.
        const int n = int(std::round(2 * range / step)), ny = int(std::floor(2 * yRange / step + 1e-9));
        for (int i = 0; i <= n; ++i) {
            // Checked once per x step, so a stop waits for the fits of one slice, and the best so
            // far is dropped.
            if (cancelled(cancel)) return std::nullopt;
            for (int j = 0; j <= n; ++j) {
                for (int k = 0; k <= ny; ++k) {
                    const Vec3 c = centre + Vec3{-range + i * step, -yRange + k * step, -range + j * step};
                    if (!(c.y > 0.2)) continue;
                    const std::optional<Result> r = fit(samples, fixture, true, c);
                    if (r && r->errorDegrees < best->errorDegrees) best = r;
                }
            }
        }
        // Quick fits end at 1° steps, so the winning position is fitted again in full before the
        // next pass centres on it.
        if (const std::optional<Result> refined = fit(samples, fixture, false, best->position)) best = refined;
        centre = best->position;
    }
    return best;
}

}  // namespace lumora::Calibration
