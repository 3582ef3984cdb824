// Effects of the live look run on stage: frames rendered on the engine's own thread after each
// change of the live look's effects.
#include <functional>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "model/busking/BuskMapping.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// A fixture's level in each of `n` frames, 0.1 s apart (a fifth of a beat at 120 bpm).
std::vector<double> frameLevels(LookRig& h, int fixture, int n = 4) {
    std::vector<double> levels;
    for (int k = 0; k < n; ++k) {
        // The clock moves before the tick, so each frame belongs to a moment 0.1 s after the one
        // before it. Without the step a running effect would look still.
        h.harness.clock.advance(0.1);
        h.tick();
        // Frames are made on another thread, and `emissions` below is a reference into the
        // engine's latest frame, so the lock is held until the level is copied out. It is released
        // at the end of each round, before the next tick.
        std::lock_guard guard(h.engine().lock);
        const auto& emissions = h.engine().latest().emissions;
        const auto found = emissions.find(idOf(fixture));
        // A fixture missing from a frame counts as -1. Missing from some frames it therefore reads
        // as moving, missing from all of them as still.
        levels.push_back(found == emissions.end() ? -1 : found->second.level);
    }
    return levels;
}

bool levelMoves(const std::vector<double>& levels) {
    for (size_t k = 1; k < levels.size(); ++k)
        if (levels[k] != levels[0]) return true;
    return false;
}

// At 120 bpm the one beat lasts 0.5 s, while four frames span 0.3 s from first to last, so the
// ramp cannot come round to the same phase within one reading. Each call makes a new id, so two of
// these effects stay distinct.
LightEffect rampDimmerOn(std::vector<QUuid> ids) {
    LightEffect e;
    e.id = QUuid::createUuid();
    e.kind = LightEffect::Kind::dimmer;
    e.fixtureIDs = std::move(ids);
    e.waveform = LightEffect::Waveform::ramp;
    e.beats = 1;
    e.depth = 1;
    e.enabled = true;
    return e;
}

TEST(LiveEffects, AnEffectAddedToTheLiveLookRunsInTheNextFrames) {
    LookRig h;
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1, LookRig::head2, LookRig::leader}), 0.8);
    // The level has to stand still before the effect is added, or the movement found later would
    // prove nothing.
    EXPECT_FALSE(levelMoves(frameLevels(h, LookRig::head1)));

    // The nullopt in the next call leaves the choice of fixtures to the selection, so the
    // selection has to be set first.
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2}));
    h.store().addEffect(LightEffect::Kind::dimmer, std::nullopt);
    ASSERT_EQ(h.store().show().live.effects.size(), 1u);
    EXPECT_EQ(h.target().effects, h.store().show().live.effects);
    EXPECT_TRUE(levelMoves(frameLevels(h, LookRig::head1)));
    EXPECT_TRUE(levelMoves(frameLevels(h, LookRig::head2)));
    // The leader got the same 0.8 as the heads but is not selected. Its four levels are equal, so
    // checking the first one against 0.8 covers them all.
    const std::vector<double> par = frameLevels(h, LookRig::leader);
    EXPECT_FALSE(levelMoves(par)) << "the par runs no effect";
    EXPECT_NEAR(par.front(), 0.8, 1e-9);

    // A dark fixture comes up with its effect in the same hand-over.
    h.store().addEffect(LightEffect::Kind::dimmer, LookRig::ids({LookRig::head3}));
    EXPECT_EQ(h.target().effects, h.store().show().live.effects);
    EXPECT_EQ(h.target().states.at(idOf(LookRig::head3)).intensity, 1);
    EXPECT_TRUE(levelMoves(frameLevels(h, LookRig::head3)));
}

// Each way the live look's effects change, with the states of one setter in the same hand-over
// or with a whole look: the engine runs the live look's effects afterwards.
TEST(LiveEffects, EveryChangeOfTheLiveEffectsReachesTheEngine) {
    struct Case {
        const char* name;
        std::function<void(LookRig&, const LightEffect& running)> change;
        bool moving;  // whether head 1 still runs an effect afterwards
    };
    // The setter touches only the leader. If head 1 stops or goes on as expected, that comes from
    // the effects carried along with the leader's states.
    const auto setterAfter = [](LookRig& h, LookState look) {
        // The look stored without a report, then a setter's states handed over.
        h.store().setLook(std::move(look));
        h.store().setSelectionIntensity(LookRig::ids({LookRig::leader}), 0.5);
    };
    const std::vector<Case> cases{
        {"updated: disabled", [](LookRig& h, const LightEffect& e) {
             LightEffect off = e;
             off.enabled = false;
             h.store().updateEffect(off);
         }, false},
        {"removed", [](LookRig& h, const LightEffect& e) { h.store().removeEffect(e.id); }, false},
        {"removed, then a setter", [&](LookRig& h, const LightEffect&) {
             LookState look = h.store().currentLook();
             look.effects.clear();
             setterAfter(h, std::move(look));
         }, false},
        {"changed, then a setter", [&](LookRig& h, const LightEffect&) {
             LookState look = h.store().currentLook();
             look.effects.front().enabled = false;
             setterAfter(h, std::move(look));
         }, false},
        {"reordered, then a setter", [&](LookRig& h, const LightEffect&) {
             LookState look = h.store().currentLook();
             look.effects.push_back(rampDimmerOn({idOf(LookRig::head2)}));
             h.store().setLook(look);
             h.store().lookChanged(false, true, false);
             // Both effects were reported in the old order just before. Now only their order
             // differs, so a comparison of the number of effects, or of which ones there are,
             // would miss the change.
             std::swap(look.effects.front(), look.effects.back());
             setterAfter(h, std::move(look));
         }, true},
        {"busked off", [](LookRig& h, const LightEffect&) {
             BuskMapping mapping;
             mapping.id = QUuid::createUuid();
             // The mapping has a fresh id, yet the ramp already running on head 1 goes off, so the
             // toggle cannot depend on which mapping started the effect.
             h.store().toggleMappedEffect(mapping, LightEffect::Kind::dimmer, LookRig::ids({LookRig::head1}));
         }, false},
        {"busked on beside it", [](LookRig& h, const LightEffect&) {
             BuskMapping mapping;
             mapping.id = QUuid::createUuid();
             h.store().toggleMappedEffect(mapping, LightEffect::Kind::rainbow, LookRig::ids({LookRig::head1}));
             // A failed ASSERT leaves only this lambda; the checks after the change still run.
             ASSERT_EQ(h.store().show().live.effects.size(), 2u);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookRig h;
        h.store().setSelectionIntensity(LookRig::ids({LookRig::head1, LookRig::head2}), 0.8);
        LookState running = h.store().currentLook();
        running.effects = {rampDimmerOn({idOf(LookRig::head1)})};
        h.store().setLook(std::move(running));
        h.store().lookChanged(false, true, false);
        ASSERT_TRUE(levelMoves(frameLevels(h, LookRig::head1)));

        c.change(h, h.store().show().live.effects.front());
        EXPECT_EQ(h.target().effects, h.store().show().live.effects);
        const std::vector<double> levels = frameLevels(h, LookRig::head1);
        EXPECT_EQ(levelMoves(levels), c.moving);
        // A stopped effect has to give back the 0.8 set at the start, not hold whatever level the
        // ramp had reached.
        if (!c.moving) {
            EXPECT_NEAR(levels.front(), 0.8, 1e-9);
        }
    }
}

}  // namespace
