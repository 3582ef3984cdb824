// Copying fixtures' looks and pasting them, whole or in parts, onto fixtures of any type.
#include <gtest/gtest.h>

#include "PasteRig.h"
#include "store/PasteMapping.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Picks, cells, white and the gradient link stay at their defaults; a test adds the ones it is
// about.
FixtureState litState(RGB color, double intensity = 1) {
    FixtureState s;
    s.intensity = intensity;
    s.color = color;
    return s;
}

}  // namespace

// One store goes through the refusals first and a successful copy after them, so the check that
// nothing is copied covers all three refusals.
TEST(LookCopy, NoticesSayWhatWasCopiedOrWhyNot) {
    PasteRig h;
    EXPECT_FALSE(h.store().copyLook());
    EXPECT_EQ(h.notice(), "Select a fixture to copy its look.");
    h.store().setSelection(PasteRig::ids({PasteRig::hazer}));
    EXPECT_FALSE(h.store().copyLook());
    EXPECT_EQ(h.notice(), "There’s no look to copy there.");
    // An explicit empty set gets the sentence about no look, not the request to select a fixture
    // that an empty selection gave above.
    EXPECT_FALSE(h.store().copyLook(std::set<QUuid>{}));
    EXPECT_EQ(h.notice(), "There’s no look to copy there.");
    EXPECT_FALSE(h.store().copied());

    // Named in reverse, wash 4 before spot 1, to show that the sources come out by number.
    h.store().setSelection(PasteRig::ids({PasteRig::wash2, PasteRig::spot}));
    EXPECT_TRUE(h.store().copyLook());
    ASSERT_EQ(h.store().copied()->sources.size(), 2u);
    EXPECT_EQ(h.store().copied()->sources[0].fixture.name, "Spot 1");  // by fixture number
    EXPECT_EQ(h.notice(), "Copied 2 fixtures’ looks — Ctrl+V pastes everything");
    EXPECT_EQ(h.store().copied()->name(), "2 fixtures");

    // A copy that finds nothing keeps the clipboard.
    h.store().setSelection(PasteRig::ids({PasteRig::hazer}));
    // The result is not checked here; what matters is that the two sources copied before are still
    // held.
    h.store().copyLook();
    EXPECT_EQ(h.store().copied()->sources.size(), 2u);
}

// Pixels keep their own level relative to the bar, while the source's overall state folds in the
// first picked cell: 0.8 for the bar times 0.5 for cell 1 gives 0.4.
TEST(LookCopy, PickedCellsAreCopiedAsPixelsWithTheFirstFoldedIn) {
    PasteRig h;
    FixtureState bar = litState({0, 0, 1}, 0.8);
    // Cell 1 sets only a level, so its copied pixel must take the bar's blue. Cell 3 sets only a
    // colour, so its pixel gets level 1.
    bar.cells[1].intensity = 0.5;
    bar.cells[3].color = RGB{1, 0, 0};
    h.putLive(PasteRig::bar10, bar);
    h.store().setSelection(PasteRig::ids({PasteRig::bar10, PasteRig::wash1}));
    // Picked as 3 and then 1, yet the pixels below are expected in cell order.
    h.store().setCellSelection({CellRef{idOf(PasteRig::bar10), 3}, CellRef{idOf(PasteRig::bar10), 1}});
    ASSERT_TRUE(h.store().copyLook());
    const auto& sources = h.store().copied()->sources;
    ASSERT_EQ(sources.size(), 1u);  // the wash has no picked cell
    ASSERT_EQ(sources[0].pixels.size(), 2u);
    EXPECT_EQ(sources[0].pixels[0], (CellState{0.5, RGB{0, 0, 1}}));
    EXPECT_EQ(sources[0].pixels[1], (CellState{1.0, RGB{1, 0, 0}}));
    EXPECT_DOUBLE_EQ(sources[0].state.intensity, 0.4);
    EXPECT_TRUE(sources[0].state.cells.empty());
    EXPECT_EQ(h.notice(), "Copied 2 pixels — Ctrl+V pastes");
}

