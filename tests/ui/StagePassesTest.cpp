/*
 * Checks how the stage view is drawn by building scenes as data and inspecting them. A show or a
 * single member, a camera and, for light, a map of emissions go into the build functions, which
 * return a StageScene: a list of primitives in paint order, each with a path, brush and blend.
 * Assertions on an item's index are therefore assertions on what lies over what. Parts are
 * recognised by exact colour, kind or gradient, and the geometry helpers beneath the passes are
 * also called on their own with extreme input. One test paints a scene into an image to check real
 * pixels.
 */
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "fixtures/BuiltInProfiles.h"
#include "model/show/ShowFile.h"
#include "ui/stage/view/BeamPass.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/LabelLayout.h"
#include "model/media/MediaThumbnail.h"
#include "ui/stage/view/MemberPass.h"
#include "ui/stage/view/RoomPass.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

// A fixed 1100 by 650 view with the three optional settings left out, so the point distances and
// counts expected below are repeatable. Changing the size would shift results that depend on
// scale, such as slot spacing or cells too small to place.
StageCamera passCamera(StageCamera::Mode mode, const Stage& stage = Stage{}) {
    return StageCamera(mode, stage, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
}

// Each call makes a fresh id, so two members with equal geometry can still be told apart, as the
// depth sort test needs.
Truss memberOf(Truss::Kind kind, Vec3 a, Vec3 b, double size) {
    Truss t;
    t.id = QUuid::createUuid();
    t.kind = kind;
    t.start = a;
    t.end = b;
    t.size = size;
    return t;
}

size_t countOf(const StageScene& scene, StagePrimitive::Kind kind) {
    return size_t(std::count_if(scene.items().begin(), scene.items().end(),
                                [kind](const StagePrimitive& p) { return p.kind == kind; }));
}

// Line segments (move + line pairs) in a stroked path.
int segmentsOf(const QPainterPath& path) {
    // Only line elements are counted; the move that starts each separate piece is not. Four
    // unconnected chords thus give 4, although their path holds eight elements.
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i) n += path.elementAt(i).isLineTo() ? 1 : 0;
    return n;
}

}  // namespace

TEST(StageMembers, BoxTrussBaysAndTheirLimits) {
    struct Case {
        double length, size;
        std::optional<int> bays;
    };
    const Case cases[] = {
        {6, 0.3, 20},    {0.29, 0.3, 1}, {0.44, 0.3, 1}, {0.46, 0.3, 2},
        {6, 0, std::nullopt}, {6, 1e-7, std::nullopt}, {6, NAN, std::nullopt}, {6, -0.3, std::nullopt},
        {1e9, 0.3, 1000}, {INFINITY, 0.3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.size);
        EXPECT_EQ(trussBays(c.length, c.size), c.bays);
    }
}

// A sound truss yields two primitives, lacing first and its four chords over it. With size 0 there
// is no bay count, so the lacing primitive is left out rather than added empty, and the chords
// move to index 0. Code that picks a part by index has to allow for that.
TEST(StageMembers, TrussOfNoSizeDrawsItsChordsOnly) {
    const StageCamera top = passCamera(StageCamera::Mode::top);
    const StageScene normal = buildMember(memberOf(Truss::Kind::truss, {-3, 5, 0}, {3, 5, 0}, 0.3), top, false);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_EQ(segmentsOf(normal.items()[0].path), 4 * 20);  // lacing: 20 bays on each face
    EXPECT_EQ(segmentsOf(normal.items()[1].path), 4);
    const StageScene flat = buildMember(memberOf(Truss::Kind::truss, {-3, 5, 0}, {3, 5, 0}, 0), top, false);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(segmentsOf(flat.items()[0].path), 4);
}

TEST(StageMembers, ColoursAndWidthsOfATrussAndItsHighlight) {
    const StageCamera top = passCamera(StageCamera::Mode::top);
    const Truss t = memberOf(Truss::Kind::truss, {-3, 5, 0}, {3, 5, 0}, 0.3);
    const StageScene plain = buildMember(t, top, false);
    const StageScene lit = buildMember(t, top, true);
    EXPECT_EQ(plain.items()[0].brush.color(), stageColor(140, 154, 168, 0.32));
    EXPECT_EQ(plain.items()[1].brush.color(), stageColor(140, 154, 168, 0.7));
    EXPECT_EQ(lit.items()[0].brush.color(), stageColor(0x22, 0xD3, 0xEE, 0.7));
    EXPECT_EQ(lit.items()[1].brush.color(), stageColor(0x22, 0xD3, 0xEE, 1));
    EXPECT_EQ(plain.items()[0].width, 0.8);
    EXPECT_EQ(plain.items()[1].width, 1.4);
    EXPECT_EQ(plain.items()[1].path, lit.items()[1].path);
    EXPECT_EQ(countOf(plain, StagePrimitive::Kind::text), 0u);  // names are laid out with the labels
}

// Slots are thinned on screen by widening the pitch until neighbours are at least 4 points apart.
// Over 100 points a 2 m strut has 0.0508 / 2 · 100 = 2.54 points per slot, too tight, so the pitch
// doubles to 5.08 points. With a zero or NaN length or a zero view length there is no scale to
// work from, and the plain pitch comes back.
TEST(StageMembers, UnistrutSlotsAreSpacedAndCapped) {
    struct Case {
        double length, viewLength, pitch;
    };
    const Case pitches[] = {
        {2, 400, 0.0508},        // 39 slots over 400 points: 10 points apart
        {2, 100, 0.0508 * 2},    // 4 points apart needs every other step
        {0, 100, 0.0508},        {2, 0, 0.0508}, {NAN, 100, 0.0508},
    };
    for (const Case& c : pitches) {
        SCOPED_TRACE(testing::Message() << c.length << " over " << c.viewLength);
        EXPECT_NEAR(slotPitch(c.length, c.viewLength), c.pitch, 1e-12);
    }
    // 2 / 0.0508 is 39.4, hence 39 whole slots. A huge finite length is cut at kMaxStrutSlots,
    // while an infinite length or a zero pitch gives no slots, since neither has a count to cap.
    EXPECT_EQ(slotOffsets(2, 0.0508).size(), 39u);
    EXPECT_EQ(slotOffsets(1e6, 0.0508).size(), size_t(kMaxStrutSlots));
    EXPECT_TRUE(slotOffsets(INFINITY, 0.0508).empty());
    EXPECT_TRUE(slotOffsets(2, 0).empty());
}

