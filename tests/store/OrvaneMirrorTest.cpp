/*
 * Checks how the store follows the scene list of a controller: which look answers a listed scene,
 * and what mirroring a list does to the show. A list goes in through mirrorOrvaneList() or
 * receiveOrvaneList(), which tie show scenes to listed ones by source id, lineage, name or link.
 * The first list a show mirrors also copies the scenes left over into presets, so most tests state
 * whether the show has mirrored before. The last tests cover the copy of the list kept in the
 * settings and what is restored from it when a show opens.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>

#include "ScenesHarness.h"
#include "model/scenes/SceneAdoption.h"
#include "model/show/ShowFile.h"

namespace lumora::test {
namespace {

// Leaves the lineage unset. A test that needs one either goes through listOf() or sets it by hand.
SharedScene shared(const char* id, const char* name, std::optional<SceneType> type = std::nullopt) {
    SharedScene s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(name);
    s.type = type;
    return s;
}

// Lineages are filled once the list is complete, because equal names are numbered in list order: a
// second "Song" becomes {"song", 1}.
SharedSceneList listOf(std::vector<SharedScene> scenes) {
    SharedSceneList list;
    list.scenes = std::move(scenes);
    list.fillLineages();
    return list;
}

// The level grows with n, 0.1 for scene 1 and 0.3 for scene 3, so no two looks are equal and a
// copied look can be traced to its source.
VazarIcene look(int n, const char* name, std::optional<SceneLineageKey> lineage = std::nullopt,
                std::optional<QString> sourceID = std::nullopt) {
    VazarIcene s = sceneOf(n, lookOf({{1, at(0.1 * n, red)}}));
    s.name = QString::fromUtf8(name);
    s.lineage = lineage;
    s.sourceID = sourceID;
    return s;
}

struct MirrorTest : ::testing::Test {
    MirrorTest() { h.patchHeads(2); }
    ShowStore& store() { return h.store(); }
    // Replaces all presets and scenes and leaves the rest of the show as it is. Pass mirrored to
    // make the next list an ordinary one; otherwise it counts as the first and leftover scenes are
    // copied into presets.
    void put(std::vector<LightPreset> presets, std::vector<VazarIcene> scenes, bool mirrored = false) {
        ShowFile show = store().show();
        show.presets = std::move(presets);
        show.scenes = std::move(scenes);
        if (mirrored) show.mirroredOrvaneSince = Date{1};
        store().setShow(std::move(show));
    }
    std::vector<QString> sceneNames() {
        std::vector<QString> names;
        for (const VazarIcene& s : store().show().scenes) names.push_back(s.name);
        return names;
    }
    LookHarness h;
};

TEST_F(MirrorTest, TheLookAnsweringAControllerScene) {
    using K = OrvaneLook::Kind;
    LightPreset speaking = presetOf(1, {});
    speaking.types = {SceneType::speaking};
    VazarIcene linkedByLink = look(3, "Opening");
    // This link competes with scene 4, whose name is the same word with spaces around it and which
    // comes later in the show.
    linkedByLink.links = {"Worship"};
    // Has a lineage and a source id that would both match, so its parent is the one thing that
    // keeps it from answering.
    VazarIcene sub = look(5, "Worship", SceneLineageKey("worship", 0), QString("w1"));
    sub.parentID = sid(3);
    put({speaking},
        {look(1, "Worship", SceneLineageKey("worship", 0)), look(2, "Welcome", SceneLineageKey("welcome", 2)),
         linkedByLink, look(4, "  worship  "), sub});
    struct Case {
        const char* name;
        SharedScene scene;
        K kind;
        std::optional<QUuid> answer;
    };
    // The show knows only occurrence 0 of "worship". Occurrence 1 therefore falls back to the
    // nearest one below, scene 1, and is reported as the same look rather than an own one.
    SharedScene secondWorship = shared("w2", "Worship");
    secondWorship.lineage = {"worship", 1};
    // For "welcome" the show has just occurrence 2, so nothing lies below occurrence 1 and the
    // search turns upwards to scene 2.
    SharedScene welcome1 = shared("x", "Welcome");
    welcome1.lineage = {"welcome", 1};
    SharedScene first = shared("w0", "Worship");
    first.lineage = {"worship", 0};
    SharedScene blankTyped = shared("b", "  ", SceneType::speaking);
    SharedScene blank = shared("b", " ");
    // Written in lower case and without a lineage, so it can reach scene 3 only by a name
    // comparison that ignores case.
    SharedScene opening = shared("o", "opening");
    const std::vector<Case> cases{
        {"own by lineage", first, K::own, sid(1)},
        {"a repeat of the name is the same look", secondWorship, K::sameAs, sid(1)},
        {"the nearest occurrence above when none is below", welcome1, K::sameAs, sid(2)},
        {"a blank name with a type gets its preset", blankTyped, K::preset, std::nullopt},
        {"a blank name without a type gets nothing", blank, K::none, std::nullopt},
        {"an own scene by its name", opening, K::linked, sid(3)},
    };
    for (const Case& c : cases) {
        const OrvaneLook answer = store().orvaneLook(c.scene);
        EXPECT_EQ(answer.kind, c.kind) << c.name;
        // Cases without an expected scene check the kind alone, since a preset or no answer brings
        // no scene to look into.
        if (c.answer) {
            EXPECT_EQ(answer.scene->id, *c.answer) << c.name;
        }
    }
    // Links are tried scene by scene in show order: the link of the earlier scene wins.
    EXPECT_EQ(store().linkedScene("worship")->id, sid(3));
    EXPECT_FALSE(store().lookSceneForOrvane(QString("w1"), std::nullopt)) << "a sub-scene is never found";
}

TEST(SceneAdoption, KeepsTheOldNameAsALinkOnlyWhenNeeded) {
    struct Case {
        const char* name;
        std::vector<QString> links;
        std::vector<QString> expected;
    };
    // The old name becomes a link only if it says something new. "Opening" is kept, " worship "
    // equals the new name once trimmed and case-folded, a blank name is useless, and "OPENING" is
    // already there in another case.
    const std::vector<Case> cases{
        {"Opening", {}, {"Opening"}},
        {" worship ", {}, {}},
        {" \t", {}, {}},
        {"Opening", {"OPENING"}, {"OPENING"}},
    };
    for (const Case& c : cases) {
        VazarIcene s;
        s.name = QString::fromUtf8(c.name);
        s.links = c.links;
        // The listed scene has no type, so this value shows whether adopting overwrites a type
        // with nothing.
        s.sceneType = SceneType::video;
        SharedScene w = shared("w", "Worship");
        w.lineage = {"worship", 0};
        adopt(s, w);
        EXPECT_EQ(s.links, c.expected) << c.name;
        EXPECT_EQ(s.name, "Worship");
        EXPECT_EQ(s.sourceID, "w");
        EXPECT_EQ(s.sceneType, SceneType::video) << "a controller scene without a type keeps the scene's";
    }
    // Type names are recognised whatever their case and with loose spacing. A name that is no type
    // gives no value instead of a default.
    EXPECT_EQ(sceneTypeFromSceneName(" music / video"), SceneType::video);
    EXPECT_EQ(sceneTypeFromSceneName("Speaking"), SceneType::speaking);
    EXPECT_FALSE(sceneTypeFromSceneName("Sermon"));
    // The line break, the bell and the direction override each turn into one space, which makes
    // the three spaces in the result. Replacing them keeps a name from breaking a log line or
    // reordering its text.
    EXPECT_EQ(loggable("Song\n\u0007\u202Eevil"), "Song   evil");
}

TEST_F(MirrorTest, FirstMirrorTiesFindsAndCopiesIntoPresets) {
    // Scene 2 is the one that matches a listed name, after trimming and ignoring case. Scenes 1,
    // 3, 4 and 5 are left over for the preset copies.
    put({}, {look(1, "Welcome"), look(2, "worship "), look(3, "Sermon"), look(4, "Speaking"), look(5, "speaking")});
    // Taken before mirroring, so the preset made from this scene is compared with the look as it
    // was.
    const LookState sermon = *store().sceneLook(sid(3));
    store().mirrorOrvaneList(listOf({shared("a", "Worship", SceneType::worship), shared("b", "Talk")}), Date{100});
    const VazarIcene& tied = *store().scene(sid(2));
    EXPECT_EQ(tied.name, "Worship");
    // The old name differed only in case and spacing, so there is nothing worth keeping as a link.
    EXPECT_TRUE(tied.links.empty());
    EXPECT_EQ(tied.sourceID, "a");
    EXPECT_EQ(tied.lineage, (SceneLineageKey{"worship", 0}));
    EXPECT_EQ(tied.sceneType, SceneType::worship);
    EXPECT_EQ(store().show().scenes.front().id, sid(2)) << "the controller's looks lead";

    std::vector<std::pair<QString, std::vector<SceneType>>> presets;
    for (const LightPreset& p : store().show().presets) presets.emplace_back(p.name, p.types);
    // The copies follow show order. "Speaking" also names a type and gets it, while the later
    // "speaking" clashes with it regardless of case, takes the number 2 and stays without a type,
    // so one type does not end up with two presets.
    EXPECT_EQ(presets, (std::vector<std::pair<QString, std::vector<SceneType>>>{
                           {"Welcome", {}}, {"Sermon", {}}, {"Speaking", {SceneType::speaking}}, {"speaking 2", {}}}));
    EXPECT_EQ(*store().presetLook(store().show().presets[1].id), sermon);
    EXPECT_EQ(store().show().mirroredOrvaneSince, Date{100});
    ASSERT_TRUE(store().show().mirrorCopies);
    // The record names the scenes that were copied, not the presets made from them. The tied scene
    // 2 is not among them.
    EXPECT_EQ(store().show().mirrorCopies->scenes, (std::vector<QUuid>{sid(1), sid(3), sid(4), sid(5)}));

    // The same list again changes nothing and saves nothing.
    h.harness.tasks.advance(5);
    // The save caused by the first list has been run off by now, so the pending count below can
    // come only from the repeated list.
    const ShowFile before = store().show();
    store().mirrorOrvaneList(listOf({shared("a", "Worship", SceneType::worship), shared("b", "Talk")}), Date{200});
    EXPECT_EQ(store().show(), before);
    EXPECT_EQ(h.harness.tasks.pending(), 0u);

    // A new name from the controller renames the tied look and keeps the old name as a link.
    store().mirrorOrvaneList(listOf({shared("a", "Praise", SceneType::worship)}), Date{300});
    EXPECT_EQ(store().scene(sid(2))->name, "Praise");
    // The scene was found by its source id "a", since its name no longer matched the listed one.
    EXPECT_EQ(store().scene(sid(2))->links, std::vector<QString>{"Worship"});
}

TEST_F(MirrorTest, AFirstMirrorCopyingNothingLeavesTheCopiesRecord) {
    put({}, {look(1, "Worship")});
    MirrorCopies earlier;
    // Marks the earlier record so that it differs from a fresh one. The single scene here is tied
    // by name, nothing is copied, and an empty record must not replace this one.
    earlier.kept = true;
    store().changeShow([&](ShowFile& show) { show.mirrorCopies = earlier; });
    store().mirrorOrvaneList(listOf({shared("a", "Worship")}), Date{7});
    EXPECT_EQ(store().show().mirroredOrvaneSince, Date{7});
    EXPECT_EQ(store().show().mirrorCopies, earlier);
    // Attached after the first mirroring, so it counts what the empty list causes: no announcement
    // at all.
    FieldLog log(store());
    store().mirrorOrvaneList(listOf({}), Date{8});
    EXPECT_EQ(log.total(), 0);
}

TEST_F(MirrorTest, LinkedControllerScenesGetLooksOfTheirOwn) {
    VazarIcene named = look(1, "Offering");  // answers by its name: passed over as a source
    VazarIcene source = look(2, "Gifts");
    source.links = {"offering"};
    VazarIcene sub = look(3, "Gifts part");
    sub.parentID = sid(2);
    sub.owned = OwnedAttributes{};
    // Marked as mirrored, so the leftover scenes are not copied into presets and the count shows
    // the effect of links alone.
    put({}, {named, source, sub}, true);
    store().mirrorOrvaneList(listOf({shared("o", "Offering")}), Date{5});
    // Offering itself is tied by name first, so nothing is linked.
    EXPECT_EQ(store().show().scenes.size(), 3u);

    // Without the scene named Offering, the link on Gifts is the only match. The listed scene gets
    // a copy of Gifts and of its sub-scene, so two scenes become four and Gifts itself stays
    // untied.
    put({}, {source, sub}, true);
    store().mirrorOrvaneList(listOf({shared("o", "Offering")}), Date{5});
    ASSERT_EQ(store().show().scenes.size(), 4u);
    const VazarIcene& made = store().show().scenes[0];
    EXPECT_EQ(made.name, "Offering");
    EXPECT_EQ(made.sourceID, "o");
    // Compared with the resolved look of scene 2: the copy starts out identical, but has its own
    // name and source id.
    EXPECT_EQ(made.look, *store().sceneLook(sid(2)));
    // The copied part hangs under the new scene. If it kept its old parent it would show up twice
    // under Gifts.
    EXPECT_EQ(store().show().scenes[1].parentID, made.id);
    EXPECT_EQ(store().show().scenes[1].name, "Gifts part");
    // The next list finds it by its source id: nothing is copied again.
    store().mirrorOrvaneList(listOf({shared("o", "Offering")}), Date{6});
    EXPECT_EQ(store().show().scenes.size(), 4u);
}

TEST_F(MirrorTest, TwoControllerScenesNeverTakeTheSameShowScene) {
    // Both names match both scenes. Ties go one to one in order, so once "a" has taken scene 1 it
    // is no longer free for "b", which gets scene 2 and occurrence 1.
    put({}, {look(1, "Song"), look(2, "Song")}, true);
    store().mirrorOrvaneList(listOf({shared("a", "Song"), shared("b", "Song")}), Date{5});
    EXPECT_EQ(store().scene(sid(1))->sourceID, "a");
    EXPECT_EQ(store().scene(sid(2))->sourceID, "b");
    EXPECT_EQ(store().scene(sid(2))->lineage, (SceneLineageKey{"song", 1}));
}

TEST_F(MirrorTest, HandMadePresetCopiesTakeFreeNames) {
    put({}, {look(1, "Welcome")}, true);
    EXPECT_EQ(store().presetFromScene(sid(1))->name, "Welcome");
    // Copying the same scene twice makes two presets, and the second takes the next free number
    // instead of replacing the first.
    EXPECT_EQ(store().presetFromScene(sid(1))->name, "Welcome 2");
    // An unknown scene id gives no preset.
    EXPECT_FALSE(store().presetFromScene(sid(9)));
}

TEST_F(MirrorTest, ReceivingAListKeepsItAndMirrorsItEveryTime) {
    // The two entries share a name on purpose, and the list of names must keep both.
    put({}, {look(1, "Worship")}, true);
    const SharedSceneList list = listOf({shared("a", "Worship"), shared("b", "Worship")});
    store().receiveOrvaneList(list, Date{10});
    EXPECT_EQ(store().orvaneList(), list);
    EXPECT_EQ(store().orvaneSceneNames(), (QStringList{"Worship", "Worship"}));
    EXPECT_TRUE(store().hasOrvaneList());
    EXPECT_FALSE(h.harness.settings.value("orvaneSceneList").isValid()) << "a store without a show file keeps nothing";

    // Attached after the first delivery. An equal list is not announced again, but the time it was
    // heard is, so a listener can tell that the controller is still there.
    FieldLog log(store());
    store().receiveOrvaneList(list, Date{11});
    EXPECT_EQ(log.count(ShowStore::Field::orvaneList), 0);
    EXPECT_EQ(log.count(ShowStore::Field::orvaneListAt), 1);
    EXPECT_EQ(store().orvaneHeardAt(), Date{11});
    store().receiveOrvaneList(listOf({}), Date{12});
    // Receiving an empty list counts as having none.
    EXPECT_FALSE(store().hasOrvaneList());
}

// The kept copy in the user defaults, and what restoring makes of it.
TEST(OrvaneListKeeping, RestoresTheListOrTheOlderRows) {
    struct Case {
        const char* name;
        QVariant list, at, rows;
        std::optional<QStringList> names;
        bool dated;
    };
    // The moment lies 5000 ms after second 978,307,200 of Unix time, and the restored date must
    // read 5 seconds. Date therefore counts from that second, and the conversion has to subtract
    // it.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(978'307'200'000 + 5000, QTimeZone::utc());
    const QByteArray good = R"({"scenes":[{"id":"a","name":"Worship"}]})";
    // The second row has a parent and is left out when these rows become a list, so "Old" is the
    // one name expected.
    const QByteArray rows = R"([{"name":"Old","id":"o"},{"name":"Verse","parentID":"o"}])";
    // The older rows are used when the kept list cannot be read. They are taken whole or not at
    // all: a missing name or a "bpm" that is text rejects the good rows beside it too. A date
    // counts only together with a list.
    const std::vector<Case> cases{
        {"the kept list with its date", good, when, {}, QStringList{"Worship"}, true},
        {"a kept list that is no object falls back to the rows", QByteArray("[1]"), when, rows, QStringList{"Old"}, true},
        {"empty rows give nothing", {}, when, QByteArray("[]"), std::nullopt, false},
        {"a row without a name fails them all", {}, when, QByteArray(R"([{"name":"A"},{"id":"x"}])"), std::nullopt, false},
        {"a row with a mistyped member fails them all", {}, {}, QByteArray(R"([{"name":"A","bpm":"x"}])"), std::nullopt, false},
        {"a date without a list gives nothing", {}, when, {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        InMemorySettingsStore defaults;
        // Absent values are not written, so the code under test meets a missing key and not an
        // empty entry.
        if (c.list.isValid()) defaults.setValue("orvaneSceneList", c.list);
        if (c.at.isValid()) defaults.setValue("orvaneSceneListAt", c.at);
        if (c.rows.isValid()) defaults.setValue("orvaneScenes", c.rows);
        const OrvaneListService::Restored restored = ShowStore::restoreOrvaneList(defaults);
        EXPECT_EQ(restored.list.has_value(), c.names.has_value()) << c.name;
        // Guards the dereferences below. A mismatch has already been reported by the check above
        // and must not end the loop early.
        if (restored.list && c.names) {
            QStringList names;
            for (const SharedScene& s : restored.list->scenes) names << s.name;
            EXPECT_EQ(names, *c.names) << c.name;
        }
        EXPECT_EQ(restored.at.has_value(), c.dated) << c.name;
        if (c.dated && restored.at) {
            EXPECT_EQ(restored.at->seconds, 5) << c.name;
        }
    }
}

// A kept list from whatever show was open before must not rewrite a show that never followed
// the controller; a show that did follows it at start.
TEST(OrvaneListKeeping, ARestoredListOnlyGoesIntoShowsThatMirroredBefore) {
    for (const bool mirroredBefore : {false, true}) {
        StoreHarness h;
        // Must be in the settings before open(), because the list is restored while the store
        // opens.
        h.settings.setValue("orvaneSceneList", QByteArray(R"({"scenes":[{"id":"a","name":"Worship"},{"id":"b","name":"Talk"}]})"));
        ShowFile show = ShowFile::empty();
        VazarIcene welcome;
        welcome.id = sid(1);
        // Lower case on purpose: tying the scene to "Worship" would change the name, so its
        // spelling afterwards tells whether the list was mirrored.
        welcome.name = "worship";
        show.scenes = {welcome};
        if (mirroredBefore) show.mirroredOrvaneSince = Date{1};
        putFile(h.path("show.json"), writeShow(show));
        h.open(h.path("show.json"));
        // The list itself is restored in both runs. What depends on the earlier mirroring is
        // whether it may change the show.
        ASSERT_TRUE(h.store->orvaneList()) << mirroredBefore;
        EXPECT_EQ(h.store->scene(sid(1))->name, mirroredBefore ? "Worship" : "worship");
        EXPECT_EQ(h.store->show().presets.empty(), true);
        // Opening must not set the mark on a show that never mirrored, or the next start would
        // treat it as one that follows the controller.
        EXPECT_EQ(h.store->show().mirroredOrvaneSince.has_value(), mirroredBefore);
    }
}

}  // namespace
}  // namespace lumora::test
