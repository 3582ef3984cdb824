/*
 * Checks the wording and choices shown while fixtures are being placed: which slots a plan uses,
 * when an add is refused, which truss sides are offered, where new fixtures go and how a picked
 * layout gets its cell count. Each test builds its own inputs, calls free functions and compares
 * the results, so no state passes between tests and their order doesn't matter. Most texts are
 * compared whole, punctuation included, so a change of wording in the logic needs the same change
 * here.
 */
#include <gtest/gtest.h>

#include "ui/patch/logic/PlacePlan.h"

using namespace lumora;
using namespace lumora::patch;

namespace {

// Turns {universe, start address} pairs into a plan, keeping their order and any duplicates. The
// footprint isn't part of a spot, so the tests pass it separately.
std::vector<DMXSpot> spots(std::initializer_list<std::pair<int, int>> list) {
    std::vector<DMXSpot> out;
    for (auto [u, a] : list) out.push_back({u, a});
    return out;
}

}  // namespace

TEST(PlacingRoomText, GathersRunsPerUniverseAndSaysWhenThereIsNoRoom) {
    // A spot covers start to start + footprint - 1, and touching spots merge: 1, 9, 17 and 25 with
    // 8 channels end at 32 and read as 1–32. Starts 1 and 40 leave a gap, so 1–8 and 40–47 stay
    // apart. Amber marks a plan that misses the chosen universe, holds fewer spots than the count,
    // or has a footprint above 512. That last message wins over the plain no-room text, though the
    // plan is empty there too.
    struct Case {
        std::vector<DMXSpot> plan;
        int footprint, universe, count;
        ToneText room;
    } cases[] = {
        {spots({{1, 1}, {1, 9}, {1, 17}, {1, 25}}), 8, 1, 4, {"Uses 1–32", Tone::muted}},
        {spots({{1, 1}, {1, 201}, {2, 1}}), 200, 1, 3, {"Uses 1–400; universe 2, 1–200", Tone::muted}},
        {spots({{2, 1}, {2, 11}}), 10, 1, 2, {"Universe 1 has no room: uses universe 2, 1–20", Tone::amber}},
        {spots({{1, 100}, {1, 300}, {2, 1}}), 200, 1, 3, {"Uses 100–499; universe 2, 1–200", Tone::muted}},
        {spots({{1, 1}, {1, 40}}), 8, 1, 2, {"Uses 1–8, 40–47", Tone::muted}},
        {{}, 8, 1, 1, {"There’s no room for it", Tone::amber}},
        {spots({{1, 1}}), 8, 1, 2, {"There’s no room for them all", Tone::amber}},
        {{}, 513, 1, 1, {"513 channels: more than a universe’s 512", Tone::amber}},
    };
    for (const Case& c : cases) EXPECT_EQ(roomText(c.plan, c.footprint, c.universe, c.count), c.room) << c.room.text.toStdString();
    EXPECT_EQ(addressPlaceholder(spots({{1, 1}}), 1), "1");
    // A spot in another universe doesn't count: with universe 1 chosen, a plan starting in
    // universe 2 reads the same as an empty one.
    EXPECT_EQ(addressPlaceholder(spots({{2, 1}}), 1), "full");
    EXPECT_EQ(addressPlaceholder({}, 1), "full");
}