TEST(PasteRules, EachRefusalHasItsSentence) {
    struct Case {
        const char* name;
        PastePart part;
        std::vector<int> copy;
        std::set<QUuid> targets;
        bool locked;
        std::optional<QString> problem;
    };
    // The rows also fix which refusal wins: the lock comes before an empty clipboard. One able
    // target among several is enough for the paste to be allowed. A lone target that lacks the
    // part is named, while several get "None of them". Fixture 99 is not in the patch, so its id
    // stands for a fixture that is gone.
    const std::vector<Case> cases{
        {"locked, even with nothing copied", PastePart::color, {}, PasteRig::ids({PasteRig::wash1}), true, "Lumora is locked."},
        {"nothing copied", PastePart::color, {}, PasteRig::ids({PasteRig::wash1}), false,
         "Nothing copied yet: select a fixture and press Ctrl+C."},
        {"no targets", PastePart::color, {PasteRig::spot}, {}, false, "Select what to paste onto."},
        {"only hazers and ghosts", PastePart::color, {PasteRig::spot}, {idOf(PasteRig::hazer), idOf(99)}, false,
         "There’s nothing there that takes a look."},
        {"the source lacks the part", PastePart::color, {PasteRig::dimmer}, PasteRig::ids({PasteRig::wash1}), false,
         "Dimmer 1 has no color."},
        {"one target lacks it", PastePart::position, {PasteRig::spot}, PasteRig::ids({PasteRig::dimmer}), false,
         "Dimmer 1 can’t move."},
        {"several targets lack it", PastePart::beam, {PasteRig::spot}, PasteRig::ids({PasteRig::dimmer, PasteRig::bar5}), false,
         "None of them has a zoom, focus, iris or frost to match."},
        {"effects once something is copied", PastePart::effects, {PasteRig::dimmer}, PasteRig::ids({PasteRig::bar5}), false,
         std::nullopt},
        {"some target takes it", PastePart::position, {PasteRig::spot}, PasteRig::ids({PasteRig::dimmer, PasteRig::wash1}),
         false, std::nullopt},
        {"gobos between types need a shared wheel", PastePart::picks, {PasteRig::spot}, PasteRig::ids({PasteRig::wash1}),
         false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, so no clipboard, lock or notice carries over from the row
        // before.
        PasteRig h;
        // An empty list leaves the clipboard empty. The copy is made before the lock is set, so
        // the lock can only affect the paste.
        if (!c.copy.empty()) h.store().copyLook(PasteRig::ids({c.copy.front()}));
        h.store().setLocked(c.locked);
        EXPECT_EQ(h.store().pasteProblem(c.part, c.targets), c.problem);
        // A refused paste posts the same sentence and changes nothing.
        if (c.problem) {
            // Comparing whole looks also catches a paste that writes some targets before it
            // refuses.
            const LookState before = h.store().currentLook();
            EXPECT_FALSE(h.store().paste(c.part, c.targets));
            EXPECT_EQ(h.notice(), *c.problem);
            EXPECT_EQ(h.store().currentLook(), before);
        }
    }
}

// Target i takes source i modulo the number of sources. With two sources and three targets that is
// the first spot, the second, then the first again.
TEST(PasteRules, PairsCycleOverTheSources) {
    PasteRig h;
    h.store().copyLook(PasteRig::ids({PasteRig::spot, PasteRig::spot2}));
    const std::vector<PatchedFixture> targets = h.store().lookFixtures(PasteRig::ids({PasteRig::wash1, PasteRig::wash2, PasteRig::dimmer}));
    const auto pairs = h.store().pastePairs(targets);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].first->fixture.number, PasteRig::spot);
    EXPECT_EQ(pairs[1].first->fixture.number, PasteRig::spot2);
    EXPECT_EQ(pairs[2].first->fixture.number, PasteRig::spot);
}

