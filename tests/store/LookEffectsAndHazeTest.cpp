// Effects in the look being edited, and the haze levels, timing and presets.
#include <limits>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using EffectKind = LightEffect::Kind;
using Wave = LightEffect::Waveform;

// The reference points into the store's current look, so a test that goes on to edit the look must
// copy the effect first. There has to be at least one effect, since back() on an empty list is
// undefined.
const LightEffect& lastEffect(LookRig& h) { return h.store().currentLook().effects.back(); }

// Each kind gets a fresh rig, so the one effect in the look can only come from that case. Head 1
// serves for every kind because it moves, which a position effect needs.
TEST(Effects, EachKindStartsFromItsOwnDefaults) {
    struct Case {
        EffectKind kind;
        double beats, spread, depth;
        Wave wave;
        std::vector<RGB> colors;
    };
    const std::vector<Case> cases{
        {EffectKind::dimmer, 1, 0, 1, Wave::ramp, {}},
        {EffectKind::colorStep, 1, 0, 1, Wave::sine, {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}}},
        {EffectKind::colorFade, 8, 1, 1, Wave::sine, {{1, 0, 0.4}, {0.2, 0, 1}, {0, 0.8, 1}}},
        {EffectKind::rainbow, 16, 1, 1, Wave::sine, {}},
        {EffectKind::strobeHit, 1, 0, 1, Wave::sine, {}},
        {EffectKind::circle, 4, 1, 20, Wave::sine, {}},
        {EffectKind::panSweep, 4, 1, 30, Wave::sine, {}},
        {EffectKind::tiltSweep, 4, 1, 30, Wave::sine, {}},
        {EffectKind::position, 8, 1, 1, Wave::sine, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.kind).toStdString());
        LookRig h;
        h.store().addEffect(c.kind, LookRig::ids({LookRig::head1}));
        // Stops the case here when nothing was added, before lastEffect would read from an empty
        // list.
        ASSERT_EQ(h.store().currentLook().effects.size(), 1u);
        const LightEffect& e = lastEffect(h);
        EXPECT_EQ(e.beats, c.beats);
        EXPECT_EQ(e.spread, c.spread);
        EXPECT_EQ(e.depth, c.depth);
        EXPECT_EQ(e.waveform, c.wave);
        EXPECT_EQ(e.colors, c.colors);
        EXPECT_TRUE(e.enabled);
        EXPECT_EQ(e.pattern.has_value(), c.kind == EffectKind::position);
    }
}

// The order is by x first, then by fixture number. Head 2 at x = -1 leads; heads 1 and 3 tie at x
// = 2, so 1 comes before 3. Passing no fixtures makes addEffect run on the selection.
TEST(Effects, FixturesRunLeftToRightThenByNumber) {
    LookRig h;
    ShowFile show = h.store().show();
    show.fixtures[0].position.x = 2;   // head 1
    show.fixtures[1].position.x = -1;  // head 2
    show.fixtures[2].position.x = 2;   // head 3
    h.store().setShow(show);
    h.store().setSelection(LookRig::ids({LookRig::head3, LookRig::head1, LookRig::head2}));
    h.store().addEffect(EffectKind::dimmer, std::nullopt);
    EXPECT_EQ(lastEffect(h).fixtureIDs, (std::vector{idOf(LookRig::head2), idOf(LookRig::head1), idOf(LookRig::head3)}));
}

// An effect with no usable fixture is refused before anything is stored or reported. A position
// effect is stricter than the others, as it also drops the fixtures that cannot move.
TEST(Effects, NothingToRunOnAddsNothing) {
    LookRig h;
    // The log starts after the rig is built, so its total counts only what the four calls below
    // report.
    FieldLog log(h.store());
    h.store().addEffect(EffectKind::dimmer, std::nullopt);                      // empty selection
    h.store().addEffect(EffectKind::dimmer, std::set<QUuid>{idOf(999)});         // not patched
    h.store().addEffect(EffectKind::position, LookRig::ids({LookRig::leader}));  // no mover
    h.store().addEffect(EffectKind::position, LookRig::ids({LookRig::ghost}));   // no profile: never a mover
    EXPECT_EQ(log.total(), 0);
    EXPECT_TRUE(h.store().currentLook().effects.empty());
}

