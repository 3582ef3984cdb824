/*
 * Checks the aiming geometry for patched fixtures: pan and tilt to a beam direction and back, the
 * rest aim, where a ray lands on the stage, how one target is shared among several heads, and the
 * text for an aim angle. Small builders supply a bare fixture, its movement ranges and two stages,
 * so a test sets just the numbers it is about. Coordinates run x toward stage left, y up and z
 * toward the house, with the deck surface at y = 0. Expected points are tied to the builders'
 * dimensions, so changing a stage size there shifts results in several tests.
 */
#include "model/geometry/AimGeometry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "model/rig/PatchedFixture.h"
#include "model/show/SettingsStore.h"
#include "model/geometry/Stage.h"

#include "support/Expect.h"

using namespace lumora;

namespace {

constexpr double eps = 1e-9;


double rad(double d) { return d * std::numbers::pi / 180; }

// A new id is made on each call, and aimSpreadTargets keys its result by id, so two heads built
// here get separate entries. A duplicate has to be made by copying a fixture. The rest aim is left
// at its defaults.
PatchedFixture head(Vec3 position, double yaw = 0, double roll = 0,
                    PatchedFixture::Mounting mounting = PatchedFixture::Mounting::hanging) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.position = position;
    f.yaw = yaw;
    f.roll = roll;
    f.mounting = mounting;
    return f;
}

// Ranges are full sweeps centred on zero: 540 and 270 let pan run from −270 to 270 and tilt from
// −135 to 135.
FixtureProfile::Physical ranges(double pan, double tilt) {
    FixtureProfile::Physical p;
    p.panRange = pan;
    p.tiltRange = tilt;
    return p;
}

// Deck 10 × 6 at 1 m above a flat house 12 m deep, room 10 m wide.
Stage flatRoom(double deckHeight = 1) {
    Stage s;
    s.width = 10;
    s.depth = 6;
    // Narrower than the 10 m deck. The wall tests still expect hits at x = ±5, half the deck width
    // and not half of 8, so raising this above 10 would move the walls.
    s.roomWidth = 8;
    s.houseDepth = 12;
    s.height = 6;
    s.roomHeight = 7;
    // The house floor lies at y = −deckHeight: −1 by default, and level with the deck for
    // flatRoom(0).
    s.deckHeight = deckHeight;
    s.pitDepth = 2;
    return s;
}

// The same room raked at 10° from z = 5 (downstage edge 3 plus a 2 m pit).
Stage rakedRoom() {
    Stage s = flatRoom();
    s.houseDepth = 40;
    s.rake = 10;
    return s;
}

}  // namespace

// The raw text is what the settings store holds, so it has to survive a round trip. Matching is
// exact, including case.
TEST(AimSpread, RawValuesAndTheSettingInForce) {
    const std::pair<AimSpread, const char*> names[] = {{AimSpread::together, "together"},
                                                       {AimSpread::spaced, "spaced"},
                                                       {AimSpread::mirrorLeftRight, "mirrorLeftRight"},
                                                       {AimSpread::mirrorFrontBack, "mirrorFrontBack"}};
    for (const auto& [spread, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rawValue(spread), QString::fromLatin1(name));
        EXPECT_EQ(aimSpreadFromRawValue(QString::fromLatin1(name)), spread);
    }
    EXPECT_FALSE(aimSpreadFromRawValue("Spaced"));
    EXPECT_FALSE(aimSpreadFromRawValue(""));

    // An empty store reads as together, and so does unknown text written straight into the store,
    // which setAimSpread could not produce.
    InMemorySettingsStore settings;
    EXPECT_EQ(currentAimSpread(settings), AimSpread::together);
    setAimSpread(settings, AimSpread::mirrorFrontBack);
    EXPECT_EQ(settings.value("aimSpread").toString(), "mirrorFrontBack");
    EXPECT_EQ(currentAimSpread(settings), AimSpread::mirrorFrontBack);
    settings.setValue("aimSpread", "sideways");
    EXPECT_EQ(currentAimSpread(settings), AimSpread::together);
}