TEST(StageMembers, EndOnDotAndFartherFirst) {
    // Ends projected 2 points apart are too close to draw as a line, so a 4.5 point square centred
    // on their midpoint, (1, 0), stands in for the member. At 3 points apart no dot is returned
    // and the member is drawn as usual.
    EXPECT_EQ(endOnDot({0, 0}, {2, 0}, 1), QRectF(1 - 2.25, -2.25, 4.5, 4.5));
    EXPECT_FALSE(endOnDot({0, 0}, {3, 0}, 1));
    const StageCamera front = passCamera(StageCamera::Mode::front);
    // The front camera looks from positive z, so z = 3 is nearer than z = −3. The nearer pipe is
    // passed first on purpose: the sort has to swap them, so that the farther one is painted first
    // and covered where they overlap.
    const Truss nearOne = memberOf(Truss::Kind::pipe, {-1, 4, 3}, {1, 4, 3}, 0.05);
    const Truss farOne = memberOf(Truss::Kind::pipe, {-1, 4, -3}, {1, 4, -3}, 0.05);
    const auto sorted = sortMembers({nearOne, farOne}, front);
    EXPECT_EQ(sorted.front().id, farOne.id);
}

// The dark bore is filled once for each end whose opening is turned to the camera. A level pipe
// seen from above shows neither end. When it slopes from y = 3 to y = 5, the end at 5 tips upward
// and shows, while the other looks down and away. Pointing at the house, only the end at z = 0
// faces the front camera.
TEST(StageMembers, PipeEndsShowTheirBoreOnlyWhereTheyFaceTheCamera) {
    const QColor bore = stageColor(10, 11, 13);
    const auto bores = [&](const StageScene& s) {
        return std::count_if(s.items().begin(), s.items().end(), [&](const StagePrimitive& p) {
            return p.kind == StagePrimitive::Kind::fill && p.brush.color() == bore;
        });
    };
    struct Case {
        const char* name;
        StageCamera::Mode mode;
        Vec3 start, end;
        long count;
    };
    const Case cases[] = {
        {"level, from above", StageCamera::Mode::top, {-3, 5, 0}, {3, 5, 0}, 0},
        {"sloping, from above: the higher end", StageCamera::Mode::top, {-3, 3, 0}, {3, 5, 0}, 1},
        {"pointing at the house, from the front", StageCamera::Mode::front, {1, 4, -2}, {1, 4, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bores(buildMember(memberOf(Truss::Kind::pipe, c.start, c.end, 0.3), passCamera(c.mode), false)), c.count);
    }
    // The ring is a move followed by 24 elements. The two vectors span its plane, here x and y, so
    // the front camera sees it face on.
    EXPECT_EQ(ringPath(passCamera(StageCamera::Mode::front), {0, 4, 0}, 0.15, {1, 0, 0}, {0, 1, 0})->elementCount(), 25);
}

// Range ends are divided by the step and held within plus or minus the limit. With a step of 1e-9,
// −6 becomes −6e9, which does not fit an int, so the limit has to act before the conversion. A NaN
// start counts as the lower limit, and 3 stays 3 on the other side.
TEST(StageRoomPass, GridIndexRangesAreBounded) {
    EXPECT_EQ(stageIndexRange(-6, 6, 1, 2000), std::make_pair(-6, 6));
    EXPECT_EQ(stageIndexRange(-6, 6, 1e-9, 2000), std::make_pair(-2000, 2000));
    EXPECT_EQ(stageIndexRange(-INFINITY, INFINITY, 1, 400), std::make_pair(-400, 400));
    EXPECT_EQ(stageIndexRange(NAN, 3, 1, 400), std::make_pair(-400, 3));
    // A step of zero gives a range whose first index is above its last, so a loop from first to
    // last runs no turns and needs no special case.
    const auto none = stageIndexRange(-6, 6, 0, 2000);
    EXPECT_GT(none.first, none.second);
}

// From the front, a deck raised by 0.02 shows its faces and one raised by 0.01 does not: so thin a
// step counts as level. From above, the upright deck faces and the back wall are left out
// altogether, whatever the deck height.
TEST(StageRoomPass, WallsAndDeckFacesOnlyOutsideThePlan) {
    Stage raised;
    raised.deckHeight = 0.02;
    Stage level;
    level.deckHeight = 0.01;
    const StageRoom room = StageRoom::of(raised);
    const StagePassOptions options;
    // Finds parts of the room by their exact fill colour, so a change to the deck face or back
    // wall colour in the pass has to be made here too. Otherwise the checks for zero would go on
    // passing without looking at anything.
    const auto fills = [](const StageScene& s, QColor c) {
        return std::count_if(s.items().begin(), s.items().end(), [&](const StagePrimitive& p) {
            return p.kind == StagePrimitive::Kind::fill && p.brush.color() == c;
        });
    };
    const QColor deckFace = stageColor(13, 22, 31), backWall = stageColor(12, 20, 28);
    const StageScene front = buildRoomScene(room, passCamera(StageCamera::Mode::front, raised), options);
    EXPECT_GT(fills(front, deckFace), 0);
    EXPECT_EQ(fills(front, backWall), 1);
    const StageScene top = buildRoomScene(room, passCamera(StageCamera::Mode::top, raised), options);
    EXPECT_EQ(fills(top, deckFace), 0);
    EXPECT_EQ(fills(top, backWall), 0);
    const StageScene flat = buildRoomScene(StageRoom::of(level), passCamera(StageCamera::Mode::front, level), options);
    EXPECT_EQ(fills(flat, deckFace), 0);
}

TEST(StageRoomPass, MetricGridStaysAtOneMetreAndTheAidGridWidens) {
    // The 0.25 adjustment shrinks the stage on screen, which puts grid lines close together and
    // forces the question of widening the step.
    const StageCamera far(StageCamera::Mode::top, Stage{}, {1100, 650}, std::nullopt, std::nullopt, ViewAdjust{{}, 0.25});
    StagePassOptions metric;
    EXPECT_EQ(deckGridStep(far, metric), 1.0);
    StagePassOptions aid;
    aid.tool = StageDrawTool::move;
    aid.aids.snapsGrid = true;
    aid.aids.gridStep = 0.01;
    bool isAid = false;
    const double s = deckGridStep(far, aid, &isAid);
    EXPECT_TRUE(isAid);
    // Each widening doubles the step, so the spacing stays a multiple of the chosen one and a snap
    // point still falls on each drawn line: 0.01 · 2⁶ = 0.64. The limit on doublings bounds the
    // work for a very small step, even if the lines are still close together.
    EXPECT_EQ(s, 0.64);  // six doublings at most
    StagePassOptions imperial;
    imperial.unit = LengthUnit::imperial;
    const double i = deckGridStep(far, imperial);
    // The imperial grid starts at one foot, 0.3048 m, and here has to grow until a step covers at
    // least 6 points on screen. The 1e-9 allows for rounding when a step lands just on that limit.
    EXPECT_GT(i, 0.3048);
    EXPECT_GE(i * far.topScale(), 6 - 1e-9);
}

// With a step of 0.5, a width of 5000 alone makes 10,000 columns of snap points, so the dots need
// a bound that does not depend on the room. The check is made on path size: an ellipse takes one
// move and four curves of three elements, 13 in all, so 6000 dots come to 78,000 elements.
TEST(StageRoomPass, FloorDotsAreCappedInAHugeRoom) {
    Stage huge;
    huge.roomWidth = 5000;
    huge.houseDepth = 5000;
    StagePassOptions aid;
    aid.tool = StageDrawTool::move;
    aid.aids.snapsGrid = true;
    aid.aids.gridStep = 0.5;
    const StageCamera top(StageCamera::Mode::top, huge, {1100, 650}, std::nullopt, std::nullopt, ViewAdjust{{}, 8});
    const StageScene scene = buildRoomScene(StageRoom::of(huge), top, aid);
    const QColor dot = stageColor(255, 255, 255, 0.14);
    for (const StagePrimitive& p : scene.items())
        if (p.kind == StagePrimitive::Kind::fill && p.brush.color() == dot) {
            // Each dot is one ellipse of four curve pieces.
            EXPECT_LE(p.path.elementCount(), 6000 * 13);
        }
}

// The result is columns, then rows. Rows are rounded up so that no cell is lost: 12 cells in 5
// columns need 3 rows, the last holding two. Columns are cut to the cell count, so 3 cells with 8
// columns give 3 by 1. Missing, zero or negative columns mean a single row.
TEST(StageFixturesPass, CellGridTakesOneRowWithoutUsableColumns) {
    struct Case {
        int cells;
        std::optional<int> columns;
        CellGrid want;
    };
    const Case cases[] = {
        {12, std::nullopt, {12, 1}}, {12, 0, {12, 1}}, {12, -3, {12, 1}}, {12, 4, {4, 3}},
        {12, 5, {5, 3}},             {3, 8, {3, 1}},   {0, 4, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(cellGrid(c.cells, c.columns), c.want);
        const auto rects = cellRects(QRectF(0, 0, 100, 20), c.cells, c.columns);
        // With no cells the grid is still 1 by 1, which keeps divisions by rows or columns valid,
        // but the list of rectangles is empty. Loop over the rectangles, not over the grid.
        EXPECT_EQ(int(rects.size()), std::max(c.cells, 0));
        // Widths must stay finite and at least 1 point, or narrow cells would vanish from the
        // body.
        for (const QRectF& r : rects) EXPECT_TRUE(std::isfinite(r.width()) && r.width() >= 1);
    }
}

// The name is trimmed before it is measured, so leading spaces do not use up its room. A long one
// keeps 17 characters and gains an ellipsis, 18 in all; a short one is left alone.
TEST(StageFixturesPass, LabelsAndDepthOrder) {
    PatchedFixture f;
    f.number = 7;
    f.name = "  A very long fixture name here  ";
    EXPECT_EQ(fixtureLabel(f, false), "7");
    EXPECT_EQ(fixtureLabel(f, true), "A very long fixtu…");
    f.name = "Short";
    EXPECT_EQ(fixtureLabel(f, true), "Short");
    std::vector<PatchedFixture> patch(3);
    patch[0].position.z = 1;
    patch[0].number = 1;
    patch[1].position.z = -1;
    patch[1].number = 2;
    patch[2].position.z = 1;
    patch[2].number = 3;
    // Fixtures are ordered from far to near, so z = −1 comes first. Numbers 1 and 3 share z = 1
    // and must keep their patch order; an unstable sort could swap them, and overlapping fixtures
    // would change places between frames.
    const auto order = sortFixturesByDepth(patch);
    EXPECT_EQ(order[0]->number, 2);
    EXPECT_EQ(order[1]->number, 1);
    EXPECT_EQ(order[2]->number, 3);
}

// The choice rests on whether a preview exists, not on whether it holds anything: an empty preview
// means a dark stage and must not fall back to the live look. Comparing addresses shows that the
// live map is handed back by reference and not copied, so it has to outlive the result.
TEST(StageFixturesPass, BlindPreviewWinsEvenWhenEmpty) {
    StageEmissions live{{QUuid::createUuid(), {}}};
    EXPECT_EQ(&shownEmissions(live, std::nullopt), &live);
    const std::optional<StageEmissions> preview = StageEmissions{};
    EXPECT_TRUE(shownEmissions(live, preview).empty());
}

TEST(StageBeams, StrobePhaseOriginsAndPhaseFactor) {
    // The strobe is a function of the time passed in, with no stored state: at 0.5 the level is
    // whole at 100.0 and zero at 100.05. A strobe of 0 leaves the level steady at that same
    // moment.
    EXPECT_EQ(flashLevel(0.8, 0.5, 100.0), 0.8);
    EXPECT_EQ(flashLevel(0.8, 0.5, 100.05), 0);
    EXPECT_EQ(flashLevel(0.8, 0, 100.05), 0.8);
    struct Case {
        int emissionCells, profileCells, want;
    };
    // The emission's own cells decide when there are any: up to 64 each get an origin, and 65 fall
    // back to one beam for the whole fixture. With none, the profile's cells count, held between 1
    // and 16, so 20 becomes 16 and 0 becomes 1. These limits bound the number of shafts drawn.
    const Case origins[] = {{65, 12, 1}, {64, 12, 64}, {3, 12, 3}, {0, 20, 16}, {0, 0, 1}, {0, 1, 1}};
    for (const Case& c : origins) EXPECT_EQ(beamOrigins(c.emissionCells, c.profileCells), c.want);
    // The factor is scaled to 1 at an argument of 0. At −1 it is 0.7975 / 1.45³ = 0.262, divided
    // by 0.605, or about 0.43; at 1 it is exactly 2.5. A shaft so varies in brightness by a factor
    // of nearly six between the two ends.
    EXPECT_NEAR(shaftPhaseFactor(0), 1, 1e-12);
    EXPECT_EQ(shaftPhaseFactor(1), 2.5);
    EXPECT_NEAR(shaftPhaseFactor(-1), 0.7975 / std::pow(2.1025, 1.5) / 0.6047878589414946, 1e-12);
}

TEST(StageBeams, ConeOfTwentyFourRaysLandsOnTheDeck) {
    const Stage stage;
    const StageRoom room = StageRoom::of(stage);
    const StageCamera top = passCamera(StageCamera::Mode::top, stage);
    const Vec3 at{0, 5, 0};
    // The 12.5 degrees are turned into radians for the call. The projected point is dereferenced
    // without a check, which holds because the fixture, 5 m up, is in view of the top camera.
    // Straight down, the length is the 5 m to the deck, and each ray gives one outline point and
    // one footprint point.
    const BeamShape down = beamShape(room, top, at, {0, -1, 0}, 12.5 * M_PI / 180, *top.project(at));
    EXPECT_EQ(down.outline.size(), size_t(kConeRays));
    EXPECT_EQ(down.footprint.size(), size_t(kConeRays));
    EXPECT_NEAR(down.length, 5, 1e-9);
    // Aimed at the sky: nothing is met, each edge ray stops at 9 m and there is no pool.
    const BeamShape up = beamShape(room, top, at, {0, 1, 0}, 12.5 * M_PI / 180, *top.project(at));
    EXPECT_EQ(up.outline.size(), size_t(kConeRays));
    EXPECT_TRUE(up.footprint.empty());
    EXPECT_NEAR(up.length, 9, 1e-9);
}

TEST(StageBeams, LitFixturesOnlyAndAdditive) {
    ShowFile show;
    const FixtureProfile par = builtInRGBPar();
    // The fixture refers to its profile by id, so the profile has to be stored in the show under
    // that same id.
    show.profiles[par.id] = par;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.profileID = par.id;
    f.position = {0, 5, 0};
    show.fixtures.push_back(f);
    const StageRoom room = StageRoom::of(show.stage);
    const StageCamera front = passCamera(StageCamera::Mode::front, show.stage);
    DMXRenderer::Emission e;
    // The limit is strict: a level of exactly 0.01 draws nothing and 0.0101 draws the full set.
    // Near-dark fixtures thus cost no shaft or pool.
    e.level = 0.01;
    EXPECT_TRUE(buildBeams(show, room, front, {{f.id, e}}, 0).empty());
    e.level = 0.0101;
    const StageScene lit = buildBeams(show, room, front, {{f.id, e}}, 0);
    ASSERT_EQ(lit.size(), 2u);  // shaft and pool
    for (const StagePrimitive& p : lit.items()) EXPECT_EQ(p.blend, StagePrimitive::Blend::plusLighter);
    EXPECT_TRUE(buildBeams(show, room, front, {}, 0).empty());
    // A prism triples the beam: three shafts and three pools, 6 primitives instead of 2.
    e.prism = true;
    EXPECT_EQ(buildBeams(show, room, front, {{f.id, e}}, 0).size(), 6u);
    // The level and prism stay as they were, so the empty result comes from the practical alone: a
    // table lamp throws no beam even when lit.
    show.fixtures[0].practical = Practical::tableLamp;
    EXPECT_TRUE(buildBeams(show, room, front, {{f.id, e}}, 0).empty());
}

// Painting really happens here, because additive blending only shows in pixels. Each channel is
// summed and held at 255: red 200 + 100 gives 255 instead of wrapping to 44, green gives 200 and
// blue 100. That is how crossing beams grow brighter without shifting to a wrong colour.
TEST(StageScenePainting, PlusLighterAddsAndSaturates) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 100, 0));
    StageScene scene;
    QPainterPath all;
    all.addRect(0, 0, 4, 4);
    scene.fill(all, QColor(100, 100, 100), StagePrimitive::Blend::plusLighter);
    QPainter p(&image);
    paintScene(p, scene);
    // The painter must be finished before the image is read, so that its drawing is complete and
    // it no longer holds the image.
    p.end();
    const QColor px = image.pixelColor(1, 1);
    EXPECT_EQ(px.red(), 255);
    EXPECT_EQ(px.green(), 200);
    EXPECT_EQ(px.blue(), 100);
}

