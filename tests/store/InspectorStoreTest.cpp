// What the inspector needs of the store: levels kept in range, gradient membership by link id,
// re-spreading a link, one undo step per gesture on the look being edited, and haze that stops
// on time with nobody reading its status.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// In selection order the first stop goes to the first member and the second to the last, which the
// tests on re-spreading rely on.
GradientFill twoStops(RGB a, RGB b) {
    GradientFill fill;
    fill.stops = {a, b};
    fill.direction = ColorGradient::Direction::selectionOrder;
    fill.style = ColorGradient::Style::blend;
    return fill;
}

// NaN becomes 0, since it can't be compared with either end, while infinity is held to 1 like any
// value that is too high.
TEST(InspectorStore, StrobeIsClampedLikeEveryOtherLevel) {
    struct Case {
        double given;
        double stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : {Case{0.5, 0.5}, Case{1.7, 1}, Case{-0.2, 0}, Case{nan, 0},
                         Case{std::numeric_limits<double>::infinity(), 1}}) {
        SCOPED_TRACE(c.given);
        // A new rig for each case, so a level left over from the case before can't pass for this
        // one's.
        LookRig h;
        h.store().setSelection(LookRig::ids({LookRig::head1}));
        h.store().setSelectionStrobe(std::nullopt, c.given);
        EXPECT_EQ(h.live(LookRig::head1).strobe, c.stored);
    }
}

// The range is 1500 to 12000: 800 is raised to the bottom, 20000 lowered to the top, and 3200
// passes unchanged.
TEST(InspectorStore, KelvinIsClampedToTheConsolesRange) {
    for (const auto& [given, stored] : std::vector<std::pair<double, double>>{{800, 1500}, {20000, 12000}, {3200, 3200}}) {
        SCOPED_TRACE(given);
        LookRig h;
        h.store().setSelection(LookRig::ids({LookRig::head1}));
        h.store().setColorTemperature(given);
        EXPECT_EQ(h.live(LookRig::head1).cct, stored);
    }
}

TEST(InspectorStore, MembershipGoesByTheLinksIdAlone) {
    LookRig h;
    const std::set<QUuid> three = LookRig::ids({LookRig::head1, LookRig::head2, LookRig::head3});
    EXPECT_FALSE(h.store().sharedGradient({}));
    h.store().setSelection(three);
    h.store().applyGradient(twoStops({1, 0, 0}, {0, 0, 1}));
    // A copy taken from one member; the checks below compare the store's answers with it.
    const GradientLink link = *h.live(LookRig::head1).gradient;

    EXPECT_EQ(h.store().sharedGradient(LookRig::ids({LookRig::head2})), link);
    EXPECT_EQ(h.store().sharedGradient(LookRig::ids({LookRig::head1, LookRig::head3})), link);
    // The bar isn't part of the gradient, and one outsider is enough for the set to share none.
    EXPECT_FALSE(h.store().sharedGradient(LookRig::ids({LookRig::head1, LookRig::bar})));
    // A shared gradient needs only that those asked about are members. A whole one needs the set
    // to be the full membership, so two of three isn't enough.
    EXPECT_FALSE(h.store().wholeGradient(LookRig::ids({LookRig::head1, LookRig::head2})));
    EXPECT_EQ(h.store().wholeGradient(three), link);
    std::vector<int> numbers;
    for (const PatchedFixture& f : h.store().fixtures(link.id)) numbers.push_back(f.number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));

    // The whole set keeps its id; a part of it gets a new one.
    EXPECT_EQ(h.store().makeGradientLink(twoStops({0, 1, 0}, {0, 1, 1}), three).id, link.id);
    EXPECT_NE(h.store().makeGradientLink(link.fill, LookRig::ids({LookRig::head1})).id, link.id);

    // A member recoloured plainly leaves; the others still form the gradient.
    h.store().setSelection(LookRig::ids({LookRig::head2}));
    h.store().setSelectionColor(std::nullopt, RGB{0, 1, 0});
    EXPECT_FALSE(h.live(LookRig::head2).gradient);
    // Head 2 no longer counts as a member, so the two that are left now make up the whole.
    EXPECT_EQ(h.store().wholeGradient(LookRig::ids({LookRig::head1, LookRig::head3})), link);
}

// The states are a copy, and re-spreading writes into the map it is given. The changed link keeps
// its id, which still ties it to the three members although their stored fill is the old one.
TEST(InspectorStore, RespreadingWritesTheNewFillIntoEveryMember) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2, LookRig::head3}));
    h.store().applyGradient(twoStops({1, 0, 0}, {0, 0, 1}));
    std::map<QUuid, FixtureState> states = h.store().show().live.states;
    // Set on a member before the re-spread, to show below that colour and link are rewritten while
    // the level is left alone.
    states[idOf(LookRig::head2)].intensity = 0.3;
    GradientLink changed = *h.live(LookRig::head1).gradient;
    changed.fill = twoStops({0, 1, 0}, {1, 1, 1});
    h.store().respreadGradient(changed, states);

    EXPECT_EQ(states.at(idOf(LookRig::head1)).color, (RGB{0, 1, 0}));
    EXPECT_EQ(states.at(idOf(LookRig::head3)).color, (RGB{1, 1, 1}));
    for (int n : {LookRig::head1, LookRig::head2, LookRig::head3}) EXPECT_EQ(*states.at(idOf(n)).gradient, changed);
    EXPECT_EQ(states.at(idOf(LookRig::head2)).intensity, 0.3);
}