// A box reaches 25 in pan and 15 in tilt to either side of the fixture's aim, cut to the range of
// the head. Head 1 aims at tilt 130, which gives 115 to 145, and the upper edge is held at 135.
// Head 2 aims at 0 and gets the full -15 to 15.
TEST(Effects, APositionEffectCoversTheMoversInBoxesAboutTheirAim) {
    LookRig h;
    FixtureState aimed = lit(0.5);
    aimed.tilt = 130;
    h.putLive(LookRig::head1, aimed);
    // The leader is asked for as well but does not move, so it must get no place in the effect, no
    // box and no level.
    h.store().addEffect(EffectKind::position, LookRig::ids({LookRig::head1, LookRig::head2, LookRig::leader}));
    const LightEffect& e = lastEffect(h);
    EXPECT_EQ(e.fixtureIDs, (std::vector{idOf(LookRig::head1), idOf(LookRig::head2)}));
    EXPECT_EQ(e.pattern, PositionPattern::circle);
    ASSERT_TRUE(e.boxes);
    EXPECT_EQ(e.boxes->at(idOf(LookRig::head1)), (PanTiltBox{-25, 25, 115, 135}));
    EXPECT_EQ(e.boxes->at(idOf(LookRig::head2)), (PanTiltBox{-25, 25, -15, 15}));
    // Only the movers are brought up; one already lit keeps its level.
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.5);
    EXPECT_EQ(h.live(LookRig::head2).intensity, 1);
    EXPECT_FALSE(h.liveHolds(LookRig::leader));
}

// With no pan range there is nothing to sweep, so both pan edges collapse to 0 instead of reaching
// 25 to each side.
TEST(Effects, AMoverThatOnlyTiltsGetsAZeroPanBox) {
    LookRig h;
    ShowFile show = h.store().show();
    FixtureProfile tilter = headProfile();
    // The changed profile goes in under an id of its own, so only the first fixture loses its pan
    // and the other heads keep the shared profile.
    tilter.id = QStringLiteral("tilter");
    tilter.physical.panRange = 0;
    show.profiles[tilter.id] = tilter;
    show.fixtures[0].profileID = tilter.id;
    h.store().setShow(show);
    h.store().addEffect(EffectKind::position, LookRig::ids({LookRig::head1}));
    const PanTiltBox box = lastEffect(h).boxes->at(idOf(LookRig::head1));
    EXPECT_EQ(box.panMin, 0);
    EXPECT_EQ(box.panMax, 0);
}

// addEffect writes to the look being edited, which is Blind's once it is entered. The level it
// brings a dark fixture up to goes to the same place, so the stage shows neither the effect nor
// the light.
TEST(Effects, InBlindOnlyTheBlindLookChanges) {
    LookRig h;
    h.store().enterBlind();
    h.store().addEffect(EffectKind::rainbow, LookRig::ids({LookRig::leader}));
    EXPECT_EQ(h.store().blind()->effects.size(), 1u);
    EXPECT_TRUE(h.store().show().live.effects.empty());
    EXPECT_EQ(h.store().blind()->states.at(idOf(LookRig::leader)).intensity, 1);
    EXPECT_FALSE(h.liveHolds(LookRig::leader));
}

TEST(Effects, RemovingAndReplacing) {
    LookRig h;
    h.store().addEffect(EffectKind::dimmer, LookRig::ids({LookRig::head1}));
    // A copy, because the effect is changed and handed back below while the store's own list
    // changes too.
    LightEffect e = lastEffect(h);
    // Started after the add, so the first count of 1 belongs to the removal alone.
    FieldLog log(h.store());
    h.store().removeEffect(QUuid::createUuid());
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);  // reported all the same
    LightEffect stranger = e;
    stranger.id = QUuid::createUuid();
    h.store().updateEffect(stranger);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);  // nothing of that id: nothing happens
    // An update finds its effect by id and stores the whole of what it is handed, here the copy
    // with only the depth changed.
    e.depth = 0.4;
    h.store().updateEffect(e);
    EXPECT_EQ(lastEffect(h).depth, 0.4);
    h.store().removeEffect(e.id);
    EXPECT_TRUE(h.store().currentLook().effects.empty());
}