// Between fixtures of one type nothing is converted: the target must equal the source field for
// field, with the raw gobo value 10 and pan 30 as they were.
TEST(Paste, SameTypePasteIsOneUndoableChange) {
    PasteRig h;
    FixtureState s = litState({0.2, 0.4, 0.6}, 0.7);
    s.pan = 30;
    s.zoom = 0.9;
    s.picks["gobo"] = 10;
    h.putLive(PasteRig::spot, s);
    // Taken after the source is lit, so undoing the paste must return to this look and not to an
    // empty one.
    const LookState before = h.store().currentLook();
    h.store().copyLook(PasteRig::ids({PasteRig::spot}));
    const auto change = h.store().paste(PastePart::everything, PasteRig::ids({PasteRig::spot2}));
    ASSERT_TRUE(change);
    EXPECT_EQ(h.live(PasteRig::spot2), s);
    EXPECT_EQ(h.pasted(), "Pasted everything from Spot 1 onto Spot 2.");
    EXPECT_FALSE(h.store().lookNotice());
    EXPECT_EQ(h.store().undoablePaste(), change);

    // The same paste again changes nothing and says so, keeping the change to undo.
    EXPECT_FALSE(h.store().paste(PastePart::everything, PasteRig::ids({PasteRig::spot2})));
    // A paste without effect is reported like a refusal, and it must not replace the earlier
    // change, or the user could no longer undo that one.
    EXPECT_EQ(h.notice(), "Nothing to change: that’s how it is already.");
    EXPECT_EQ(h.store().lastPaste(), change);

    // The undo uses up the change: afterwards the look is as before and no paste is left to undo.
    h.store().undoLookChange(*h.store().undoablePaste());
    EXPECT_EQ(h.store().currentLook(), before);
    EXPECT_FALSE(h.store().undoablePaste());
}

TEST(Paste, InBlindTheChangeIsBlinds) {
    PasteRig h;
    h.putLive(PasteRig::spot, litState({1, 0, 0}));
    h.store().copyLook(PasteRig::ids({PasteRig::spot}));
    // The copy was taken from the live look; the clipboard must survive entering Blind.
    h.store().enterBlind();
    const auto change = h.store().paste(PastePart::color, PasteRig::ids({PasteRig::wash1}));
    ASSERT_TRUE(change);
    EXPECT_TRUE(std::holds_alternative<LookChange::Blind>(change->place));
    // The undo has to carry the Blind mark too, so that it is applied to the look the paste went
    // into.
    EXPECT_TRUE(std::get<LookChange::UndoLook>(change->undo).blind);
    EXPECT_EQ(h.store().blind()->states.at(idOf(PasteRig::wash1)).color, (RGB{1, 0, 0}));
    // The wash had no live state before, so finding one here would mean the paste leaked onto the
    // live look.
    EXPECT_FALSE(h.store().show().live.states.contains(idOf(PasteRig::wash1)));
}

TEST(Paste, HundredsOfTargetsAreOnePushAndOneUndo) {
    PasteRig h;
    ShowFile show = h.store().show();
    for (int n = 100; n < 400; ++n) {
        // A wash has nine channels, so steps of 10 keep fixtures apart. Fifty share a universe:
        // the last starts at 491 and ends at 499, inside the 512 slots. Numbers 100 to 399 fill
        // universes 4 to 9.
        PatchedFixture f = patched(n, "wash", 2 + n / 50, 1 + (n % 50) * 10);
        show.fixtures.push_back(f);
    }
    h.store().setShow(std::move(show));
    h.putLive(PasteRig::wash1, litState({0, 1, 0}, 0.6));
    h.store().copyLook(PasteRig::ids({PasteRig::wash1}));
    std::set<QUuid> targets;
    for (int n = 100; n < 400; ++n) targets.insert(idOf(n));
    const LookState before = h.store().currentLook();
    // The count before the paste is the base: one more after 300 targets shows that they went out
    // together, and two more after the undo shows the same for the way back.
    const size_t pushes = h.media->sentFades.size();
    const auto change = h.store().paste(PastePart::everything, targets);
    ASSERT_TRUE(change);
    EXPECT_EQ(h.media->sentFades.size(), pushes + 1);
    EXPECT_EQ(h.pasted(), "Pasted everything from Wash 1 onto 300 fixtures.");
    EXPECT_EQ(h.live(250).color, (RGB{0, 1, 0}));
    // The engine was handed every target's state as the look holds it now.
    const auto& handed = h.store().engine().target().states;
    // Mismatches are counted so that a failure gives one number instead of hundreds of messages.
    int differing = 0;
    for (const QUuid& id : targets)
        if (!handed.contains(id) || !(handed.at(id) == h.store().show().live.states.at(id))) ++differing;
    EXPECT_EQ(differing, 0);
    h.store().undoLookChange(*change);
    EXPECT_EQ(h.store().currentLook(), before);
    EXPECT_EQ(h.media->sentFades.size(), pushes + 2);
}

