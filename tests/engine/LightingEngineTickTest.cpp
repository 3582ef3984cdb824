/*
 * Runs single frames and checks what the engine publishes: DMX universes, emissions, overlaps,
 * haze and the Blind preview. A typical test pushes a rig, sets a look, ticks at a chosen time and
 * reads h.latest(). Expected bytes and emissions come from DMXRenderer itself, so what is tested
 * is the state, profile and place the engine hands to the renderer, not the renderer's own
 * arithmetic. Later tests also cover state that lives from one frame to the next, such as fades,
 * the auto-off and reused buffers.
 */
#include <QtGlobal>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "EngineRigs.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using Frame = LightingEngine::Frame;
using Haze = DMXRenderer::Haze;

// The fixture's own slots, starting at its first one and not yet placed in a universe. Without
// `haze` the fixture is rendered as one that does not haze, which differs from passing Haze{0, 0}.
Bytes rendered(const FixtureState& s, const FixtureProfile& p, const PatchedFixture& f, std::optional<Haze> haze = {}) {
    return DMXRenderer::render(s, p, DMXRenderer::Patch::of(f), haze).values;
}

DMXRenderer::Emission emitted(const FixtureState& s, const FixtureProfile& p, const PatchedFixture& f,
                              std::optional<Haze> haze = {}) {
    return DMXRenderer::render(s, p, DMXRenderer::Patch::of(f), haze).emission;
}

// Addresses count from 1: five slots at address 11 are indices 10 to 14. The range must lie inside
// the universe, and a universe missing from the frame makes at() throw.
Bytes slotsOf(const Frame& frame, const PatchedFixture& f, size_t count) {
    const Bytes& u = frame.universes.at(f.universe);
    return Bytes(u.begin() + (f.address - 1), u.begin() + (f.address - 1) + long(count));
}

// Collects what the engine logs while it lives.
class LogCapture {
public:
    // Qt takes a plain function pointer as handler, so the lambda can capture nothing and writes
    // to a static list. That list outlives the object and is cleared here, or an earlier capture's
    // lines would be counted again.
    LogCapture() {
        lines().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines().push_back(text);
        });
    }
    // Puts back the handler that was installed before, so later tests log as usual.
    ~LogCapture() { qInstallMessageHandler(previous); }
    static std::vector<QString>& lines() {
        static std::vector<QString> all;
        return all;
    }
    // Counts whole messages equal to `text`; a message that merely contains it does not count.
    int count(const QString& text) const { return int(std::count(lines().begin(), lines().end(), text)); }

private:
    QtMessageHandler previous;
};

TEST(EngineTick, RendersTheLookIntoItsUniverseAndPublishesTheFrame) {
    EngineHarness h(120, 0);
    const PatchedFixture par = patched(1, "par", 2, 11);
    h.pushRig(rigOf({par}, {parProfile()}));
    LookState look;
    look.states[par.id] = lit(1, {1, 0, 0});
    // A four-second fade from time 10, looked at halfway, at 12. The target intensity of 1 is
    // therefore shown as 0.5.
    h.setLook(look, 4, 10);
    h.tick(12);
    const Frame f = h.latest();
    const FixtureState half = lit(0.5, {1, 0, 0});  // smoothstep at half time
    // Universe 2 is the only one patched, so no other is made, and it has its full 512 slots
    // although the par uses five.
    EXPECT_EQ(f.universes.size(), 1u);
    EXPECT_EQ(f.universes.at(2).size(), 512u);
    EXPECT_EQ(slotsOf(f, par, 5), rendered(half, parProfile(), par));
    EXPECT_EQ(f.emissions.at(par.id), emitted(half, parProfile(), par));
    EXPECT_EQ(f.fadeProgress, 0.5);
    // 120 bpm is two beats a second, so 12 s give 24.
    EXPECT_DOUBLE_EQ(f.beats, 24);
    EXPECT_EQ(f.bpm, 120);
    EXPECT_EQ(f.source, BeatClock::Source::manual);
    EXPECT_FALSE(f.previewEmissions.has_value());
    EXPECT_FALSE(f.previewScreens.has_value());
    EXPECT_EQ(f.screens, LightingEngine::ScreensNow{});
    EXPECT_TRUE(f.overlaps.empty());
    // What the engine keeps for resending must be the very universes it published.
    h.engine.queue().sync([&] { EXPECT_EQ(h.engine.lastUniverses(), f.universes); });
}