// The renderer needs both a show and a camera before it is asked for a scene. Without emissions no
// primitive may be additive, since that blend is what beams use, yet the room, truss and fixture
// are still drawn. The last item is the fixture's number, so labels lie over everything else.
TEST(StageRendererTest, EmptyFrameDrawsTheRoomAndDarkFixtures) {
    ShowFile show;
    const FixtureProfile par = builtInRGBPar();
    show.profiles[par.id] = par;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.profileID = par.id;
    f.number = 1;
    f.position = {0, 5, 0};
    show.fixtures.push_back(f);
    Truss t = memberOf(Truss::Kind::truss, {-3, 5.2, 0}, {3, 5.2, 0}, 0.3);
    show.trusses.push_back(t);
    StageRenderer renderer;
    renderer.setShow(show);
    renderer.setCamera(passCamera(StageCamera::Mode::front, show.stage));
    const StageScene scene = renderer.scene({}, 0);
    EXPECT_GT(scene.size(), 5u);
    for (const StagePrimitive& p : scene.items()) EXPECT_EQ(p.blend, StagePrimitive::Blend::normal);
    EXPECT_EQ(scene.items().back().text, "1");
    // A marquee dragged either way is the same rectangle.
    const StageScene a = renderer.scene({}, 0, QRectF(QPointF(10, 10), QPointF(50, 40)));
    // These corners make a rectangle of width −40 and height −30. It has to be normalised before
    // its path is built. The marquee is added last, above the labels, which is why back() finds
    // it.
    const StageScene b = renderer.scene({}, 0, QRectF(QPointF(50, 40), QPointF(10, 10)));
    EXPECT_EQ(a.items().back().path, b.items().back().path);
}

