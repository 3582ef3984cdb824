// Painting a gradient over the selection or the picked cells: the colours, the shared link and
// its identity, and which dark fixtures come up.
#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Two stops at the ends of the run: with a blend, the first target comes out exactly red, the last
// exactly blue, and those in between get a mix. The tests compare the end colours exactly and
// leave the mixes alone.
GradientFill redToBlue() {
    GradientFill fill;
    fill.stops = {RGB{1, 0, 0}, RGB{0, 0, 1}};
    fill.direction = ColorGradient::Direction::leftToRight;
    fill.style = ColorGradient::Style::blend;
    return fill;
}

// Empty when the fixture carries no gradient. Two empty links compare equal, so a test has to
// assert that one of them holds a value before an equality proves a shared link.
std::optional<QUuid> linkID(LookRig& h, int n) {
    const auto& g = h.live(n).gradient;
    return g ? std::optional(g->id) : std::nullopt;
}

TEST(ApplyGradient, SpreadsTheStopsOverTheSelectionUnderOneLink) {
    LookRig h;
    FixtureState white = lit(0.4);
    white.white = 0.5;
    white.cct = 3200;
    h.putLive(LookRig::head1, white);
    // The bar is left out of the selection, so it can show at the end that fixtures outside it get
    // no live state.
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2, LookRig::head3}));
    h.store().applyGradient(redToBlue());

    // Standing together, the heads take their places by fixture number.
    EXPECT_EQ(h.live(LookRig::head1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(h.live(LookRig::head3).color, (RGB{0, 0, 1}));
    ASSERT_TRUE(linkID(h, LookRig::head1));
    EXPECT_EQ(linkID(h, LookRig::head2), linkID(h, LookRig::head1));
    EXPECT_EQ(linkID(h, LookRig::head3), linkID(h, LookRig::head1));
    EXPECT_EQ(h.live(LookRig::head2).gradient->fill, redToBlue());
    // The whites the colour was made of go; a lit fixture keeps its level, dark ones come up.
    EXPECT_FALSE(h.live(LookRig::head1).white);
    EXPECT_FALSE(h.live(LookRig::head1).cct);
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.4);
    // head2 had no level of its own before the gradient, so it comes up to full, while head1 stays
    // at the 0.4 it was given.
    EXPECT_EQ(h.live(LookRig::head2).intensity, 1);
    EXPECT_FALSE(h.liveHolds(LookRig::bar));
}

TEST(ApplyGradient, RepaintingAWholeGradientKeepsItsIdAndPartOfOneGetsANewOne) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2, LookRig::head3}));
    h.store().applyGradient(redToBlue());
    const std::optional<QUuid> first = linkID(h, LookRig::head1);

    GradientFill green = redToBlue();
    green.stops = {RGB{0, 1, 0}, RGB{0, 0.5, 0}};
    h.store().applyGradient(green);
    // The selection is exactly the three heads the link joins, so the new stops replace the old
    // ones under the same id.
    EXPECT_EQ(linkID(h, LookRig::head1), first);
    EXPECT_EQ(h.live(LookRig::head3).gradient->fill, green);

    // Two of the three linked heads: these split off under a new id that they share, and head3
    // stays behind with the first id.
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2}));
    h.store().applyGradient(redToBlue());
    EXPECT_NE(linkID(h, LookRig::head1), first);
    EXPECT_EQ(linkID(h, LookRig::head2), linkID(h, LookRig::head1));
    EXPECT_EQ(linkID(h, LookRig::head3), first);
}

TEST(ApplyGradient, PickedCellsAreColouredAloneLitAndLinkedToNothing) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::strip}));
    // Picked cells take precedence over the selected fixtures, so head1, though selected, must
    // stay untouched. The two cells are the ends of the gradient: cell 2 gets the first stop and
    // cell 5 the last, whatever lies between them.
    h.store().setCellSelection({CellRef{idOf(LookRig::strip), 2}, CellRef{idOf(LookRig::strip), 5}});
    h.store().applyGradient(redToBlue());

    const FixtureState strip = h.live(LookRig::strip);
    EXPECT_FALSE(strip.gradient);
    EXPECT_EQ(strip.cells.at(2).color, (RGB{1, 0, 0}));
    EXPECT_EQ(strip.cells.at(5).color, (RGB{0, 0, 1}));
    // Cell 3 lies between the picked ones and must not be painted. It may have no entry or an
    // entry without a colour; the && keeps at() from throwing in the first case.
    EXPECT_FALSE(strip.cells.contains(3) && strip.cells.at(3).color);
    // A dark strip comes up showing only the painted cells.
    EXPECT_EQ(strip.intensity, 1);
    // Raising the strip would light its unpainted cells too, so they need an explicit zero.
    EXPECT_EQ(strip.cells.at(1).intensity, 0.0);
    EXPECT_NE(strip.cells.at(2).intensity, 0.0);
    EXPECT_NE(strip.cells.at(5).intensity, 0.0);
    EXPECT_FALSE(h.liveHolds(LookRig::head1));
}

TEST(ApplyGradient, ExplicitTargetsRaiseDarkFixturesOnlyWhenAsked) {
    LookRig h;
    std::vector<PatchedFixture> heads;
    for (int n : {LookRig::head1, LookRig::head2}) heads.push_back(*h.store().fixture(idOf(n)));
    // Nothing is selected here: the targets come from the list alone. With the last argument false
    // the colours are still laid on, but the dark heads stay at 0.
    h.store().applyGradient(redToBlue(), heads, {}, false);
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0);
    EXPECT_EQ(h.live(LookRig::head2).color, (RGB{0, 0, 1}));

    h.store().applyGradient(redToBlue(), {}, {}, true);  // nothing to paint: nothing changes
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0);
}

}  // namespace
