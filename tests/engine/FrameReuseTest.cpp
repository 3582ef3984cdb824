// The frame reuses a fixture's bytes and emission when its input is the same as last frame's, or as
// an alike fixture's before it. Generated rigs run frame by frame through fades, effects, the grand
// master, blackout, Blind and a repatch, and every frame must equal rendering each fixture afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "EngineHarness.h"
#include "RigBuilders.h"
#include "engine/DMXRenderer.h"
#include "engine/RenderInput.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/geometry/PanTiltBox.h"
#include "support/XorShift.h"

namespace lumora::test {
namespace {

// A small deterministic generator, so every run builds the same rigs.
class ReuseDraw : public XorShift {
public:
    explicit ReuseDraw(uint64_t seed) : XorShift(seed * 2654435761u + 1) {}
    double unit() { return double(next() % 1001) / 1000; }
};

struct RigKind {
    const FixtureProfile* profile;
    QString mode;
    int width;
};

// A head whose mode lists pan twice, so one slot copies another, and has no tilt fine.
const FixtureProfile& repeatedPanHead() {
    static const FixtureProfile p = [] {
        FixtureProfile made = profileOf({channel("dim", F::intensity), channel("pan", F::pan), fine("pan fine", "pan", F::pan),
                                         channel("tilt", F::tilt)},
                                        std::vector{slot("dim"), slot("pan"), slot("pan fine"), slot("tilt"), slot("pan")});
        made.id = QStringLiteral("repeated-pan head");
        made.physical.panRange = 540;
        made.physical.tiltRange = 270;
        return made;
    }();
    return p;
}

const std::vector<RigKind>& reuseKinds() {
    static const std::vector<RigKind> all{{&builtInDimmer(), QStringLiteral("1ch"), 1},
                                          {&builtInRGBWPar(), QStringLiteral("6ch D RGBW S"), 6},
                                          {&builtInMovingSpot(), QStringLiteral("13ch"), 13},
                                          {&builtInPixelBar12(), QStringLiteral("48ch · Red Green Blue White"), 48},
                                          {&repeatedPanHead(), QStringLiteral("Standard"), 5}};
    return all;
}

QUuid reuseID(int n) { return QUuid(uint(n + 1), 7, 7, 0, 0, 0, 0, 0, 0, 0, 1); }

// One circle over the given heads, spread across them, two beats a turn.
LightEffect circlingAll(const std::vector<QUuid>& heads) {
    LightEffect circle;
    circle.id = reuseID(100);
    circle.kind = LightEffect::Kind::circle;
    circle.fixtureIDs = heads;
    circle.beats = 2;
    circle.spread = 1;
    circle.depth = 20;
    circle.enabled = true;
    return circle;
}

enum class ReusePatching { inRows, mixed, overlapping };

struct ReuseShow {
    LightingEngine::Rig rig;
    std::vector<int> kindOf;  // by rig index
    std::vector<LookState> looks;
};

// A few states per kind, so alike fixtures often share one; some differ only in the sign of 0.
FixtureState reuseState(ReuseDraw& d, int kind, int variant) {
    FixtureState s;
    s.intensity = variant == 0 ? 0 : 0.2 + 0.2 * variant;
    s.color = {d.unit(), d.unit(), d.unit()};
    if (variant == 1) s.white = 0.3;
    s.pan = variant == 2 ? -0.0 : variant == 3 ? 0.0 : -100 + 50 * variant;
    s.tilt = 10.0 * variant;
    s.zoom = d.unit();
    if (kind == 3)
        for (int cell = 1; cell <= 12; cell += 1 + variant) s.cells[cell] = CellState{d.unit(), RGB{d.unit(), 0, 1}};
    if (kind == 2 && variant == 3) s.strobe = 0.5;
    return s;
}

ReuseShow reuseShow(uint64_t seed, int count, ReusePatching patching) {
    ReuseDraw d(seed);
    ReuseShow show;
    for (const RigKind& k : reuseKinds()) show.rig.profiles[k.profile->id] = *k.profile;
    std::map<int, int> nextAddress;
    for (int i = 0; i < count; ++i) {
        const int kind = patching == ReusePatching::inRows ? (i / 6) % 5 : d.below(5);
        const RigKind& k = reuseKinds()[size_t(kind)];
        PatchedFixture f;
        f.id = reuseID(i);
        f.number = i + 1;
        f.profileID = k.profile->id;
        f.mode = k.mode;
        f.universe = 1 + d.below(3);
        int& address = nextAddress.try_emplace(f.universe, 1).first->second;
        f.address = address;
        address += patching == ReusePatching::overlapping ? k.width - d.below(3) : k.width;
        f.invertPan = patching == ReusePatching::mixed && d.below(3) == 0;
        f.invertTilt = patching == ReusePatching::mixed && d.below(3) == 0;
        f.restPan = patching == ReusePatching::mixed && d.below(4) == 0 ? 15 : 0;
        show.rig.fixtures.push_back(f);
        show.kindOf.push_back(kind);
    }
    std::vector<QUuid> ids, bars;
    for (size_t i = 0; i < show.rig.fixtures.size(); ++i) {
        ids.push_back(show.rig.fixtures[i].id);
        if (show.kindOf[i] == 3) bars.push_back(show.rig.fixtures[i].id);
    }
    for (int n = 0; n < 4; ++n) {
        LookState look;
        std::vector<std::vector<FixtureState>> palette(reuseKinds().size());
        for (int kind = 0; kind < int(palette.size()); ++kind)
            for (int variant = 0; variant < 4; ++variant) palette[size_t(kind)].push_back(reuseState(d, kind, variant));
        for (size_t i = 0; i < ids.size(); ++i)
            if (d.below(8) != 0) look.states[ids[i]] = palette[size_t(show.kindOf[i])][size_t(d.below(4))];
        const auto effect = [&](uint tag, LightEffect::Kind kind, std::vector<QUuid> on, double depth) {
            LightEffect e;
            e.id = reuseID(1000 + int(tag));
            e.kind = kind;
            e.fixtureIDs = std::move(on);
            e.beats = 1 + n;
            e.spread = n % 2 ? 1 : 0;
            e.depth = depth;
            e.enabled = true;
            e.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            return e;
        };
        // Effects over part of the rig; the second look's differ, so an effects cross-fade runs.
        const std::vector<QUuid> some(ids.begin(), ids.begin() + long(ids.size() / 3));
        if (n != 2) look.effects.push_back(effect(1, LightEffect::Kind::circle, some, 10 + n));
        look.effects.push_back(effect(2, n % 2 ? LightEffect::Kind::dimmer : LightEffect::Kind::colorStep,
                                      std::vector<QUuid>(ids.end() - long(ids.size() / 4), ids.end()), 0.5));
        LightEffect rainbow = effect(3, LightEffect::Kind::rainbow, bars, 1);
        rainbow.pixels = n != 1;
        if (n != 3) look.effects.push_back(rainbow);
        show.looks.push_back(look);
    }
    return show;
}

// What happens before each frame, by frame number.
using FrameScript = std::map<int, std::function<void(LightingEngine&, double)>>;

// Runs `frames` frames at 44 Hz from uptime 100: each frame's step of the script under the lock,
// the tick, then `check(h, t, where)`; stops at the first failure.
template <class Check>
void runFrames(EngineHarness& h, const FrameScript& script, int frames, const std::string& name, Check check) {
    for (int frame = 0; frame < frames; ++frame) {
        const double t = 100 + frame * (1.0 / 44);
        if (const auto step = script.find(frame); step != script.end())
            h.locked([&](LightingEngine& e) { step->second(e, t); });
        h.tick(t);
        check(h, t, name + ", frame " + std::to_string(frame));
        if (::testing::Test::HasFailure()) return;
    }
}

// Every fixture rendered afresh by a renderer of the test's own, from the states the engine's look
// gives at t: the universes and emissions the frame must hold.
void expectRenderedAfresh(EngineHarness& h, double t, const std::string& where) {
    const auto [states, blind, master, rig, frame] = h.locked([&](LightingEngine& e) {
        return std::tuple(e.targetStates(t), e.preview ? std::optional(e.blindStates(*e.preview, t)) : std::nullopt,
                          e.blackout ? 0.0 : e.grandMaster, e.rig(), e.latest());
    });
    DMXRenderer afresh;
    std::map<int, DMXRenderer::Universe> universes;
    std::map<int, std::bitset<512>> written, overlapped;
    for (const PatchedFixture& f : rig.fixtures) {
        const auto plan = afresh.plan(rig.profiles.at(f.profileID), f.mode);
        const DMXRenderer::Patch patch = DMXRenderer::Patch::of(f);
        FixtureState s = states.at(f.id);
        s.intensity *= master;
        DMXRenderer::Emission emission;
        // A renderer of its own, so nothing a render keeps for the next reaches this one.
        DMXRenderer alone;
        const auto values = alone.render(*plan, s, patch, std::nullopt, emission);
        universes.try_emplace(f.universe, DMXRenderer::Universe{});
        DMXRenderer::place(values, f.address, universes[f.universe], written[f.universe], overlapped[f.universe]);
        ASSERT_TRUE(frame.emissions.count(f.id)) << where;
        EXPECT_EQ(frame.emissions.at(f.id), emission) << where << ", fixture " << f.number;
        if (!blind) continue;
        FixtureState p = blind->at(f.id);
        p.intensity *= master;
        DMXRenderer::Emission previewed;
        alone.renderEmission(*plan, p, patch, previewed);
        ASSERT_TRUE(frame.previewEmissions) << where;
        EXPECT_EQ(frame.previewEmissions->at(f.id), previewed) << where << ", Blind, fixture " << f.number;
    }
    ASSERT_EQ(frame.universes.size(), universes.size()) << where;
    for (const auto& [number, bytes] : universes) {
        ASSERT_TRUE(frame.universes.count(number)) << where;
        EXPECT_EQ(frame.universes.at(number), Bytes(bytes.begin(), bytes.end())) << where << ", universe " << number;
    }
    std::map<int, std::set<int>> overlaps;
    for (const auto& [number, marks] : overlapped)
        for (size_t slot = 0; slot < 512; ++slot)
            if (marks.test(slot)) overlaps[number].insert(int(slot) + 1);
    EXPECT_EQ(frame.overlaps, overlaps) << where;
}

struct ReuseCase {
    const char* name;
    uint64_t seed;
    int fixtures;
    ReusePatching patching;
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }

class FrameReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(FrameReuse, everyFrameEqualsRenderingAfresh) {
    const ReuseCase& c = GetParam();
    ReuseShow show = reuseShow(c.seed, c.fixtures, c.patching);
    EngineHarness h(120, 0);
    h.pushRig(show.rig);
    const FrameScript script{
        {0, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[0], 0, t); }},
        {5, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[1], 1, t); }},
        {20, [&](LightingEngine& e, double t) { e.setLook(false, show.looks[2], 0.5, t); }},  // mid-fade
        {30, [&](LightingEngine& e, double) { e.setGrandMaster(0.6); }},
        {40, [&](LightingEngine& e, double) { e.preview = show.looks[3]; }},
        {50, [&](LightingEngine& e, double) { e.blackout = true; }},
        {53, [&](LightingEngine& e, double) { e.blackout = false; }},
        {60, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[0], 0, t); }},
        {80, [&](LightingEngine& e, double) { e.preview.reset(); }},
        {90, [&](LightingEngine& e, double t) {
             // A repatch: one fixture moves and turns round, another changes kind.
             LightingEngine::Rig rig = show.rig;
             rig.fixtures[1].invertPan = !rig.fixtures[1].invertPan;
             rig.fixtures[1].address += 3;
             rig.fixtures[2].profileID = builtInDimmer().id;
             rig.fixtures[2].mode = QStringLiteral("1ch");
             e.pushRig(rig, 0, t);
         }},
        {95, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[3], 0.2, t); }},
        {100, [&](LightingEngine& e, double) { e.setGrandMaster(1); }},
    };
    runFrames(h, script, 120, c.name, expectRenderedAfresh);
}

