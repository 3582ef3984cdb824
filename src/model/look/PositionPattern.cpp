/*
 * Computes the paths of position animations and finds the phase at which a path passes closest to
 * a given position. Curved paths come straight from sines and cosines, while the cornered ones
 * walk along outlines prepared by `makeOutline`. `patternPoint` gives coordinates in the unit
 * range, and `distance` places them in a fixture's box before comparing. `nearestPhase` builds on
 * that with a coarse scan of the whole path followed by a fine search round the chosen sample.
 */
#include "model/look/PositionPattern.h"

#include <cmath>
#include <numbers>

#include "model/geometry/PanTiltBox.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;


// A closed outline through fixed corners, travelled at constant speed.
struct Outline {
    std::array<PatternPoint, 5> corners{};
    std::array<double, 6> fractions{};  // where each corner is reached, 0 first and 1 last
    int count = 0;
};

// Takes at most five corners, which must differ in both x and y, or the scaling divides by zero.
// Scaling comes before measuring, so that speed is constant along the scaled shape.
Outline makeOutline(std::initializer_list<PatternPoint> raw) {
    Outline o;
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const auto& c : raw) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // Stretches the shape to fill -1 to 1 on both axes. The star's raw y runs from about -0.809 to
    // 1, so its side points at 0.309 move to about 0.236.
    for (const auto& c : raw)
        o.corners[size_t(o.count++)] = {(c.x - minX) * 2 / (maxX - minX) - 1, (c.y - minY) * 2 / (maxY - minY) - 1};
    double lengths[5] = {};
    double total = 0;
    for (int i = 0; i < o.count; ++i) {
        const PatternPoint& a = o.corners[size_t(i)];
        const PatternPoint& b = o.corners[size_t((i + 1) % o.count)];
        lengths[i] = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        total += lengths[i];
    }
    // Turns edge lengths into arrival phases. The square has four edges of length 2, so its
    // corners are reached at 0, 0.25, 0.5 and 0.75.
    double run = 0;
    for (int i = 0; i < o.count; ++i) {
        o.fractions[size_t(i)] = run / total;
        run += lengths[i];
    }
    // Set to exactly 1 rather than summed, so rounding cannot leave a gap after the last edge;
    // `outlinePoint` reads this slot as the end of that edge.
    o.fractions[size_t(o.count)] = 1;
    return o;
}

// Built once, on first use, and shared by every thread afterwards.
const Outline& outline(PositionPattern p) {
    static const Outline square = makeOutline({{-1, 1}, {1, 1}, {1, -1}, {-1, -1}});
    static const Outline triangle = makeOutline({{0, 1}, {1, -1}, {-1, -1}});
    static const Outline diamond = makeOutline({{0, 1}, {1, 0}, {0, -1}, {-1, 0}});
    static const Outline star = [] {
        auto corner = [](int k) {
            // Steps of 144 degrees pass over one of the five points each time, so joining the
            // corners in order draws the crossing lines of a star.
            const double a = 144.0 * k * std::numbers::pi / 180;
            return PatternPoint{std::sin(a), std::cos(a)};
        };
        return makeOutline({corner(0), corner(1), corner(2), corner(3), corner(4)});
    }();
    switch (p) {
    case PositionPattern::square: return square;
    case PositionPattern::triangle: return triangle;
    case PositionPattern::diamond: return diamond;
    default: return star;
    }
}

// Expects `p` from 0 to below 1. It finds the last corner reached by then and goes on in a
// straight line: on the square, 0.375 lies halfway between corners 1 and 2, giving (1, 0).
PatternPoint outlinePoint(const Outline& o, double p) {
    int i = 0;
    for (int k = 1; k < o.count; ++k)
        if (o.fractions[size_t(k)] <= p) i = k;
    const double span = o.fractions[size_t(i + 1)] - o.fractions[size_t(i)];
    const double u = span > 0 ? (p - o.fractions[size_t(i)]) / span : 0;
    const PatternPoint& a = o.corners[size_t(i)];
    const PatternPoint& b = o.corners[size_t((i + 1) % o.count)];
    return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
}

// Measured after placing in the box, so the result is in pan and tilt units and the box's
// proportions count.
double distance(PositionPattern p, const PanTiltBox& box, const PanTilt& target, double phase) {
    const PatternPoint pt = patternPoint(p, phase);
    const PanTilt placed = box.place(pt.x, pt.y);
    const double dp = placed.pan - target.pan, dt = placed.tilt - target.tilt;
    return std::sqrt(dp * dp + dt * dt);
}

}  // namespace

QString label(PositionPattern p) {
    switch (p) {
    case PositionPattern::circle: return QStringLiteral("Circle");
    case PositionPattern::square: return QStringLiteral("Square");
    case PositionPattern::triangle: return QStringLiteral("Triangle");
    case PositionPattern::diamond: return QStringLiteral("Diamond");
    case PositionPattern::star: return QStringLiteral("Star");
    case PositionPattern::figureEight: return QStringLiteral("Figure eight");
    case PositionPattern::ballyhoo: return QStringLiteral("Ballyhoo");
    case PositionPattern::sineWave: return QStringLiteral("Sine wave");
    case PositionPattern::spiral: return QStringLiteral("Spiral");
    case PositionPattern::panSweep: return QStringLiteral("Pan sweep");
    case PositionPattern::tiltSweep: return QStringLiteral("Tilt sweep");
    }
    // Reached only by a value outside the enum; leaving out a `default` lets compilers warn when a
    // new pattern has no case.
    return {};
}