// For a fixture that has a box, only the named edge moves to the fixture's present aim. A fixture
// without one first gets a box of no size at its aim, so head 2 at pan 60 and tilt -10 ends as 60,
// 60, -10, -10.
TEST(Effects, AimToSetMovesOneEdgeOfEachSelectedBox) {
    LookRig h;
    h.store().addEffect(EffectKind::position, LookRig::ids({LookRig::head1, LookRig::head2}));
    LightEffect e = lastEffect(h);
    // Takes head 2's box away so that the call below has to make one, while head 1 keeps its box
    // of -25 to 25 and -15 to 15.
    e.boxes->erase(idOf(LookRig::head2));
    h.store().updateEffect(e);
    // The state is read back from the look rather than built anew, so everything but the aim stays
    // as addEffect left it.
    FixtureState s = h.live(LookRig::head2);
    s.pan = 60;
    s.tilt = -10;
    h.putLive(LookRig::head2, s);
    s = h.live(LookRig::head1);
    s.pan = -80;
    h.putLive(LookRig::head1, s);
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2}));
    h.store().aimToSet(PanTiltBox::Edge::panMax, e.id);
    const auto& boxes = *lastEffect(h).boxes;
    EXPECT_EQ(boxes.at(idOf(LookRig::head2)), (PanTiltBox{60, 60, -10, -10}));
    // The edge may pass its opposite: nothing puts them back in order.
    EXPECT_EQ(boxes.at(idOf(LookRig::head1)), (PanTiltBox{-25, -80, -15, 15}));

    // No fixture of it selected and no boxes: it is stored with an empty map.
    LightEffect bare = lastEffect(h);
    // Having no map at all differs from having an empty one; the check below tells the two apart.
    bare.boxes.reset();
    h.store().updateEffect(bare);
    h.store().setSelection({});
    h.store().aimToSet(PanTiltBox::Edge::tiltMin, bare.id);
    ASSERT_TRUE(lastEffect(h).boxes);
    EXPECT_TRUE(lastEffect(h).boxes->empty());

    // Not a position effect: nothing.
    h.store().addEffect(EffectKind::dimmer, LookRig::ids({LookRig::head1}));
    // The whole effect is copied, so the comparison after the call would show a change in any of
    // its fields.
    const LightEffect dimmer = lastEffect(h);
    h.store().aimToSet(PanTiltBox::Edge::tiltMin, dimmer.id);
    EXPECT_EQ(lastEffect(h), dimmer);
    EXPECT_FALSE(lastEffect(h).boxes);
}

// The dimmer effect on heads 1 and 2 goes on with head 2 alone. The rainbow effect had only head
// 1, and an effect left without fixtures is removed, which brings the count from two to one.
TEST(Effects, BackToDefaultsTakesTheSelectionOutOfEveryEffect) {
    LookRig h;
    h.store().addEffect(EffectKind::dimmer, LookRig::ids({LookRig::head1, LookRig::head2}));
    h.store().addEffect(EffectKind::rainbow, LookRig::ids({LookRig::head1}));
    h.store().setSelection(LookRig::ids({LookRig::head1}));
    h.store().backToDefaults();
    const auto& effects = h.store().currentLook().effects;
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].fixtureIDs, std::vector{idOf(LookRig::head2)});
    EXPECT_EQ(h.live(LookRig::head1), FixtureState{});
}

// --- Haze ---

struct HazeRig : LookRig {
    // The hazers are added as 17, 12, 15, out of order on purpose of the sorting test below. Their
    // start addresses 1 + 2n come to 35, 25 and 31, so no two are the same. The rig is pushed last
    // because the engine must learn of fixtures that setShow put in the show.
    HazeRig() {
        ShowFile show = store().show();
        show.profiles[hazerProfile().id] = hazerProfile();
        for (int n : {17, 12, 15}) show.fixtures.push_back(patched(n, "hazer", 2, 1 + 2 * n));
        store().setShow(std::move(show));
        store().pushRig();
    }
    // Writes the timing into the show without going through setHazeTiming, so each case can begin
    // from the stored values it names.
    void setTiming(double run, double every) {
        ShowFile show = store().show();
        show.atmosphere.runSeconds = run;
        show.atmosphere.everySeconds = every;
        store().setShow(std::move(show));
    }
};