// The digest becomes part of a file path, so its form is checked before any path is built. Length
// alone is not enough: the cases with slashes and dots and the one with é are padded to exactly 64
// characters, so only the check on characters can refuse them. Upper case is refused too.
TEST(StageScreens, ThumbnailPathsOnlyFromPlainDigests) {
    const QString good(64, QChar('a'));
    EXPECT_EQ(mediaThumbnailPath("/shows/media", good), "/shows/media/Thumbnails/" + good + ".jpg");
    const QString cases[] = {
        "", QString(63, QChar('a')), QString(65, QChar('a')), QString(64, QChar('A')),
        "../../../../etc/passwd" + QString(42, QChar('a')), QString(62, QChar('a')) + "/.",
        QString(63, QChar('a')) + QChar(0x00E9),
    };
    for (const QString& c : cases) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_FALSE(mediaThumbnailPath("/shows/media", c));
    }
    // An empty media folder gives no path even for a good digest; otherwise the result would start
    // at the root of the disk.
    EXPECT_FALSE(mediaThumbnailPath("", good));
}

TEST(StageFixturesPass, HazerCloudWhileBurstingAndPendantCord) {
    ShowFile show;
    PatchedFixture hazer;
    hazer.id = QUuid::createUuid();
    hazer.number = 1;
    hazer.position = {0, 0, 0};
    show.fixtures = {hazer};
    StagePassOptions options;
    options.hazers = {hazer.id};
    const StageCamera front = passCamera(StageCamera::Mode::front);
    // Returns a pointer into the scene's own items, so the scene must outlive it. That is why the
    // bursting scene is kept in a variable, while a temporary is enough where the pointer is used
    // within the same expression.
    const auto firstRadial = [](const StageScene& s) -> const StagePrimitive* {
        for (const StagePrimitive& p : s.items())
            if (p.brush.gradient() && p.brush.gradient()->type() == QGradient::RadialGradient) return &p;
        return nullptr;
    };
    // The last argument says whether the haze is bursting. The hazer is listed in the options both
    // times, so this flag alone adds the cloud.
    EXPECT_EQ(firstRadial(buildFixtures(show, front, {}, options, false)), nullptr);
    const StageScene bursting = buildFixtures(show, front, {}, options, true);
    const StagePrimitive* cloud = firstRadial(bursting);
    ASSERT_NE(cloud, nullptr);
    // No level stored: the default 0.4 gives (2·0.4 + 2.2)·9 = 27 points.
    EXPECT_NEAR(cloud->path.boundingRect().width(), 54, 1e-6);
    // A stored level replaces the default: (2·1 + 2.2)·9 = 37.8 points of radius, so the cloud is
    // 75.6 wide.
    show.atmosphere.hazers[hazer.id].output = 1;
    EXPECT_NEAR(firstRadial(buildFixtures(show, front, {}, options, true))->path.boundingRect().width(), 2 * 4.2 * 9, 1e-6);

    PatchedFixture pendant = hazer;
    // The pendant starts as a copy of the hazer. A new id keeps it out of options.hazers, which
    // still lists the old one.
    pendant.id = QUuid::createUuid();
    pendant.houseStyle = HouseStyle::pendant;
    pendant.position = {0, 3, 0};
    show.fixtures = {pendant};
    options.ceiling = 6;
    const StageScene hung = buildFixtures(show, front, {}, options);
    ASSERT_FALSE(hung.empty());
    // The cord is the first primitive, so the lamp body is painted over its lower end. It runs
    // from the ceiling given in the options, y = 6, down to the fixture at y = 3; both ends are
    // compared after projection.
    const StagePrimitive& cord = hung.items().front();
    EXPECT_EQ(cord.kind, StagePrimitive::Kind::stroke);
    const auto top = front.project({0, 6, 0}), at = front.project({0, 3, 0});
    EXPECT_NEAR(cord.path.boundingRect().top(), top->y(), 1e-6);
    EXPECT_NEAR(cord.path.boundingRect().bottom(), at->y(), 1e-6);
}