// For an unrolled hanging head at yaw 0 the beam is (sin pan · sin tilt, −cos tilt, cos pan · sin
// tilt). Pan 90 with tilt 90 therefore gives (1, 0, 0), and tilt 0 points straight down whatever
// the pan.
TEST(AimGeometry, BeamDirection) {
    using M = PatchedFixture::Mounting;
    struct Case {
        const char* name;
        M mounting;
        double yaw, roll, pan, tilt;
        Vec3 direction;
    } cases[] = {
        {"hanging, tilt 0", M::hanging, 0, 0, 0, 0, {0, -1, 0}},
        {"hanging, level to the house", M::hanging, 0, 0, 0, 90, {0, 0, 1}},
        {"hanging, level to stage left", M::hanging, 0, 0, 90, 90, {1, 0, 0}},
        {"yaw adds to pan", M::hanging, 90, 0, 0, 90, {1, 0, 0}},
        {"standing, tilt 0", M::standing, 0, 0, 0, 0, {0, 1, 0}},
        {"standing, tilted to the house", M::standing, 0, 0, 0, 45, {0, std::sqrt(0.5), std::sqrt(0.5)}},
        {"rolled a quarter turn", M::hanging, 0, 90, 0, 0, {-1, 0, 0}},
        {"roll turns about the yawed axis", M::hanging, 90, 90, 0, 0, {0, 0, 1}},
    };
    // The last two cases fix the order of rotations. A roll of 90 swings the downward beam to (−1,
    // 0, 0); a yaw of 90 then carries that to (0, 0, 1). Applying yaw first about the room's axes
    // would leave the beam at (−1, 0, 0).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PatchedFixture f = head({0, 6, 0}, c.yaw, c.roll, c.mounting);
        const Vec3 v = beamDirection(f, c.pan, c.tilt);
        test::expectNear(v, c.direction, 1e-9);
        EXPECT_NEAR(v.length(), 1, eps);
    }

    // Tilting the other way with the pan turned half round gives the same beam.
    const PatchedFixture f = head({0, 6, 0}, 20, 10);
    test::expectNear(beamDirection(f, 30, 50), beamDirection(f, 210, -50), 1e-9);
}

// Round trip: the target is put 4 m along a known beam, and panTiltToward has to return the pan
// and tilt that made it.
TEST(AimGeometry, PanTiltFindsTheBeamAgain) {
    using M = PatchedFixture::Mounting;
    struct Case {
        M mounting;
        double yaw, roll, pan, tilt;
    } cases[] = {
        {M::hanging, 0, 0, 30, 40},    {M::hanging, 45, 0, -100, 70},  {M::hanging, 0, 25, 60, -30},
        {M::hanging, 200, -40, 10, 80}, {M::standing, 0, 0, 120, 20},  {M::standing, -30, 15, -45, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan * 1000 + c.tilt);
        const PatchedFixture f = head({1, 5, -2}, c.yaw, c.roll, c.mounting);
        const Vec3 target = f.position + beamDirection(f, c.pan, c.tilt) * 4;
        // The original aim is also passed as the present aim. Several pan and tilt pairs give the
        // same beam, so without that hint another equally valid pair could be returned and the
        // comparison would fail.
        const auto aim = panTiltToward(f, target, ranges(540, 270), c.pan, c.tilt);
        ASSERT_TRUE(aim);
        EXPECT_NEAR(aim->pan, c.pan, 1e-6);
        EXPECT_NEAR(aim->tilt, c.tilt, 1e-6);
    }
}

// Candidates come from adding full turns to the pan and from the flipped form, pan ± 180 with the
// tilt negated. Here (280, −60) is dropped because 280 exceeds the 270 limit.
TEST(AimGeometry, PanTiltChoosesTheCandidateNearestThePresentAim) {
    // The plain solution for this point is pan 100, tilt 60; the kept candidates are
    // (−260, 60), (100, 60) and (−80, −60).
    const PatchedFixture f = head({0, 6, 0});
    const Vec3 target = f.position + Vec3{std::sin(rad(100)) * std::sin(rad(60)), -std::cos(rad(60)),
                                          std::cos(rad(100)) * std::sin(rad(60))} * 5;
    struct Case {
        double nearPan, nearTilt;
        double pan, tilt;
    } cases[] = {
        {200, 60, 100, 60},
        {-250, 60, -260, 60},
        {-80, -60, -80, -60},
        {-80, 0, -80, -60},
    };
    // From (−80, 0) the flipped (−80, −60) is 60° of tilt away, while (100, 60) also needs 180° of
    // pan, so the flipped one wins. From (−250, 60) the nearest is (−260, 60), only 10° of pan
    // away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nearPan * 1000 + c.nearTilt);
        const auto aim = panTiltToward(f, target, ranges(540, 270), c.nearPan, c.nearTilt);
        ASSERT_TRUE(aim);
        EXPECT_NEAR(aim->pan, c.pan, 1e-9);
        EXPECT_NEAR(aim->tilt, c.tilt, 1e-9);
    }
}

