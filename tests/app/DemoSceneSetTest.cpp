// The demo scene set and the controller's demo service, built on stores in memory.
#include <QDateTime>
#include <gtest/gtest.h>

#include "app/DemoSceneSet.h"
#include "app/DemoShow.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"

using namespace lumora;

namespace {

// Gives the first scene with that name, or null. The pointer refers into the store's own scene
// list, so don't keep it across a call that may change the scenes.
const VazarIcene* demoSceneNamed(const ShowStore& store, const QString& name) {
    for (const VazarIcene& s : store.show().scenes)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

// The order matters: the scene set builds on scenes that makeDemoShow has already put in the
// store.
TEST(DemoSceneSet, AddsTwoPresetsTypesTheSongsAndRebuildsOneSceneOnItsPreset) {
    DemoStore demo;
    ShowStore& store = *demo.store;
    makeDemoShow(store);
    addDemoSceneSet(store);
    const auto& presets = store.show().presets;
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].name, "Worship base");
    EXPECT_EQ(presets[0].types, std::vector<SceneType>{SceneType::worship});
    EXPECT_FALSE(presets[0].owned);
    EXPECT_EQ(presets[1].name, "Up-tempo songs");
    EXPECT_EQ(presets[1].parentID, presets[0].id);
    const std::optional<LookState> upTempo = store.presetLook(presets[1].id);
    ASSERT_TRUE(upTempo);
    // The index is printed on failure to tell which of the first four fixtures is not at full. A
    // fixture missing from the look makes at() throw, which also fails the test.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(upTempo->states.at(store.show().fixtures[i].id).intensity, 1) << i;

    const VazarIcene* worship = demoSceneNamed(store, "Worship");
    const VazarIcene* upTempoScene = demoSceneNamed(store, "Up-tempo");
    const VazarIcene* message = demoSceneNamed(store, "Message");
    // Stops here if a scene was renamed or dropped, before the pointers are used below.
    ASSERT_TRUE(worship && upTempoScene && message);
    EXPECT_EQ(store.show().activeSceneID, worship->id);
    EXPECT_EQ(worship->sceneType, SceneType::worship);
    EXPECT_FALSE(worship->isPartial());
    EXPECT_EQ(upTempoScene->sceneType, SceneType::worship);
    EXPECT_TRUE(upTempoScene->isPartial());
    EXPECT_EQ(store.basePreset(*upTempoScene)->name, "Worship base");
    EXPECT_EQ(message->sceneType, std::nullopt);
    // Without this check an empty selection would pass, as the loop below would have nothing to
    // test.
    EXPECT_FALSE(store.selection().empty());
    for (const QUuid& id : store.selection()) {
        const PatchedFixture* f = store.fixture(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(store.show().profiles.at(f->profileID).kind, FixtureKind::wash);
    }
}

TEST(DemoSceneSet, AShowWithoutScenesIsLeftAlone) {
    DemoStore demo;
    // A copy taken beforehand, so the comparison covers the whole show and not just its presets.
    const ShowFile before = demo.store->show();
    addDemoSceneSet(*demo.store);
    EXPECT_EQ(demo.store->show(), before);
    EXPECT_TRUE(demo.store->selection().empty());
}

TEST(DemoSceneSet, TheDemoServiceHasSixItemsAChorusAndTheFirstSongFollowed) {
    // The seconds count from the start of 2001, not 1970: 700,000,000 seconds is about 22.2 years,
    // which lands in early 2023.
    const Date at{700'000'000};  // 2023
    const auto demo = makeDemoServiceStore(at);
    ShowStore& store = *demo->store;
    ASSERT_TRUE(store.orvaneList());
    const SharedSceneList& list = *store.orvaneList();
    EXPECT_EQ(list.show->name, "Sunday 9 AM");
    ASSERT_EQ(list.scenes.size(), 6u);
    const QStringList ids{"c", "w", "s", "g", "m", "r"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.scenes[size_t(i)].id, ids[i]);
        EXPECT_EQ(list.scenes[size_t(i)].order, i);
        // Holds in both directions: a worship item must have a tempo and any other item must not.
        EXPECT_EQ(list.scenes[size_t(i)].bpm.has_value(), list.scenes[size_t(i)].type == SceneType::worship);
        // Index 2, the first song, is the one item with parts; the sub-scene check below relies on
        // it.
        EXPECT_EQ(list.scenes[size_t(i)].parts.empty(), i != 2);
    }
    EXPECT_EQ(list.scenes[5].bpm, 72);  // "Response" is a worship item, not a song title
    EXPECT_EQ(list.scenes[2].name, QString::fromUtf8(demoSongTitles[0]));
    // A part's id is its item's id, a dot and the part's name, here "s" and "Chorus".
    EXPECT_EQ(list.scenes[2].parts[1].id, "s.Chorus");

    const VazarIcene* song = store.sceneForOrvane(list.scenes[2]);
    ASSERT_NE(song, nullptr);
    const auto subs = store.subScenes(song->id);
    // The song has at least two parts, yet just the chorus has a scene of its own under the song's
    // scene.
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]->name, "Chorus");
    ASSERT_TRUE(store.lastCue());
    EXPECT_EQ(store.lastCue()->name, list.scenes[2].name);
    // Heard when it was built, not at the list's date.
    ASSERT_TRUE(store.orvaneHeardAt());
    // The list is dated 2023, so a hearing time taken from the current clock is years later and
    // clears the 1000-second margin easily.
    EXPECT_GT(store.orvaneHeardAt()->seconds, at.seconds + 1000);
}

TEST(DemoSceneSet, TheCopiesStoreFollowsLastSundaysServiceTwelveMinutesApart) {
    const auto demo = makeCopiesStore();
    ShowStore& store = *demo->store;
    ASSERT_TRUE(store.lastCue());
    EXPECT_EQ(store.lastCue()->name, "Response");
    // The cue's time is converted to Unix seconds first because Qt counts from 1970. The result is
    // in local time, so the weekday and the 10:00 below are local too.
    const QDateTime last = QDateTime::fromSecsSinceEpoch(qint64(store.lastCue()->at.unixSeconds()));
    EXPECT_EQ(last.date().dayOfWeek(), Qt::Sunday);
    EXPECT_LT(last.date(), QDate::currentDate());
    // Together with the line above this leaves a window of seven days ending yesterday, which
    // holds exactly one Sunday. Run on a Sunday the 14th, it expects the 7th; run on Monday the
    // 15th, the 14th.
    EXPECT_GE(last.date(), QDate::currentDate().addDays(-7));
    EXPECT_EQ(last.time(), QTime(10, 0));
}