TEST(StageMembers, UnistrutEndShowsItsCProfileWhereItFacesTheCamera) {
    // A 2 in channel: walls 0.065 w thick, lips 0.23 w wide, returns down to 0.2 h.
    const double w = 0.0508, h = 0.0508;
    // The profile is centred on zero, so each edge is a distance from one side less half the
    // width. The first lip ends at 0.23 w − 0.5 w = −0.27 w and the second starts at +0.27 w,
    // which leaves a slot of 0.54 w between them. The second side mirrors the first.
    const StrutProfile p = strutProfile(w, h);
    const double t = 0.065 * w;
    EXPECT_DOUBLE_EQ(p.outline.width(), w);
    EXPECT_DOUBLE_EQ(p.cavity.left(), t - w / 2);
    EXPECT_DOUBLE_EQ(p.cavity.top(), t - h / 2);
    EXPECT_DOUBLE_EQ(p.cavity.bottom(), h / 2);  // open on the +q side
    EXPECT_DOUBLE_EQ(p.firstLip.right(), 0.23 * w - w / 2);
    EXPECT_DOUBLE_EQ(p.firstReturn.top(), 0.2 * h);
    EXPECT_DOUBLE_EQ(p.secondReturn.width(), t);
    EXPECT_DOUBLE_EQ(p.secondLip.left(), -p.firstLip.right());

    // Returns are painted in the lip colour, so the lip count takes in both. Toward the house that
    // makes two lips along the open face plus two lips and two returns at the near end, 6 in all.
    // The end at z = −2 faces away and adds nothing.
    const QColor cavity = stageColor(20, 23, 26), lip = stageColor(157, 166, 172);
    const auto count = [](const StageScene& s, const QColor& c) {
        return std::count_if(s.items().begin(), s.items().end(), [&](const StagePrimitive& i) {
            return i.kind == StagePrimitive::Kind::fill && i.brush.color() == c;
        });
    };
    struct Case {
        const char* name;
        StageCamera::Mode mode;
        Vec3 start, end;
        long cavities, lips;
    };
    const Case cases[] = {
        // From above a level channel shows only its slotted back.
        {"level, from above", StageCamera::Mode::top, {-3, 5, 0}, {3, 5, 0}, 0, 0},
        // Across the stage from the front: the open face seen from below (its dark inside and two lips).
        {"across, from the front", StageCamera::Mode::front, {-2, 4, 0}, {2, 4, 0}, 1, 2},
        // Running toward the house: the same, and the near end's C (cavity, two lips and their returns).
        {"toward the house, from the front", StageCamera::Mode::front, {1, 4, -2}, {1, 4, 0}, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Truss strut = memberOf(Truss::Kind::unistrut, c.start, c.end, 0.3);
        const StageScene s = buildMember(strut, passCamera(c.mode), false);
        EXPECT_EQ(count(s, cavity), c.cavities);
        EXPECT_EQ(count(s, lip), c.lips);
    }
}

TEST(StageBeams, PoolLooksAndWallGlowPatches) {
    struct LookCase {
        std::optional<GoboShape> gobo;
        std::optional<int> slot;
        PoolLook look;
    };
    // A figure that can be drawn wins over the slot number. Without one, a slot alone gives spots,
    // and no slot gives the soft pool. An open gobo counts as no pattern, so it stays soft even
    // with slot 3 set.
    const LookCase looks[] = {
        {std::nullopt, std::nullopt, PoolLook::soft},
        {std::nullopt, 2, PoolLook::spots},  // a slot whose art draws nothing
        {GoboShape::open(), 3, PoolLook::soft},
        {GoboShape::ring(), std::nullopt, PoolLook::shape},
        {GoboShape::cross(), 1, PoolLook::shape},
    };
    for (const LookCase& c : looks) EXPECT_EQ(poolLook(c.gobo, c.slot), c.look);
    // The count is 3 plus the slot modulo 5: slot 4 gives 7 and slot 5 starts again at 3. A
    // negative slot must wrap as well; in C++ −1 % 5 is −1, which would give 2 spots, while the
    // expected 7 needs it taken as 4.
    const std::pair<int, int> spots[] = {{0, 3}, {1, 4}, {4, 7}, {5, 3}, {-1, 7}};
    for (const auto& [slot, count] : spots) EXPECT_EQ(poolSpots(slot), count) << slot;

    PatchedFixture sconce;
    sconce.position = {2, 1.5, -3};
    sconce.houseStyle = HouseStyle::sconce;
    // A sconce lights the wall above and below itself, the upper patch stronger than the lower.
    // Each outline has 28 points, so a quarter turn is 7 steps.
    const auto patches = houseGlowPatches(sconce);
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].points.size(), 28u);
    EXPECT_DOUBLE_EQ(patches[0].strength, 0.75);
    EXPECT_DOUBLE_EQ(patches[1].strength, 0.45);
    // Point 7 is a quarter turn round: the top of the upper patch, 0.55 + 0.8 above the fixture.
    EXPECT_NEAR(patches[0].points[7].y, 1.5 + 0.55 + 0.8, 1e-9);
    PatchedFixture cove = sconce;
    cove.houseStyle = HouseStyle::cove;
    cove.yaw = 90;  // along the wall is −z
    const auto wide = houseGlowPatches(cove);
    ASSERT_EQ(wide.size(), 1u);
    // At a yaw of 90 the cove's length runs along z, so the first point lies 1.7 from the fixture
    // in z, at −4.7, and the patch sits 0.12 above it. A patch that ignored yaw would spread along
    // x instead.
    EXPECT_NEAR(wide[0].points[0].z, -3 - 1.7, 1e-9);
    EXPECT_NEAR(wide[0].points[0].y, 1.5 + 0.12, 1e-9);
    // A can gives no wall patch at all, though it is a house style like the other two.
    cove.houseStyle = HouseStyle::can;
    EXPECT_TRUE(houseGlowPatches(cove).empty());

    // The glow stands edge-on in the plan and shows nothing there; the front view shows both patches.
    ShowFile show;
    const FixtureProfile par = builtInRGBPar();
    show.profiles[par.id] = par;
    sconce.id = QUuid::createUuid();
    sconce.profileID = par.id;
    sconce.position = {2, 1.5, -4};
    show.fixtures.push_back(sconce);
    DMXRenderer::Emission e;
    e.level = 1;
    const StageRoom room = StageRoom::of(show.stage);
    EXPECT_EQ(buildBeams(show, room, passCamera(StageCamera::Mode::front, show.stage), {{sconce.id, e}}, 0).size(), 2u);
    // Primitives may still be present in the plan, so the check is on the area they cover, under
    // one square point each, and not on their number.
    const StageScene plan = buildBeams(show, room, passCamera(StageCamera::Mode::top, show.stage), {{sconce.id, e}}, 0);
    for (const StagePrimitive& p : plan.items())
        EXPECT_LT(p.path.boundingRect().width() * p.path.boundingRect().height(), 1.0);
}