TEST(EngineTick, MastersScaleIntensityButNotHaze) {
    struct Case {
        const char* name;
        bool blackout;
        double grandMaster;
        double level;
    };
    // The looked-for level is the look's 0.8 times the grand master, 0.4 at a half, and 0 in a
    // blackout.
    const Case cases[] = {{"full", false, 1, 0.8}, {"grand master at half", false, 0.5, 0.4}, {"blackout", true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h(120, 0);
        const PatchedFixture bar = patched(1, "bar");
        const PatchedFixture hazer = patched(2, "hazer", 1, 20);
        h.pushRig(rigOf({bar, hazer}, {barProfile(), hazerProfile()}));
        FixtureState look = lit(0.8, {0, 1, 0});
        // The cell has a level and a colour of its own. The expected state below keeps them, so
        // the masters may change the fixture's intensity but not the cell's.
        look.cells[2] = CellState{0.5, RGB{1, 0, 0}};
        LookState l;
        l.states[bar.id] = look;
        h.setLook(l, 0, 0);
        h.engine.setHaze(HazeMode::continuous, 0);
        h.locked([&](LightingEngine& e) {
            e.blackout = c.blackout;
            e.setGrandMaster(c.grandMaster);
        });
        h.tick(1);
        const Frame f = h.latest();
        FixtureState expected = look;
        expected.intensity = c.level;
        EXPECT_EQ(slotsOf(f, bar, 10), rendered(expected, barProfile(), bar));
        // The same haze and fan are expected in all three cases, the blackout included.
        EXPECT_EQ(slotsOf(f, hazer, 2), rendered(FixtureState{}, hazerProfile(), hazer, Haze{0.4, 0.5}));
    }
}

TEST(EngineTick, GrandMasterIsLimited) {
    struct Case {
        double given;
        double kept;
    };
    // The grand master is held between 0 and 1. NaN becomes 0, so a bad value gives darkness and
    // not full light.
    const Case cases[] = {{1.5, 1}, {-0.2, 0}, {std::nan(""), 0}, {0.3, 0.3}};
    EngineHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        h.locked([&](LightingEngine& e) {
            e.setGrandMaster(c.given);
            EXPECT_EQ(e.grandMaster, c.kept);
        });
    }
}

TEST(EngineTick, LaterFixturesWinSharedSlotsAndOverlapsAreReported) {
    EngineHarness h;
    const PatchedFixture par = patched(1, "par", 1, 1);
    // The par covers slots 1 to 5, so the dimmer's first slot falls on the par's third.
    PatchedFixture dimmer = patched(2, "dimmer", 1, 3);
    h.pushRig(rigOf({par, dimmer}, {parProfile(), dimmerProfile()}));
    LookState look;
    look.states[par.id] = lit(1, {1, 1, 1});
    look.states[dimmer.id] = lit(0.2);
    h.setLook(look, 0, 0);
    h.tick(1);
    Frame f = h.latest();
    // Overlaps are given as universe and slot, with slots counted from 1: slot 3 here is index 2
    // in the next check.
    EXPECT_EQ(f.overlaps, (std::map<int, std::set<int>>{{1, {3}}}));
    EXPECT_EQ(f.universes.at(1)[2], rendered(lit(0.2), dimmerProfile(), dimmer)[0]);

    // The same two with the dimmer following the par: it listens to the par's address and
    // writes nothing, and it shows what the par shows.
    dimmer.follows = par.id;
    h.pushRig(rigOf({par, dimmer}, {parProfile(), dimmerProfile()}));
    h.tick(2);
    f = h.latest();
    EXPECT_TRUE(f.overlaps.empty());
    EXPECT_EQ(slotsOf(f, par, 5), rendered(lit(1, {1, 1, 1}), parProfile(), par));
    // The follower takes over the par's state, but its emission is worked out with its own dimmer
    // profile.
    EXPECT_EQ(f.emissions.at(dimmer.id), emitted(lit(1, {1, 1, 1}), dimmerProfile(), dimmer));
}

