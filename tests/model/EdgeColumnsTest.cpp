/*
 * Follows a canvas divided into a main screen with numbered columns on each side, from flat layout
 * to angled placement in the room. EdgeColumnPiece links a column's side and number to an area id,
 * and the other steps find the areas by that id. edgeColumnAreas lays the pieces out in pixels,
 * edgeColumnLayout reads such a layout back, and angledEdgeColumns computes room placements that
 * edgeColumnFixtureMoves lets fixtures follow. The last two tests cover canvas edits that must
 * keep names, uses and placements the areas already have.
 */
#include "model/screens/EdgeColumns.h"

#include <gtest/gtest.h>

#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayout.h"
#include "support/Expect.h"

using namespace lumora;
using test::expectNear;

namespace {

using Piece = EdgeColumnPiece;
constexpr EdgeSide L = EdgeSide::left;
constexpr EdgeSide R = EdgeSide::right;

QStringList idsOf(const std::vector<ScreenArea>& areas) {
    QStringList ids;
    for (const ScreenArea& a : areas) ids.push_back(a.id);
    return ids;
}

// Leaves the area without a placement of its own, so it follows its canvas until a test sets one.
ScreenArea plainArea(const char* id, ScreenRect rect) {
    ScreenArea a;
    a.id = QString::fromUtf8(id);
    a.name = a.id;
    a.rect = rect;
    return a;
}

// A 2304 × 768 wall in the room with three 128-pixel columns a side and no gap.
ScreenCanvas wall() {
    ScreenCanvas c;
    c.id = QStringLiteral("wall");
    c.size = {2304, 768};
    // 2304 pixels over 9 metres is 256 to the metre. The wall is therefore 3 m high, each column
    // 0.5 m wide and the main screen 6 m wide, which the room positions in later tests build on.
    c.placement = ScreenPlacement{{0, 2.1, -2.85}, 9, 0};
    c.areas = edgeColumnAreas(2304, 768, 3, std::nullopt, 128, 0);
    return c;
}

}  // namespace