TEST(StageBeams, SoftPoolIsBrightestInTheMiddleAndAGoboDrawsItsFigure) {
    ShowFile show;
    const FixtureProfile spot = builtInMovingSpot();
    show.profiles[spot.id] = spot;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.profileID = spot.id;
    f.position = {0, 5, 0};
    show.fixtures.push_back(f);
    const StageRoom room = StageRoom::of(show.stage);
    const StageCamera top = passCamera(StageCamera::Mode::top, show.stage);
    DMXRenderer::Emission e;
    e.level = 1;
    e.beamAngle = 20;
    e.color = RGB{1, 1, 1};
    // The shaft comes first and the pool second. The pool's radial gradient falls from an opacity
    // of 0.85 in the middle to 0.05 at the rim, with one stop halfway to shape the fall.
    const StageScene soft = buildBeams(show, room, top, {{f.id, e}}, 0);
    ASSERT_EQ(soft.size(), 2u);
    const QGradient* pool = soft.items()[1].brush.gradient();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->type(), QGradient::RadialGradient);
    const QGradientStops stops = pool->stops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_NEAR(stops[0].second.alphaF(), 0.85, 0.01);
    EXPECT_NEAR(stops[1].first, 0.5, 1e-9);
    EXPECT_NEAR(stops[2].second.alphaF(), 0.05, 0.01);

    e.goboArt = QStringLiteral("shape:ring");
    // With a figure the pool is split in two: a faint wash, then the figure clipped to the pool so
    // that it cannot spill past the lit area. The odd-even rule leaves the ring's inside empty; a
    // winding fill could close it to a disc.
    const StageScene ring = buildBeams(show, room, top, {{f.id, e}}, 0);
    ASSERT_EQ(ring.size(), 3u);  // shaft, faint wash, the figure clipped to the pool
    EXPECT_TRUE(ring.items()[2].clip.has_value());
    EXPECT_EQ(ring.items()[2].path.fillRule(), Qt::OddEvenFill);
    // The art has to be cleared before the slot can show, since art is taken first. Slot 4 then
    // gives 3 + 4 = 7 spots, each a subpath of a single primitive.
    e.goboArt.reset();
    e.gobo = 4;
    const StageScene spots = buildBeams(show, room, top, {{f.id, e}}, 0);
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_EQ(spots.items()[2].path.toSubpathPolygons().size(), 7);
    // Without art the slot's label may name a figure; each art and label keeps its own.
    e.goboLabel = QStringLiteral("Star");
    const StageScene star = buildBeams(show, room, top, {{f.id, e}}, 0);
    ASSERT_EQ(star.size(), 3u);
    EXPECT_EQ(star.items()[2].path.fillRule(), Qt::WindingFill);
    EXPECT_EQ(star.items()[2].path.toSubpathPolygons().size(), 1);
    // A label that names no known figure changes nothing, so the seven spots of slot 4 return.
    e.goboLabel = QStringLiteral("Plain");
    EXPECT_EQ(buildBeams(show, room, top, {{f.id, e}}, 0).items()[2].path.toSubpathPolygons().size(), 7);
    // Slot 4 and the label are still set here, so the ring shows that art outranks both. It also
    // shows that an outline made for one combination is not reused for another.
    e.goboArt = QStringLiteral("shape:ring");
    EXPECT_EQ(buildBeams(show, room, top, {{f.id, e}}, 0).items()[2].path.fillRule(), Qt::OddEvenFill);
}

