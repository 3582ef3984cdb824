/*
 * Pins down what a click or marquee picks on the stage. The tests build a StageCamera, project
 * stage points into the view, and put knobs, fixtures and members at set distances in points from
 * a click, just inside and just outside the limit. A knob at exactly 10 points is hit, while a
 * fixture at exactly 16 is missed. Shaped fixtures have a second chance through their drawn
 * outline, which RingHits sets up. The last test turns to TurnHandles, which gives no knob where
 * points cannot be turned into metres.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/StageHits.h"
#include "ui/stage/view/TurnHandles.h"

using namespace lumora;

namespace {

// The tests read the scale back through topScale() rather than working it out from the 10 by 6
// stage and the 1000 by 600 view.
StageCamera hitsCamera() {
    Stage s;
    s.width = 10;
    s.depth = 6;
    return StageCamera(StageCamera::Mode::top, s, {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
}

// Carries no profile, so by itself it can be hit only near its mount point; RingHits::add fills in
// profile and mode. The fresh id tells apart fixtures that share a spot.
PatchedFixture hitFixture(int number, Vec3 at) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = number;
    f.position = at;
    return f;
}

// The stage point `points` to the right of p's view point.
Vec3 rightOf(const StageCamera& c, Vec3 p, double points) { return p + Vec3{points / c.topScale(), 0, 0}; }

}  // namespace

TEST(StageHits, KnobsWithinTenPointsTheEarlierOnATie) {
    const StageCamera c = hitsCamera();
    const Vec3 pivot{0, 0, 0};
    const QPointF at = *c.project(pivot);
    // The pivot lies right under the click, so the misses below also show that the distance is
    // taken to the knob and not to the pivot.
    TurnHandle a{TurnHandle::Owner::fixture, QUuid::createUuid(), pivot, rightOf(c, pivot, 10), TurnHandle::Kind::turn, {}};
    TurnHandle b = a;
    b.id = QUuid::createUuid();
    b.knob = rightOf(c, pivot, -10);
    EXPECT_EQ(StageHits::knobAt({a, b}, c, at)->id, a.id) << "exactly 10 points is a hit; the first wins the tie";
    a.knob = rightOf(c, pivot, 10.01);
    EXPECT_EQ(StageHits::knobAt({a, b}, c, at)->id, b.id);
    b.knob = rightOf(c, pivot, 10.01);
    EXPECT_FALSE(StageHits::knobAt({a, b}, c, at));
}

TEST(StageHits, FixturesUnderSixteenPointsTheEarlierOnATie) {
    const StageCamera c = hitsCamera();
    ShowFile show;
    const Vec3 p{1, 0, 1};
    // The click falls on p, where nothing stands: two fixtures tie at 5 points and the third sits
    // exactly on the limit.
    show.fixtures = {hitFixture(1, rightOf(c, p, 5)), hitFixture(2, rightOf(c, p, -5)), hitFixture(3, rightOf(c, p, 16))};
    const QPointF at = *c.project(p);
    EXPECT_EQ(StageHits::fixtureAt(show, c, at), show.fixtures[0].id);
    show.fixtures.erase(show.fixtures.begin(), show.fixtures.begin() + 2);
    EXPECT_FALSE(StageHits::fixtureAt(show, c, at)) << "16 points is no hit";
}

// A pixel ring 1.2 m across hung in front of the house: its cells are laid out where they sit, far
// wider than the 16 points round its mount point.
struct RingHits {
    StageCamera camera = StageCamera(StageCamera::Mode::front, Stage{}, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
    FixtureProfile ring = [] {
        FixtureProfile p = builtInPixelBar12();
        // Both ranges must be zero for the cells to count: a ring that pans is drawn as a body, as
        // one of the cases below checks.
        p.physical.panRange = 0;
        p.physical.tiltRange = 0;
        p.physical.shape = CellShape::standard(CellShape::Kind::circle, 12);
        p.physical.shape->diameter = 1.2;
        return p;
    }();
    ShowFile show;
    PatchedFixture add(Vec3 at) {
        PatchedFixture f = hitFixture(int(show.fixtures.size()) + 1, at);
        f.profileID = ring.id;
        f.mode = ring.modes.back().name;
        show.fixtures.push_back(f);
        return f;
    }
    // The show holds its own copy of the profile, so a case can edit or clear show.profiles and
    // still find the key in ring.id.
    RingHits() { show.profiles[ring.id] = ring; }
};

TEST(StageHits, ACellOfAShapedFixtureHitsItInsideItsDrawnOutline) {
    RingHits h;
    const PatchedFixture a = h.add({0, 3, 1});
    const auto cells = placedCells(a, &h.ring, h.camera);
    ASSERT_TRUE(cells);
    const QPointF mount = *h.camera.project(a.position);
    // The cell farthest from the mount point, and a point just past it on the same line.
    QPointF cell = cells->places.front().first;
    for (const auto& [p, facing] : cells->places)
        if (std::hypot(p.x() - mount.x(), p.y() - mount.y()) > std::hypot(cell.x() - mount.x(), cell.y() - mount.y()))
            cell = p;
    const QPointF out = cell - mount;
    ASSERT_GT(std::hypot(out.x(), out.y()), 30) << "well past the 16 points of the first pass";
    ASSERT_TRUE(cells->outline.contains(cell));
    // Three times the farthest cell's offset from the mount point, which lands outside the
    // outline.
    const QPointF beyond = mount + out * 3;

    struct Case {
        const char* name;
        std::function<void(RingHits&)> change;
        QPointF at;
        std::optional<int> hit;  // index into show.fixtures
    };
    // The clicks are more than 30 points from the mount point, so the 16-point pass finds nothing
    // and the outline decides. There the later fixture wins, the one drawn on top, while the
    // 16-point pass gives a tie to the earlier.
    const Case cases[] = {
        {"on a cell", [](RingHits&) {}, cell, 0},
        {"outside the outline", [](RingHits&) {}, beyond, std::nullopt},
        {"a ring that pans is drawn as a body", [](RingHits& x) { x.show.profiles[x.ring.id].physical.panRange = 540; }, cell,
         std::nullopt},
        {"an unknown profile", [](RingHits& x) { x.show.profiles.clear(); }, cell, std::nullopt},
        {"two rings on one spot: the later wins", [](RingHits& x) { x.add({0, 3, 1}); }, cell, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its own copy; the ids are copied too, so results still compare.
        RingHits x = h;
        c.change(x);
        const auto found = StageHits::fixtureAt(x.show, x.camera, c.at);
        if (c.hit) EXPECT_EQ(found, x.show.fixtures[size_t(*c.hit)].id);
        else EXPECT_FALSE(found.has_value());
    }
}

TEST(StageHits, MembersWithinTheirDrawnWidth) {
    const StageCamera c = hitsCamera();
    ShowFile show;
    Truss wide;
    wide.id = QUuid::createUuid();
    wide.start = {-4, 5, 0};
    wide.end = {4, 5, 0};
    wide.size = 1.0;  // drawn half a metre either side: wider than 10 points here
    show.trusses = {wide};
    const double halfWidthPoints = 0.5 * c.topScale();
    ASSERT_GT(halfWidthPoints, 10);
    const QPointF on = *c.project({1, 5, 0});
    // The truss runs along x, so a click moved down the view leaves it squarely across its width.
    EXPECT_EQ(StageHits::trussAt(show, c, on + QPointF(0, halfWidthPoints - 1)), wide.id);
    EXPECT_FALSE(StageHits::trussAt(show, c, on + QPointF(0, halfWidthPoints + 1)));
    show.trusses.front().size = 0.05;
    EXPECT_EQ(StageHits::trussAt(show, c, on + QPointF(0, 9.9)), wide.id) << "never narrower than 10 points";
    // Exactly 10 points misses here, unlike a knob at the same distance.
    EXPECT_FALSE(StageHits::trussAt(show, c, on + QPointF(0, 10)));
}

TEST(StageHits, MarqueeTakesTheLeftAndTopEdgesOnly) {
    const StageCamera c = hitsCamera();
    ShowFile show;
    show.fixtures = {hitFixture(1, {0, 0, 0})};
    const QPointF p = *c.project({0, 0, 0});
    // The fixture sits on the rectangle's top left corner and is taken; in the next check it sits
    // on the bottom right corner and is not. Two marquees that share an edge therefore don't both
    // take it.
    EXPECT_EQ(StageHits::insideMarquee(show, c, StageHits::marqueeRect(p, p + QPointF(20, 20))).size(), 1u);
    EXPECT_TRUE(StageHits::insideMarquee(show, c, StageHits::marqueeRect(p - QPointF(20, 20), p)).empty());
}

TEST(TurnHandles, AReachThatCannotBeMeasuredGivesNoKnob) {
    // In the front view a metre toward the house barely moves on screen near the eye's height.
    Stage s;
    s.width = 10;
    s.depth = 6;
    s.height = 6;
    const StageCamera front(StageCamera::Mode::front, s, {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
    const Vec3 towardHouse{0, 0, 1};
    std::optional<Vec3> found;
    // Searches upward in 5 mm steps instead of naming a height, so the test doesn't depend on
    // where the camera puts the eye.
    for (double y = 0; y < 6 && !found; y += 0.005) {
        const Vec3 p{0, y, -2};
        const double d = TurnHandles::screenLength(front, p, towardHouse);
        if (d >= 0.35 && d <= 1) found = p;
    }
    ASSERT_TRUE(found) << "a point where one metre toward the house covers 0.35 to 1 point";
    // The reach of 28 points cannot be turned into metres there: the knob is left out rather than
    // set 28 metres out.
    EXPECT_FALSE(TurnHandles::knobBeyond(front, *found, towardHouse, 0, 28, 24));
    // Across the stage the same reach is measured and the knob stands 30 points or more out.
    const auto across = TurnHandles::knobBeyond(front, *found, {1, 0, 0}, 0, 28, 24);
    ASSERT_TRUE(across);
    // screenLength gives the points one metre covers, so multiplying by the metres moved gives the
    // knob's distance in points.
    const double points = TurnHandles::screenLength(front, *found, {1, 0, 0}) * (across->x - found->x);
    EXPECT_NEAR(points, 30, 1e-6);
}