TEST(EdgeColumnPiece, AreaIDsBothWays) {
    // The first column has no number in its id, so "left-column-1" is refused and each piece has
    // just one spelling. Numbers too large for an int are refused as well.
    struct Case {
        const char* id;
        std::optional<EdgeColumnPiece> piece;
    } cases[] = {
        {"main", Piece::main()}, {"left-column", Piece::column(L, 1)}, {"right-column", Piece::column(R, 1)},
        {"left-column-2", Piece::column(L, 2)}, {"right-column-12", Piece::column(R, 12)}, {"left-column-1", std::nullopt},
        {"left-column-0", std::nullopt}, {"left-column-x", std::nullopt}, {"Main", std::nullopt}, {"top-column", std::nullopt},
        {"left-column-99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Piece::fromAreaID(c.id), c.piece);
        if (c.piece) {
            EXPECT_EQ(c.piece->areaID(), c.id);
        }
    }
    EXPECT_EQ(Piece::column(L, 1).areaID(), "left-column");
    // A count of 0 is treated as one column a side, the same as when laying out areas.
    EXPECT_EQ(edgeColumnOrder(0), (std::vector<Piece>{Piece::column(L, 1), Piece::main(), Piece::column(R, 1)}));
}

TEST(EdgeColumns, LaysThePiecesAcrossTheCanvas) {
    // The main screen takes what the columns and gaps leave: 1000 less two columns of 100 and two
    // gaps of 50 is 700, starting at 150. Four columns of 400 do not fit, so each shrinks to 250,
    // the gaps vanish and the main screen keeps a width of 0. A gap is placed only where a column
    // meets the main screen, so with main first there is one.
    struct Case {
        const char* name;
        qint64 width;
        int perSide;
        std::optional<std::vector<Piece>> order;
        double column, gap;
        QStringList ids;
        std::vector<double> xs, widths;
    } cases[] = {
        {"three a side, the template's", 2304, 3, std::nullopt, 128, 0,
         {"left-column-3", "left-column-2", "left-column", "main", "right-column", "right-column-2", "right-column-3"},
         {0, 128, 256, 384, 1920, 2048, 2176}, {128, 128, 128, 1536, 128, 128, 128}},
        {"a gap each side of main", 1000, 1, std::nullopt, 100, 50, {"left-column", "main", "right-column"}, {0, 150, 900},
         {100, 700, 100}},
        {"columns too wide shrink, no gap, no main", 1000, 2, std::nullopt, 400, 30,
         {"left-column-2", "left-column", "main", "right-column", "right-column-2"}, {0, 250, 500, 500, 750},
         {250, 250, 0, 250, 250}},
        {"no columns asked: one a side", 1000, 0, std::nullopt, 100, 0, {"left-column", "main", "right-column"}, {0, 100, 900},
         {100, 800, 100}},
        {"main first takes one gap, after it", 1000, 1, std::vector<Piece>{Piece::main(), Piece::column(L, 1), Piece::column(R, 1)}, 100, 50,
         {"main", "left-column", "right-column"}, {0, 800, 900}, {750, 100, 100}},
        {"an order of other pieces is ignored", 1000, 1, std::vector<Piece>{Piece::main(), Piece::column(L, 2), Piece::column(R, 1)}, 100, 0,
         {"left-column", "main", "right-column"}, {0, 100, 900}, {100, 800, 100}},
        {"a negative gap counts as none", 1000, 1, std::nullopt, 100, -20, {"left-column", "main", "right-column"}, {0, 100, 900},
         {100, 800, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ScreenArea> areas = edgeColumnAreas(c.width, 768, c.perSide, c.order, c.column, c.gap);
        EXPECT_EQ(idsOf(areas), c.ids);
        // A failed id check does not stop the test, so the loop is bounded by both lists to stay
        // inside them.
        for (size_t i = 0; i < areas.size() && i < c.xs.size(); ++i) {
            EXPECT_DOUBLE_EQ(areas[i].rect.x, c.xs[i]) << i;
            EXPECT_DOUBLE_EQ(areas[i].rect.width, c.widths[i]) << i;
            EXPECT_EQ(areas[i].rect.y, 0);
            EXPECT_EQ(areas[i].rect.height, 768);
            EXPECT_EQ(areas[i].fit, ScreenFit::fit);
            EXPECT_TRUE(areas[i].uses.isEmpty());
            EXPECT_FALSE(areas[i].placement);
            // Only the main screen takes content by default; the columns are left out of it.
            EXPECT_EQ(areas[i].content, areas[i].id == "main" ? ScreenArea::Content::allowed : ScreenArea::Content::excluded);
        }
    }
    const auto three = edgeColumnAreas(2304, 768, 3, std::nullopt, 128, 0);
    // Columns are numbered outward from the main screen, so the leftmost of three is number 3. The
    // first column's name has a number only when its side has more than one, although its id never
    // has.
    EXPECT_EQ(three[0].name, "Left column 3");
    EXPECT_EQ(three[2].name, "Left column 1");
    EXPECT_EQ(three[3].name, "Main screen");
    EXPECT_EQ(three[4].name, "Right column 1");
    EXPECT_EQ(edgeColumnAreas(1000, 100, 1, std::nullopt, 10, 0)[0].name, "Left column");
}

TEST(EdgeColumns, ReadsBackTheLayoutACanvasHas) {
    ScreenCanvas c = wall();
    EdgeColumnLayout want{3, 128, 0, edgeColumnOrder(3)};
    EXPECT_EQ(c.edgeColumnLayout(), want);

    // Gaps: the smallest from a column's inner edge to the main screen; sorted by x.
    ScreenCanvas gaps;
    // Left column 1 ends at 200 and the main screen starts at 230, which gives the gap of 30 that
    // is read back.
    gaps.areas = edgeColumnAreas(1000, 100, 1, std::vector<Piece>{Piece::column(R, 1), Piece::column(L, 1), Piece::main()}, 100, 30);
    gaps.areas[0].rect.x = 0;  // right column 1 at the left edge
    EXPECT_EQ(gaps.edgeColumnLayout(), (EdgeColumnLayout{1, 100, 30, {Piece::column(R, 1), Piece::column(L, 1), Piece::main()}}));

    ScreenCanvas lopsided;
    lopsided.areas = {plainArea("main", {100, 0, 800, 100}), plainArea("left-column", {0, 0, 50, 100}),
                      plainArea("left-column-2", {50, 0, 50, 100})};
    EXPECT_EQ(lopsided.edgeColumnLayout(), std::nullopt);  // no right column
    // Two columns on the left and one on the right count as one a side, because a column needs its
    // partner. The left gap is 50 and the right one 0, and the smaller is reported.
    lopsided.areas.push_back(plainArea("right-column", {900, 0, 50, 100}));
    ASSERT_TRUE(lopsided.edgeColumnLayout());
    EXPECT_EQ(lopsided.edgeColumnLayout()->perSide, 1);
    EXPECT_EQ(lopsided.edgeColumnLayout()->gap, 0);  // the right column touches the main screen

    ScreenCanvas noMain = wall();
    noMain.removeArea("main");
    EXPECT_EQ(noMain.edgeColumnLayout(), std::nullopt);
    // The pieces come from left to right without the main screen.
    EXPECT_EQ(idsOf(wall().edgeColumnPieces()),
              (QStringList{"left-column-3", "left-column-2", "left-column", "right-column", "right-column-2", "right-column-3"}));
}

TEST(EdgeColumns, SaysWhyTheColumnsCannotBeAngled) {
    const QString tail = QStringLiteral(". Edge columns, under the canvas’s picture, lays them out.");
    ScreenCanvas noMain;
    ScreenCanvas bare;
    bare.areas = {plainArea("main", {0, 0, 100, 100}), plainArea("left-column-1", {0, 0, 10, 100})};
    ScreenCanvas noSize = wall();
    // Index 3 is the main screen, after the three left columns.
    noSize.areas[3].rect.width = 0;
    ScreenCanvas offStage = wall();
    offStage.placement.reset();
    // Only the first problem found is reported. A canvas lacking everything is told about its main
    // screen, and one with neither columns nor a place in the room is told about the columns.
    struct Case {
        const char* name;
        ScreenCanvas canvas;
        int perSide;
        std::optional<QString> problem;
    } cases[] = {
        {"no main", noMain, 3, "It needs a main screen: an area with the id “main”."},
        {"one a side, a numbered first column is not one", bare, 1,
         "It needs a column each side of the main screen. Missing: “left-column” and “right-column”" + tail},
        {"two a side, all missing", bare, 2,
         "It needs 2 columns each side of the main screen. Missing: “left-column”, “left-column-2”, “right-column” and “right-column-2”" + tail},
        {"no size", noSize, 3, "Its main screen has no size."},
        {"not in the room", offStage, 3, "Its main screen isn’t in the room. Put the canvas in the room first."},
        {"ready", wall(), 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.canvas.edgeColumnProblem(c.perSide), c.problem);
    }
    EXPECT_EQ(joinedList({}), "");
    EXPECT_EQ(joinedList({"a"}), "a");
    EXPECT_EQ(joinedList({"a", "b"}), "a and b");
}

TEST(EdgeColumns, AngledColumnsStandBesideTheMainScreen) {
    const ScreenCanvas c = wall();
    // The main screen's half width of 3, a gap of 1.22 and half a column put the first centre at
    // 4.47. Each further one is a gap and a full column on: 6.19, then 7.91. Turning does not
    // shift the centres, so they stay level with the main screen in depth.
    const auto placed = c.angledEdgeColumns({3, 1.22, 1.22, 30, EdgeColumnAngling::Turn::inward});
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->size(), 6u);
    struct Case {
        const char* id;
        double x, yaw;
    } cases[] = {{"left-column", -4.47, 30}, {"left-column-2", -6.19, 30}, {"left-column-3", -7.91, 30},
                 {"right-column", 4.47, -30}, {"right-column-2", 6.19, -30}, {"right-column-3", 7.91, -30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        const ScreenAreaPlacement& p = placed->at(k.id);
        expectNear(p.center, {k.x, 2.1, -2.85}, 1e-9);
        EXPECT_NEAR(p.width, 0.5, 1e-12);
        EXPECT_NEAR(p.height, 3, 1e-12);
        EXPECT_EQ(p.yaw, k.yaw);
        EXPECT_EQ(p.pitch, 0);
        EXPECT_EQ(p.roll, 0);
        // Minus zero compares equal to zero, so its sign has to be checked separately.
        EXPECT_FALSE(std::signbit(p.pitch));
    }
    // Angle 0 gives the main screen's own turn; outward turns the other way.
    ScreenCanvas turned = wall();
    turned.placement->yaw = 20;
    const auto flat = turned.angledEdgeColumns({3, 0, 0, 0, EdgeColumnAngling::Turn::inward});
    ASSERT_TRUE(flat);
    for (const auto& [id, p] : *flat) {
        EXPECT_EQ(p.yaw, 20) << id.toStdString();
        EXPECT_EQ(p.pitch, 0);
        EXPECT_EQ(p.roll, 0);
    }
    // Inward gave the right column -30, so outward gives it +30.
    EXPECT_EQ(c.angledEdgeColumns({3, 0, 0, 30, EdgeColumnAngling::Turn::outward})->at("right-column").yaw, 30);
    // Columns placed on their own keep their size; only the columns asked for are placed.
    ScreenCanvas sized = wall();
    sized.areas[4].placement = ScreenAreaPlacement{{0, 0, 0}, 1, 2, 0, 0, 0};
    sized.removeArea("right-column-3");
    // One missing column among those asked for means no placements at all, not a partial set.
    EXPECT_EQ(sized.angledEdgeColumns({3, 0, 0, 0, EdgeColumnAngling::Turn::inward}), std::nullopt);
    const auto withSizes = sized.angledEdgeColumns({2, 0, 0, 0, EdgeColumnAngling::Turn::inward});
    ASSERT_TRUE(withSizes);
    EXPECT_EQ(withSizes->at("right-column").width, 1);
    // The resized column is 1 m wide, so its centre is 3 + 0.5 and its outer edge is at 4. The
    // next one, still 0.5 m wide, is then centred at 4.25.
    EXPECT_NEAR(withSizes->at("right-column").center.x, 3.5, 1e-12);
    EXPECT_NEAR(withSizes->at("right-column-2").center.x, 4.25, 1e-12);
    EXPECT_FALSE(withSizes->count("left-column-3"));
    EXPECT_EQ(withSizes->size(), 4u);
    EXPECT_EQ(ScreenCanvas{}.angledEdgeColumns({}), std::nullopt);
}

TEST(EdgeColumns, FixturesRideTheColumnsTheyAreSetInto) {
    ScreenCanvas before = wall();
    before.placement->center.z = -3;  // half a metre in front is then exactly z -2.5
    ScreenCanvas after = before;
    // The column's new place is 30 degrees round and further out than its flat position, so both
    // the position and the turn of a fixture have to change.
    ScreenAreaPlacement turned{{4.47, 2.1, -3}, 0.5, 3, 30, 0, 0};
    after.setAreaPlacement(turned, "right-column");
    const auto fixtureAt = [](Vec3 at, double yaw) {
        PatchedFixture f;
        f.id = QUuid::createUuid();
        f.position = at;
        f.yaw = yaw;
        // Each fixture starts with a mount so that the test can see a move clear it.
        f.mount = FixtureMount{};
        return f;
    };
    // The flat right column 1 runs from x 3 to 3.5 (its middle at 3.25), facing +z.
    const PatchedFixture inFront = fixtureAt({3.25, 2.1, -2.5}, 170);
    // This one is 0.6 m in front of the column, just beyond the 0.5 m within which a fixture
    // belongs to an area.
    const PatchedFixture tooFar = fixtureAt({3.25, 2.1, -2.4}, 0);
    // At the right distance but in front of the main screen, which is not among the moved areas.
    const PatchedFixture onMain = fixtureAt({0, 2.1, -2.5}, 0);
    const std::vector<PatchedFixture> fixtures{inFront, tooFar, onMain};
    const std::set<QString> moved{"right-column"};

    const auto moves = before.edgeColumnFixtureMoves(fixtures, moved, after);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].id, inFront.id);
    const ScreenPlane to = *after.plane(*after.area("right-column"));
    // The fixture keeps its half metre from the surface, now measured along the direction the
    // turned column faces.
    expectNear(moves[0].position, to.center + to.facing() * 0.5, 1e-9);
    // The column turned by 30, so 170 becomes 200, which is written as -160.
    EXPECT_NEAR(moves[0].yaw, -160, 1e-9);
    EXPECT_FALSE(moves[0].mount);
    EXPECT_TRUE(before.edgeColumnFixtureMoves(fixtures, {}, after).empty());
    EXPECT_TRUE(before.edgeColumnFixtureMoves(fixtures, {"left-column"}, after).empty());
    // Looks up the area with the same reach of 0.5, and a fixture at exactly that distance still
    // counts.
    EXPECT_EQ(before.area(inFront.position, 0.5)->id, "right-column");
    EXPECT_EQ(before.area(tooFar.position, 0.5), nullptr);
}

TEST(ScreenCanvasEdits, SetEdgeColumnsKeepsWhatTheOperatorGaveTheAreas) {
    ScreenCanvas c;
    c.size = {2304, 768};
    c.setMainWithEdgeColumns();
    EXPECT_EQ(idsOf(c.areas), idsOf(edgeColumnAreas(2304, 768, 3, std::nullopt, 128, 0)));

    c.areas.push_back(plainArea("logo", {5, 5, 10, 10}));
    // With three columns a side, index 2 is the first left column and index 3 the main screen.
    c.areas[2].name = "Pulpit side";
    c.areas[3].uses = {"lyrics"};
    // Areas are matched by id, so the custom name and uses survive although their indexes move
    // down by one. The third columns go, and the logo, which is no column piece, stays last with
    // its rectangle unchanged. The main screen starts at two columns and a gap, 212, and is 2304 -
    // 404 - 20 = 1880 wide.
    c.setEdgeColumns(2, 100.5, 10.4);  // rounded to 101 and 10
    EXPECT_EQ(idsOf(c.areas), (QStringList{"left-column-2", "left-column", "main", "right-column", "right-column-2", "logo"}));
    EXPECT_EQ(c.areas[1].name, "Pulpit side");
    EXPECT_EQ(c.areas[2].uses, QStringList{"lyrics"});
    EXPECT_EQ(c.areas[0].rect, (ScreenRect{0, 0, 101, 768}));
    EXPECT_EQ(c.areas[2].rect, (ScreenRect{212, 0, 1880, 768}));
    EXPECT_EQ(c.areas[5].rect, (ScreenRect{5, 5, 10, 10}));

    // The same count keeps the present order when the width changes; a new count does not.
    ScreenCanvas swapped;
    swapped.size = {1000, 100};
    swapped.areas = edgeColumnAreas(1000, 100, 1, std::vector<Piece>{Piece::main(), Piece::column(L, 1), Piece::column(R, 1)}, 100, 0);
    swapped.setEdgeColumns(1, 50, 0);
    EXPECT_EQ(swapped.area("main")->rect.x, 0);
    EXPECT_EQ(swapped.area("left-column")->rect, (ScreenRect{900, 0, 50, 100}));
    // With two a side the old order no longer names the right pieces, so the default one returns
    // and the main screen starts after two columns of 50.
    swapped.setEdgeColumns(2, 50, 0);
    EXPECT_EQ(swapped.area("left-column-2")->rect.x, 0);
    EXPECT_EQ(swapped.area("main")->rect.x, 100);
}

TEST(ScreenCanvasEdits, AreasPlacementsAndCarry) {
    ScreenCanvas c;
    c.areas = {plainArea("a", {}), plainArea("b", {}), plainArea("a", {1, 1, 1, 1})};
    // Two areas share the id, and only the first is replaced. Removing by id further down takes
    // both.
    c.replaceArea(plainArea("a", {2, 2, 2, 2}));
    EXPECT_EQ(c.areas[0].rect, (ScreenRect{2, 2, 2, 2}));
    EXPECT_EQ(c.areas[2].rect, (ScreenRect{1, 1, 1, 1}));
    // The second argument names the area to replace, which lets the new one carry another id. If
    // nothing has that id, as in the next call, the list stays as it was.
    c.replaceArea(plainArea("c", {}), QStringLiteral("b"));
    EXPECT_EQ(c.areas[1].id, "c");
    c.replaceArea(plainArea("zz", {}), QStringLiteral("nothing"));
    c.removeArea("a");
    EXPECT_EQ(idsOf(c.areas), QStringList{"c"});

    const ScreenAreaPlacement own{{1, 3, -4}, 1, 1, 0, 0, 0};
    c.appendArea(plainArea("d", {}));
    // An entry for an unknown id is skipped and adds no area.
    c.setAreaPlacements({{"d", own}, {"missing", own}});
    EXPECT_EQ(c.areas[1].placement, own);
    c.placement = ScreenPlacement{{0, 3, -4}, 6, 0};
    // The area sits 1 m to the side of the canvas centre. Carried through the quarter turn, it
    // ends up 1 m behind it, at z -5, and takes on the same 90 degrees.
    c.setPlacement(ScreenPlacement{{0, 3, -4}, 6, 90}, true);
    expectNear(c.areas[1].placement->center, {0, 3, -5}, 1e-12);
    EXPECT_EQ(c.areas[1].placement->yaw, 90);
    // An area without its own placement does not gain one when the canvas is moved.
    EXPECT_FALSE(c.areas[0].placement);
    // Without carrying, the canvas moves 5 m while the area keeps its place in the room.
    c.setPlacement(ScreenPlacement{{5, 3, -4}, 6, 90}, false);
    expectNear(c.areas[1].placement->center, {0, 3, -5}, 1e-12);
    c.setPlacement(std::nullopt, true);
    EXPECT_FALSE(c.placement);
    c.setAreaPlacement(std::nullopt, "d");
    EXPECT_FALSE(c.areas[1].placement);
}