INSTANTIATE_TEST_SUITE_P(GeneratedRigs, FrameReuse,
                         ::testing::Values(ReuseCase{"rows", 1, 40, ReusePatching::inRows},
                                           ReuseCase{"mixed", 2, 40, ReusePatching::mixed},
                                           ReuseCase{"overlapping", 3, 30, ReusePatching::overlapping},
                                           ReuseCase{"large", 4, 200, ReusePatching::mixed}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixtures that show the same state and fade alike have their state worked out once a frame. Each
// fixture's state must still be exactly the one worked out for it alone, through cross-fades begun at
// different times over parts of the rig, fades taken over mid-way, dark moves and, with a stage,
// position fades along the floor from each fixture's own place.
struct AlikeCase {
    const char* name;
    uint64_t seed;
    ReusePatching patching;
    bool stage;
};

void PrintTo(const AlikeCase& c, std::ostream* os) { *os << c.name; }

class AlikeFades : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(AlikeFades, eachStateIsWhatTheFixtureAloneGives) {
    const AlikeCase& c = GetParam();
    ReuseShow show = reuseShow(c.seed, 60, c.patching);
    for (size_t i = 0; i < show.rig.fixtures.size(); ++i) show.rig.fixtures[i].position = Vec3{double(i % 7), 6, double(i % 3)};
    if (c.stage) show.rig.stage = Stage{};
    for (LookState& look : show.looks) look.effects.clear();
    // A look changing only every third fixture of another: those fade on their own timing.
    const auto partly = [&](const LookState& base, const LookState& changes) {
        LookState look = base;
        for (size_t i = 0; i < show.rig.fixtures.size(); i += 3) {
            const QUuid& id = show.rig.fixtures[i].id;
            if (const auto it = changes.states.find(id); it != changes.states.end()) look.states[id] = it->second;
            else look.states.erase(id);
        }
        return look;
    };
    const LookState second = partly(show.looks[1], show.looks[2]);
    ReuseDraw d(c.seed);
    const FixtureState preposition = reuseState(d, 2, 1);
    LightingEngine::States prepositions;
    for (size_t i = 0; i < show.rig.fixtures.size(); i += 4) prepositions[show.rig.fixtures[i].id] = preposition;
    EngineHarness h(120, 0);
    h.pushRig(show.rig);
    const double start = 100;
    const double period = 1.0 / 44;
    const std::map<int, std::function<void(LightingEngine&, double)>> script{
        {0, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[0], 0, t); }},
        // The same change, to part of the rig a frame before the rest.
        {2, [&](LightingEngine& e, double t) { e.setLook(true, partly(show.looks[0], show.looks[1]), 1, t); }},
        {3, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[1], 1, t); }},
        {12, [&](LightingEngine& e, double t) { e.setLook(false, second, 0.8, t); }},  // part of the rig, mid-fade
        {45, [&](LightingEngine& e, double t) { e.setLook(false, show.looks[0], 0.6, t); }},
    };
    for (int frame = 0; frame < 80; ++frame) {
        const double t = start + frame * period;
        if (const auto step = script.find(frame); step != script.end())
            h.locked([&](LightingEngine& e) { step->second(e, t); });
        // It takes the lock itself.
        if (frame == 30) h.engine.recallLook(show.looks[3], prepositions, true, 0.5, 0.7, t);
        h.tick(t);
        h.locked([&](LightingEngine& e) {
            const LightingEngine::States states = e.targetStates(t);
            for (const PatchedFixture& f : show.rig.fixtures) {
                const FixtureState alone = e.state(f.id, t);
                ASSERT_TRUE(states.count(f.id));
                EXPECT_TRUE(sameRenderInput(states.at(f.id), alone))
                    << c.name << ", frame " << frame << ", fixture " << f.number;
            }
        });
        expectRenderedAfresh(h, t, std::string(c.name) + ", frame " + std::to_string(frame));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedRigs, AlikeFades,
                         ::testing::Values(AlikeCase{"rows", 5, ReusePatching::inRows, false},
                                           AlikeCase{"mixed", 6, ReusePatching::mixed, false},
                                           AlikeCase{"rowsOnAStage", 7, ReusePatching::inRows, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fixture whose input changes frame after frame keeps a copy of its state only now and then, and
// a fixture after it compares with the live state its twin was rendered from in the same frame.
// Bars and heads of one kind here change every frame, their inputs repeat every third frame, and
// every other one has twice the intensity of the one before, which the master halves: neither an
// old copy of a state nor a live state without the master may pass for the input rendered.
TEST(MovingInputs, renderWhatTheyShowNowUnderTheMaster) {
    LightingEngine::Rig rig;
    std::vector<QUuid> bars, heads;
    for (const RigKind& k : {reuseKinds()[3], reuseKinds()[2]}) {
        rig.profiles[k.profile->id] = *k.profile;
        for (int n = 0; n < 6; ++n) {
            PatchedFixture f;
            f.id = reuseID(int(rig.fixtures.size()));
            f.number = int(rig.fixtures.size()) + 1;
            f.profileID = k.profile->id;
            f.mode = k.mode;
            f.universe = 1 + int(rig.fixtures.size()) / 6;
            f.address = 1 + k.width * n;
            rig.fixtures.push_back(f);
            (k.profile == &builtInPixelBar12() ? bars : heads).push_back(f.id);
        }
    }
    const RGB palette[3] = {{1, 0.2, 0}, {0, 0.6, 1}, {0.3, 1, 0.3}};
    // Frame by frame: moving for 24 frames, then standing still, then back to a moving frame's look.
    const auto lookOf = [&](int frame) {
        const int f = frame < 24 ? frame : frame < 34 ? 23 : 4;
        LookState look;
        for (size_t n = 0; n < bars.size(); ++n) {
            const double low = 0.3 + 0.01 * (f % 3);
            FixtureState bar;
            bar.intensity = n % 2 ? 2 * low : low;
            for (int cell = 1; cell <= 12; ++cell) bar.cells[cell] = CellState{1, palette[(f + cell) % 3]};
            look.states[bars[n]] = bar;
            FixtureState head;
            head.intensity = bar.intensity;
            head.pan = 10.0 * double(n) + f % 3;
            head.tilt = 20;
            look.states[heads[n]] = head;
        }
        return look;
    };
    EngineHarness h(120, 0);
    h.pushRig(rig);
    for (int frame = 0; frame < 40; ++frame) {
        const double t = 100 + frame * (1.0 / 44);
        h.locked([&](LightingEngine& e) {
            e.setGrandMaster(0.5);
            e.setLook(true, lookOf(frame), 0, t);
        });
        h.tick(t);
        expectRenderedAfresh(h, t, "frame " + std::to_string(frame));
        if (HasFailure()) return;
    }
}

// A state written after the fill only where it points (a circle) is given back just its aim each
// frame; one the screens colour too is made afresh, for where a screen stops giving a colour the
// fixture's own comes back. Each frame is checked against the look's states with the screens'
// colours, rendered alone.
TEST(PartlyWrittenStates, takeTheirOwnColourBackWhenTheScreenGivesNone) {
    const RigKind& par = reuseKinds()[1];
    LightingEngine::Rig rig;
    rig.profiles[par.profile->id] = *par.profile;
    rig.screens = oneCanvas();
    LookState look;
    std::vector<QUuid> all;
    for (int n = 0; n < 4; ++n) {
        PatchedFixture f;
        f.id = reuseID(n);
        f.number = n + 1;
        f.profileID = par.profile->id;
        f.mode = par.mode;
        f.address = 1 + par.width * n;
        rig.fixtures.push_back(f);
        all.push_back(f.id);
        // Every other one follows the screen.
        if (n % 2) {
            ScreenSamplePoint point;
            point.id = f.id.toString();
            point.canvas = QStringLiteral("main");
            rig.screenPoints[f.id] = point;
        }
        FixtureState s;
        s.intensity = 0.8;
        s.color = {0, 1, 0};
        look.states[f.id] = s;
    }
    look.effects = {circlingAll(all)};
    look.backdrops = {backdropNamed("#ff0000")};
    auto colors = std::make_shared<NamedColors>();
    EngineHarness h(120, 0);
    h.pushRig(rig);
    h.locked([&](LightingEngine& e) {
        e.screenSource = colors;
        e.layerBuilder = std::make_shared<NamedLayers>();
        e.setLook(true, look, 0, 100);
    });
    for (int frame = 0; frame < 12; ++frame) {
        const double t = 100 + frame * (1.0 / 44);
        // The screen stops giving the points a colour.
        if (frame == 6)
            h.locked([&](LightingEngine&) {
                for (const auto& [id, point] : rig.screenPoints) colors->perPoint[{QStringLiteral("#ff0000"), point.id}] = "blank";
            });
        h.tick(t);
        const auto [states, frameNow] = h.locked([&](LightingEngine& e) {
            LightingEngine::States s = e.targetStates(t);
            e.screenColors(s, std::nullopt, std::nullopt, 1, t);
            return std::pair(s, e.latest());
        });
        DMXRenderer afresh;
        for (const PatchedFixture& f : rig.fixtures) {
            const auto plan = afresh.plan(rig.profiles.at(f.profileID), f.mode);
            DMXRenderer::Emission emission;
            DMXRenderer alone;
            alone.render(*plan, states.at(f.id), DMXRenderer::Patch::of(f), std::nullopt, emission);
            EXPECT_EQ(frameNow.emissions.at(f.id), emission) << "frame " << frame << ", fixture " << f.number;
        }
        if (HasFailure()) return;
    }
}

// Between fades a state the effects write is given back from its source only in what an effect
// reads before it writes (where it points, its intensity); what an effect sets outright stays as
// it left it. Every kind of effect, alone and with others over the same fields, runs frame after
// frame on pars, heads and pixel bars, and every frame must equal rendering the look afresh.
TEST(EffectsBetweenFades, runFromTheSourceEveryFrame) {
    using K = LightEffect::Kind;
    struct Case {
        const char* name;
        std::vector<std::pair<K, bool>> effects;  // kind, pixel form
    };
    const std::vector<Case> cases{
        {"dimmer", {{K::dimmer, false}}},
        {"dimmer on the cells", {{K::dimmer, true}}},
        {"strobe hit", {{K::strobeHit, false}}},
        {"circle", {{K::circle, false}}},
        {"pan sweep", {{K::panSweep, false}}},
        {"tilt sweep", {{K::tiltSweep, false}}},
        {"position", {{K::position, false}}},
        {"colour steps", {{K::colorStep, false}}},
        {"colour steps on the cells", {{K::colorStep, true}}},
        {"colour fade", {{K::colorFade, false}}},
        {"rainbow on the cells", {{K::rainbow, true}}},
        {"position, then a circle", {{K::position, false}, {K::circle, false}}},
        {"colour steps, then a dimmer", {{K::colorStep, false}, {K::dimmer, false}}},
        {"rainbow on the cells, then a dimmer on them", {{K::rainbow, true}, {K::dimmer, true}}},
        {"colour steps, then a rainbow on the cells", {{K::colorStep, false}, {K::rainbow, true}}},
    };
    const ReuseShow show = reuseShow(21, 30, ReusePatching::inRows);
    std::vector<QUuid> ids;
    for (const PatchedFixture& f : show.rig.fixtures) ids.push_back(f.id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookState look = show.looks[0];
        look.effects.clear();
        for (size_t k = 0; k < c.effects.size(); ++k) {
            LightEffect e;
            e.id = reuseID(3000 + int(k));
            e.kind = c.effects[k].first;
            e.pixels = c.effects[k].second;
            e.fixtureIDs = ids;
            e.beats = 2;
            e.spread = 1;
            e.depth = 0.6;
            e.enabled = true;
            e.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            if (e.kind == K::position) {
                e.boxes.emplace();
                for (const QUuid& id : ids) (*e.boxes)[id] = PanTiltBox{-40, 40, 10, 50};
            }
            look.effects.push_back(e);
        }
        EngineHarness h(120, 0);
        h.pushRig(show.rig);
        const FrameScript script{{0, [&](LightingEngine& e, double t) { e.setLook(true, look, 0, t); }}};
        runFrames(h, script, 12, c.name, expectRenderedAfresh);
        if (HasFailure()) return;
    }
}

// Heads copied one from another in the fill, in id order, and circling: a head takes its twin's
// bytes pointed anew without comparing only where the entry it was copied from is its twin's. Here
// neighbours in id order are not neighbours in the patch, and a patch neighbour holds another state.
TEST(CirclingHeads, takeTheirTwinsBytesOnlyWhereTheyAreCopiesOfIt) {
    const RigKind& head = reuseKinds()[2];
    LightingEngine::Rig rig;
    rig.profiles[head.profile->id] = *head.profile;
    LookState look;
    std::vector<QUuid> all;
    // Patched in the id order 0, 3, 1, 4, 2, 5; the first three ids dimmer than the others.
    for (const int n : {0, 3, 1, 4, 2, 5}) {
        PatchedFixture f;
        f.id = reuseID(n);
        f.number = n + 1;
        f.profileID = head.profile->id;
        f.mode = head.mode;
        f.address = 1 + head.width * int(rig.fixtures.size());
        rig.fixtures.push_back(f);
        all.push_back(f.id);
        FixtureState s;
        s.intensity = n < 3 ? 0.5 : 0.9;
        s.tilt = 30;
        look.states[f.id] = s;
    }
    look.effects = {circlingAll(all)};
    EngineHarness h(120, 0);
    h.pushRig(rig);
    // A long fade in, half way through, so that every frame the fill copies each head from the one
    // before and the two states differ in every byte of the dimmer.
    const FrameScript script{{0, [&](LightingEngine& e, double t) { e.setLook(true, look, 10, t - 5); }}};
    runFrames(h, script, 10, "circling heads", expectRenderedAfresh);
}

// States that render differently must never count as the same input, however close they are.
TEST(SameRenderInput, tellsApartWhatCouldRenderApart) {
    struct Case {
        const char* name;
        std::function<void(FixtureState&)> change;
        bool same;
        bool sameButAim;
    };
    FixtureState base;
    base.intensity = 0.5;
    base.cells[3] = CellState{0.5, std::nullopt};
    const std::vector<Case> cases{
        {"nothing", [](FixtureState&) {}, true, true},
        {"zoom not a number", [](FixtureState& s) { s.zoom = std::numeric_limits<double>::quiet_NaN(); }, false, false},
        {"0 turned -0", [](FixtureState& s) { s.pan = -0.0; }, false, true},
        {"intensity by one step", [](FixtureState& s) { s.intensity = std::nextafter(0.5, 1.0); }, false, false},
        {"white set", [](FixtureState& s) { s.white = 0; }, false, false},
        {"a cell's colour", [](FixtureState& s) { s.cells[3].color = RGB{1, 1, 1}; }, false, false},
        {"a cell more", [](FixtureState& s) { s.cells[4] = CellState{}; }, false, false},
        {"a pick", [](FixtureState& s) { s.picks[QStringLiteral("Gobo")] = 10; }, false, false},
        {"a raw value", [](FixtureState& s) { s.raw[QStringLiteral("Dimmer")] = 10; }, false, false},
        {"temperature", [](FixtureState& s) { s.cct = 3200; }, false, false},
        {"strobe", [](FixtureState& s) { s.strobe = 0.1; }, false, false},
        {"prism spin", [](FixtureState& s) { s.prismSpin = 0.1; }, false, false},
        {"aimed elsewhere", [](FixtureState& s) { s.pan = 30; s.tilt = -20; }, false, true},
        {"aimed elsewhere, brighter", [](FixtureState& s) { s.pan = 30; s.intensity = 1; }, false, false},
    };
    for (const Case& c : cases) {
        FixtureState other = base;
        c.change(other);
        EXPECT_EQ(sameRenderInput(base, other), c.same) << c.name;
        EXPECT_EQ(sameRenderInput(other, base), c.same) << c.name;
        EXPECT_EQ(sameRenderInputButAim(base, other), c.sameButAim) << c.name;
    }
    FixtureState nan = base;
    nan.zoom = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(sameRenderInput(nan, FixtureState(nan))) << "a NaN is the same as itself, bit for bit";
}

// Handing the engine only the states a setter changed must fade exactly as handing it the whole look
// with those states in it: the same targets, the same group fades, the same bytes every frame. Two
// engines take the same edits, one as whole looks, the other as states; through fades taken over
// mid-way, dark fixtures going out and moving, prepositions, a look entry for an id outside the
// rig and fixtures that had none.
struct StatesEdit {
    int frame;
    const char* what;  // for the reader
    int every;   // every n-th fixture of the rig, from `first`
    int first;
    bool moveInBlack;
    double fade;
    std::function<void(FixtureState&)> change;
};

class StatesHandOver : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(StatesHandOver, fadesAsTheWholeLookWould) {
    const AlikeCase& c = GetParam();
    ReuseShow show = reuseShow(c.seed, 60, c.patching);
    for (size_t i = 0; i < show.rig.fixtures.size(); ++i) show.rig.fixtures[i].position = Vec3{double(i % 7), 6, double(i % 3)};
    if (c.stage) show.rig.stage = Stage{};
    const QUuid outside = reuseID(5000);
    const std::vector<StatesEdit> edits{
        {2, "half up", 2, 0, true, 1, [](FixtureState& s) { s.intensity = 0.7; }},
        {6, "the same taken over mid-fade", 2, 0, true, 1, [](FixtureState& s) { s.intensity = 0.2; }},
        {9, "colour at once", 3, 1, true, 0, [](FixtureState& s) { s.color = {0.1, 0.9, 0.4}; }},
        {12, "out and moved", 4, 0, true, 0.5, [](FixtureState& s) {
             s.intensity = 0;
             s.pan += 40;
             s.color = {1, 0, 0};
         }},
        {16, "dark ones moved, not in black", 4, 0, false, 0.5, [](FixtureState& s) { s.tilt -= 30; }},
        {20, "strobe and picks", 5, 2, true, 0.8, [](FixtureState& s) {
             s.strobe = 0.4;
             s.picks[QStringLiteral("Gobo")] = 20;
         }},
        {24, "everything, those without an entry too", 1, 0, true, 0.6, [](FixtureState& s) { s.zoom = 0.3; }},
        {32, "those with a preposition recoloured, the dark ones staying dark", 4, 0, true, 0.5,
         [](FixtureState& s) { s.color = {0.2, 0.2, 1}; }},
        {34, "dark ones with a preposition lit", 4, 0, true, 0.4, [](FixtureState& s) { s.intensity = 0.9; }},
        {40, "nothing a group sees", 3, 0, true, 1, [](FixtureState&) {}},
    };
    ReuseDraw d(c.seed);
    LightingEngine::States prepositions;
    for (size_t i = 0; i < show.rig.fixtures.size(); i += 4) prepositions[show.rig.fixtures[i].id] = reuseState(d, 2, 1);

    EngineHarness whole(120, 0), part(120, 0);
    whole.pushRig(show.rig);
    part.pushRig(show.rig);
    LookState look = show.looks[0];
    const double start = 100;
    const double period = 1.0 / 44;
    for (int frame = 0; frame < 70; ++frame) {
        const double t = start + frame * period;
        const std::string where = std::string(c.name) + ", frame " + std::to_string(frame);
        if (frame == 0) {
            whole.setLook(look, 0, t);
            part.setLook(look, 0, t);
        }
        if (frame == 28) {
            // A scene recalled with prepositions for its dark fixtures, and an id the rig lacks.
            look = show.looks[3];
            look.states[outside] = reuseState(d, 1, 2);
            whole.engine.recallLook(look, prepositions, true, 0.3, 0.7, t);
            part.engine.recallLook(look, prepositions, true, 0.3, 0.7, t);
        }
        if (frame == 30) {
            FixtureState s = look.states[outside];
            s.intensity = 0.1;
            look.states[outside] = s;
            whole.setLook(look, 1, t);
            part.locked([&](LightingEngine& e) { e.setStates(true, {{outside, &s}}, 1, t); });
        }
        for (const StatesEdit& edit : edits) {
            if (edit.frame != frame) continue;
            std::set<QUuid> ids;
            for (size_t i = size_t(edit.first); i < show.rig.fixtures.size(); i += size_t(edit.every)) {
                const QUuid& id = show.rig.fixtures[i].id;
                edit.change(look.states[id]);
                ids.insert(id);
            }
            LightingEngine::StateRefs changed;
            for (const QUuid& id : ids) changed.emplace_back(id, &look.states.at(id));
            whole.setLook(look, edit.fade, t, edit.moveInBlack);
            part.locked([&](LightingEngine& e) { e.setStates(edit.moveInBlack, changed, edit.fade, t); });
        }
        whole.tick(t);
        part.tick(t);
        const auto [wholeLook, wholeFades] = whole.locked([](LightingEngine& e) { return std::pair(e.target(), e.fades()); });
        const auto [partLook, partFades] = part.locked([](LightingEngine& e) { return std::pair(e.target(), e.fades()); });
        EXPECT_EQ(partLook, wholeLook) << where;
        EXPECT_EQ(partFades, wholeFades) << where;
        const LightingEngine::Frame a = whole.latest(), b = part.latest();
        EXPECT_EQ(b.universes, a.universes) << where;
        EXPECT_EQ(b.emissions, a.emissions) << where;
        expectRenderedAfresh(part, t, where);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedRigs, StatesHandOver,
                         ::testing::Values(AlikeCase{"rows", 8, ReusePatching::inRows, false},
                                           AlikeCase{"mixed", 9, ReusePatching::mixed, false},
                                           AlikeCase{"mixedOnAStage", 10, ReusePatching::mixed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the frame learns while filling the states (a state left as last frame's, a state that is
// that of the fixture before) must never outlive what it was learnt from. Rigs where the fixtures'
// id order and patch order disagree, where fixtures follow others, and where the look holds ids
// the rig lacks between those it has, go through fades that end, steady frames, Blind on and off,
// a repatch and disabling mid-fade, the master moving while nothing else does, states changed
// after frames of reuse, an effects cross-fade and a pixel bar leaving the rig under its effect.
// Each frame is checked against every fixture worked out and rendered alone: disabled ones at
// their held state dimmed, followers as their leader.
enum class KnownRig { idsAgainstPatchOrder, followers, lookBeyondTheRig };

struct KnownCase {
    const char* name;
    uint64_t seed;
    KnownRig rig;
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

void expectEachAlone(EngineHarness& h, double t, const std::string& where) {
    const auto [states, blind, master, rig, leaders, frame] = h.locked([&](LightingEngine& e) {
        return std::tuple(e.targetStates(t), e.preview ? std::optional(e.blindStates(*e.preview, t)) : std::nullopt,
                          e.blackout ? 0.0 : e.grandMaster, e.rig(), e.leaders(), e.latest());
    });
    std::map<QUuid, double> heldLevels;
    h.locked([&, &rig = rig](LightingEngine& e) {
        for (const PatchedFixture& f : rig.fixtures)
            if (f.held) heldLevels[f.id] = e.disablingLevel(f.id, f.held->intensity, t);
    });
    std::map<QUuid, const PatchedFixture*> byID;
    for (const PatchedFixture& f : rig.fixtures) byID.emplace(f.id, &f);
    const auto leaderOf = [&, &leaders = leaders](const PatchedFixture& f) -> const PatchedFixture& {
        const auto it = leaders.find(f.id);
        return it == leaders.end() ? f : *byID.at(it->second);
    };
    const auto own = [&, &states = states, &rig = rig](const PatchedFixture& f) {
        if (!f.held) return states.at(f.id);
        return DMXRenderer::dimmedState(*f.held, rig.profiles.at(f.profileID), DMXRenderer::Patch::of(f), heldLevels.at(f.id));
    };
    DMXRenderer afresh;
    std::map<int, DMXRenderer::Universe> universes;
    std::map<int, std::bitset<512>> written, overlapped;
    for (const PatchedFixture& f : rig.fixtures) {
        const PatchedFixture& leader = leaderOf(f);
        const auto plan = afresh.plan(rig.profiles.at(f.profileID), f.mode);
        const DMXRenderer::Patch patch = DMXRenderer::Patch::of(f);
        FixtureState s = own(leader);
        s.intensity *= master;
        DMXRenderer::Emission emission;
        DMXRenderer alone;
        const auto values = alone.render(*plan, s, patch, std::nullopt, emission);
        if (&leader == &f) {
            universes.try_emplace(f.universe, DMXRenderer::Universe{});
            DMXRenderer::place(values, f.address, universes[f.universe], written[f.universe], overlapped[f.universe]);
        }
        ASSERT_TRUE(frame.emissions.count(f.id)) << where;
        EXPECT_EQ(frame.emissions.at(f.id), emission) << where << ", fixture " << f.number;
        if (!blind) continue;
        FixtureState p = leader.held ? own(leader) : blind->at(leader.id);
        p.intensity *= master;
        DMXRenderer::Emission previewed;
        alone.renderEmission(*plan, p, patch, previewed);
        ASSERT_TRUE(frame.previewEmissions) << where;
        EXPECT_EQ(frame.previewEmissions->at(f.id), previewed) << where << ", Blind, fixture " << f.number;
    }
    for (const auto& [number, bytes] : universes) {
        ASSERT_TRUE(frame.universes.count(number)) << where;
        EXPECT_EQ(frame.universes.at(number), Bytes(bytes.begin(), bytes.end())) << where << ", universe " << number;
    }
}

class KnownInputs : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownInputs, neverOutliveWhatTheyWereLearntFrom) {
    const KnownCase& c = GetParam();
    ReuseShow show = reuseShow(c.seed, 48, ReusePatching::inRows);
    LightingEngine::Rig& rig = show.rig;
    switch (c.rig) {
    case KnownRig::idsAgainstPatchOrder:
        // Alike fixtures come later in the patch than those whose state they take.
        std::reverse(rig.fixtures.begin(), rig.fixtures.end());
        break;
    case KnownRig::followers:
        // Every fifth follows the one two before it, a leader amid fixtures alike; every seventh
        // follows a follower.
        for (size_t i = 5; i < rig.fixtures.size(); i += 5) rig.fixtures[i].follows = rig.fixtures[i - 2].id;
        for (size_t i = 7; i < rig.fixtures.size(); i += 7)
            if (!rig.fixtures[i].follows) rig.fixtures[i].follows = rig.fixtures[i - 2].id;
        break;
    case KnownRig::lookBeyondTheRig:
        // The looks keep the states of every fourth fixture, which the rig no longer has.
        for (size_t i = rig.fixtures.size(); i-- > 0;)
            if (i % 4 == 1) rig.fixtures.erase(rig.fixtures.begin() + long(i));
        break;
    }
    // The first two looks share one effect, so no effects cross-fade writes over every state
    // between them; it ends amid a run of alike fixtures.
    LightEffect breathing;
    breathing.id = reuseID(2000);
    breathing.kind = LightEffect::Kind::dimmer;
    for (int n = 0; n < 9; ++n) breathing.fixtureIDs.push_back(reuseID(n));
    breathing.beats = 2;
    breathing.spread = 1;
    breathing.depth = 0.5;
    breathing.enabled = true;
    show.looks[0].effects = show.looks[1].effects = {breathing};
    // The third look's rainbow lags across the bars' cells, so that each cell's phase depends on
    // how many cells the rig gives the bars.
    for (LightEffect& e : show.looks[2].effects)
        if (e.kind == LightEffect::Kind::rainbow) e.spread = 1;
    // Every state of a look the same for each kind, so that long runs of fixtures share one.
    for (LookState& look : show.looks) {
        std::map<QString, FixtureState> first;
        for (const PatchedFixture& f : show.rig.fixtures)
            if (const auto it = look.states.find(f.id); it != look.states.end()) {
                const auto [kept, fresh] = first.try_emplace(f.profileID, it->second);
                it->second = kept->second;
            }
    }
    const std::vector<size_t> some{1, 6, 13, 20, 33};  // rig indices that a step changes
    const auto repatched = [&](const std::function<void(PatchedFixture&)>& change) {
        for (size_t i : some) change(rig.fixtures[i]);
        return rig;
    };
    ReuseDraw d(c.seed);
    FixtureState held = reuseState(d, 1, 2);
    held.intensity = 0.8;
    // What happens before each frame, by frame number; fades last whole numbers of frames.
    const double period = 1.0 / 44;
    const FrameScript script{
        {0, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[0], 0, t); }},
        {3, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[1], 16 * period, t); }},
        {7, [&](LightingEngine& e, double) { e.preview = show.looks[2]; }},
        {9, [&](LightingEngine& e, double t) {
             // A repatch mid-fade: some fixtures move and turn round.
             e.pushRig(repatched([](PatchedFixture& f) {
                           f.address += 1;
                           f.invertPan = !f.invertPan;
                       }),
                       0, t);
         }},
        {12, [&](LightingEngine& e, double t) {
             e.pushRig(repatched([&](PatchedFixture& f) { f.held = held; }), 6 * period, t);
         }},
        // The fade has ended by frame 20: steady frames follow.
        {24, [&](LightingEngine& e, double) { e.setGrandMaster(0.5); }},
        {26, [&](LightingEngine& e, double) { e.preview.reset(); }},
        {28, [&](LightingEngine& e, double t) {
             // A few states change at once after frames of reuse, among fixtures alike before.
             std::vector<FixtureState> changed;
             for (size_t i : some) {
                 FixtureState s = e.targetState(rig.fixtures[i].id);
                 s.intensity = 0.3;
                 s.color = {0.2, 1, 0.4};
                 changed.push_back(s);
             }
             LightingEngine::StateRefs refs;
             for (size_t k = 0; k < some.size(); ++k) refs.emplace_back(rig.fixtures[some[k]].id, &changed[k]);
             std::sort(refs.begin(), refs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
             e.setStates(true, refs, 0, t);
         }},
        {30, [&](LightingEngine& e, double) { e.setGrandMaster(1); }},
        {32, [&](LightingEngine& e, double t) {
             e.pushRig(repatched([](PatchedFixture& f) { f.held.reset(); }), 4 * period, t);
         }},
        {34, [&](LightingEngine& e, double) { e.preview = show.looks[3]; }},
        // Other effects: their cross-fade writes over every state until it ends.
        {40, [&](LightingEngine& e, double t) { e.setLook(true, show.looks[2], 8 * period, t); }},
        {50, [&](LightingEngine& e, double t) {
             // A pixel bar leaves the rig while its effect runs: the other bars' cells take new
             // phases, and its state no longer takes the effect's cells.
             LightingEngine::Rig fewer = e.rig();
             const auto bar = std::find_if(fewer.fixtures.begin(), fewer.fixtures.end(), [](const PatchedFixture& f) {
                 return f.profileID == builtInPixelBar12().id;
             });
             ASSERT_NE(bar, fewer.fixtures.end());
             fewer.fixtures.erase(bar);
             e.pushRig(fewer, 0, t);
         }},
        {52, [&](LightingEngine& e, double) { e.blackout = true; }},
        {54, [&](LightingEngine& e, double) { e.blackout = false; }},
    };
    EngineHarness h(120, 0);
    h.pushRig(rig);
    runFrames(h, script, 60, c.name, expectEachAlone);
}

INSTANTIATE_TEST_SUITE_P(GeneratedRigs, KnownInputs,
                         ::testing::Values(KnownCase{"idsAgainstPatchOrder", 11, KnownRig::idsAgainstPatchOrder},
                                           KnownCase{"followers", 12, KnownRig::followers},
                                           KnownCase{"lookBeyondTheRig", 13, KnownRig::lookBeyondTheRig}),
                         [](const auto& info) { return std::string(info.param.name); });

// A head re-aimed frame by frame keeps its other bytes and rewrites only where it points; aimed
// back where it was a frame or two before, it must not take bytes made for an aim in between.
TEST(ReaimedHeads, pointWhereTheirStateSaysNow) {
    struct Aim {
        const char* name;
        std::vector<std::pair<double, double>> panTilt;  // one a frame
    };
    const std::vector<Aim> aims{
        {"tilt away and back", {{30, 10}, {30, 20}, {30, 10}, {30, 20}}},
        {"pan away and back", {{30, 10}, {40, 10}, {30, 10}, {40, 10}}},
        {"each in turn", {{30, 10}, {40, 10}, {40, 20}, {30, 20}, {30, 10}}},
        {"both, then one back", {{30, 10}, {40, 20}, {30, 20}, {30, 10}}},
    };
    for (const Aim& aim : aims) {
        LightingEngine::Rig rig;
        rig.profiles[builtInMovingSpot().id] = builtInMovingSpot();
        for (int n = 0; n < 2; ++n) {
            PatchedFixture f;
            f.id = reuseID(n);
            f.number = n + 1;
            f.profileID = builtInMovingSpot().id;
            f.mode = QStringLiteral("13ch");
            f.address = 1 + 13 * n;
            rig.fixtures.push_back(f);
        }
        EngineHarness h(120, 0);
        h.pushRig(rig);
        for (size_t frame = 0; frame < aim.panTilt.size(); ++frame) {
            const double t = 100 + double(frame) / 44;
            LookState look;
            for (const PatchedFixture& f : rig.fixtures) {
                FixtureState s;
                s.intensity = 0.7;
                s.pan = aim.panTilt[frame].first;
                s.tilt = aim.panTilt[frame].second;
                look.states[f.id] = s;
            }
            h.setLook(look, 0, t);
            h.tick(t);
            expectRenderedAfresh(h, t, std::string(aim.name) + ", frame " + std::to_string(frame));
        }
    }
}

}  // namespace
}  // namespace lumora::test