TEST(AimGeometry, PanTiltTieKeepsTheEarlierCandidate) {
    // Toward (1, −1, 0) from the head the candidates are (−270, 45), (90, 45), (−90, −45) and
    // (270, −45); from (0, 0) the second and third are equally near.
    const PatchedFixture f = head({0, 6, 0});
    // Both near candidates need 90° of pan and 45° of tilt, so the order in which candidates are
    // tried decides. Reordering them, or letting an equal distance replace the best so far, would
    // return (−90, −45).
    const auto aim = panTiltToward(f, {1, 5, 0}, ranges(540, 270), 0, 0);
    ASSERT_TRUE(aim);
    EXPECT_NEAR(aim->pan, 90, 1e-9);
    EXPECT_NEAR(aim->tilt, 45, 1e-9);
}

// A target on the head's axis can be reached with any pan, so the present one is kept to avoid a
// needless spin. It is still clamped to half the range: 300 becomes 270. A zero or negative range,
// or a pan that is not a number, gives 0.
TEST(AimGeometry, PanTiltOnTheAxisKeepsThePresentPan) {
    const PatchedFixture f = head({0, 6, 0});
    struct Case {
        double panRange, nearPan, pan;
    } cases[] = {{540, 300, 270}, {540, -100, -100}, {0, 50, 0}, {-10, 50, 0}, {540, std::nan(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nearPan);
        // The target is 1 mm to the side at 6 m, close enough to count as on the axis. Tilt must
        // then be exactly 0, and the present tilt of 30 is not kept.
        const auto aim = panTiltToward(f, {0.001, 0, 0}, ranges(c.panRange, 270), c.nearPan, 30);
        ASSERT_TRUE(aim);
        EXPECT_EQ(aim->pan, c.pan);
        EXPECT_EQ(aim->tilt, 0);
    }
}

// An empty result covers both targets the head cannot turn to and input with no usable direction.
// The first target is √(0.003² + 0.004²) = 0.005 m from the head, too close to define an aim.
TEST(AimGeometry, PanTiltGivesNothingWhenOutOfReach) {
    const PatchedFixture f = head({0, 6, 0});
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Vec3 target;
        FixtureProfile::Physical physical;
    } cases[] = {
        {"5 mm away", {0.003, 6, 0.004}, ranges(540, 270)},
        {"no tilt", {3, 0, 0}, ranges(540, 0)},
        {"above a hanging head with little tilt", {0, 9, 1}, ranges(540, 180)},
        {"pan range too small for every candidate", {3, 0, 1}, ranges(20, 270)},
        {"target not a number", {nan, 0, 0}, ranges(540, 270)},
        {"target far beyond numbers", {INFINITY, 0, 0}, ranges(540, 270)},
    };
    // The target above the head needs a tilt of about 162°, but a range of 180 stops at 90. The
    // point (3, 0, 1) needs a pan of about 72 or −108, and a range of 20 stops at 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(panTiltToward(f, c.target, c.physical, 0, 0));
    }
}

// The heading is the horizontal direction of the rest beam, at unit length. A negative tilt
// reverses it, so pan 0 with tilt −60 faces −z.
TEST(AimGeometry, RestHeading) {
    struct Case {
        const char* name;
        double yaw, restPan, restTilt;
        Vec3 heading;
    } cases[] = {
        {"tilted out to stage left", 0, 90, 45, {1, 0, 0}},
        {"tilted back past the axis", 0, 0, -60, {0, 0, -1}},
        {"straight down: the pan heading", 30, 10, 0, {std::sin(rad(40)), 0, std::cos(rad(40))}},
        {"nearly straight down", 0, 90, 2, {1, 0, 0}},
    };
    // Straight down the beam has no horizontal part, so yaw plus pan supplies the heading: 30 + 10
    // = 40. At tilt 2 the horizontal part is only about 0.035 long, yet the result must still have
    // length 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchedFixture f = head({0, 6, 0}, c.yaw);
        f.restPan = c.restPan;
        f.restTilt = c.restTilt;
        test::expectNear(restHeading(f), c.heading, 1e-9);
    }
}

