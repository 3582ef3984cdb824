/*
 * Calls StoreControlScenes directly on a rig's store, without a server, and checks how the
 * controller's scene list, its cues and its timing are kept. Each test builds its own rig, feeds
 * it JSON or a cue, and then reads the returned status or the store's change signals.
 */
#include <gtest/gtest.h>

#include "ControlStoreRig.h"
#include "control/StoreControlScenes.h"
#include "model/scenes/SceneType.h"
#include "store/ShowStore.h"

// The control API's scene side over the real store.
namespace lumora::test {
namespace {

using control_rig::body;
using control_rig::ControlRig;

// Subtracted from Unix seconds to get the value that a Date is built from here.
constexpr double showEpoch = 978307200;

TEST(StoreScenes, TheControllerIsAwayOnlyAfterThirtySecondsOfSilence) {
    struct Case {
        std::optional<double> heardAgo;
        bool away;
    };
    // The limit is inclusive: 30 seconds of silence is still present, 31 is away. Never having
    // been heard counts as away.
    for (const Case& c : {Case{std::nullopt, true}, Case{0, false}, Case{30, false}, Case{31, true}}) {
        ControlRig rig;
        StoreControlScenes scenes;
        ASSERT_TRUE(scenes.receiveScenes(rig.store(), body(R"({"names": ["Welcome"]})"))->usable);
        const double now = rig.look.harness.unixNow;
        // Receiving the list counts as hearing from the controller; each case sets its own silence.
        rig.store().setOrvaneHeardAt(c.heardAgo ? std::optional(Date{now - showEpoch - *c.heardAgo}) : std::nullopt);
        const auto status = scenes.listStatus(rig.store());
        ASSERT_TRUE(status);
        EXPECT_EQ(status->first.value("away"), QJsonValue(c.away)) << (c.heardAgo ? *c.heardAgo : -1);
    }
}

TEST(StoreScenes, ACueAnsweredByAPresetNamesThePresetAndUnansweredIsNone) {
    ControlRig rig;
    StoreControlScenes scenes;
    SceneCue cue;
    cue.name = "Sermon";
    cue.type = QStringLiteral("speaking");
    // The show has no presets yet, so nothing matches, but the cue is still being followed.
    const auto nothing = scenes.takeScene(rig.store(), cue);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->matched, std::nullopt);
    EXPECT_TRUE(nothing->following);

    LightPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = "Talk";
    preset.types = {SceneType::speaking};
    rig.store().changeShow([&](ShowFile& show) { show.presets.push_back(preset); });
    cue.name = "Sermon 2";
    EXPECT_EQ(scenes.takeScene(rig.store(), cue)->matched, std::optional<QString>("Talk preset"));
}

TEST(StoreScenes, TheSameTimingAgainTellsNoObserver) {
    ControlRig rig;
    StoreControlScenes scenes;
    int told = 0;
    QObject::connect(&rig.store(), &ShowStore::fieldChanged, [&](ShowStore::Field field) {
        if (field == ShowStore::Field::orvaneTiming) ++told;
    });
    const QJsonObject withTiming = body(R"({"names": ["Welcome"], "timing": {"showID": "s1", "serviceStart": 100}})");
    scenes.receiveScenes(rig.store(), withTiming);
    // Taken as a baseline, so the test does not depend on how many signals the first list causes,
    // only on the repeat adding none.
    const int first = told;
    scenes.receiveScenes(rig.store(), withTiming);
    EXPECT_EQ(told, first);
    EXPECT_TRUE(rig.store().orvaneTiming());
}

}  // namespace
}  // namespace lumora::test
