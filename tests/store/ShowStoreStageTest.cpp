/*
 * Checks what moves when the stage or the room changes. Heights are measured from the deck, so the
 * house floor lies at minus the deck height. The tests load one shared rig, change it with
 * updateStage, or with setRoom, which also shifts everything placed by a vector, and compare the
 * heights with values worked out by hand. Standing fixtures follow the floor under them, while
 * hung and free ones follow the shift.
 */
#include <limits>

#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

const QUuid stagePipeID = rigID(1000);

// A 10 m by 4 m deck 1 m above a level house floor, a pipe 5 m up, and fixtures 1 ... 4: standing
// 0.3 m above the deck at x = 4.5, standing 0.3 m above the house floor, hanging on the pipe, and
// free in the air.
ShowFile stageRig() {
    ShowFile show = ShowFile::empty();
    show.stage.width = 10;
    show.stage.depth = 4;
    show.stage.deckHeight = 1;
    show.trusses = {memberOf(stagePipeID, "Pipe", {-3, 5, 0}, {3, 5, 0})};
    const FixtureProfile type = typeOf(1, "t");
    addType(show, type);
    // The deck reaches to x = 5 and z = 2 from the middle. The first fixture, at x = 4.5, is on
    // it; the second, at z = 6, is off it, where the floor is at -1, so 0.3 above that is -0.7.
    // The third hangs 0.25 under the pipe.
    const Vec3 places[] = {{4.5, 0.3, 0}, {0, -0.7, 6}, {0, 4.75, 0}, {-4, 3, 1}};
    for (int i = 0; i < 4; ++i) {
        PatchedFixture f = fixtureOn(i + 1, type, 1, i + 1);
        f.position = places[i];
        f.mounting = i < 2 ? PatchedFixture::Mounting::standing : PatchedFixture::Mounting::hanging;
        if (i == 3) f.mount = FixtureMount::freeInSpace();
        show.fixtures.push_back(f);
    }
    show.groups.push_back({rigID(1001), "Placed", {}, Vec3{1, 1, 1}});
    show.groups.push_back({rigID(1002), "Floating", {}, std::nullopt});
    ScreenCanvas canvas;
    canvas.id = "wall";
    canvas.placement = ScreenPlacement{};
    ScreenArea area;
    area.id = "left";
    area.placement = ScreenAreaPlacement{};
    canvas.areas.push_back(area);
    show.screens.canvases.push_back(canvas);
    return show;
}

std::vector<double> heights(const ShowStore& store) {
    std::vector<double> out;
    // Rounded to nine decimals so that whole lists can be compared exactly in spite of
    // floating-point error.
    for (const PatchedFixture& f : store.show().fixtures) out.push_back(std::round(f.position.y * 1e9) / 1e9);
    return out;
}

}  // namespace

TEST(ShowStoreStage, StandingFixturesKeepTheirHeightAboveWhateverFloorIsUnderThem) {
    struct Case {
        const char* name;
        // Raising the deck to 1.2 puts the house floor at -1.2, so the second fixture goes to -0.9
        // while the one on the deck keeps 0.3. At a width of 8 the deck ends at x = 4, the fixture
        // at 4.5 is off it and drops to -1 + 0.3 = -0.7. A change that moves no fixture is stored
        // but leaves no save pending.
        std::function<void(Stage&)> edit;
        std::vector<double> expected;
        bool saved;
    } cases[] = {
        {"deck raised to 1.2 m", [](Stage& s) { s.deckHeight = 1.2; }, {0.3, -0.9, 4.75, 3}, true},
        {"narrower: the deck fixture falls to the house floor", [](Stage& s) { s.width = 8; }, {-0.7, -0.7, 4.75, 3}, true},
        {"a change under nobody", [](Stage& s) { s.height = 7; }, {0.3, -0.7, 4.75, 3}, false},
    };
    for (const Case& c : cases) {
        FiledStore h;
        h.store->setShow(stageRig());
        Stage stage = h.store->show().stage;
        c.edit(stage);
        h.store->updateStage(stage);
        EXPECT_EQ(heights(*h.store), c.expected) << c.name;
        EXPECT_EQ(h.store->show().stage, stage) << c.name;
        EXPECT_EQ(h.tasks.pending(), c.saved ? 1u : 0u) << c.name;
        EXPECT_EQ(h.store->truss(stagePipeID)->start, (Vec3{-3, 5, 0})) << c.name;
    }
}

TEST(ShowStoreStage, ANewRoomMovesEverythingPlacedInIt) {
    FiledStore h;
    h.store->setShow(stageRig());
    const Stage stage = h.store->show().stage;
    h.store->setRoom(stage, {0, 0.5, 1.5});
    const ShowFile& show = h.store->show();
    // Standing fixtures keep their height above the floor; the rest rise with the room.
    EXPECT_EQ(heights(*h.store), (std::vector<double>{0.3, -0.7, 5.25, 3.5}));
    for (const PatchedFixture& f : show.fixtures) EXPECT_NE(f.position.z, 0.0);
    EXPECT_NEAR(show.fixtures[0].position.z, 1.5, 1e-12);
    EXPECT_EQ(show.trusses[0].start, (Vec3{-3, 5.5, 1.5}));
    EXPECT_EQ(show.groups[0].position, (Vec3{1, 1.5, 2.5}));
    // A group without a stored position must not be given one by the move.
    EXPECT_FALSE(show.groups[1].position);
    EXPECT_EQ(show.screens.canvases[0].placement->center, (ScreenPlacement().center + Vec3{0, 0.5, 1.5}));
    // An area has a placement of its own, so it must be shifted along with its canvas.
    EXPECT_EQ(show.screens.canvases[0].areas[0].placement->center, (ScreenAreaPlacement().center + Vec3{0, 0.5, 1.5}));

    FiledStore still;
    still.store->setShow(stageRig());
    Stage wider = still.store->show().stage;
    wider.deckHeight = 1.2;
    // With no shift, setRoom still has to settle the standing fixtures on the new floor, with the
    // same heights as updateStage.
    still.store->setRoom(wider, {0, 0, 0});
    EXPECT_EQ(heights(*still.store), (std::vector<double>{0.3, -0.9, 4.75, 3}));
}

// The screens app follows the layout by its revision: a room move that carries placed screens
// counts one change of the layout; one that carries none, or no move at all, counts nothing.
TEST(ShowStoreStage, ARoomMoveThatCarriesScreensCountsOneLayoutChange) {
    // Adding one to the largest value would overflow, so the count has to stop there.
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    struct Case {
        const char* name;
        bool placed;
        Vec3 move;
        qint64 before, after;
    } cases[] = {
        {"placed screens carried", true, {0, 0, 1.5}, 7, 8},
        {"no move", true, {0, 0, 0}, 7, 7},
        {"nothing placed", false, {0, 0, 1.5}, 7, 7},
        {"a revision at the top stays there", true, {0, 0, 1.5}, top, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiledStore h;
        ShowFile show = stageRig();
        show.screens.revision = c.before;
        if (!c.placed) {
            show.screens.canvases[0].placement.reset();
            show.screens.canvases[0].areas[0].placement.reset();
        }
        h.store->setShow(show);
        // A copy, since the store's own layout is changed by the next call.
        const ScreenLayout was = h.store->show().screens;
        h.store->setRoom(h.store->show().stage, c.move);
        const ScreenLayout& now = h.store->show().screens;
        EXPECT_EQ(now.revision, c.after);
        EXPECT_EQ(now.version, was.version);
        EXPECT_EQ(now.canvases[0].placement.has_value(), c.placed);
        EXPECT_EQ(now.outputs, was.outputs);
    }
}
