#include <gtest/gtest.h>

#include "ScenesHarness.h"

namespace lumora::test {
namespace {

struct RecordsTest : ::testing::Test {
    RecordsTest() { h.patchHeads(2); }
    ShowStore& store() { return h.store(); }
    LookHarness h;
};

TEST_F(RecordsTest, StoringALookIntoScenesAndPresets) {
    VazarIcene complete = sceneOf(1, lookOf({{1, at(1, red)}}));
    VazarIcene partial = sceneOf(2, lookOf({{1, at(0.5, red)}}));
    partial.owned = owning(1, {FixtureAttribute::intensity});
    LightPreset preset = presetOf(1, lookOf({{1, at(1, blue)}}));
    preset.owned = OwnedAttributes{};
    store().changeShow([&](ShowFile& show) {
        show.scenes = {complete, partial};
        show.presets = {preset};
    });

    EXPECT_FALSE(store().storeLookInScene(lookOf({}), sid(9)));
    EXPECT_TRUE(store().storeLookInScene(lookOf({{2, at(1, blue)}}), sid(1)));
    EXPECT_FALSE(store().scene(sid(1))->owned);
    EXPECT_EQ(store().scene(sid(1))->look, store().rigLook(lookOf({{2, at(1, blue)}})));

    // Only fixture 1's colour changes: it comes to own colour beside intensity, in raw-text order.
    LookState recoloured = *store().sceneLook(sid(2));
    recoloured.states[idOf(1)].color = blue;
    EXPECT_TRUE(store().storeLookInScene(recoloured, sid(2)));
    EXPECT_EQ(*store().scene(sid(2))->owned, owning(1, {FixtureAttribute::color, FixtureAttribute::intensity}));
    EXPECT_FALSE(store().scene(sid(2))->ownsEffects);
    EXPECT_EQ(*store().sceneLook(sid(2)), recoloured);
    // The same look again: true, and nothing given up.
    EXPECT_TRUE(store().storeLookInScene(recoloured, sid(2)));
    EXPECT_EQ(store().scene(sid(2))->owned->at(idOf(1)).size(), 2u);

    LookState presetNow = *store().presetLook(pid(1));
    presetNow.backdrops = {Backdrop{}};
    presetNow.backdrops[0].canvas = "main";
    EXPECT_TRUE(store().storeLookInPreset(presetNow, pid(1)));
    EXPECT_EQ(store().preset(pid(1))->ownedBackdrops, (std::vector<BackdropTarget>{BackdropTarget{"main", {}}}));
    EXPECT_EQ(*store().presetLook(pid(1)), presetNow);
}

TEST_F(RecordsTest, RecordingIntoTheCurrentScene) {
    store().changeShow([&](ShowFile& show) { show.scenes = {sceneOf(1, lookOf({{1, at(1, red)}}))}; });
    FieldLog log(store());
    store().recordIntoScene();  // nothing current: nothing happens
    EXPECT_EQ(log.total(), 0);
    store().takeScene(sid(1), 0);
    h.edit(2, 0.5);
    store().recordIntoScene();
    EXPECT_EQ(store().sceneLook(sid(1))->states.at(idOf(2)).intensity, 0.5);
    EXPECT_FALSE(store().modifiedSinceRecall());
}

Backdrop showing(const char* canvas, const char* asset) {
    Backdrop b;
    b.canvas = canvas;
    b.media.asset = QString(asset);
    return b;
}

TEST_F(RecordsTest, RetargetingBackdrops) {
    LookState withOld;
    withOld.backdrops = {showing("main", "old")};
    VazarIcene scene = sceneOf(1, withOld);
    LightPreset preset = presetOf(1, withOld);
    store().changeShow([&](ShowFile& show) {
        show.scenes = {scene};
        show.presets = {preset};
        show.live = withOld;
    });
    store().enterBlind();
    store().pushSnapshot();
    {
        FieldLog log(store());
        store().retargetBackdrops("old", "old", true);
        EXPECT_EQ(log.total(), 0);
    }

    store().retargetBackdrops("old", "new", false);
    EXPECT_EQ(*store().show().live.backdrops[0].media.asset, "old");
    EXPECT_EQ(*store().blind()->backdrops[0].media.asset, "new");
    EXPECT_EQ(*h.preview()->backdrops[0].media.asset, "new");
    EXPECT_EQ(*store().show().scenes[0].look.backdrops[0].media.asset, "new");
    EXPECT_EQ(*store().show().presets[0].look.backdrops[0].media.asset, "new");
    EXPECT_EQ(*store().snapshots().back().look.backdrops[0].media.asset, "new");
}

TEST_F(RecordsTest, EditingTheMediaList) {
    struct Search final : MediaSearchService {
        void setLibraryFolder(const QString&, const std::vector<MediaItem>& media) override { calls.push_back(media.size()); }
        std::vector<size_t> calls;
    };
    auto search = std::make_shared<Search>();
    store().setMediaSearch(search);
    MediaItem a, b, c;
    a.sha256 = "aa";
    a.name = "Sunrise";
    b.sha256 = "bb";
    c.sha256 = "aa";
    store().changeShow([&](ShowFile& show) { show.media = {a, b, c}; });
    const size_t before = search->calls.size();
    store().setMediaName("aa", "Sunrise");
    EXPECT_EQ(search->calls.size(), before) << "an unchanged list calls nobody";
    store().removeMediaItems("aa");
    ASSERT_EQ(store().show().media.size(), 1u);
    EXPECT_EQ(search->calls.back(), 1u);
}

}  // namespace
}  // namespace lumora::test
