/*
 * Works out what the mounting controls show for one or several fixtures, and turns typed values
 * back into stored ones. Questions about a selection reduce its mounts to the different places or
 * sides among them: one left gives the answer, otherwise a fallback is used. Rotation and size are
 * brought into range before they are stored. The resting tilt and the turn toward a typed tilt
 * share one measurement of the beam, so both count from the same level. The rest picks tips and
 * alignment choices from the mount, its frame and the view.
 */
#include "ui/inspector/rules/MountRules.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/AimGeometry.h"
#include "model/rig/CellShape.h"

namespace lumora::mounting {

namespace {

// Only a truss mount carries an id into the place, so fixtures on two trusses count as two places
// while all those on the ground share one.
CardPlace placeOf(const FixtureMount& m) {
    switch (m.on) {
    case FixtureMount::On::truss: return {CardPlace::Case::truss, m.truss};
    case FixtureMount::On::ground: return {CardPlace::Case::ground, {}};
    case FixtureMount::On::free: break;
    }
    return {CardPlace::Case::free, {}};
}

// The remainder keeping the sign of the typed value, as fmod does.
double remainderOf360(double v) { return std::fmod(v, 360.0); }

}  // namespace

// Keeps the first of equal mounts, in the order they came.
std::vector<FixtureMount> distinct(const std::vector<FixtureMount>& mounts) {
    std::vector<FixtureMount> out;
    for (const FixtureMount& m : mounts)
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

CardPlace cardPlace(const std::vector<FixtureMount>& mounts) {
    std::vector<CardPlace> places;
    for (const FixtureMount& m : mounts) {
        const CardPlace p = placeOf(m);
        if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
    }
    if (places.size() == 1) return places.front();
    // Reached with two or more places, but also with an empty list, which reads as mixed too.
    return {CardPlace::Case::mixed, {}};
}

MountSide sideOnMove(const std::vector<FixtureMount>& current, const Truss& to) {
    std::vector<MountSide> sides;
    // Mounts on the ground or free have no say in the side, so a hung fixture moved together with
    // one from the floor still keeps its side.
    for (const FixtureMount& m : current)
        if (m.on == FixtureMount::On::truss && std::find(sides.begin(), sides.end(), m.side) == sides.end())
            sides.push_back(m.side);
    // The shared side is passed through the new truss, which may not offer it.
    if (sides.size() == 1) return to.validSide(sides.front());
    // With several sides, or no hung fixture at all, the truss's first allowed side is taken; the
    // list must not be empty.
    return to.allowedSides().front();
}

QString orientationLabel(Orientation orientation) {
    switch (orientation) {
    case Orientation::hanging: return QStringLiteral("Hanging");
    case Orientation::standing: return QStringLiteral("Standing");
    case Orientation::sideways: return QStringLiteral("Sideways");
    case Orientation::upThePost: return QStringLiteral("Up the post");
    case Orientation::yokedOut: return QStringLiteral("Yoked out");
    }
    return {};
}

double storedRotation(double typed) {
    double r = remainderOf360(typed);
    // −90 becomes 270, and 450 was already cut to 90 by the remainder.
    if (r < 0) r += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which must be stored as 0.
    // Adding 0.0 turns the −0 left by a typed −360 into a plain 0.
    return r >= 360 ? 0 : r + 0.0;
}

int shownSize(std::optional<double> practicalSize) {
    // No stored size means 1.0 and shows as 100; the limits make the shown range 10 to 1000.
    const double s = std::clamp(practicalSize.value_or(1.0), 0.1, 10.0);
    return int(roundHalfAway(100 * s));
}

std::optional<double> storedSize(double percent) {
    const double c = std::clamp(percent / 100, 0.1, 10.0);
    // A size within half a percent of normal is stored as none, the value shownSize reads back as
    // 100: 100.4 gives none, 101 gives 1.01.
    if (std::abs(c - 1) < 0.005) return std::nullopt;
    return c;
}

namespace {

// The resting beam's angle from straight up, radians.
double fromStraightUp(const PatchedFixture& f) {
    const Vec3 d = beamDirection(f, f.restPan, f.restTilt);
    const double flat = std::hypot(d.x, d.z);
    Vec3 h;
    // A beam close to vertical has too short a flat part to give a steady heading, so pan plus yaw
    // supplies it instead.
    if (flat > 0.05) {
        h = Vec3{d.x / flat, 0, d.z / flat};
    } else {
        const double a = (f.restPan + f.yaw) * M_PI / 180;
        h = Vec3{std::sin(a), 0, std::cos(a)};
    }
    // Straight up gives 0, level gives a quarter turn. Measuring along the heading h gives the
    // angle a sign when the beam leans away from it.
    return std::atan2(d.dot(h), d.y);
}

}  // namespace

double restingTilt(const PatchedFixture& fixture) {
    // The tilt counts from level: straight up is 90 − 0 = 90, level is 90 − 90 = 0.
    const double t = roundHalfAway(90 - fromStraightUp(fixture) * 180 / M_PI);
    // Rounding −0.3 leaves −0, which is replaced so that no minus sign can show.
    return t == 0 ? 0.0 : t;
}

double tiltTurn(const PatchedFixture& fixture, double typed) {
    // The target as an angle from straight up: a typed 30 gives 60, anything over 90 gives 0 and
    // anything under −90 gives 180.
    const double g = typed >= -90 ? 90 - std::min(typed, 90.0) : 180;
    // The turn starts from the exact angle, not the rounded one restingTilt shows. From a level
    // beam a typed 30 gives 60 − 90 = −30.
    return g - fromStraightUp(fixture) * 180 / M_PI;
}

QString unitWord(LengthUnit unit) { return unit == LengthUnit::imperial ? QStringLiteral("Feet") : QStringLiteral("Meters"); }

QString alongTip(LengthUnit unit, const FixtureMount& mount, const MountFrame& frame) {
    QString tip = unitWord(unit);
    if (mount.on != FixtureMount::On::truss) return tip + QStringLiteral(" from center: + is the audience’s right (stage left)");
    // A mostly upright truss is caught first, because "left" or "toward the audience" would say
    // nothing about a place on it.
    if (std::abs(frame.along.y) > 0.7) return tip + QStringLiteral(" up it from its foot");
    // The wording follows the larger flat part of the direction; a truss at exactly 45° counts as
    // running across the stage.
    if (frame.range)
        return tip + QStringLiteral(" along it from its middle: + is toward ") +
               (std::abs(frame.along.x) >= std::abs(frame.along.z) ? QStringLiteral("stage left") : QStringLiteral("the audience"));
    return tip + QStringLiteral(" from its middle: + is toward stage left");
}

QString outTip(LengthUnit unit, const FixtureMount& mount) {
    switch (mount.on) {
    case FixtureMount::On::truss: return unitWord(unit) + QStringLiteral(" from that side of it to the middle of the fixture");
    case FixtureMount::On::free: return unitWord(unit) + QStringLiteral(" above the deck");
    case FixtureMount::On::ground: break;
    }
    return unitWord(unit) + QStringLiteral(" above the floor it stands on");
}

QString acrossTip(LengthUnit unit, const FixtureMount& mount, const MountFrame& frame) {
    if (mount.on != FixtureMount::On::truss) return unitWord(unit) + QStringLiteral(" from center stage: + is toward the audience");
    // The label is lowered because it continues a sentence here.
    return unitWord(unit) + QStringLiteral(" off the middle of that side: + is ") + frame.acrossLabel.toLower();
}

bool placesDiffer(const std::vector<MountPlace>& places, bool hasRange) {
    // One place cannot differ from itself, and the spread below needs at least one element to look
    // at.
    if (places.size() < 2) return false;
    const auto spread = [&](double MountPlace::*coordinate) {
        const auto [lo, hi] = std::minmax_element(places.begin(), places.end(), [&](const MountPlace& a, const MountPlace& b) {
            return a.*coordinate < b.*coordinate;
        });
        // Differences up to 0.005 count as equal: 1.000 and 1.004 agree, 1.000 and 1.006 do not.
        return (*hi).*coordinate - (*lo).*coordinate > 0.005;
    };
    // The place along counts only without a range; with one, fixtures spread along the same line
    // at equal out and across do not differ.
    return spread(&MountPlace::out) || spread(&MountPlace::across) || (!hasRange && spread(&MountPlace::along));
}

std::vector<std::vector<AlignChoice>> alignGroups(bool frontView) {
    // The second group works on height in the front view and on depth otherwise. Height grows
    // upward, so Top is the high edge there; depth grows toward the audience, so Top, the upstage
    // side, is the low edge.
    const StageAxis second = verticalAxis(frontView);
    return {{{QStringLiteral("Left"), QStringLiteral("align.horizontal.left"), StageAxis::across, AlignEdge::low},
             {QStringLiteral("Center"), QStringLiteral("align.horizontal.center"), StageAxis::across, AlignEdge::middle},
             {QStringLiteral("Right"), QStringLiteral("align.horizontal.right"), StageAxis::across, AlignEdge::high}},
            {{QStringLiteral("Top"), QStringLiteral("align.vertical.top"), second, frontView ? AlignEdge::high : AlignEdge::low},
             {QStringLiteral("Middle"), QStringLiteral("align.vertical.center"), second, AlignEdge::middle},
             {QStringLiteral("Bottom"), QStringLiteral("align.vertical.bottom"), second, frontView ? AlignEdge::low : AlignEdge::high}}};
}

QString alignTip(StageAxis axis, AlignEdge edge) {
    // Rows are looked up by the axis number and columns by the edge number. The enums must
    // therefore keep the order across, height, depth and low, middle, high, or the tips would
    // describe the wrong move.
    static const QString phrases[3][3] = {
        {QStringLiteral("Line them up with the one furthest left (stage right)"),
         QStringLiteral("Line them up halfway between the furthest left and right"),
         QStringLiteral("Line them up with the one furthest right (stage left)")},
        {QStringLiteral("Down to the lowest one"), QStringLiteral("Halfway between the highest and the lowest"),
         QStringLiteral("Up to the highest one")},
        {QStringLiteral("Line them up with the one furthest upstage"),
         QStringLiteral("Line them up halfway between the furthest upstage and downstage"),
         QStringLiteral("Line them up with the one furthest downstage")}};
    // Height has a suffix of its own because fixtures on the floor stay put there, while along the
    // other axes they can slide over it.
    const QString suffix = axis == StageAxis::height
                               ? QStringLiteral("only ones on nothing move; ones on the floor or hung stay put")
                               : QStringLiteral("ones hung on a truss or beam stay put; ones on the floor stay on it");
    return phrases[int(axis)][int(edge)] + QStringLiteral(": ") + suffix;
}

StageAxis verticalAxis(bool frontView) { return frontView ? StageAxis::height : StageAxis::depth; }

QString distributeTip(StageAxis axis) {
    switch (axis) {
    case StageAxis::across: return QStringLiteral("Even gaps across the stage, left to right: the two furthest apart stay where they are");
    case StageAxis::height: return QStringLiteral("Even gaps up and down: the highest and the lowest stay where they are");
    // Depth leaves the switch for the return below, which also serves a number outside the enum.
    case StageAxis::depth: break;
    }
    return QStringLiteral("Even gaps from upstage to downstage: the two furthest apart stay where they are");
}

}  // namespace lumora::mounting