// The link is made up here and no fixture in the store carries it, so membership comes from the
// map passed in. A lone head has nothing to spread over and its state stays as it was. The strip
// spreads over its eight cells, from the first stop in cell 1 to the last in cell 8.
TEST(InspectorStore, ASingleMemberIsRespreadOnlyOverItsOwnCells) {
    LookRig h;
    std::map<QUuid, FixtureState> states;
    const GradientLink link{QUuid::createUuid(), twoStops({1, 0, 0}, {0, 0, 1})};
    FixtureState single;
    single.gradient = link;
    states[idOf(LookRig::head1)] = single;
    h.store().respreadGradient(link, states);
    EXPECT_EQ(states.at(idOf(LookRig::head1)), single);

    std::map<QUuid, FixtureState> strip{{idOf(LookRig::strip), single}};
    h.store().respreadGradient(link, strip);
    const FixtureState& cells = strip.at(idOf(LookRig::strip));
    ASSERT_EQ(cells.cells.size(), 8u);
    EXPECT_EQ(cells.cells.at(1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(cells.cells.at(8).color, (RGB{0, 0, 1}));
}

TEST(InspectorStore, AGestureIsOneUndoStepAndRedoesToo) {
    LookRig h;
    auto undo = std::make_shared<UndoRegistrar>();
    h.store().setSelection(LookRig::ids({LookRig::head1}));
    // Has to be taken before the first edit, because undo returns to this memo. The three levels
    // then count as one step, from no level to 0.6.
    const ShowStore::LookMemo before = h.store().lookMemo();
    for (double level : {0.2, 0.4, 0.6}) h.store().setSelectionIntensity(std::nullopt, level);
    h.store().registerLookUndo(before, "Level", undo);
    // A gesture that changed nothing leaves no step.
    h.store().registerLookUndo(h.store().lookMemo(), "Level", undo);

    undo->undo();
    EXPECT_FALSE(h.liveHolds(LookRig::head1));
    // One undo has emptied the history, so the second registration, with a memo equal to the
    // current look, added nothing.
    EXPECT_FALSE(undo->canUndo());
    // Undo removes the head's entry altogether instead of setting its level to 0, both in the live
    // output and in the look being edited.
    EXPECT_FALSE(h.target().states.contains(idOf(LookRig::head1)));
    undo->redo();
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.6);
    EXPECT_EQ(h.target().states.at(idOf(LookRig::head1)).intensity, 0.6);
}

// On a history of its own, which closing Blind does not settle: once Blind has closed the step is
// refused with its sentence and goes, so it never blocks the steps before it.
TEST(InspectorStore, UndoOfABlindEditStaysInBlindAndGoesWithItsSentenceOnceBlindCloses) {
    LookRig h;
    auto undo = std::make_shared<UndoRegistrar>();
    h.store().setSelection(LookRig::ids({LookRig::head1}));
    h.store().enterBlind();
    // Taken after Blind is entered, so the step belongs to the Blind look and not to the live one.
    const ShowStore::LookMemo before = h.store().lookMemo();
    h.store().setSelectionIntensity(std::nullopt, 0.7);
    h.store().registerLookUndo(before, "Level", undo);
    EXPECT_FALSE(h.liveHolds(LookRig::head1));

    h.store().discardBlind();
    // tryUndo gives back the sentence of the refusal, and the step is dropped from the history all
    // the same.
    EXPECT_EQ(undo->tryUndo(), "That change was made in Blind, which is closed now.");
    EXPECT_FALSE(undo->canUndo());
}

TEST(InspectorStore, HazeStopsAtItsAutoOffWithNobodyReadingTheStatus) {
    LookRig h;
    ShowFile show = h.store().show();
    show.profiles[hazerProfile().id] = hazerProfile();
    show.fixtures.push_back(patched(20, "hazer", 2, 1));
    // Half an hour is 1800 seconds, so the two frames below, at 1799 and 1801, fall just before
    // and just after the stop.
    show.atmosphere.autoOffHours = 0.5;
    h.store().setShow(std::move(show));
    h.store().pushRig();
    h.store().setHazeMode(HazeMode::continuous);
    const double started = h.harness.clock.uptime();
    // Runs one engine tick at a chosen time on the engine's own queue and waits for it, then reads
    // the latest frame under the lock. Time passes without real waiting, and the store is not
    // asked for its haze status.
    const auto frameAt = [&](double t) {
        h.engine().queue().sync([&] { h.engine().tick(t); });
        std::lock_guard guard(h.engine().lock);
        return h.engine().latest().atmosphere;
    };
    EXPECT_EQ(frameAt(started + 1799).mode, HazeMode::continuous);
    const AtmosphereStatus after = frameAt(started + 1801);
    EXPECT_EQ(after.mode, HazeMode::off);
    EXPECT_TRUE(after.stoppedByAutoOff);
}

}  // namespace