// A negative turn raises the beam toward its heading and a positive one lowers it. Starting from
// straight down, −90 ends level toward the house, while +90 swings through to the opposite side.
TEST(AimGeometry, TurnRestAimSwingsTheBeamInItsVerticalPlane) {
    struct Case {
        const char* name;
        double restPan, restTilt, by;
        Vec3 direction;
    } cases[] = {
        {"no turn", 40, 30, 0, {}},
        {"from straight down up to level", 0, 0, -90, {0, 0, 1}},
        {"from straight down on past it", 0, 0, 90, {0, 0, -1}},
        {"from level down to straight down", 90, 90, 90, {0, -1, 0}},
        {"half way up", 0, 0, -45, {0, -std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchedFixture f = head({0, 6, 0});
        f.restPan = c.restPan;
        f.restTilt = c.restTilt;
        const PatchedFixture turned = turnRestAim(f, c.by);
        // The case without a turn leaves its direction empty, so the expected beam is taken from
        // the untouched fixture instead.
        const Vec3 want = c.by == 0 ? beamDirection(f, f.restPan, f.restTilt) : c.direction;
        // The beam is compared, not the raw angles, because different pan and tilt pairs can
        // describe the same beam.
        test::expectNear(beamDirection(turned, turned.restPan, turned.restTilt), want, 1e-9);
        PatchedFixture rest = turned;
        rest.restPan = f.restPan;
        rest.restTilt = f.restTilt;
        EXPECT_EQ(rest, f);  // only the rest aim changes
    }

    PatchedFixture f = head({0, 6, 0});
    f.restPan = 10;
    // A turn that is not a number must return the fixture unchanged, or the bad value would end up
    // in the stored rest aim.
    EXPECT_EQ(turnRestAim(f, std::nan("")), f);
}

// The deck can be hit from above or below, and it hides the house floor beneath it: a ray pointing
// down from under the deck finds nothing. Hits closer than 1 cm are ignored, so a ray starting 5
// mm above the deck does not land on it.
TEST(AimGeometry, RayHitsTheDeckAndTheFloor) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Stage stage;
        Vec3 origin, direction;
        double maxDistance;
        std::optional<Vec3> hit;
    } cases[] = {
        {"straight down on the deck", flatRoom(), {0, 6, 0}, {0, -1, 0}, 40, Vec3{0, 0, 0}},
        {"straight down on the house floor", flatRoom(), {0, 3, 8}, {0, -1, 0}, 40, Vec3{0, -1, 8}},
        {"from under the deck looking up", flatRoom(), {0, -0.5, 0}, {0, 1, 0}, 40, Vec3{0, 0, 0}},
        {"floor under the deck is covered", flatRoom(), {0, -0.5, 0}, {0, -1, 0}, 40, std::nullopt},
        {"house floor level with the deck", flatRoom(0), {0, 3, 8}, {0, -1, 0}, 40, Vec3{0, 0, 8}},
        {"too far", flatRoom(), {0, 6, 0}, {0, -1, 0}, 5, std::nullopt},
        {"nearer than 1 cm", flatRoom(), {0, 0.005, 0}, {0, -1, 0}, 40, std::nullopt},
        {"outside the room", flatRoom(), {20, 3, 8}, {0, -1, 0}, 40, std::nullopt},
        {"going up misses everything", flatRoom(), {0, 3, 8}, {0, 1, 0}, 40, std::nullopt},
        {"direction not a number", flatRoom(), {0, 3, 8}, {nan, nan, nan}, 40, std::nullopt},
    };
    // The limit is a distance along the ray: the deck is 6 m below the origin, so a limit of 5
    // gives no hit. The upward ray also shows that the ceiling is no surface to land on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = rayHit(c.stage, c.origin, c.direction, c.maxDistance);
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (hit) test::expectNear(*hit, *c.hit, 1e-9);
    }
}

