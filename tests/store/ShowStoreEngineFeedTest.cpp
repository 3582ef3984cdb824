#include <cmath>

#include <gtest/gtest.h>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "StoreHarness.h"

using namespace lumora;
using lumora::test::StoreHarness;

namespace {

struct RecordingSender : ScreenSender {
    bool hasSink() const override { return sink; }
    void sendTempo(const ScreenTempo& t) override { offered.push_back(t); }
    bool sink = true;
    std::vector<ScreenTempo> offered;
};

// The fade the engine was given for a fixture whose disabled state begins with the rig.
double rigFade(StoreHarness& h) {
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
    ASSERT_TRUE(h.store->engine().rig().stage);
    EXPECT_EQ(h.store->engine().rig().stage->width, 14);
}

TEST(ShowStoreEngineFeed, TheTempoLoopOffersTheBeatGridEveryHalfSecondOnlyWithASink) {
    StoreHarness h;
    auto sender = std::make_shared<RecordingSender>();
    h.services.screenSender = sender;
    h.open(std::nullopt);
    {
        std::lock_guard guard(h.store->engine().lock);
        h.store->engine().clock = BeatClock::started(120, 1000);
    }
    h.store->startOutput();
    h.tasks.advance(0.49);
    EXPECT_TRUE(sender->offered.empty()) << "the first tempo comes half a second after the start";
    h.unixNow = 2'000'000'000;
    h.tasks.advance(0.26);  // the loop runs at 1000.5; the clock then stands at 1000.75
    ASSERT_EQ(sender->offered.size(), 1u);
    // At uptime 1000.5 the count is 1.0: the beat began just now.
    EXPECT_EQ(sender->offered[0].bpm, 120);
    EXPECT_NEAR(sender->offered[0].beatAt, 2'000'000'000, 1e-6);

    sender->sink = false;
    h.tasks.advance(2);
    EXPECT_EQ(sender->offered.size(), 1u);
}

TEST(ShowStoreEngineFeed, TheBeatBeganAQuarterSecondAgoAtOneAndAHalfBeats) {
    StoreHarness h(std::nullopt, 100);
    auto sender = std::make_shared<RecordingSender>();
    h.services.screenSender = sender;
    h.open(std::nullopt);
    {
        std::lock_guard guard(h.store->engine().lock);
        h.store->engine().clock = BeatClock::started(120, 100);
    }
    h.clock.set(100.75);
    h.store->offerTempo();
    ASSERT_EQ(sender->offered.size(), 1u);
    EXPECT_NEAR(sender->offered[0].beatAt, h.unixNow - 0.25, 1e-9);

    {
        std::lock_guard guard(h.store->engine().lock);
        h.store->engine().clock.bpm = 0;
    }
    h.store->offerTempo();
    EXPECT_EQ(sender->offered[1], (ScreenTempo{120, h.unixNow}));
}

TEST(ShowStoreEngineFeed, StartingOutputTwiceLeavesOneTempoLoop) {
    StoreHarness h;
    auto sender = std::make_shared<RecordingSender>();
    h.services.screenSender = sender;
    h.open(std::nullopt);
    h.store->startOutput();
    const StoreTaskHandle first = h.store->tempoTask();
    h.store->startOutput();
    EXPECT_TRUE(first->isCancelled());
    h.tasks.advance(1.01);
    EXPECT_EQ(sender->offered.size(), 2u);
    h.store->engine().stop();
}