TEST(EngineTick, SlotsOutsideTheUniverseAreDropped) {
    EngineHarness h;
    // The par needs five slots from 510 on, and the universe ends at 512: three are written and
    // two must vanish without spilling over.
    const PatchedFixture tail = patched(1, "par", 1, 510);
    // An address below 1 would put a slot in front of the buffer.
    const PatchedFixture before = patched(2, "dimmer", 1, -1);
    h.pushRig(rigOf({tail, before}, {parProfile(), dimmerProfile()}));
    LookState look;
    look.states[tail.id] = lit(1, {0, 0, 1});
    look.states[before.id] = lit(1);
    h.setLook(look, 0, 0);
    h.tick(1);
    const Frame f = h.latest();
    const Bytes values = rendered(lit(1, {0, 0, 1}), parProfile(), tail);
    EXPECT_EQ(Bytes(f.universes.at(1).begin() + 509, f.universes.at(1).end()), Bytes(values.begin(), values.begin() + 3));
    // Everything before the par is still 0, so the dimmer wrote nowhere.
    EXPECT_EQ(Bytes(f.universes.at(1).begin(), f.universes.at(1).begin() + 509), Bytes(509, 0));
    // Dropped slots do not stop a fixture from having an emission.
    EXPECT_EQ(f.emissions.size(), 2u);
}

TEST(EngineTick, AFixtureWithoutItsProfileIsNotRendered) {
    EngineHarness h;
    const PatchedFixture lost = patched(1, "gone", 3, 1);
    const PatchedFixture par = patched(2, "par", 1, 1);
    h.pushRig(rigOf({lost, par}, {parProfile()}));
    LookState look;
    look.states[lost.id] = lit(1);
    h.setLook(look, 0, 0);
    h.tick(1);
    const Frame f = h.latest();
    // A fixture that cannot be rendered must not bring its universe into being either.
    EXPECT_EQ(f.universes.count(3), 0u);
    EXPECT_EQ(f.emissions.count(lost.id), 0u);
    // The look says nothing about the par, which is still rendered, in the default state.
    EXPECT_EQ(slotsOf(f, par, 5), rendered(FixtureState{}, parProfile(), par));  // the par's universe
}