// The floor is level at −1 up to z = 5, then climbs tan 10° ≈ 0.176 per metre. At z = 20 that is
// −1 + 15 × 0.176 ≈ 1.64. Beyond z ≈ 32.2 it stays level at 3.8.
TEST(AimGeometry, RayHitsTheRakedFloor) {
    const Stage s = rakedRoom();
    const double t = std::tan(rad(10));  // the rake tops out at 3.8 m from z ≈ 32.2
    const Vec3 down{0, -1, 0};
    struct Case {
        const char* name;
        Vec3 origin, direction;
        std::optional<Vec3> hit;
    } cases[] = {
        {"level floor in the pit", {0, 10, 4}, down, Vec3{0, -1, 4}},
        {"on the rake", {0, 10, 20}, down, Vec3{0, -1 + 15 * t, 20}},
        {"behind the rake", {2, 10, 40}, down, Vec3{2, 3.8, 40}},
        {"level ray meets the rake", {0, 0, 0}, {0, 0, 1}, Vec3{0, 0, 5 + 1 / t}},
        {"level ray under the rake passes the back wall", {0, -0.5, 30}, {0, 0, 1}, std::nullopt},
    };
    // A level ray at y = 0 meets the rake where it has risen 1 m, at z = 5 + 1 / 0.176 ≈ 10.67.
    // The last ray starts below the raked surface and reaches the back wall below floor level,
    // where there is no wall to hit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = rayHit(s, c.origin, c.direction, 1000);
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (hit) test::expectNear(*hit, *c.hit, 1e-9);
    }
}

// Walls count when struck from the room side. A ray from x = 10 passes through the near wall at 5
// and lands on the far one at −5.
TEST(AimGeometry, RayHitsAWallFromInside) {
    const Stage s = flatRoom(0);  // walls at x = ±5, z = −3 and z = 15; ceiling 7
    const Vec3 slightlyDown = Vec3{1, -0.1, 0} / Vec3{1, -0.1, 0}.length();
    struct Case {
        const char* name;
        Vec3 origin, direction;
        std::optional<Vec3> hit;
    } cases[] = {
        {"level to stage left", {0, 2, 0}, {1, 0, 0}, Vec3{5, 2, 0}},
        {"slightly down", {0, 2, 0}, slightlyDown, Vec3{5, 1.5, 0}},
        {"to the back of the house", {0, 0.5, 0}, {0, 0, 1}, Vec3{0, 0.5, 15}},
        {"above the ceiling", {0, 7.5, 0}, {0, 0, 1}, std::nullopt},
        {"from outside through the room", {10, 2, 0}, {-1, 0, 0}, Vec3{-5, 2, 0}},
    };
    // The slightly tilted ray drops 0.1 per metre, so over 5 m it falls from 2 to 1.5 and meets
    // the wall long before the floor. Above the 7 m ceiling there is no wall left to hit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = rayHit(s, c.origin, c.direction, 1000);
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (hit) test::expectNear(*hit, *c.hit, 1e-9);
    }
}

// Together gives both heads the same point, unchanged. Spaced adds each head's horizontal offset
// from the leader to the target.
TEST(AimGeometry, SpreadTogetherAndSpaced) {
    const Stage s = flatRoom();  // deck up to z = 3, house floor at −1
    const PatchedFixture lead = head({-2, 6, 0});
    const PatchedFixture other = head({2, 6, 2});
    const std::vector<PatchedFixture> both{lead, other};

    const Vec3 onDeck{-1, 0, 2};
    auto together = aimSpreadTargets(both, lead, s, AimSpread::together, {-1, 1, 2});
    ASSERT_EQ(together.size(), 2u);
    EXPECT_EQ(together[lead.id], (Vec3{-1, 1, 2}));
    EXPECT_EQ(together[other.id], (Vec3{-1, 1, 2}));

    // On the surface: each point takes the deck or floor height under itself.
    auto spaced = aimSpreadTargets(both, lead, s, AimSpread::spaced, onDeck);
    // The offset is (4, 2) in x and z, so (−1, 2) becomes (3, 4). That is past the deck edge at z
    // = 3, so the height drops from the deck's 0 to the floor's −1.
    test::expectNear(spaced[lead.id], onDeck, 1e-9);
    test::expectNear(spaced[other.id], {3, -1, 4}, 1e-9);

    // In the air: the height is kept.
    spaced = aimSpreadTargets(both, lead, s, AimSpread::spaced, {-1, 1, 2});
    test::expectNear(spaced[lead.id], {-1, 1, 2}, 1e-9);
    test::expectNear(spaced[other.id], {3, 1, 4}, 1e-9);

    // Close to the surface counts as on it: the leader's point is snapped too.
    spaced = aimSpreadTargets(both, lead, s, AimSpread::spaced, {-1, 0.04, 2});
    test::expectNear(spaced[lead.id], onDeck, 1e-9);
}