TEST(PasteMapping, BetweenTypes) {
    struct Case {
        const char* name;
        int source;
        FixtureState state;
        PastePart part;
        int target;
        std::function<void(const FixtureState&)> check;
        QString sentence;
    };
    // The mix says blue while wheel value 5 falls in the red slot, 0 to 9. The light leaving the
    // spot is red, so red is what the wash must get.
    FixtureState wheelRed = litState({0, 0, 1});
    wheelRed.picks["wheel"] = 5;
    // The spot has no white channel, so white is added to each colour there: 0.2 + 0.5 = 0.7. Onto
    // another wash both values pass unchanged.
    FixtureState whiteMix = litState({0.2, 0.2, 0.2});
    whiteMix.white = 0.5;
    // Both angles fit the spot but not the wash. Pan 200 is beyond 180 and becomes 200 - 360 =
    // -160, the same direction; tilt 120 has no such equivalent and stops at 90.
    FixtureState panned = litState({1, 1, 1});
    panned.pan = 200;
    panned.tilt = 120;
    // Zoom 0.5 on the spot is 10 + 0.5 × 30 = 25 degrees. The wash reaches that at (25 - 5) / 45 =
    // 20/45, so copying the bare 0.5 would change the beam.
    FixtureState zoomed = litState({1, 1, 1});
    zoomed.zoom = 0.5;
    // Value 12 lies inside "Star 2", 10 to 19. The paste is expected to give 30, the start of the
    // matching slot, without carrying over the offset of 2.
    FixtureState starred = litState({1, 1, 1});
    starred.picks["gobo"] = 12;
    // Value 22 is "Dots", which the wash does not have: the pick is left out and the sentence
    // names it.
    FixtureState dotted = litState({1, 1, 1});
    dotted.picks["gobo"] = 22;
    // Each row puts one state on the source, pastes one part and checks both the target's state
    // and the sentence. The target starts without a live state, which is why a pasted colour also
    // has to bring the source's 0.6 intensity.
    const std::vector<Case> cases{
        {"a wheel slot's colour wins over the mix", PasteRig::spot, wheelRed, PastePart::color, PasteRig::wash1,
         [](const FixtureState& s) { EXPECT_EQ(s.color, (RGB{1, 0, 0})); }, "Pasted color from Spot 1 onto Wash 1."},
        {"white kept where the target has white", PasteRig::wash2, whiteMix, PastePart::color, PasteRig::wash1,
         [](const FixtureState& s) {
             EXPECT_EQ(s.color, (RGB{0.2, 0.2, 0.2}));
             EXPECT_EQ(s.white, 0.5);
         },
         "Pasted color from Wash 2 onto Wash 1."},
        {"white mixed in where it has none", PasteRig::wash2, whiteMix, PastePart::color, PasteRig::spot,
         [](const FixtureState& s) {
             EXPECT_NEAR(s.color.r, 0.7, 1e-9);
             EXPECT_FALSE(s.white);
         },
         "Pasted color from Wash 2 onto Spot 1."},
        {"pan turned by a whole turn into the range, tilt clamped", PasteRig::spot, panned, PastePart::position,
         PasteRig::wash1,
         [](const FixtureState& s) {
             EXPECT_DOUBLE_EQ(s.pan, -160);
             EXPECT_DOUBLE_EQ(s.tilt, 90);
         },
         "Pasted position from Spot 1 onto Wash 1."},
        {"zoom keeps the beam angle", PasteRig::spot, zoomed, PastePart::beam, PasteRig::wash1,
         [](const FixtureState& s) { EXPECT_NEAR(s.zoom, 20.0 / 45, 1e-9); }, "Pasted beam from Spot 1 onto Wash 1."},
        {"a gobo matched by its name", PasteRig::spot, starred, PastePart::picks, PasteRig::wash1,
         [](const FixtureState& s) { EXPECT_EQ(s.picks.at("gobo"), 30); }, "Pasted gobos & wheels from Spot 1 onto Wash 1."},
        {"a gobo without a match is named", PasteRig::spot, dotted, PastePart::picks, PasteRig::wash1,
         [](const FixtureState& s) { EXPECT_FALSE(s.picks.contains("gobo")); },
         "Pasted gobos & wheels from Spot 1 onto Wash 1. Nothing like the gobo “Dots” there."},
        {"colour onto a dark fixture brings it up", PasteRig::spot, litState({0, 1, 0}, 0.6), PastePart::color, PasteRig::wash1,
         [](const FixtureState& s) { EXPECT_DOUBLE_EQ(s.intensity, 0.6); }, "Pasted color from Spot 1 onto Wash 1."},
        {"everything reports what a target could not take", PasteRig::spot, starred, PastePart::everything, PasteRig::wash1,
         [](const FixtureState& s) { EXPECT_EQ(s.picks.at("gobo"), 30); },
         "Pasted color, intensity, position, beam and gobos & wheels from Spot 1 onto Wash 1. No spin on it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteRig h;
        h.putLive(c.source, c.state);
        h.store().copyLook(PasteRig::ids({c.source}));
        ASSERT_TRUE(h.store().paste(c.part, PasteRig::ids({c.target})));
        // Reading the target's state relies on the paste having created it, hence the ASSERT just
        // before.
        c.check(h.live(c.target));
        EXPECT_EQ(h.pasted(), c.sentence);
    }
}

// Both washes lack "Dots", but the report goes by gobo and not by target, so the sentence must not
// be repeated.
TEST(PasteMapping, ASlotNoTargetMatchesIsNamedOnce) {
    PasteRig h;
    FixtureState dotted = litState({1, 1, 1});
    dotted.picks["gobo"] = 22;
    h.putLive(PasteRig::spot, dotted);
    h.store().copyLook(PasteRig::ids({PasteRig::spot}));
    ASSERT_TRUE(h.store().paste(PastePart::picks, PasteRig::ids({PasteRig::wash1, PasteRig::wash2})));
    EXPECT_EQ(h.pasted(), "Pasted gobos & wheels from Spot 1 onto 2 fixtures. Nothing like the gobo “Dots” there.");
}

// A part counts as pasted when at least one target takes it and as missed when at least one does
// not, so color can appear in both lists.
TEST(PasteMapping, MissedPartsSayOnWhom) {
    PasteRig h;
    h.putLive(PasteRig::spot, litState({1, 0, 0}));
    h.store().copyLook(PasteRig::ids({PasteRig::spot}));
    // The wash takes the beam, the dimmer does not; neither takes the gobo spin.
    h.store().paste(PastePart::everything, PasteRig::ids({PasteRig::wash1, PasteRig::dimmer}));
    EXPECT_EQ(h.pasted(), "Pasted color, intensity, position, beam and gobos & wheels from Spot 1 onto 2 fixtures. "
                          "No color, position, beam, gobos & wheels or spin on some of them.");
    // Here only the bar takes color, and neither target takes position, beam, wheels or spin.
    // Those drop out of the first list, and the second keeps its wording, "on some of them", even
    // for parts that nobody took.
    h.store().paste(PastePart::everything, PasteRig::ids({PasteRig::dimmer, PasteRig::bar5}));
    EXPECT_EQ(h.pasted(), "Pasted color and intensity from Spot 1 onto 2 fixtures. "
                          "No color, position, beam, gobos & wheels or spin on some of them.");
}

TEST(PasteMapping, CellsByNearestPositionAndTheMeanOntoOneCell) {
    PasteRig h;
    FixtureState bar = litState({1, 1, 1});
    // Red rises by 0.1 per cell, so a value on the target tells which cell it came from.
    for (int c = 1; c <= 10; ++c) bar.cells[c].color = RGB{c / 10.0, 0, 0};
    h.putLive(PasteRig::bar10, bar);
    h.store().copyLook(PasteRig::ids({PasteRig::bar10}));
    h.store().paste(PastePart::color, PasteRig::ids({PasteRig::bar5, PasteRig::wash1}));
    const FixtureState five = h.live(PasteRig::bar5);
    // Cell k of five sits at (k-1)/4 across and takes the nearest of ten at (n-1)/9. (The middle
    // cell lies halfway between two and is left out: which wins rests on the last bit.)
    const std::vector<double> expected{0.1, 0.3, 0, 0.8, 1.0};
    // Cell 2 sits at 0.25, nearest to cell 3 of ten at 2/9, so it gets 0.3. Cell 4 at 0.75 is
    // nearest to cell 8 at 7/9, giving 0.8. The 0 in the list is only a filler for the skipped
    // middle cell.
    for (int k : {1, 2, 4, 5}) EXPECT_NEAR(five.cells.at(k).color->r, expected[size_t(k - 1)], 1e-9) << k;
    // The wash has no cells, so it takes the mean of all ten: (0.1 + 0.2 + ... + 1.0) / 10 = 0.55.
    EXPECT_NEAR(h.live(PasteRig::wash1).color.r, 0.55, 1e-9);
}

TEST(PasteMapping, FitPan) {
    // A pan within the range stays. Otherwise a whole turn is tried: -300 + 360 = 60 fits within
    // 180. With 135 to either side, 200 - 360 = -160 does not fit either, so the original 200 is
    // clamped to 135.
    for (const auto& [pan, range, fitted] : std::vector<std::tuple<double, double, double>>{
             {200, 540, 200}, {200, 360, -160}, {200, 270, 135}, {-300, 360, 60}}) {
        // fitPan takes half the range, the reach to either side, not the full range listed in the
        // table.
        EXPECT_DOUBLE_EQ(paste::fitPan(pan, range / 2), fitted) << pan << " on " << range;
    }
}

TEST(PasteEffects, TargetsLeaveOtherEffectsAndJoinTheSources) {
    PasteRig h;
    LookState look = h.store().currentLook();
    LightEffect chase;
    chase.id = QUuid::createUuid();
    chase.kind = LightEffect::Kind::dimmer;
    // The dimmer is the only member, so once it leaves, this effect is empty and must vanish from
    // the look.
    chase.fixtureIDs = {idOf(PasteRig::dimmer)};
    LightEffect circle;
    circle.id = QUuid::createUuid();
    circle.kind = LightEffect::Kind::circle;
    // The other wash is a member without being copied or pasted onto; it must stay in the effect,
    // with the newcomer placed before it.
    circle.fixtureIDs = {idOf(PasteRig::spot), idOf(PasteRig::wash2)};
    LightEffect pulse;
    pulse.id = QUuid::createUuid();
    pulse.kind = LightEffect::Kind::dimmer;
    pulse.fixtureIDs = {idOf(PasteRig::spot), idOf(PasteRig::bar10)};
    look.effects = {chase, circle, pulse};
    h.store().setLook(look);
    h.store().copyLook(PasteRig::ids({PasteRig::spot}));
    // The wash (x 3) joins the circle between the spot (x 1) and the other wash (x 4), and the
    // pulse before the bar (x 6); the dimmer (x 5) leaves its chase, which goes, and cannot move,
    // so it joins only the pulse, again in x order.
    h.store().paste(PastePart::effects, PasteRig::ids({PasteRig::wash1, PasteRig::dimmer}));
    const auto& effects = h.store().currentLook().effects;
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].fixtureIDs, (std::vector<QUuid>{idOf(PasteRig::spot), idOf(PasteRig::wash1), idOf(PasteRig::wash2)}));
    EXPECT_EQ(effects[1].fixtureIDs, (std::vector<QUuid>{idOf(PasteRig::spot), idOf(PasteRig::wash1), idOf(PasteRig::dimmer),
                                                         idOf(PasteRig::bar10)}));
    EXPECT_EQ(h.pasted(), "Pasted effects from Spot 1 onto 2 fixtures.");
    EXPECT_EQ(h.store().engine().target().effects, effects);  // a look whose effects changed goes whole

    // An effect not in the look any more comes back for the target alone, under its id.
    LookState bare = h.store().currentLook();
    // With the look emptied, the paste can only work from the effects held on the clipboard.
    bare.effects.clear();
    h.store().setLook(bare);
    h.store().paste(PastePart::effects, PasteRig::ids({PasteRig::spot2}));
    ASSERT_EQ(h.store().currentLook().effects.size(), 2u);
    EXPECT_EQ(h.store().currentLook().effects[0].id, circle.id);
    // The copied spot is not put back as well: only targets of the paste may be changed.
    EXPECT_EQ(h.store().currentLook().effects[0].fixtureIDs, std::vector<QUuid>{idOf(PasteRig::spot2)});
}