// The burst is held between 5 and 600 seconds, the period is at least 30, and the period must
// exceed the burst by at least 10. When a burst is given, the period gives way: 100 with 60
// becomes 100 with 110. When only the period is given, the burst gives way: a stored 60 under a
// new period of 40 drops to 30.
TEST(Haze, TimingKeepsThePeriodLongerThanTheBurst) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // An empty value means the caller leaves that setting alone. It can still change when the
        // other one forces it to.
        std::optional<double> run, every;
        double storedRun, storedEvery;
        double wantRun, wantEvery;
    };
    // The last case shows that a value that is not a number falls to the lower limit, 5 for the
    // burst and 30 for the period. The case of 590 with 3600 passes through unchanged.
    const std::vector<Case> cases{
        {100, 60, 30, 300, 100, 110},
        {700, std::nullopt, 30, 300, 600, 610},
        {std::nullopt, 40, 60, 300, 30, 40},
        {2, 20, 30, 300, 5, 30},
        {590, 3600, 30, 300, 590, 3600},
        {600, std::nullopt, 30, 600, 600, 610},
        {nan, nan, 30, 300, 5, 30},
    };
    for (const Case& c : cases) {
        // In the trace, -1 stands for a value that was not given.
        SCOPED_TRACE(testing::Message() << c.run.value_or(-1) << " / " << c.every.value_or(-1));
        HazeRig h;
        h.setTiming(c.storedRun, c.storedEvery);
        h.store().setHazeTiming(c.run, c.every);
        EXPECT_EQ(h.store().show().atmosphere.runSeconds, c.wantRun);
        EXPECT_EQ(h.store().show().atmosphere.everySeconds, c.wantEvery);
        // The engine's settings are read under its lock, after the store's call has returned. They
        // must equal the show's, so a change of timing has to reach both.
        std::lock_guard guard(h.engine().lock);
        EXPECT_EQ(h.engine().atmosphere.settings, h.store().show().atmosphere);
    }
}

TEST(Haze, HazersComeByNumber) {
    HazeRig h;
    std::vector<int> numbers;
    for (const PatchedFixture& f : h.store().hazers()) numbers.push_back(f.number);
    EXPECT_EQ(numbers, (std::vector{12, 15, 17}));
}

// A level that was never set counts as output 0.5's neighbour only for the half not given: here
// the fan becomes 0.5 while the output 1.5 is cut to 1.
TEST(Haze, OneHazersLevelStartsFromTheUnsetLevelAndIsClamped) {
    HazeRig h;
    h.store().setHazerLevel(idOf(12), 1.5, std::nullopt);
    EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(12)), (HazerLevel{1, 0.5}));
    // Only the fan is given, so the output keeps the 1 from before. A value that is not a number
    // is stored as 0.
    h.store().setHazerLevel(idOf(12), std::nullopt, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(12)), (HazerLevel{1, 0}));
    // Not a hazer: dropped again by the push that follows.
    h.store().setHazerLevel(idOf(LookRig::head1), 0.5, 0.5);
    EXPECT_FALSE(h.store().show().atmosphere.hazers.contains(idOf(LookRig::head1)));
}

// A preset gives all three hazers the same output and fan. It starts continuous haze only if none
// is running, so the interval mode chosen below survives the light preset.
TEST(Haze, PresetsSetEveryHazerAndTurnTheHazeOnKeepingARunningMode) {
    HazeRig h;
    h.store().applyHazePreset(HazePreset::heavy);
    for (int n : {12, 15, 17}) EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(n)), (HazerLevel{0.8, 0.7}));
    EXPECT_EQ(h.store().atmosphereStatus().mode, HazeMode::continuous);

    h.store().setHazeMode(HazeMode::interval);
    h.store().applyHazePreset(HazePreset::light);
    EXPECT_EQ(h.store().atmosphereStatus().mode, HazeMode::interval);
    EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(15)), (HazerLevel{0.25, 0.3}));

    // The off preset changes the mode alone. Hazer 15 keeps the 0.25 and 0.3 of the light preset.
    h.store().applyHazePreset(HazePreset::off);
    EXPECT_EQ(h.store().atmosphereStatus().mode, HazeMode::off);
    EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(15)), (HazerLevel{0.25, 0.3}));
}

