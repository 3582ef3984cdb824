/*
 * Checks what the store hands to the lighting engine and to the screen sender: the rig with its
 * fade, and the beat grid. The tests drive time through the harness, with an uptime clock, a
 * separate wall clock and a task queue that runs when advanced. A tempo offer turns the beat's
 * start on the uptime clock into wall time by subtracting the time since that beat from the wall
 * clock. Engine state is read and written under the engine's lock.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "StoreHarness.h"

using namespace lumora;
using lumora::test::StoreHarness;

namespace {

// The tempos the store's sender hands over.
struct TempoSink final : ScreenLookSink {
    void takeLayout(const ScreenLayout&) override {}
    void takeLook(const ScreenLook&) override {}
    void takeSamples(const std::vector<ScreenSamplePoint>&) override {}
    void takeTempo(const ScreenTempo& t) override { offered.push_back(t); }
    void takePreload(const QStringList&) override {}
    void takeKeep(const QStringList&) override {}
    void forget(const QString&) override {}
    std::vector<ScreenTempo> offered;
};

std::shared_ptr<TempoSink> attachTempoSink(ShowStore& store) {
    auto sink = std::make_shared<TempoSink>();
    store.screenSender().setSink(sink);
    store.screenSender().reset();
    return sink;
}

// The fade the engine was given for a fixture whose disabled state begins with the rig.
double rigFade(StoreHarness& h) {
    // Pushes the fixture first without and then with a held state under the same id, so the engine
    // sees it become disabled and starts a fade. Returns that fade's duration, or -1 if none was
    // started, a value no case expects.
    PatchedFixture f;
    f.id = QUuid::createUuid();
    h.store->changeShow([&](ShowFile& s) { s.fixtures = {f}; });
    h.store->pushRig();
    f.held = FixtureState();
    h.store->changeShow([&](ShowFile& s) { s.fixtures = {f}; });
    h.store->pushRig();
    std::lock_guard guard(h.store->engine().lock);
    const auto& disabling = h.store->engine().disabling();
    const auto it = disabling.find(f.id);
    return it == disabling.end() ? -1 : it->second.duration;
}

}  // namespace

TEST(ShowStoreEngineFeed, TheRigGoesToTheEngineWithTheLiveFadeBoundedOrTheOverride) {
    // The live fade is kept within 0 to 30, and NaN becomes 0. An override replaces it even when
    // it is 0 and may reach 600; a NaN override gives 0 rather than falling back to the live 5.
    struct Case {
        double live;
        std::optional<double> override;
        double fade;
    } cases[] = {{45, std::nullopt, 30}, {-2, std::nullopt, 0}, {std::nan(""), std::nullopt, 0},
                 {5, 0.0, 0},         {5, 12.0, 12},        {5, std::nan(""), 0}, {5, 1e9, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << " " << c.override.value_or(-1));
        StoreHarness h;
        h.store->setLiveFadeSeconds(c.live);
        h.store->setFadeOverride(c.override);
        EXPECT_EQ(rigFade(h), c.fade);
    }
}

TEST(ShowStoreEngineFeed, TheRigCarriesTheShowsPatchProfilesScreensAndStage) {
    StoreHarness h;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.name = "Wash";
    h.store->changeShow([&](ShowFile& s) {
        s.fixtures = {f};
        s.stage.width = 14;
    });
    h.store->pushRig();
    std::lock_guard guard(h.store->engine().lock);
    EXPECT_EQ(h.store->engine().rig().fixtures, h.store->show().fixtures);
    EXPECT_EQ(h.store->engine().rig().profiles, h.store->show().profiles);
    // Asserted because the next line dereferences the optional stage.
    ASSERT_TRUE(h.store->engine().rig().stage);
    EXPECT_EQ(h.store->engine().rig().stage->width, 14);
}

TEST(ShowStoreEngineFeed, TheTempoLoopOffersTheBeatGridEveryHalfSecondOnlyWithASink) {
    StoreHarness h;
    {
        std::lock_guard guard(h.store->engine().lock);
        h.store->engine().clock = BeatClock::started(100, 1000);
    }
    h.store->startOutput();
    // The loop runs for two seconds without a sink; none of those runs may show up as an offer
    // later.
    h.tasks.advance(2);
    auto sink = attachTempoSink(*h.store);
    h.tasks.advance(0.49);
    EXPECT_TRUE(sink->offered.empty()) << "the tempo comes with the loop's next run";
    // Set before the loop's next run, since the offer is computed from the wall clock at that
    // moment.
    h.unixNow = 2'000'000'000;
    h.tasks.advance(0.26);  // the loop runs at 1002.5; the clock then stands at 1002.75
    ASSERT_EQ(sink->offered.size(), 1u);
    // At uptime 1002.5 the count is 4.1666: the beat began a sixth of a beat (0.1 s) ago.
    EXPECT_EQ(sink->offered[0].bpm, 100);
    EXPECT_NEAR(sink->offered[0].beatAt, 2'000'000'000 - 0.1, 1e-6);
    // Uptime goes from 1002.75 to 1003.25 and passes just one run, at 1003.
    h.tasks.advance(0.5);
    EXPECT_EQ(sink->offered.size(), 2u) << "the wall clock stood still: the grid moved";
}

TEST(ShowStoreEngineFeed, TheBeatBeganAQuarterSecondAgoAtOneAndAHalfBeats) {
    StoreHarness h(std::nullopt, 100);
    auto sender = attachTempoSink(*h.store);
    {
        std::lock_guard guard(h.store->engine().lock);
        h.store->engine().clock = BeatClock::started(120, 100);
    }
    // 0.75 s at 120 bpm is 1.5 beats; half a beat of 0.5 s makes 0.25 s since the last one began.
    h.clock.set(100.75);
    h.store->offerTempo();
    ASSERT_EQ(sender->offered.size(), 1u);
    EXPECT_NEAR(sender->offered[0].beatAt, h.unixNow - 0.25, 1e-9);

    {
        std::lock_guard guard(h.store->engine().lock);
        // A tempo of 0 has no beat length to divide by; the offer is then 120 bpm with a beat
        // starting now.
        h.store->engine().clock.bpm = 0;
    }
    h.store->offerTempo();
    EXPECT_EQ(sender->offered[1], (ScreenTempo{120, h.unixNow}));
}

TEST(ShowStoreEngineFeed, StartingOutputTwiceLeavesOneTempoLoop) {
    StoreHarness h;
    const size_t before = h.tasks.pending();
    h.store->startOutput();
    // The handle is kept because the second start replaces the store's own, and the first loop's
    // cancellation is checked through it.
    const StoreTaskHandle first = h.store->tempoTask();
    h.store->startOutput();
    EXPECT_TRUE(first->isCancelled());
    // One task more than before, not two: the cancelled loop no longer counts as pending.
    EXPECT_EQ(h.tasks.pending(), before + 1);
    h.store->engine().stop();
}