TEST(PlacingAddRefusal, ATypedStartThatRunsPastSlot512IsRefusedAndSlotsInUseAreNamed) {
    // The store plans a start that runs past 512 elsewhere; the typed start itself is refused.
    EXPECT_EQ(addRefusal(spots({{2, 1}}), 8, 1, 510),
              "Starting at 510, 8 channels run past slot 512: pick a lower start address.");
    // With no typed start, the plan's own spot is checked: 510 + 8 - 1 = 517, which is past 512.
    EXPECT_EQ(addRefusal(spots({{1, 510}}), 8, 1),
              "Starting at 510, 8 channels run past slot 512: pick a lower start address.");
    // The boundary case: 505 + 8 - 1 = 512, so the last channel lands exactly on the last slot.
    EXPECT_FALSE(addRefusal(spots({{1, 505}}), 8, 1));
    EXPECT_TRUE(addRefusal({}, 8, 1));
    EXPECT_TRUE(addRefusal({}, 513, 1)->startsWith("513 channels"));

    ChannelMap used;
    // 513 entries let slots 1 to 512 be used directly as indexes; entry 0 stands for no slot.
    used[1] = std::vector<bool>(513, false);
    for (int s = 10; s <= 13; ++s) used[1][size_t(s)] = true;
    EXPECT_FALSE(slotsInUseWarning(spots({{1, 1}}), 8, used));
    // Channels 5–12 meet the used slots 10–13 at 10, 11 and 12, hence 3 in use from slot 10.
    // Universe 2 has no entry in the map and adds nothing to the warning.
    EXPECT_EQ(slotsInUseWarning(spots({{1, 5}, {2, 5}}), 8, used),
              "Other fixtures already use universe 1 from slot 10 (3 in use): both will answer those channels.");
}

TEST(PlacingSides, MembersOfferTheirSidesAndAPickKeepsAValidSide) {
    // One truss along each axis: across runs along x, deep along z and post along y.
    Truss across, deep, post;
    across.start = {-2, 5, 0};
    across.end = {2, 5, 0};
    deep.start = {0, 5, -2};
    deep.end = {0, 5, 2};
    post.start = {0, 0, 0};
    post.end = {0, 4, 0};
    using S = MountSide;
    // The order of sides matters as well as the set. A level truss leaves out the two sides its
    // ends point to, and the upright one leaves out only the bottom.
    EXPECT_EQ(allowedSides(across), (std::vector<S>{S::bottom, S::downstage, S::upstage, S::top}));
    EXPECT_EQ(allowedSides(deep), (std::vector<S>{S::bottom, S::stageLeft, S::stageRight, S::top}));
    EXPECT_EQ(allowedSides(post), (std::vector<S>{S::downstage, S::upstage, S::stageLeft, S::stageRight, S::top}));
    // A mount that isn't on a truss has no side to keep, so the result is the first allowed one:
    // downstage for the post, bottom for a level truss.
    EXPECT_EQ(sideForPick(post, FixtureMount::onGround()), S::downstage);
    EXPECT_EQ(sideForPick(across, FixtureMount::freeInSpace()), S::bottom);
    // The post doesn't offer bottom, so the pick must agree with the truss's own validSide. The
    // mount carries a fresh id, so the old side is judged against the newly picked truss.
    EXPECT_EQ(sideForPick(post, FixtureMount::onTruss(QUuid::createUuid(), S::bottom)), post.validSide(S::bottom));
    EXPECT_EQ(sideForPick(deep, FixtureMount::onTruss(QUuid::createUuid(), S::top)), S::top);
}