// A level that is zero, negative or not a number turns the haze off and leaves the stored levels
// as they were. A level above zero is cut to 1 and becomes the output, so 1.7 gives 1, while the
// fan of 0.2 stays.
TEST(Haze, ASceneLevel) {
    struct Case {
        double level;
        HazeMode mode;
        std::optional<HazerLevel> want;  // hazer 12, which had a fan of 0.2
    };
    for (const Case& c : std::vector<Case>{{0, HazeMode::off, HazerLevel{0.3, 0.2}},
                                           {-1, HazeMode::off, HazerLevel{0.3, 0.2}},
                                           {std::numeric_limits<double>::quiet_NaN(), HazeMode::off, HazerLevel{0.3, 0.2}},
                                           {1.7, HazeMode::continuous, HazerLevel{1, 0.2}},
                                           {0.6, HazeMode::continuous, HazerLevel{0.6, 0.2}}}) {
        SCOPED_TRACE(c.level);
        HazeRig h;
        h.store().setHazerLevel(idOf(12), 0.3, 0.2);
        h.store().applySceneHaze(c.level);
        EXPECT_EQ(h.store().atmosphereStatus().mode, c.mode);
        EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(12)), c.want);
        // Hazer 15 was given no level beforehand, so a scene with haze has to make its entry, with
        // the unset fan of 0.5.
        if (c.mode != HazeMode::off) {
            EXPECT_EQ(h.store().show().atmosphere.hazers.at(idOf(15)).fan, 0.5);
        }
    }
}

// New levels and timing must reach the engine without restarting the haze, since a new start time
// would shift the interval's bursts and put off the automatic stop.
TEST(Haze, ChangingLevelsKeepsARunningHazesStartTime) {
    HazeRig h;
    h.store().setHazeMode(HazeMode::interval);
    double started = 0;
    {
        // The lock is held only for this read and given back at the end of the block, so none of
        // the store's calls below run while this thread holds it.
        std::lock_guard guard(h.engine().lock);
        started = h.engine().atmosphere.startedAt;
    }
    // Moves the clock on so that a restart would record a different time; without it the
    // comparison could pass by chance.
    h.harness.clock.advance(50);
    h.store().applyHazePreset(HazePreset::medium);
    h.store().setHazeTiming(20, 60);
    std::lock_guard guard(h.engine().lock);
    EXPECT_EQ(h.engine().atmosphere.startedAt, started);
}

// The test asks for no frame after moving the clock: reading the status is what notices that the
// time is up. The read also changes the engine, which the last check confirms.
TEST(Haze, ReadingTheStatusPastTheAutomaticStopTurnsItOff) {
    HazeRig h;
    h.store().applyHazePreset(HazePreset::medium);
    // Goes one second past the limit, so a limit of 2 hours would mean an advance of 7201 seconds.
    h.harness.clock.advance(h.store().show().atmosphere.autoOffHours * 3600 + 1);
    const AtmosphereStatus status = h.store().atmosphereStatus();
    EXPECT_EQ(status.mode, HazeMode::off);
    EXPECT_TRUE(status.stoppedByAutoOff);
    std::lock_guard guard(h.engine().lock);
    EXPECT_EQ(h.engine().atmosphere.mode, HazeMode::off);
}

}  // namespace

// A scene's haze is applied as part of taking it: a level goes to every hazer's output, and a
// scene marked off stops the haze.
TEST(Haze, TakingASceneBringsItsHaze) {
    HazeRig h;
    ShowFile show = h.store().show();
    VazarIcene thick;
    thick.id = QUuid::createUuid();
    thick.name = "Thick";
    thick.haze = SceneHaze::at(0.4);
    // Copied from the first scene, so it needs an id of its own; otherwise takeScene could not
    // tell the two apart.
    VazarIcene clear = thick;
    clear.id = QUuid::createUuid();
    clear.name = "Clear";
    clear.haze = SceneHaze::off();
    show.scenes = {thick, clear};
    h.store().setShow(show);

    h.store().takeScene(thick.id, 0.0);
    for (int n : {12, 15, 17}) EXPECT_DOUBLE_EQ(h.store().show().atmosphere.hazers.at(idOf(n)).output, 0.4);
    // Sets a running mode outright, so that the off read below is the second scene's doing.
    h.store().setHazeMode(HazeMode::continuous);
    h.store().takeScene(clear.id, 0.0);
    EXPECT_EQ(h.store().atmosphereStatus().mode, HazeMode::off);
}