TEST(EngineTick, ADisabledFixtureHoldsItsLookAndFadesToDark) {
    EngineHarness h;
    PatchedFixture head = patched(1, "head");
    h.pushRig(rigOf({head}, {headProfile()}));
    FixtureState held = lit(0.8);
    held.pan = 30;
    head.held = held;
    // Disabled at 100 with a change time of 2 s. The head was pushed enabled before, so there is a
    // fade-out.
    h.pushRig(rigOf({head}, {headProfile()}), 2, 100);
    struct Case {
        double at;
        double level;
    };
    // The held 0.8 fades over two seconds: 0.4 at halfway, then 0. At 105 the fade is long over,
    // and the fixture must stay dark and not return to its held level.
    const Case cases[] = {{100, 0.8}, {101, 0.4}, {102, 0}, {105, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        h.tick(c.at);
        FixtureState expected = held;
        expected.intensity = c.level;
        // dimmedState lowers the light of the held state to the given level, and the head goes on
        // aiming where it was held.
        const auto dimmed = DMXRenderer::dimmedState(held, headProfile(), DMXRenderer::Patch::of(head), c.level);
        EXPECT_EQ(slotsOf(h.latest(), head, 3), rendered(dimmed, headProfile(), head));
        EXPECT_EQ(h.latest().emissions.at(head.id).pan, emitted(dimmed, headProfile(), head).pan);
    }

    // Disabled with no fade (added already disabled): dark at once.
    EngineHarness fresh;
    // The very first rig already has the head disabled, so the change time of 2 has nothing to
    // fade.
    fresh.pushRig(rigOf({head}, {headProfile()}), 2, 0);
    fresh.tick(1);
    const auto dark = DMXRenderer::dimmedState(held, headProfile(), DMXRenderer::Patch::of(head), 0);
    EXPECT_EQ(slotsOf(fresh.latest(), head, 3), rendered(dark, headProfile(), head));
}

TEST(EngineTick, HazersRunOnTheProgrammeAndGiveNoLight) {
    EngineHarness h(120, 0);
    const PatchedFixture hazer = patched(1, "hazer", 1, 1);
    PatchedFixture heldHazer = patched(2, "hazer", 1, 3);
    heldHazer.held = FixtureState{};
    const PatchedFixture smoke = patched(3, "smoke", 1, 5);
    h.pushRig(rigOf({hazer, heldHazer, smoke}, {hazerProfile(), smokeProfile()}));
    LookState look;
    // The look lights all three, but for pure hazers this must have no effect: they are rendered
    // from an empty state below.
    for (const QUuid& id : {hazer.id, heldHazer.id, smoke.id}) look.states[id] = lit(1);
    h.setLook(look, 0, 0);
    h.locked([&](LightingEngine& e) {
        // A level set for one hazer applies to it alone; the other hazer runs at 0.4 haze and 0.5
        // fan. The fan is set to 0 to show the lower bound on it.
        e.atmosphere.settings.hazers[smoke.id] = HazerLevel{0.9, 0};
        e.preview = look;
    });
    h.engine.setHaze(HazeMode::continuous, 0);
    h.tick(1);
    const Frame f = h.latest();
    EXPECT_EQ(slotsOf(f, hazer, 2), rendered(FixtureState{}, hazerProfile(), hazer, Haze{0.4, 0.5}));
    // Disabled hazers are given a haze of 0 and not left without one, so their slots hold their
    // off values.
    EXPECT_EQ(slotsOf(f, heldHazer, 2), rendered(FixtureState{}, hazerProfile(), heldHazer, Haze{0, 0}));
    // A smoke machine gives light and hazes; its fan runs at least at 0.1 while it hazes.
    EXPECT_EQ(slotsOf(f, smoke, 2), rendered(lit(1), smokeProfile(), smoke, Haze{0.9, 0.1}));
    EXPECT_EQ(f.previewEmissions->at(hazer.id), emitted(FixtureState{}, hazerProfile(), hazer, Haze{0.4, 0.5}));
    h.engine.queue().sync([&] {
        const auto& off = h.engine.hazeOff();
        ASSERT_EQ(off.count(1), 1u);
        // Every hazer's haze and fan slots, where they sit in the universe.
        std::vector<LightingEngine::OffSlot> expected;
        for (const PatchedFixture* p : std::initializer_list<const PatchedFixture*>{&hazer, &heldHazer, &smoke}) {
            const FixtureProfile profile = p == &smoke ? smokeProfile() : hazerProfile();
            // hazerOffSlots counts from the fixture's start, the engine's list from the start of
            // the universe. For the smoke machine at address 5, slot 0 is therefore index 4. The
            // entries follow the order of the patch, and the disabled hazer is listed too.
            for (const auto& o : DMXRenderer::hazerOffSlots(profile, DMXRenderer::Patch::of(*p)))
                expected.push_back({p->address - 1 + o.slot, o.off});
        }
        EXPECT_EQ(off.at(1), expected);
    });
}

TEST(EngineTick, TheAutoOffSwitchesHazeOffOnceAndTheFrameShowsIt) {
    // Declared before the harness, so it is destroyed after it and still catches what the engine
    // logs while shutting down.
    LogCapture log;
    EngineHarness h(120, 0);
    h.pushRig(rigOf({patched(1, "hazer")}, {hazerProfile()}));
    h.locked([](LightingEngine& e) { e.atmosphere.settings.autoOffHours = 0.5; });
    h.engine.setHaze(HazeMode::continuous, 100);
    EXPECT_EQ(log.count(QStringLiteral("haze continuous")), 1);
    // Half an hour is 1800 s, and the haze was started at 100, so 1899 is the last whole second
    // with haze and 1900 the first without.
    h.tick(1899);
    EXPECT_EQ(h.latest().atmosphere.mode, HazeMode::continuous);
    h.tick(1900);
    AtmosphereStatus off;
    off.stoppedByAutoOff = true;
    // The frame that reaches the limit must already show the change, not the one after it.
    EXPECT_EQ(h.latest().atmosphere, off);
    h.tick(1901);
    // The frame at 1901 is past the limit as well and must not report it again.
    EXPECT_EQ(log.count(QStringLiteral("haze off: the auto-off time passed")), 1);
    EXPECT_EQ(slotsOf(h.latest(), patched(1, "hazer"), 2), rendered(FixtureState{}, hazerProfile(), patched(1, "hazer"), Haze{0, 0}));
}

TEST(EngineTick, BlindPreviewsWithoutTouchingTheLiveUniverses) {
    EngineHarness h;
    const PatchedFixture par = patched(1, "par", 1, 1);
    PatchedFixture disabled = patched(2, "par", 1, 10);
    disabled.held = lit(0.6, {0, 1, 0});
    PatchedFixture follower = patched(3, "par", 1, 1);
    follower.follows = par.id;
    auto rig = rigOf({par, disabled, follower}, {parProfile()});
    rig.screens = oneCanvas();
    // The second fixture arrives disabled, so it has no fade-out and is dark from the first frame.
    h.pushRig(rig, 0, 0);
    h.locked([](LightingEngine& e) { e.layerBuilder = std::make_shared<NamedLayers>(); });
    LookState live;
    live.states[par.id] = lit(1, {1, 0, 0});
    h.setLook(live, 0, 0);
    h.tick(1);
    // The live picture before Blind, against which the frame with a preview is compared.
    const Frame before = h.latest();

    LookState blind;
    blind.states[par.id] = lit(0.5, {0, 0, 1});
    // Full white for the disabled fixture, which must be ignored: a look cannot light it, in Blind
    // or live.
    blind.states[disabled.id] = lit(1, {1, 1, 1});
    blind.backdrops = {backdropNamed("#ffffff")};
    h.locked([&](LightingEngine& e) { e.preview = blind; });
    h.tick(2);
    const Frame f = h.latest();
    EXPECT_EQ(f.universes, before.universes);
    EXPECT_EQ(f.emissions, before.emissions);
    ASSERT_TRUE(f.previewEmissions.has_value());
    EXPECT_EQ(f.previewEmissions->at(par.id), emitted(lit(0.5, {0, 0, 1}), parProfile(), par));
    // The leader is followed in the preview too, so both show the Blind state although the look
    // has no state for the follower.
    EXPECT_EQ(f.previewEmissions->at(follower.id), f.previewEmissions->at(par.id));
    // The disabled fixture previews what it really shows: dark, since it has no disabling fade.
    EXPECT_EQ(f.previewEmissions->at(disabled.id), f.emissions.at(disabled.id));
    ASSERT_TRUE(f.previewScreens.has_value());
    EXPECT_EQ(f.previewScreens->size(), 1u);

    // Leaving Blind must take the preview out of the frame; one kept from a reused buffer would
    // show up here.
    h.locked([&](LightingEngine& e) { e.preview.reset(); });
    h.tick(3);
    EXPECT_FALSE(h.latest().previewEmissions.has_value());
    EXPECT_FALSE(h.latest().previewScreens.has_value());
}

// The frames trade two buffers, each keeping what it last previewed; whatever changes between
// frames, each frame's preview must be a fresh render of the Blind state as it is now.
TEST(EngineTick, BlindPreviewFollowsEveryChangeFromFrameToFrame) {
    EngineHarness h;
    const PatchedFixture par = patched(1, "par", 1, 1);
    const PatchedFixture head = patched(2, "head", 1, 10);
    h.pushRig(rigOf({par, head}, {parProfile(), headProfile()}));
    LookState blind;
    blind.states[par.id] = lit(0.5, {0, 0, 1});
    blind.states[head.id] = lit(1);
    double master = 1;
    // Makes one change, hands over the Blind state and the grand master under a single lock, and
    // compares the preview with a fresh render. Changes add up: each step starts from what the
    // steps before it left.
    const auto step = [&](const char* what, auto change) {
        SCOPED_TRACE(what);
        change();
        h.locked([&](LightingEngine& e) {
            e.preview = blind;
            e.setGrandMaster(master);
        });
        // Twice, so that both buffers show the change.
        for (int frame = 0; frame < 2; ++frame) {
            // Moves on from the harness's current time by 25 ms, so time never goes back between
            // steps.
            h.tick(h.clock.uptime() + 0.025);
            const Frame f = h.latest();
            ASSERT_TRUE(f.previewEmissions.has_value());
            for (const auto& [fixture, profile] : {std::pair{par, parProfile()}, std::pair{head, headProfile()}}) {
                FixtureState expected = blind.states.at(fixture.id);
                // The preview has the grand master in it, as the live output has.
                expected.intensity *= master;
                EXPECT_EQ(f.previewEmissions->at(fixture.id), emitted(expected, profile, fixture));
            }
        }
    };
    step("first frames", [] {});
    // The case in which kept results may be used again: the preview must still be there and be the
    // same.
    step("nothing changed", [] {});
    step("a new colour", [&] { blind.states[par.id].color = {1, 0, 0}; });
    step("the head moves", [&] { blind.states[head.id].pan = 120; });
    step("the head moves and dims", [&] {
        blind.states[head.id].tilt = -40;
        blind.states[head.id].intensity = 0.3;
    });
    step("the grand master", [&] { master = 0.5; });
    // The pan lies outside what the head can reach. The kept result must agree with the renderer
    // there as well, and the grand master is still at 0.5 from the step before.
    step("beyond the head's travel", [&] { blind.states[head.id].pan = 1000; });
}

TEST(EngineTick, BlindWithNothingToRenderStillReportsItsScreens) {
    EngineHarness h;
    auto rig = rigOf({patched(1, "gone")}, {});
    rig.screens = oneCanvas();
    h.pushRig(rig);
    h.locked([](LightingEngine& e) {
        e.layerBuilder = std::make_shared<NamedLayers>();
        e.preview = LookState{};
    });
    h.tick(1);
    EXPECT_FALSE(h.latest().previewEmissions.has_value());
    // Blind with an empty backdrop list gives a list of no layers, which is different from no
    // preview at all.
    EXPECT_EQ(h.latest().previewScreens, std::vector<ScreenLayer>{});
}

TEST(EngineTick, AnEmptyRigStillPublishesAFrame) {
    EngineHarness h(90, 0);
    h.tick(2);
    const Frame f = h.latest();
    EXPECT_TRUE(f.universes.empty());
    EXPECT_TRUE(f.emissions.empty());
    // 90 bpm is 1.5 beats a second, so 3 at 2 s: the beat clock does not need any fixtures.
    EXPECT_DOUBLE_EQ(f.beats, 3);
    EXPECT_EQ(f.bpm, 90);
    EXPECT_EQ(f.output, h.engine.output().status());
    EXPECT_EQ(f.atmosphere, AtmosphereStatus{});
}

// The order of the frame's steps, seen in what comes out: effects before screen colours, disabled
// fixtures before their followers, followers before the masters.
TEST(EngineTick, StepsApplyInTheirOrder) {
    EngineHarness h;
    const PatchedFixture screenFed = patched(1, "par", 1, 1);
    PatchedFixture disabled = patched(2, "par", 1, 10);
    disabled.held = lit(0.6, {0, 1, 0});
    PatchedFixture follower = patched(3, "par", 2, 1);
    follower.follows = disabled.id;
    auto rig = rigOf({screenFed, disabled, follower}, {parProfile()});
    rig.screens = oneCanvas();
    // Ties the first par to a point on the canvas, so it takes its colour from the screen.
    rig.screenPoints[screenFed.id] = ScreenSamplePoint{screenFed.id.toString(), QStringLiteral("main"), 0, 0, 1};
    h.pushRig(rig, 0, 0);
    // Disabled with a change time of 0: dark at once.
    h.pushRig([&] {
        auto r = rig;
        r.fixtures[1].held = disabled.held;
        return r;
    }(), 0, 0);
    h.locked([](LightingEngine& e) {
        e.screenSource = std::make_shared<NamedColors>();
        e.layerBuilder = std::make_shared<NamedLayers>();
        // A half, so that the effect of the masters can be told apart from the steps before them.
        e.setGrandMaster(0.5);
    });
    LookState look;
    look.states[screenFed.id] = lit(1, {1, 1, 1});
    LightEffect red;
    red.id = idOf(70);
    red.kind = LightEffect::Kind::colorStep;
    red.fixtureIDs = {screenFed.id};
    // A single colour, so the effect gives red whatever the beat.
    red.colors = {{1, 0, 0}};
    red.beats = 1;
    red.enabled = true;
    look.effects = {red};
    look.backdrops = {backdropNamed("#0000ff")};
    h.setLook(look, 0, 0);
    h.tick(1);
    const Frame f = h.latest();
    EXPECT_EQ(f.screenReadings, (std::map<QUuid, ScreenColorReading>{{screenFed.id, ScreenColorReading::color({0, 0, 1, 1})}}));
    // The look asks for white, the effect makes it red and the screen then makes it blue. Were the
    // effect applied last, red would come out. The grand master halves the level at the end.
    EXPECT_EQ(f.emissions.at(screenFed.id), emitted(lit(0.5, {0, 0, 1}), parProfile(), screenFed));
    const auto dark = DMXRenderer::dimmedState(*disabled.held, parProfile(), DMXRenderer::Patch::of(disabled), 0);
    // The follower must copy its leader after the leader has been made dark; copied earlier, it
    // would miss that.
    EXPECT_EQ(f.emissions.at(follower.id), emitted(dark, parProfile(), follower));
    EXPECT_EQ(f.universes.count(2), 0u);  // the follower writes nothing
}

}  // namespace