// The turn is the on-screen angle of the bar's long axis. Screen y grows downward, so a bar
// pointing up the screen reads −90 degrees. Seen end-on, the axis shrinks to almost a point and
// has no usable direction, so no angle is returned instead of an arbitrary one.
TEST(StageFixturesPass, BarsTurnAlongTheirAxisUnlessSeenEndOn) {
    PatchedFixture bar;
    bar.position = {0, 3, 0};
    struct Case {
        const char* name;
        StageCamera::Mode mode;
        double yaw;
        std::optional<double> degrees;
    };
    const Case cases[] = {
        {"across the plan", StageCamera::Mode::top, 0, 0.0},
        {"up and down the plan", StageCamera::Mode::top, 90, -90.0},  // pointing upstage, up the screen
        {"across, from the front", StageCamera::Mode::front, 0, 0.0},
        {"pointing at the house, from the front", StageCamera::Mode::front, 90, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.yaw = c.yaw;
        const StageCamera camera = passCamera(c.mode);
        const auto turn = barTurn(bar, camera, *camera.project(bar.position));
        // Both sides must agree on having a value before either is read, since the expected angle
        // is dereferenced next.
        ASSERT_EQ(turn.has_value(), c.degrees.has_value());
        if (turn) {
            EXPECT_NEAR(*turn * 180 / M_PI, *c.degrees, 1);
        }
    }
    const StageCamera top = passCamera(StageCamera::Mode::top);
    const QPointF at = *top.project(bar.position);
    // The span is the on-screen length of half a metre at the bar's own position, here measured
    // from x = 0 to x = 0.5. It has to be taken at the fixture, as scale can differ with distance.
    EXPECT_NEAR(halfMetreSpan(top, bar.position, at), std::hypot(top.project({0.5, 3, 0})->x() - at.x(), 0), 1e-6);

    // A bar turned a quarter in the plan has its body upright on screen.
    ShowFile show;
    const FixtureProfile& pixel = builtInPixelBar12();
    show.profiles[pixel.id] = pixel;
    // The bar still has the yaw of 90 left by the last case in the table, and the upright body
    // below depends on it. A case added at the end with another yaw would break that check.
    bar.id = QUuid::createUuid();
    bar.profileID = pixel.id;
    show.fixtures.push_back(bar);
    DMXRenderer::Emission e;
    e.level = 1;
    e.cells.resize(12);
    // The body is the first primitive of a fixture, with its cells painted over it.
    const QRectF body = buildFixtures(show, top, {{bar.id, e}}, {}).items().front().path.boundingRect();
    EXPECT_GT(body.height(), 3 * body.width());
}

TEST(StageFixturesPass, ABodyIsDrawnWhereItsFixtureIsNowWhereverItWasBefore) {
    // Bodies' outlines are kept for places they come back to; through more places than are kept,
    // each must be the one drawn afresh (a thread of its own starts with nothing kept).
    ShowFile show;
    const FixtureProfile spot = builtInMovingSpot();
    show.profiles[spot.id] = spot;
    PatchedFixture head;
    head.id = QUuid::createUuid();
    head.profileID = spot.id;
    const StageCamera top = passCamera(StageCamera::Mode::top, show.stage);
    DMXRenderer::Emission e;
    e.level = 1;
    std::vector<double> places;
    // Forty places from −4 to 3.8, then two returns: the first place, by then the oldest, and the
    // entry at index 20 of the 41, x = 0. The returns cover both an outline that may have been
    // dropped and one visited more recently.
    for (int i = 0; i < 40; ++i) places.push_back(-4 + 0.2 * i);
    places.push_back(places.front());
    places.push_back(places[places.size() / 2]);
    for (double x : places) {
        SCOPED_TRACE(x);
        head.position = {x, 5, 0};
        show.fixtures = {head};
        const StageScene drawn = buildFixtures(show, top, {{head.id, e}}, {});
        StageScene afresh;
        // Joining straight away means the fresh scene is complete before it is read, and the two
        // builds do not run at the same time although they share the show and the emission by
        // reference.
        std::thread([&] { afresh = buildFixtures(show, top, {{head.id, e}}, {}); }).join();
        // Sizes are compared first because the loop uses one index for both scenes.
        ASSERT_EQ(drawn.size(), afresh.size());
        ASSERT_FALSE(drawn.empty());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn.items()[i].path, afresh.items()[i].path);
            EXPECT_EQ(drawn.items()[i].path.boundingRect(), afresh.items()[i].path.boundingRect());
        }
    }
}

TEST(StageFixturesPass, LedDotsPlatesAndFollowerLinks) {
    // The rectangle is cut into equal steps: 20 / 4 = 5, so centres lie at 12.5, 17.5, 22.5 and
    // 27.5, halfway down. The radius is half the step less a gap of 0.8, here 2.1. Eight dots over
    // a width of 4 have a step of 0.5, less than the gap, so the radius is held at 0.5. One LED
    // gives no dots.
    const std::vector<LedDot> dots = ledDots({10, 0, 20, 8}, 4);
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(dots[0].centre, QPointF(12.5, 4));
    EXPECT_EQ(dots[3].centre, QPointF(27.5, 4));
    EXPECT_NEAR(dots[0].radius, (5 - 0.8) / 2, 1e-12);
    EXPECT_NEAR(ledDots({0, 0, 4, 8}, 8)[0].radius, 0.5, 1e-12);  // never under 1 across
    EXPECT_TRUE(ledDots({0, 0, 20, 8}, 1).empty());

    ShowFile show;
    FixtureProfile strip = builtInPixelBar12();
    strip.physical.ledsPerCell = 3;
    show.profiles[strip.id] = strip;
    const FixtureProfile par = builtInRGBPar();
    show.profiles[par.id] = par;
    PatchedFixture lead;
    lead.id = QUuid::createUuid();
    lead.profileID = par.id;
    lead.position = {-2, 0.3, 1};
    lead.mount = FixtureMount{};
    lead.mount->on = FixtureMount::On::ground;
    // The follower is a copy of the lead that gets its own id and loses the mount, so the two
    // differ in the plate under the number and not in profile.
    PatchedFixture follower = lead;
    follower.id = QUuid::createUuid();
    follower.position = {2, 0.3, 1};
    follower.follows = lead.id;
    follower.mount.reset();
    PatchedFixture bar;
    bar.id = QUuid::createUuid();
    bar.profileID = strip.id;
    bar.position = {0, 4, 0};
    show.fixtures = {lead, follower, bar};
    const StageCamera front = passCamera(StageCamera::Mode::front, show.stage);
    DMXRenderer::Emission e;
    e.level = 1;
    e.cells.resize(12);
    const QColor ground = stageColor(36, 48, 60);
    const StageScene drawn = buildFixtures(show, front, {{bar.id, e}}, {});
    // One primitive of ground colour is expected for each of the 12 cells, so the three LEDs of a
    // cell lie on a shared plate. The other fixtures have no emission and add none in this colour.
    EXPECT_EQ(std::count_if(drawn.items().begin(), drawn.items().end(),
                            [&](const StagePrimitive& p) { return p.brush.color() == ground; }),
              12);

    // Links show in the move tool, or when one end is selected.
    const auto links = [&](StagePassOptions o) { return buildFollowLinks(show, front, o).size(); };
    EXPECT_EQ(links({}), 0u);
    StagePassOptions selected;
    selected.selection = {lead.id};
    EXPECT_EQ(links(selected), 1u);
    StagePassOptions move;
    move.tool = StageDrawTool::move;
    EXPECT_EQ(links(move), 1u);
    EXPECT_EQ(buildFollowLinks(show, front, move).items()[0].dash, (QList<qreal>{3, 3}));

    // The fixture on the floor gets a plate under its number; the one without a mount none.
    const std::vector<FixtureMark> marks = fixtureMarks(show, front, {}, {});
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_TRUE(marks[0].plate);
    EXPECT_FALSE(marks[1].plate);
    LabelLayout layout;
    const StageScene labels = buildFixtureLabels(marks, layout);
    ASSERT_GE(labels.size(), 2u);
    // The plate has to come before its text, or it would cover the number.
    EXPECT_EQ(labels.items()[0].kind, StagePrimitive::Kind::fill);
    EXPECT_EQ(labels.items()[1].kind, StagePrimitive::Kind::text);
}

