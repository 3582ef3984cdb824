/*
 * Exercises how the store angles a video wall's edge columns, lays them flat again and re-cuts
 * them within the picture. Each test starts from a fresh ColumnStore, names the canvas by id, and
 * compares the show, the screens revision and the two fixtures with their values before the call.
 * An edit that changes the layout raises the revision by exactly one, while a refused or repeated
 * edit leaves it alone.
 */
#include <gtest/gtest.h>

#include "StoreHarness.h"
#include "model/geometry/Stage.h"
#include "model/screens/ScreenTemplate.h"
#include "support/Expect.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// A store with the video wall laid out flat (no column placed) and two fixtures: one set half a
// metre in front of the right column, one on the main screen.
struct ColumnStore {
    ColumnStore() {
        ShowFile show = store().show();
        show.stage.depth = 6;
        ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, show.stage);
        // Placements are cleared so that every area starts flat, the state the flattening test
        // expects to get back to.
        for (ScreenArea& a : wall.canvases[0].areas) a.placement.reset();
        show.screens = wall;
        PatchedFixture inColumn;
        inColumn.id = QUuid::createUuid();
        inColumn.number = 1;
        // -2.85 is also the z of the angled column's centre below, so both fixtures start 0.3 in
        // front of the wall plane.
        inColumn.position = {3.25, 2.1, -2.85 + 0.3};
        inColumn.yaw = 170;
        PatchedFixture onMain = inColumn;
        onMain.id = QUuid::createUuid();
        onMain.number = 2;
        onMain.position = {0, 2.1, -2.85 + 0.3};
        show.fixtures = {inColumn, onMain};
        store().setShow(std::move(show));
    }
    ShowStore& store() { return *h.store; }
    const ScreenCanvas& wall() { return store().show().screens.canvases[0]; }
    const PatchedFixture& fixture(int i) { return store().show().fixtures[size_t(i)]; }

    StoreHarness h;
};

constexpr EdgeColumnAngling inward30{3, 1.22, 1.22, 30, EdgeColumnAngling::Turn::inward};

}  // namespace

TEST(ShowStoreEdgeColumns, RefusalsChangeNothing) {
    ColumnStore s;
    const ShowFile before = s.store().show();
    EXPECT_EQ(s.store().placeEdgeColumns("nope", inward30, true), QStringLiteral("There’s no canvas “nope”."));
    s.store().updateCanvas("wall", [](ScreenCanvas& c) { c.removeArea("main"); });
    const ShowFile noMain = s.store().show();
    EXPECT_EQ(s.store().placeEdgeColumns("wall", inward30, true), QStringLiteral("It needs a main screen: an area with the id “main”."));
    EXPECT_EQ(s.store().show(), noMain);
    s.store().flattenEdgeColumns("nope", true);
    s.store().applyColumnPlacements({}, "wall", true);
    EXPECT_EQ(s.store().show(), noMain);
    // Confirms that taking out "main" did change the show, so the second refusal was met on a
    // canvas that really lacked it.
    EXPECT_NE(before, noMain);
}

TEST(ShowStoreEdgeColumns, AngledAndFlattenedWithAndWithoutTheFixtures) {
    for (bool carry : {true, false}) {
        SCOPED_TRACE(carry);
        ColumnStore s;
        const PatchedFixture inColumn = s.fixture(0);
        const PatchedFixture onMain = s.fixture(1);
        // Read before the first edit; the later checks count upwards from it.
        const qint64 revision = s.store().show().screens.revision;

        EXPECT_EQ(s.store().placeEdgeColumns("wall", inward30, carry), std::nullopt);
        EXPECT_EQ(s.store().show().screens.revision, revision + 1);
        const ScreenAreaPlacement column = *s.wall().area("right-column")->placement;
        expectNear(column.center, {4.47, 2.1, -2.85}, 1e-9);
        EXPECT_EQ(column.yaw, -30);
        EXPECT_FALSE(s.wall().area("main")->placement);
        // The fixture on the main screen stays put even with carry on, because its area was not
        // turned.
        EXPECT_EQ(s.fixture(1), onMain);
        if (carry) {
            const ScreenPlane plane = *s.wall().plane(*s.wall().area("right-column"));
            // A carried fixture keeps its distance from the column: 0.3 along the plane's new
            // facing instead of along z.
            expectNear(s.fixture(0).position, plane.center + plane.facing() * 0.3, 1e-9);
            // It turns with the column: 170 - 30 = 140.
            EXPECT_NEAR(s.fixture(0).yaw, 140, 1e-9);
        } else {
            EXPECT_EQ(s.fixture(0), inColumn);
        }

        s.store().flattenEdgeColumns("wall", carry);
        EXPECT_EQ(s.store().show().screens.revision, revision + 2);
        // Flattening drops only the placements; the six column pieces stay cut in the canvas.
        EXPECT_TRUE(s.wall().edgeColumnPieces().size() == 6u);
        for (const ScreenArea& a : s.wall().areas) EXPECT_FALSE(a.placement) << a.id.toStdString();
        if (carry) {
            // The way back is computed rather than restored from a copy, hence a tolerance here
            // and exact equality in the branch without carry.
            expectNear(s.fixture(0).position, inColumn.position, 1e-9);
            EXPECT_NEAR(s.fixture(0).yaw, 170, 1e-9);
        } else {
            EXPECT_EQ(s.fixture(0), inColumn);
        }

        // Flat already: nothing is stored, pushed or saved.
        FieldLog log(s.store());
        const auto saveTask = s.store().saveTask();
        s.store().flattenEdgeColumns("wall", carry);
        EXPECT_EQ(s.store().show().screens.revision, revision + 2);
        EXPECT_EQ(log.total(), 0);
        // An unchanged task handle shows that no new save was scheduled.
        EXPECT_EQ(s.store().saveTask(), saveTask);
    }
}

TEST(ShowStoreEdgeColumns, LayingOutInThePictureGoesThroughTheCanvasEdit) {
    ColumnStore s;
    const qint64 revision = s.store().show().screens.revision;
    s.store().updateCanvas("wall", [](ScreenCanvas& c) { c.setEdgeColumns(2, 128, 0); });
    EXPECT_EQ(s.store().show().screens.revision, revision + 1);
    // With two columns a side the third piece goes, and this null area is the proof.
    EXPECT_FALSE(s.wall().area("left-column-3"));
    EXPECT_EQ(s.wall().area("left-column")->name, "Left column 1");  // kept: only rects change
    // The same edit again yields an equal canvas, so the revision must not move.
    s.store().updateCanvas("wall", [](ScreenCanvas& c) { c.setEdgeColumns(2, 128, 0); });
    EXPECT_EQ(s.store().show().screens.revision, revision + 1);
}