TEST(PlacingNote, SaysWhereTheNewFixturesGo) {
    Truss t;
    t.name = "Truss 1";
    t.start = {-2, 5, 0};
    t.end = {2, 5, 0};
    EXPECT_EQ(placementNote(HouseStyle::cove, {}, nullptr, "Ctrl+E"),
              "They're spread around the room as cove / strips and join the “Coves” zone.");
    EXPECT_EQ(placementNote(std::nullopt, FixtureMount::onTruss(t.id, MountSide::bottom), &t, "Ctrl+E"),
              "They’re spread along the Truss 1, under it. Move them with **Edit Layout** (Ctrl+E).");
    EXPECT_EQ(placementNote(std::nullopt, FixtureMount::onTruss(t.id, MountSide::downstage), &t, "Ctrl+E"),
              "They’re spread along the Truss 1, on its downstage side. Move them with **Edit Layout** (Ctrl+E).");
    EXPECT_EQ(placementNote(std::nullopt, FixtureMount::onGround(), nullptr, "Ctrl+E"),
              "They stand in a row upstage. Drag them into place with **Edit Layout** (Ctrl+E); a circle or donut can "
              "lie flat (Pixels card).");
    EXPECT_EQ(placementNote(std::nullopt, FixtureMount::freeInSpace(), nullptr, "Ctrl+E"),
              "They’re placed in a row overhead. Drag them into place with **Edit Layout** (Ctrl+E).");
    EXPECT_EQ(wherehelp(), "House lights are placed around the room and run from the House controls; scenes leave "
                           "them alone unless their zone follows scenes");
    // The key the operator gave Edit Layout, or none.
    EXPECT_EQ(placementNote(std::nullopt, FixtureMount::onGround(), nullptr, "F7"),
              "They stand in a row upstage. Drag them into place with **Edit Layout** (F7); a circle or donut can lie flat "
              "(Pixels card).");
    // An empty shortcut drops the brackets too, leaving no stray "()" in the sentence.
    EXPECT_EQ(placementNote(std::nullopt, FixtureMount::freeInSpace(), nullptr, ""),
              "They’re placed in a row overhead. Drag them into place with **Edit Layout**.");
}

TEST(PlaceLayouts, BuiltAsPicksFromTheCurrentLayout) {
    using L = GenericFixtures::Layout;
    const auto kind = [](LayoutKind::Case c) { return LayoutKind::of(c); };
    // Going from a 5 by 5 matrix to a bar keeps its 25 cells, but 1 cell or 100 cells give the bar
    // 12 instead. A bar of 8 doesn't pass its count on to a circle, donut or cone, which get 19,
    // 24 and 100.
    struct Case {
        L from;
        LayoutKind picked;
        int cells;
    } cases[] = {
        {L::bar(30), kind(LayoutKind::Case::matrix), 25},
        {L::matrix(5, 5), kind(LayoutKind::Case::bar), 25},
        {L::single(), kind(LayoutKind::Case::bar), 12},
        {L::matrix(10, 10), kind(LayoutKind::Case::bar), 12},
        {L::shape(CellShape::standard(CellShape::Kind::cone, 100)), kind(LayoutKind::Case::bar), 12},
        {L::shape(CellShape{}), kind(LayoutKind::Case::bar), 12},  // a shape without runs
        {L::bar(8), LayoutKind::ofShape(CellShape::Kind::circle), 19},
        {L::bar(8), LayoutKind::ofShape(CellShape::Kind::donut), 24},
        {L::bar(8), LayoutKind::ofShape(CellShape::Kind::cone), 100},
        {L::bar(8), kind(LayoutKind::Case::one), 1},
    };
    for (const Case& c : cases) {
        const L to = layoutForKind(c.picked, c.from);
        // Reading the kind back from the built layout must give the picked kind, so the two
        // functions have to change together.
        EXPECT_EQ(layoutKindOf(to), c.picked) << layoutKindLabel(c.picked).toStdString();
        EXPECT_EQ(layoutCellCount(to), c.cells) << layoutKindLabel(c.picked).toStdString();
    }
    QStringList labels;
    for (const LayoutKind& k : layoutKinds()) labels << layoutKindLabel(k);
    EXPECT_EQ(labels, (QStringList{"One", "Bar", "Matrix", "Circle", "Donut", "Cone"}));
    // Both come from ofShape, so equality has to look at the shape as well.
    EXPECT_NE(LayoutKind::ofShape(CellShape::Kind::circle), LayoutKind::ofShape(CellShape::Kind::donut));
    EXPECT_EQ(cellsStepperText(12, 4), "Cells: 12 (48 channels)");
    EXPECT_EQ(columnsStepperText(5), "Columns: 5");
    // Columns times rows times channels per cell: 5 × 3 × 3 = 45.
    EXPECT_EQ(rowsStepperText(5, 3, 3), "Rows: 3 (45 channels)");
}
