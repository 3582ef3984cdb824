/*
 * Works out how a fixture sits on its truss or stand and turns copies of it from one way to
 * another. orientation reads the current state from mounting, roll and yoke, and orient, oriented
 * and turnedSideways return altered copies. Nothing is stored until setOrientation hands the
 * copies to updateFixtures. Yaw and roll change together for sideways heads, so undoing one
 * without the other would leave the head facing the wrong way.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/rig/Truss.h"

namespace lumora {

namespace {

// fmod keeps the sign of its input, so -90 comes back as -90 and needs the extra turn to become
// 270, while 450 becomes 90.
double wrapDegrees(double angle) {
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360;
    return a;
}

// Whole degrees that arithmetic left a hair off land back on the whole degree.
double snapDegrees(double a) {
    // The extra turn before fmod folds a rounded 360 to 0: 359.9999999 rounds to 360, and 720 mod
    // 360 gives 0. Angles further than 1e-6 from a whole degree pass through unchanged.
    const double r = std::round(a);
    return std::abs(a - r) < 1e-6 ? std::fmod(r + 360, 360) : a;
}

// Heading in the horizontal plane, from -180 to 180: 0 along +z, 90 along +x. The height of the
// vector is ignored.
double facingOut(const Vec3& out) { return std::atan2(out.x, out.z) * 180 / std::numbers::pi; }

bool onSideFace(const FixtureMount& m) { return m.on == FixtureMount::On::truss && isSide(m.side); }

bool multiCellBarOrBlinder(const FixtureProfile& p, const PatchedFixture& f) {
    return p.highestCell(f.mode) >= 2 || p.kind == FixtureKind::bar || p.kind == FixtureKind::blinder;
}

}  // namespace

bool ShowStore::isMovingHead(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    return p && (p->physical.panRange > 0 || p->physical.tiltRange > 0);
}

// A shape in the profile settles the matter: whatever isn't a cone is flat. Without one, the cell
// count and fixture kind decide. Moving heads and fixtures without a profile are not flat.
bool ShowStore::isFlatUnit(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    if (!p || isMovingHead(fixture)) return false;
    if (p->physical.shape) return p->physical.shape->kind != CellShape::Kind::cone;
    return multiCellBarOrBlinder(*p, fixture);
}

// Needs a flat unit without shape or columns, on the side face of a vertical truss. A truss of
// practically no length counts too, as it has no usable direction to test.
bool ShowStore::isUpThePost(const PatchedFixture& fixture) const {
    if (!isFlatUnit(fixture)) return false;
    const FixtureProfile* p = profile(fixture);
    if (p->physical.shape || p->physical.columns) return false;
    const FixtureMount m = effectiveMount(fixture, show().trusses);
    if (!onSideFace(m)) return false;
    const Truss* t = truss(m.truss);
    return t && (t->length() <= 1e-9 || t->isVertical());
}

// The post is tested first because those units carry a roll of 90 as well. Heads count as sideways
// within one degree of a quarter roll, so 89.5 and -90.5 both do.
Orientation ShowStore::orientation(const PatchedFixture& fixture) const {
    if (isUpThePost(fixture)) return fixture.yoked == true ? Orientation::yokedOut : Orientation::upThePost;
    if (isMovingHead(fixture) && std::abs(std::abs(fixture.roll) - 90) < 1) return Orientation::sideways;
    return fixture.mounting == PatchedFixture::Mounting::standing ? Orientation::standing : Orientation::hanging;
}

// Reverses the yaw shift of turnedSideways. A head facing 90 with roll 90 was stored with yaw 180,
// and 180 - 90 gives 90 again; with roll -90 it was stored with yaw 0, and 0 + 90 gives 90.
PatchedFixture ShowStore::unturnedSideways(const PatchedFixture& fixture) const {
    if (orientation(fixture) != Orientation::sideways) return fixture;
    PatchedFixture f = fixture;
    f.yaw = wrapDegrees(f.roll > 0 ? f.yaw - 90 : f.yaw + 90);
    f.roll = 0;
    return f;
}

PatchedFixture ShowStore::turnedSideways(const PatchedFixture& fixture, const Vec3& facing) const {
    PatchedFixture f = fixture;
    // A head already lying on its -90 side stays on it, so turning it again doesn't flip it over.
    // Others get 90.
    const double r = fixture.roll < 0 && orientation(fixture) == Orientation::sideways ? -90 : 90;
    f.mounting = PatchedFixture::Mounting::hanging;
    f.roll = r;
    f.yaw = snapDegrees(wrapDegrees(facingOut(facing) + r));
    return f;
}

PatchedFixture ShowStore::orient(const PatchedFixture& fixture, MountSide side, const std::optional<MountFrame>& frame) const {
    if (isSide(side) && isMovingHead(fixture) && frame) return turnedSideways(fixture, frame->out);
    // Read from the fixture as passed in, before the copy changes, since the rest position depends
    // on where the unit comes from.
    const bool wasOnSide = onSideFace(effectiveMount(fixture, show().trusses));
    PatchedFixture f = unturnedSideways(fixture);
    f.mounting = side == MountSide::top ? PatchedFixture::Mounting::standing : PatchedFixture::Mounting::hanging;
    if (side == MountSide::bottom || side == MountSide::top) {
        // 90 is the tilt given below on arrival at a side face. Just that value is replaced when
        // the unit leaves; another tilt is kept.
        if (isFlatUnit(f) && wasOnSide && f.restTilt == 90) f.restTilt = side == MountSide::top ? 20 : 25;
        return f;
    }
    const FixtureProfile* p = profile(f);
    if (frame && p && isFlatUnit(f)) {
        f.yaw = snapDegrees(wrapDegrees(facingOut(frame->out)));
        f.liesFlat.reset();
        // The rest position is set on arrival from elsewhere. Moving from one side face to another
        // keeps the pan and tilt it had.
        if (!wasOnSide) {
            f.restPan = 0;
            f.restTilt = 90;
        }
        // With a unit-length along vector, 0.866 is the cosine of 30 degrees, so trusses within
        // about 30 degrees of upright roll the bar along the post unless it is yoked.
        if (!p->physical.shape && !p->physical.columns)
            f.roll = std::abs(frame->along.y) > 0.866 && f.yoked != true ? 90 : 0;
    }
    return f;
}

double ShowStore::outOffset(const PatchedFixture& fixture, MountSide side, bool vertical) const {
    const FixtureProfile* p = profile(fixture);
    if (!p) return 0.25;
    const bool head = isMovingHead(fixture);
    const auto& shape = p->physical.shape;
    if (vertical && isSide(side) && fixture.yoked == true && !shape && !p->physical.columns && !head &&
        multiCellBarOrBlinder(*p, fixture))
        return 0.25;
    if (!head && shape) {
        if (shape->kind == CellShape::Kind::cone) return side == MountSide::top ? 0 : 0.1;
        if (isSide(side) || fixture.liesFlat == true) return 0.1;
        // A shaped unit that isn't lying flat needs room for half its diameter: 0.6 across gives
        // 0.3 + 0.1 = 0.4.
        return shape->diameter * 0.5 + 0.1;
    }
    if (head) return 0.25;
    if (!isSide(side)) return 0.25;
    return multiCellBarOrBlinder(*p, fixture) ? 0.1 : 0.25;
}

PatchedFixture ShowStore::oriented(const PatchedFixture& fixture, Orientation orientation) const {
    switch (orientation) {
    case Orientation::hanging:
    case Orientation::standing: {
        PatchedFixture f = unturnedSideways(fixture);
        f.mounting = orientation == Orientation::standing ? PatchedFixture::Mounting::standing : PatchedFixture::Mounting::hanging;
        return f;
    }
    case Orientation::upThePost:
    case Orientation::yokedOut: {
        const FixtureMount m = effectiveMount(fixture, show().trusses);
        if (!isUpThePost(fixture) || m.on != FixtureMount::On::truss) return fixture;
        PatchedFixture f = fixture;
        const bool yokedOut = orientation == Orientation::yokedOut;
        // Yoke and roll must be set before outOffset is asked, because it reads the yoke: yoked
        // out gives 0.25 here, up the post 0.1. The position keeps its place along and across the
        // truss.
        f.yoked = yokedOut ? std::optional(true) : std::nullopt;
        f.roll = yokedOut ? 0 : 90;
        const MountFrame frame = mountFrame(f);
        const MountPlace place = frame.place(f.position);
        f.position = frame.point({place.along, outOffset(f, m.side, true), place.across});
        return f;
    }
    case Orientation::sideways: {
        const FixtureMount m = effectiveMount(fixture, show().trusses);
        if (!isMovingHead(fixture) || !onSideFace(m)) return fixture;
        return turnedSideways(fixture, mountFrame(fixture).out);
    }
    }
    return fixture;
}

// Fixtures that can't take the orientation come back from oriented unchanged, so a mixed selection
// is fine.
void ShowStore::setOrientation(const std::set<QUuid>& ids, Orientation orientation) {
    std::vector<PatchedFixture> turned;
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id)) turned.push_back(oriented(f, orientation));
    updateFixtures(turned);
}

// The post choices need the whole selection to be up the post. For sideways, one moving head that
// is on a side face or already rolled is enough.
std::vector<Orientation> ShowStore::orientationChoices(const std::vector<PatchedFixture>& fixtures) const {
    if (!fixtures.empty() &&
        std::all_of(fixtures.begin(), fixtures.end(), [&](const PatchedFixture& f) { return isUpThePost(f); }))
        return {Orientation::upThePost, Orientation::yokedOut};
    bool sideways = false;
    for (const PatchedFixture& f : fixtures) {
        const auto p = show().profiles.find(f.profileID);
        const bool head = p != show().profiles.end() && (p->second.physical.panRange > 0 || p->second.physical.tiltRange > 0);
        if (!head) continue;
        if (onSideFace(effectiveMount(f, show().trusses)) || (!isUpThePost(f) && std::abs(std::abs(f.roll) - 90) < 1))
            sideways = true;
    }
    if (sideways) return {Orientation::hanging, Orientation::standing, Orientation::sideways};
    return {Orientation::hanging, Orientation::standing};
}

}  // namespace lumora
