/*
 * Rounds plan points to angle steps, a grid and a mirror line, and keeps the choices behind that
 * in the settings store. Stored values are read through the small helpers at the top, which put a
 * default in place of a missing or unusable one, so the live settings object and the plain
 * snapshot read alike. snapCorner works from such a snapshot and does not touch the store. The
 * rest words the steps, axis titles and help texts for display.
 */
#include "ui/stage/view/DrawingAids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/show/SettingsStore.h"
#include "ui/stage/view/StageNumbers.h"

namespace lumora {

namespace {

// These strings are the names the values are stored under, so a changed string loses what users
// have saved. The grid step has a key for each unit system, so switching units brings back the
// step chosen there.
constexpr char kSnapAngle[] = "drawingSnapAngle";
constexpr char kAngleStep[] = "drawingAngleStep";
constexpr char kSnapGrid[] = "drawingSnapGrid";
constexpr char kGridMetric[] = "drawingGridMetric";
constexpr char kGridImperial[] = "drawingGridImperial";
constexpr char kMirror[] = "drawingMirror";
constexpr char kMirrorAxis[] = "drawingMirrorAxis";

bool flagAt(const SettingsStore& s, const char* key) {
    const QVariant v = s.value(QLatin1String(key));
    return v.isValid() && v.toBool();
}

// Text converts too, and Qt reads "nan" and "inf" as numbers, hence the finite check on top of
// `ok`.
std::optional<double> storedNumber(const SettingsStore& s, const char* key) {
    const QVariant v = s.value(QLatin1String(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!v.isValid() || !ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Zero and negative steps fall back to 15, since candidateFrom divides by the step.
double storedAngleStep(const SettingsStore& s) {
    const auto v = storedNumber(s, kAngleStep);
    return v && *v > 0 ? *v : 15;
}

// Both steps are in metres: the imperial default 0.3048 is one foot. The 1e-6 floor is the one
// snapCorner and gridChoices use.
double storedGridStep(const SettingsStore& s, bool imperial) {
    const auto v = storedNumber(s, imperial ? kGridImperial : kGridMetric);
    if (v && *v > 1e-6) return *v;
    return imperial ? 0.3048 : 0.5;
}

// Any text but "acrossStage", or none, means the center line. The word must match what rawValue
// writes.
MirrorLine::Axis storedAxis(const SettingsStore& s) {
    return s.value(QLatin1String(kMirrorAxis)).toString() == QLatin1String("acrossStage") ? MirrorLine::Axis::acrossStage
                                                                                          : MirrorLine::Axis::centerLine;
}

// Halves away from zero, and never −0.
double roundWhole(double v) {
    const double r = std::round(v);
    return r == 0 ? 0 : r;
}

// The nearest multiple of `step` counted from 0: 1.3 at step 0.5 is 2.6 steps, rounded to 3,
// giving 1.5. The step must not be zero.
double roundToStep(double v, double step) {
    const double r = roundWhole(v / step) * step;
    return r == 0 ? 0 : r;
}

// Sines and cosines leave results such as 2.9999999999999996; within 1e-9 of a whole number they
// become that number.
double cleanValue(double v) {
    const double whole = std::round(v);
    if (std::abs(v - whole) <= 1e-9) return whole == 0 ? 0 : whole;
    if (std::abs(v) < 1e-12) return 0;
    return v;
}

double distanceOf(const PlanPoint& a, const PlanPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Turns the ray from neighbour `n` to the nearest angle step and drops `p` squarely onto it. The
// grid step rounds the length along the ray, not the coordinates. From (0, 0) to (2, 0.3) at 15°
// the angle 8.5° becomes 15° and the length 2.01; a 0.5 grid makes that 2, so the corner lands
// near (1.932, 0.518). A length under half a grid step rounds to 0 and gives `n` itself.
PlanPoint candidateFrom(const PlanPoint& n, const PlanPoint& p, double angleStep, std::optional<double> lengthStep) {
    const double dx = p.x - n.x, dy = p.y - n.y;
    // A point on its neighbour has no direction to snap, so it is kept.
    if (std::hypot(dx, dy) <= 1e-9) return p;
    const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
    const double snapped = roundWhole(a / angleStep) * angleStep * std::numbers::pi / 180;
    const double cx = std::cos(snapped), cy = std::sin(snapped);
    double length = dx * cx + dy * cy;
    if (lengthStep) length = roundToStep(length, *lengthStep);
    return cleanPlanValue({n.x + length * cx, n.y + length * cy});
}

}  // namespace

// The center line is x = offset, the other axis y = offset. Within the tolerance the side is 0,
// but the distance keeps its signed value, which snapCorner reads.
MirrorSide mirrorSide(const MirrorLine& line, const PlanPoint& p, double tolerance) {
    const double v = (line.axis == MirrorLine::Axis::centerLine ? p.x : p.y) - line.offset;
    if (std::abs(v) <= tolerance) return {0, v};
    return {v > 0 ? 1 : -1, v};
}

QString rawValue(MirrorLine::Axis axis) {
    return axis == MirrorLine::Axis::acrossStage ? QStringLiteral("acrossStage") : QStringLiteral("centerLine");
}

DrawingSettings DrawingSettings::load(const SettingsStore& s, bool imperial) {
    DrawingSettings d;
    d.snapsAngle = flagAt(s, kSnapAngle);
    d.angleStep = storedAngleStep(s);
    d.snapsGrid = flagAt(s, kSnapGrid);
    d.gridStep = storedGridStep(s, imperial);
    d.mirrors = flagAt(s, kMirror);
    // Offset 0 puts the line through the plan's origin; just the axis is stored.
    d.line = {storedAxis(s), 0};
    return d;
}

bool DrawingAidsSettings::snapsAngle() const { return flagAt(settings, kSnapAngle); }
void DrawingAidsSettings::setSnapsAngle(bool on) { settings.setValue(kSnapAngle, on); }
double DrawingAidsSettings::angleStep() const { return storedAngleStep(settings); }
// Stored as given; the check is made on reading, so a stored 0 reads back as 15.
void DrawingAidsSettings::setAngleStep(double degrees) { settings.setValue(kAngleStep, degrees); }
bool DrawingAidsSettings::snapsGrid() const { return flagAt(settings, kSnapGrid); }
void DrawingAidsSettings::setSnapsGrid(bool on) { settings.setValue(kSnapGrid, on); }
bool DrawingAidsSettings::mirrors() const { return flagAt(settings, kMirror); }
void DrawingAidsSettings::setMirrors(bool on) { settings.setValue(kMirror, on); }
MirrorLine::Axis DrawingAidsSettings::mirrorAxis() const { return storedAxis(settings); }
void DrawingAidsSettings::setMirrorAxis(MirrorLine::Axis axis) { settings.setValue(kMirrorAxis, rawValue(axis)); }
LengthUnit DrawingAidsSettings::units() const { return currentLengthUnit(settings); }
double DrawingAidsSettings::gridStep() const { return storedGridStep(settings, units() == LengthUnit::imperial); }

void DrawingAidsSettings::setGridStep(double metres) {
    // The value stays in metres under either key.
    settings.setValue(units() == LengthUnit::imperial ? kGridImperial : kGridMetric, metres);
}

DrawingSettings DrawingAidsSettings::aids() const {
    // The result is a copy: a later change of unit or setting does not reach it.
    return DrawingSettings::load(settings, units() == LengthUnit::imperial);
}

PlanPoint cleanPlanValue(const PlanPoint& p) { return {cleanValue(p.x), cleanValue(p.y)}; }

// Angles run from 0 to 360 with y negated. Points within 1e-6 of each other have no direction and
// fail, as does a NaN step.
bool isOnAngleStep(const PlanPoint& a, const PlanPoint& b, double step) {
    if (distanceOf(a, b) <= 1e-6 || !(step > 0)) return false;
    double angle = std::atan2(-(b.y - a.y), b.x - a.x) * 180 / std::numbers::pi;
    if (angle < 0) angle += 360;
    // A hair below a full turn counts as 0, which matters when the step does not divide 360: at
    // 50°, 359.9999999999 would be 7.2 steps, though the edge lies at 0.
    if (angle >= 359.999999999) angle = 0;
    const double steps = angle / step;
    return std::abs(steps - std::round(steps)) <= 1e-6;
}

// Angle snapping comes first, the plain grid stands in when no angle applies, and the mirror line
// is tried last, on the snapped point, so it has the final say. `t` limits both how far an
// intersection may lie from `p` and how near the mirror line must be.
PlanPoint snapCorner(const PlanPoint& p, const std::optional<PlanPoint>& previous, const std::optional<PlanPoint>& next,
                     const DrawingSettings& aids, double t, bool force45) {
    std::optional<double> angleStep;
    // Shift replaces the chosen step, and works with angle snapping off.
    if (force45) angleStep = 45;
    else if (aids.snapsAngle && aids.angleStep > 0) angleStep = aids.angleStep;
    std::optional<double> lengthStep;
    if (aids.snapsGrid && aids.gridStep > 1e-6) lengthStep = aids.gridStep;

    PlanPoint out = p;
    if (angleStep && (previous || next)) {
        const std::optional<PlanPoint> fromPrev =
            previous ? std::optional(candidateFrom(*previous, p, *angleStep, lengthStep)) : std::nullopt;
        const std::optional<PlanPoint> fromNext =
            next ? std::optional(candidateFrom(*next, p, *angleStep, lengthStep)) : std::nullopt;
        if (fromPrev && fromNext) {
            // The vectors a and b run from each neighbour to its candidate. Their cross product is
            // near 0 when the rays are parallel or one has no length, and dividing by it would
            // then give a useless point.
            const double ax = fromPrev->x - previous->x, ay = fromPrev->y - previous->y;
            const double bx = fromNext->x - next->x, by = fromNext->y - next->y;
            const double cross = ax * by - ay * bx;
            const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
            const bool crossing = std::abs(cross) > (lengths >= 1 ? 1e-9 * lengths : 1e-9);
            std::optional<PlanPoint> meet;
            if (crossing) {
                // Solves previous + s·a = next + u·b for s. With neighbours (0, 0) and (4, 3), p =
                // (3.9, 0.1), 15° steps and no grid, a is (3.9, 0) and b is (0, −2.9), so s is
                // about 1.026 and the rays meet at (4, 0). That point is 0.14 from p and is taken
                // if t allows; it is not rounded to the grid.
                const double s = ((next->x - previous->x) * by - (next->y - previous->y) * bx) / cross;
                const PlanPoint m{previous->x + s * ax, previous->y + s * ay};
                if (distanceOf(m, p) <= t) meet = cleanPlanValue(m);
            }
            if (meet) out = *meet;
            else out = distanceOf(*fromNext, p) < distanceOf(*fromPrev, p) ? *fromNext : *fromPrev;
        } else {
            out = fromPrev ? *fromPrev : *fromNext;
        }
    } else if (lengthStep) {
        // Reached with angle snapping off or with no neighbour yet, as for a first corner.
        out = {roundToStep(p.x, *lengthStep), roundToStep(p.y, *lengthStep)};
    }

    // The coordinate across the line is set exactly to its offset and the other is rounded to the
    // grid, which may take an edge off its angle step.
    if (aids.mirrors && std::abs(mirrorSide(aids.line, out, t).distance) <= t) {
        if (aids.line.axis == MirrorLine::Axis::centerLine) {
            out.x = aids.line.offset;
            if (lengthStep) out.y = roundToStep(out.y, *lengthStep);
        } else {
            out.y = aids.line.offset;
            if (lengthStep) out.x = roundToStep(out.x, *lengthStep);
        }
    }
    return out;
}

QString gridStepLabel(double metres, LengthUnit units) {
    return units == LengthUnit::imperial ? feetAndInches(metres) : lengthNumber(metres, 2) + QStringLiteral(" m");
}

std::vector<GridChoice> gridChoices(double current, LengthUnit units) {
    const std::vector<double> usual = units == LengthUnit::imperial
                                          ? std::vector<double>{6 * 0.0254, 12 * 0.0254, 24 * 0.0254, 48 * 0.0254}
                                          : std::vector<double>{0.1, 0.25, 0.5, 1, 2};
    std::vector<double> steps = usual;
    // Compared with a tolerance because 12 * 0.0254 and a stored 0.3048 may differ in the last
    // bits.
    const bool listed = std::any_of(usual.begin(), usual.end(), [&](double s) { return std::abs(s - current) <= 1e-9; });
    // A metric step of 0.3 is sorted in between 0.25 and 0.5; one too small or not finite is left
    // out.
    if (!listed && std::isfinite(current) && current > 1e-6) {
        steps.push_back(current);
        std::sort(steps.begin(), steps.end());
    }
    std::vector<GridChoice> out;
    for (double s : steps) out.push_back({s, gridStepLabel(s, units)});
    return out;
}

const std::vector<double>& angleStepChoices() {
    static const std::vector<double> steps{5, 15, 30, 45, 90};
    return steps;
}

QString mirrorAxisTitle(MirrorLine::Axis axis) {
    return axis == MirrorLine::Axis::centerLine ? QStringLiteral("Left ↔ right (the center line)")
                                                : QStringLiteral("Front ↔ back (across center stage)");
}

QString gridHelp(double step, LengthUnit units) {
    const QString written = gridStepLabel(step, units);
    return QStringLiteral("Snap to Grid: corners and what's dragged land on a grid of ") + written +
           QStringLiteral(" through center stage");
}

// The 45° in the text must agree with the step snapCorner uses for `force45`.
QString angleHelp(double step) {
    return QStringLiteral("Snap to Angle: walls and edges go at ") + wholeNumberText(step) +
           QStringLiteral("° steps while drawn or dragged. Shift is 45° either way.");
}

// `drawingOutlines` chooses between the wording for corners and that for fixtures and trusses; the
// axis changes just the line's name.
QString mirrorHelp(MirrorLine::Axis axis, bool drawingOutlines) {
    const QString line = axis == MirrorLine::Axis::centerLine ? QStringLiteral("the center line")
                                                              : QStringLiteral("center stage, front to back");
    if (drawingOutlines)
        return QStringLiteral("Mirror: draw half, and the other half follows across ") + line +
               QStringLiteral(". A corner and its mirror image move together; one on the line stays on it. Turn it "
                              "off and each corner is its own again.");
    return QStringLiteral("Mirror: a fixture or truss dragged on one side moves its twin — the one at its mirror "
                          "image across ") +
           line + QStringLiteral(" — the same way on the other. One on the line slides along it. Turn it off and each "
                                 "moves alone.");
}

}  // namespace lumora