TEST(StageFixturesPass, ShapedPixelFixturesShowTheirCellsWhereTheySit) {
    // The expected radii fit 0.4 of the smallest gap between cells, held between 1.4 and 6. A gap
    // of 2 gives 0.8, raised to 1.4; gaps of 10 and 20 use the 10 and give 4; a gap of 20 gives 8,
    // cut to 6.
    EXPECT_DOUBLE_EQ(cellDotRadius({{{0, 0}, true}, {{2, 0}, true}}), 1.4);
    EXPECT_DOUBLE_EQ(cellDotRadius({{{0, 0}, true}, {{10, 0}, true}, {{30, 0}, true}}), 4);
    EXPECT_DOUBLE_EQ(cellDotRadius({{{0, 0}, true}, {{0, 20}, true}}), 6);

    FixtureProfile ring = builtInPixelBar12();
    // The ranges are set to zero because a fixture that pans gets no placed cells. The shape is
    // then the deciding part in the checks that follow.
    ring.physical.panRange = 0;
    ring.physical.tiltRange = 0;
    ring.physical.shape = CellShape::standard(CellShape::Kind::circle, 12);
    ring.physical.shape->diameter = 1.2;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.profileID = ring.id;
    f.mode = ring.modes.back().name;
    f.position = {0, 3, 1};
    // The mode has to offer several cells, or the layout would be refused for that reason and the
    // later cases would prove nothing.
    ASSERT_GE(ring.highestCell(f.mode), 2);
    const StageCamera front = passCamera(StageCamera::Mode::front);
    const auto layout = placedCells(f, &ring, front);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->places.size(), 12u);
    for (const auto& [at, facing] : layout->places) EXPECT_TRUE(facing);  // a ring faces every way

    struct Case {
        const char* name;
        std::function<void(FixtureProfile&, PatchedFixture&)> change;
    };
    // Each case breaks one condition of the ring that was just accepted, so a failure points to a
    // single rule. Without placed cells the caller has to draw the fixture some other way.
    const Case none[] = {
        {"small on screen", [](FixtureProfile& p, PatchedFixture&) { p.physical.shape->diameter = 0.1; }},
        {"it pans", [](FixtureProfile& p, PatchedFixture&) { p.physical.panRange = 540; }},
        {"a house light", [](FixtureProfile&, PatchedFixture& x) { x.houseStyle = HouseStyle::can; }},
        {"no shape", [](FixtureProfile& p, PatchedFixture&) { p.physical.shape.reset(); }},
        {"behind the eye", [](FixtureProfile&, PatchedFixture& x) { x.position = {0, 3, 40}; }},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that one change does not carry over into the next.
        FixtureProfile p = ring;
        PatchedFixture x = f;
        c.change(p, x);
        EXPECT_FALSE(placedCells(x, &p, front).has_value());
    }

    // A standing pixel tree seen from the house: the far cells faint and without glow.
    FixtureProfile tree = ring;
    tree.physical.shape = CellShape::standard(CellShape::Kind::cone, 12);
    PatchedFixture standing = f;
    standing.mounting = PatchedFixture::Mounting::standing;
    standing.position = {0, 0, 1};
    const auto cone = placedCells(standing, &tree, front);
    ASSERT_TRUE(cone.has_value());
    // The second half of each pair tells whether the cell faces the camera. On a cone some must
    // and some must not, so the count lies strictly between 0 and 12; the exact number is left
    // open and used again for the glows.
    const long near = std::count_if(cone->places.begin(), cone->places.end(), [](const auto& p) { return p.second; });
    EXPECT_GT(near, 0);
    EXPECT_LT(near, 12);
    PatchedFixture hanging = standing;
    hanging.mounting = PatchedFixture::Mounting::hanging;
    hanging.position = {0, 4, 1};
    // Hanging, the cone lies below its mount: every cell is lower on screen than the mount point.
    const auto below = placedCells(hanging, &tree, front);
    ASSERT_TRUE(below.has_value());
    const double mount = front.project(hanging.position)->y();
    // Screen y grows downward, so lower means a larger y. One point of slack allows for cells
    // level with the mount.
    for (const auto& [at, facing] : below->places) EXPECT_GT(at.y(), mount - 1);

    ShowFile show;
    show.profiles[tree.id] = tree;
    show.fixtures = {standing};
    DMXRenderer::Emission e;
    e.level = 1;
    e.color = RGB{1, 0, 0};
    const StageScene drawn = buildFixtures(show, front, {{standing.id, e}}, {});
    const long glows = std::count_if(drawn.items().begin(), drawn.items().end(),
                                     [](const StagePrimitive& p) { return p.brush.gradient() != nullptr; });
    // The glow is the only gradient expected in this scene, so counting gradients counts glowing
    // cells. Their number must equal that of the cells facing the camera.
    EXPECT_EQ(glows, near);
}