// A mirrored aim reflects the target across the centre line, then adds the head's offset from the
// leader's mirrored position. With the leader at x = −2 and the other head at (3, 1), that offset
// is (1, 1), so the target (−1, 1) becomes (1, 1) and then (2, 2).
TEST(AimGeometry, SpreadMirrored) {
    Stage s = flatRoom();
    s.depth = 8;  // deck out to z = 4
    struct Case {
        const char* name;
        AimSpread spread;
        Vec3 leader, other, target, aim;
    } cases[] = {
        {"across the centre line", AimSpread::mirrorLeftRight, {-2, 6, 0}, {2, 6, 0}, {-1, 0, 3}, {1, 0, 3}},
        {"off the mirror line by the leader's offset", AimSpread::mirrorLeftRight, {-2, 6, 0}, {3, 6, 1},
         {-1, 0, 1}, {2, 0, 2}},
        {"near the line: spaced", AimSpread::mirrorLeftRight, {-2, 6, 0}, {0.03, 6, 0}, {-1, 0, 2}, {1.03, 0, 2}},
        {"leader near the line: spaced", AimSpread::mirrorLeftRight, {0.02, 6, 0}, {2, 6, 0}, {-1, 0, 2},
         {0.98, 0, 2}},
        {"same side: spaced", AimSpread::mirrorLeftRight, {-2, 6, 0}, {-4, 6, 0}, {-1, 0, 2}, {-3, 0, 2}},
        {"front to back", AimSpread::mirrorFrontBack, {0, 6, -2}, {1, 6, 2}, {0, 0, 1}, {1, 0, -1}},
        {"mirrored point off the deck", AimSpread::mirrorFrontBack, {0, 6, -2}, {1, 6, 3}, {0, 0, -3.5},
         {1, -1, 4.5}},
    };
    // Mirroring needs the two heads clearly on opposite sides of the line; otherwise the spaced
    // rule applies. A head at x = 0.03 is too near the line, so it gets −1 + 2.03 = 1.03.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PatchedFixture lead = head(c.leader), other = head(c.other);
        auto aims = aimSpreadTargets({lead, other}, lead, s, c.spread, c.target);
        test::expectNear(aims[lead.id], c.target, 1e-9);
        test::expectNear(aims[other.id], c.aim, 1e-9);
    }

    // Heights follow the surface under the final point.
    const PatchedFixture lead = head({-2, 6, 0}), other = head({2, 6, 0});
    auto aims = aimSpreadTargets({lead, other}, lead, s, AimSpread::mirrorLeftRight, {-1, -1, 5});
    test::expectNear(aims[other.id], {1, -1, 5}, 1e-9);
    // Both heads stand at z = 0, on the front-to-back mirror line, so this falls back to spacing:
    // −1 + 4 = 3.
    aims = aimSpreadTargets({lead, other}, lead, s, AimSpread::mirrorFrontBack, {-1, -1, 5});
    test::expectNear(aims[other.id], {3, -1, 5}, 1e-9);
}

TEST(AimGeometry, SpreadLaterDuplicateWins) {
    const Stage s = flatRoom();
    const PatchedFixture lead = head({0, 6, 0});
    PatchedFixture first = head({1, 6, 0});
    PatchedFixture second = first;
    second.position = {2, 6, 0};
    // The copy shares its id with the first head, so the two compete for one entry. The later
    // position, 2 m from the leader, decides the result.
    const auto aims = aimSpreadTargets({lead, first, second}, lead, s, AimSpread::spaced, {0, 0, 0});
    ASSERT_EQ(aims.size(), 2u);
    test::expectNear(aims.at(first.id), {2, 0, 0}, 1e-9);
}

// The angle is measured from straight up, and the label gives the distance from level, rounded to
// whole degrees: 44.6 is 45.4 above level, so 45° up. Rounding comes before the special words are
// chosen, so 90.4 reads Level and 0.4 reads Straight up.
TEST(AimGeometry, AimAngleLabel) {
    struct Case {
        double angle;
        const char* label;
    } cases[] = {
        {0, "Straight up"},      {90, "Level"},      {-90, "Level"},          {270, "Level"},
        {180, "Straight down"},  {540, "Straight down"}, {-180, "Straight down"}, {135, "45° down"},
        {44.6, "45° up"},        {55, "35° up"},     {110, "20° down"},       {89.5, "1° up"},
        {90.5, "1° down"},       {90.4, "Level"},    {-45, "45° up"},         {0.4, "Straight up"},
        {std::nan(""), "—"},     {INFINITY, "—"},
    };
    // Angles outside 0 to 180 fold back into it: 270 and −90 both read as 90, and 540 as 180.
    // Values that are not finite show a dash.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(aimAngleLabel(c.angle), QString::fromUtf8(c.label));
    }
}