QString summary(PositionPattern p) {
    switch (p) {
    case PositionPattern::circle: return QStringLiteral("round the box, clockwise");
    case PositionPattern::square: return QStringLiteral("corner to corner round the box's edge");
    case PositionPattern::triangle: return QStringLiteral("point at the top, flat along the bottom");
    case PositionPattern::diamond: return QStringLiteral("the middle of each side in turn");
    case PositionPattern::star: return QStringLiteral("a five-pointed star, drawn in one line");
    case PositionPattern::figureEight: return QStringLiteral("a figure eight on its side, crossing in the middle");
    case PositionPattern::ballyhoo: return QStringLiteral("big crisscross sweeps over the whole box");
    case PositionPattern::sineWave: return QStringLiteral("a wave across the box and back along it");
    case PositionPattern::spiral: return QStringLiteral("spirals in to the middle and back out");
    case PositionPattern::panSweep: return QStringLiteral("side to side, tilt held in the middle");
    case PositionPattern::tiltSweep: return QStringLiteral("up and down, pan held in the middle");
    }
    return {};
}

PatternPoint patternPoint(PositionPattern pattern, double phase) {
    const double p = num::fraction(phase);
    const double a = twoPi * p;
    switch (pattern) {
    case PositionPattern::circle: return {std::sin(a), std::cos(a)};
    case PositionPattern::figureEight: return {std::sin(a), std::sin(2 * a)};
    case PositionPattern::ballyhoo: return {std::sin(3 * a), std::sin(2 * a)};
    // As x is -cos(a), y depends on x alone, so the second half of the turn retraces the first
    // backwards.
    case PositionPattern::sineWave: return {-std::cos(a), std::sin((1 - std::cos(a)) * 4.71238898038469)};
    case PositionPattern::spiral: {
        // The radius goes from 1 at phase 0 down to 0.15 at phase 0.5 and back, while the angle
        // makes three full turns.
        const double r = (0.5 * std::cos(a) + 0.5) * 0.85 + 0.15;
        return {r * std::sin(3 * a), r * std::cos(3 * a)};
    }
    case PositionPattern::panSweep: return {std::sin(a), 0};
    case PositionPattern::tiltSweep: return {0, std::sin(a)};
    case PositionPattern::square:
    case PositionPattern::triangle:
    case PositionPattern::diamond:
    case PositionPattern::star: return outlinePoint(outline(pattern), p);
    }
    return {};
}

double nearestPhase(PositionPattern p, const PanTiltBox& box, const PanTilt& target, std::optional<double> hint) {
    constexpr int samples = 720;
    std::array<double, samples> d{};
    int best = 0;
    for (int j = 0; j < samples; ++j) {
        d[size_t(j)] = distance(p, box, target, double(j) / samples);
        // The strict comparison keeps the earliest sample on a tie, for example when a path
        // crosses itself or the target is equally far from several points.
        if (d[size_t(j)] < d[size_t(best)]) best = j;
    }
    const double tolerance = d[size_t(best)] + 0.5;

    int chosen = best;
    if (hint) {
        const double h = *hint;
        // A hint that is already near enough is returned unrefined, so the fixture needs no shift
        // at all.
        if (distance(p, box, target, h) <= tolerance) return num::fraction(h);
        double closest = INFINITY;
        bool found = false;
        for (int j = 0; j < samples; ++j) {
            if (!(d[size_t(j)] <= tolerance)) continue;
            // Distance round the circle: a sample at 0.975 and a hint at 0.025 give 0.95 one way,
            // so 0.05 is used.
            const double q = num::fraction(double(j) / samples - h);
            const double around = std::min(q, 1 - q);
            if (!found || around < closest) {
                chosen = j, closest = around, found = true;
            }
        }
    }

    // Golden-section search between the neighbouring samples. For sample 0 the lower bound is
    // negative, which `patternPoint` wraps.
    constexpr double g = 0.6180339887498949;
    double lo = double(chosen - 1) / samples, hi = double(chosen + 1) / samples;
    double c = hi - g * (hi - lo), e = lo + g * (hi - lo);
    double fc = distance(p, box, target, c), fe = distance(p, box, target, e);
    for (int step = 0; step < 40; ++step) {
        if (fc < fe) {
            // The old `c` lies just where the new `e` belongs, so one distance is reused and each
            // step measures a single new point. `e` must be set before `c` is overwritten.
            hi = e, e = c, fe = fc;
            c = hi - g * (hi - lo);
            fc = distance(p, box, target, c);
        } else {
            lo = c, c = e, fc = fe;
            e = lo + g * (hi - lo);
            fe = distance(p, box, target, e);
        }
    }
    const double m = (lo + hi) / 2;
    // The refined phase counts only if it is no worse than the sample, as the interval may hold
    // more than one dip.
    return distance(p, box, target, m) <= d[size_t(chosen)] ? num::fraction(m) : double(chosen) / samples;
}

QJsonValue toJson(PositionPattern p) { return json::enumToJson(p, positionPatternNames); }

PositionPattern positionPatternFromJson(const QJsonValue& v) {
    return json::enumFromJsonOr(v, positionPatternNames, PositionPattern::circle);
}

}  // namespace lumora