TEST(PastePixels, CopiedValuesCycleOverThePickedCells) {
    PasteRig h;
    h.store().copyLook(PasteRig::ids({PasteRig::spot, PasteRig::wash1}));
    h.putLive(PasteRig::spot, litState({1, 0, 0}));
    h.putLive(PasteRig::wash1, litState({0, 0, 1}));
    h.store().copyLook(PasteRig::ids({PasteRig::spot, PasteRig::wash1}));
    h.store().setSelection(PasteRig::ids({PasteRig::bar10}));
    std::set<CellRef> picked;
    // Five cells share two sources in turn: 1, 5 and 9 take the spot's red, 3 and 7 the wash's
    // blue.
    for (int c : {1, 3, 5, 7, 9}) picked.insert(CellRef{idOf(PasteRig::bar10), c});
    h.store().setCellSelection(picked);
    // No targets are given, so the paste goes by the selection, and picked cells there take
    // precedence over the whole bar.
    ASSERT_TRUE(h.store().paste(PastePart::color));
    const FixtureState bar = h.live(PasteRig::bar10);
    EXPECT_EQ(bar.cells.at(1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(bar.cells.at(3).color, (RGB{0, 0, 1}));
    EXPECT_EQ(bar.cells.at(9).color, (RGB{1, 0, 0}));
    // The dark bar came up with only the pasted cells showing.
    EXPECT_EQ(bar.intensity, 1);
    // Raising the bar's shared dimmer would light the unpicked cells too, so they have to be set
    // to 0.
    EXPECT_EQ(bar.cells.at(2).intensity, 0);
    EXPECT_EQ(h.pasted(), "Pasted color from 2 fixtures onto 5 pixels.");
}

TEST(PasteGradients, TargetsJoinTheSourcesGradientAndItIsSpreadAgain) {
    PasteRig h;
    GradientLink link{QUuid::createUuid(), GradientFill{}};
    link.fill.stops = {RGB{1, 0, 0}, RGB{0, 0, 1}};
    for (int n : {PasteRig::spot, PasteRig::spot2}) {
        // Both spots start with the same purple, which is neither end stop. The red expected on
        // the first spot therefore shows that existing members are recoloured too, not just the
        // paste's targets.
        FixtureState s = litState({0.5, 0, 0.5});
        s.gradient = link;
        h.putLive(n, s);
    }
    // Only one of the two members is copied, yet the spread must cover the second spot as well:
    // two members plus two targets make the four in the sentence.
    h.store().copyLook(PasteRig::ids({PasteRig::spot}));
    h.store().paste(PastePart::color, PasteRig::ids({PasteRig::wash1, PasteRig::wash2}));
    // The same link id, not a fresh one, is what makes the washes part of the existing gradient.
    EXPECT_EQ(h.live(PasteRig::wash2).gradient->id, link.id);
    EXPECT_EQ(h.pasted(), "Pasted color from Spot 1 onto 2 fixtures. Its gradient runs across 4 fixtures now.");
    // Spread left to right over the four members: the ends take the end stops.
    EXPECT_EQ(h.live(PasteRig::spot).color, (RGB{1, 0, 0}));
    EXPECT_EQ(h.live(PasteRig::wash2).color, (RGB{0, 0, 1}));
}
