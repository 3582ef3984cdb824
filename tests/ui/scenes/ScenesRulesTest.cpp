/*
 * Checks the rules behind the scenes panel without building any widgets: texts, swatches, menus,
 * the changes bar, row folding, reordering, the editor's input rules and deletion with undo. Most
 * tests fill a store through the rig, call one of these functions and compare plain values; menus
 * are compared as lists of titles and run through act(). Several tests walk one store through a
 * series of states, so their steps build on one another and can't be reordered. Numbers passed to
 * scene() and preset() become ids, and an extra number names the parent.
 */
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "store/UndoRegistrar.h"
#include "ui/scenes/model/ChangesBarModel.h"
#include "ui/scenes/model/OwnSceneRows.h"
#include "ui/scenes/model/SceneDeletion.h"
#include "ui/scenes/model/SceneEditorRules.h"
#include "ui/scenes/model/SceneMenus.h"
#include "ui/scenes/model/SceneReorder.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "ui/scenes/model/SceneTexts.h"
#include "ui/scenes/model/ScenesColors.h"

using namespace lumora;
using namespace lumora::scenestest;

namespace {

SharedSceneList scenesListOf(const QStringList& names) {
    // The lineages are filled in place on the finished list, before it goes to a store.
    SharedSceneList list = SharedSceneList::fromNames(names);
    list.fillLineages();
    return list;
}

// In the flattened form a separator reads "—", and the entries of a submenu follow its title with
// "> " in front. Check marks and indentation are part of the titles themselves.
std::vector<QString> menuTitles(const std::vector<MenuEntry>& menu) { return SceneMenus::titles(menu); }


}  // namespace

TEST(ScenesTexts, QuotedNameListsJoinWithCommasAndAnAndBeforeTheLast) {
    // No names give an empty text, not a pair of empty quotes. Commas appear from three names on,
    // and there is none before the "and".
    EXPECT_EQ(SceneTexts::quotedNameList({}), "");
    EXPECT_EQ(SceneTexts::quotedNameList({"A"}), "“A”");
    EXPECT_EQ(SceneTexts::quotedNameList({"Welcome", "Worship"}), "“Welcome” and “Worship”");
    EXPECT_EQ(SceneTexts::quotedNameList({"Welcome", "Worship", "Message"}), "“Welcome”, “Worship” and “Message”");
}

TEST(ScenesTexts, DeleteQuestionsTellOwnScenesFromControllerLooks) {
    VazarIcene own = scene(1, "Welcome");
    VazarIcene look = scene(2, "Welcome");
    // The lineage key alone makes this a controller look. The name is the same as the own scene's,
    // so the wording can't depend on it.
    look.lineage = SceneLineageKey{"welcome", 0};
    const QString stays = "The scene stays in Orvane's list and follows its type's preset again. ";
    const struct {
        const VazarIcene* scene;
        int n;
        SceneTexts::DeleteQuestion expected;
    } cases[] = {
        {&own, 0, {"Delete “Welcome” and its sub-scenes?", "0 sub-scenes go with it."}},
        {&own, 1, {"Delete “Welcome” and its sub-scenes?", "1 sub-scenes go with it."}},
        {&own, 3, {"Delete “Welcome” and its sub-scenes?", "3 sub-scenes go with it."}},
        {&look, 0, {"Delete “Welcome”’s own look?", stays}},
        {&look, 1, {"Delete “Welcome”’s own look?", stays + "Its 1 sub-scene goes with it."}},
        {&look, 3, {"Delete “Welcome”’s own look?", stays + "Its 3 sub-scenes go with it."}},
    };
    for (const auto& c : cases) EXPECT_EQ(SceneTexts::deleteQuestion(*c.scene, c.n), c.expected) << c.n;
}

TEST(ScenesTexts, TheNewSceneSuggestionCountsEveryScene_OrTakesAnUnansweredCue) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Welcome"), scene(2, "Verse", 1), scene(3, "Message")});
    // Three scenes, the sub-scene among them, make the next number 4.
    EXPECT_EQ(SceneTexts::newSceneSuggestion(rig.store()), "Scene 4");
    ShowStore::Cue cue;
    cue.name = "Offering";
    rig.store().setLastCue(cue);
    EXPECT_EQ(SceneTexts::newSceneSuggestion(rig.store()), "Offering");
    // Once the cue has been matched to a scene its name is no longer needed for a new one, so the
    // numbered suggestion returns.
    cue.matched = "Welcome";
    rig.store().setLastCue(cue);
    EXPECT_EQ(SceneTexts::newSceneSuggestion(rig.store()), "Scene 4");
}

TEST(ScenesTexts, NameSheetTextsForScenesSubScenesAndPresets) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Welcome")});
    rig.setPresets({preset(1, "Warm Wash")});
    const QString ownRule = "Name it after the Orvane scene it goes with, and it'll come up on its own.";
    // Without a list from Orvane the message is the general naming rule. After the list arrives
    // below, the same call gives a message about Orvane's own names.
    EXPECT_EQ(SceneTexts::newSceneTexts(rig.store(), std::nullopt), (SceneTexts::NameTexts{"Save scene", ownRule}));
    EXPECT_EQ(SceneTexts::newSceneTexts(rig.store(), sceneID(1)),
              (SceneTexts::NameTexts{"Save sub-scene", "It goes at the end of “Welcome”. It keeps only what's "
                                                       "different from the sub-scene before it; the rest follows along."}));
    // A parent that is gone still makes a sub-scene's title.
    EXPECT_EQ(SceneTexts::newSceneTexts(rig.store(), sceneID(9)), (SceneTexts::NameTexts{"Save sub-scene", ownRule}));
    rig.store().receiveOrvaneList(scenesListOf({"Welcome", "Offering"}), Date{1000});
    EXPECT_TRUE(SceneTexts::newSceneTexts(rig.store(), std::nullopt).message.startsWith("Named for one of Orvane's"));
    // The id here is the preset to build on, and its name goes into the message. The suggestion
    // below counts presets: one exists, so it is "Preset 2".
    EXPECT_EQ(SceneTexts::newPresetTexts(rig.store(), presetID(1)).message,
              "It builds on “Warm Wash”, keeping only what's different on stage; the rest follows that preset.");
    EXPECT_EQ(SceneTexts::newPresetSuggestion(rig.store()), "Preset 2");
}

TEST(ScenesTexts, OwnRowSummariesAndTheirTooltips) {
    ScenesRig rig;
    rig.setPresets({preset(1, "Warm")});
    VazarIcene whole = scene(1, "Whole");
    whole.sceneType = SceneType::worship;
    whole.moveInBlack = false;
    VazarIcene partial = scene(2, "Partial");
    partial.presetID = presetID(1);
    // Changes are counted per fixture and attribute: two on fixture 1 and one on fixture 2 give
    // the "+3" in the summary.
    partial.owned = OwnedAttributes{{rig.fixture(1), {FixtureAttribute::intensity, FixtureAttribute::color}},
                                    {rig.fixture(2), {FixtureAttribute::intensity}}};
    VazarIcene sub = scene(3, "Verse", 1);
    sub.owned = OwnedAttributes{{rig.fixture(2), {FixtureAttribute::intensity}}};
    // These effects don't count, because ownsEffects is not set on this sub-scene. Its summary is
    // therefore just "1 change", from the one owned intensity.
    sub.look.effects.resize(2);
    VazarIcene subOwningEffects = scene(4, "Chorus", 1);
    // No attributes are owned here, but owning the effects counts as one change, which gives "1
    // change · 1 effect".
    subOwningEffects.owned.reset();
    subOwningEffects.ownsEffects = true;
    subOwningEffects.look.effects.resize(1);
    whole.look.effects.resize(2);
    whole.links = {"Amazing Grace", "Be Thou My Vision"};
    // Partial was set up second but is stored last, so it is scenes[3] in the checks below.
    rig.setScenes({whole, sub, subOwningEffects, partial});
    rig.store().changeShow([&](ShowFile& show) {
        show.presets[0].types = {SceneType::worship};
        MidiTrigger t;
        t.id = QUuid::createUuid();
        // Channel 0 in the message is shown as "ch 1", while the controller number 20 is shown
        // unchanged.
        t.message = MidiMessage{MidiMessage::Kind::controlChange, 0, 20};
        t.action = MidiTrigger::Action{MidiTrigger::Action::Scene{sceneID(4)}};
        show.midiTriggers.push_back(t);
    });
    ShowStore& s = rig.store();
    // The reference points into the store's show, so it is taken after the last change to the
    // show.
    const VazarIcene& w = s.show().scenes[0];
    // A scene at the top level leads with its fade. The sub-scene summaries below have no fade and
    // start with the change count.
    EXPECT_EQ(SceneTexts::ownRowSummary(s, w, false), "2.0s · 2 effects");
    EXPECT_EQ(SceneTexts::ownRowSummary(s, w, true), "Up next · 2.0s · 2 effects");
    // Whole names no preset. Warm is mentioned because it is the preset for worship, the scene's
    // type. Each further line of the tooltip needs its own cause: the aliases, and moveInBlack
    // being off.
    EXPECT_EQ(SceneTexts::ownRowHelp(s, w),
              "Keeps a complete look of its own, so the “Warm” preset doesn't change it\n"
              "Answers Orvane's “Amazing Grace”, “Be Thou My Vision”\n"
              "Lights coming up from dark move as they rise (no move in black)");
    EXPECT_EQ(SceneTexts::ownRowSummary(s, s.show().scenes[1], false), "1 change");  // its effects are not its own
    EXPECT_EQ(SceneTexts::ownRowSummary(s, s.show().scenes[2], false), "1 change · 1 effect · MIDI CC 20 · ch 1");
    EXPECT_EQ(SceneTexts::ownRowSummary(s, s.show().scenes[3], false), "2.0s · Warm +3");
    EXPECT_EQ(SceneTexts::ownRowHelp(s, s.show().scenes[3]), "Builds on the “Warm” preset, with 3 change(s) of its own");
    EXPECT_EQ(SceneTexts::rowSymbol(s.show().scenes[1], SceneTexts::rowType(s, s.show().scenes[1])), "lightbulb");
    // The sub-scene is given no type here and takes the colour of its group's worship type.
    // Partial has no type either, and its preset being meant for worship doesn't give it one, so
    // it stays cyan.
    EXPECT_EQ(ScenesColor::forType(SceneTexts::rowType(s, s.show().scenes[1])), QColor(0xF5, 0x9E, 0x0B));
    EXPECT_EQ(ScenesColor::forType(SceneTexts::rowType(s, s.show().scenes[3])), ScenesColor::cyan());
}

TEST(ScenesSwatch, TakesTheFirstFourLitFixturesByNumber_TheSameOnEveryRun) {
    // Ids sort the other way round from the fixture numbers, so the map's own order would differ.
    std::vector<PatchedFixture> rig;
    LookState look;
    const RGB colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (int n = 1; n <= 6; ++n) {
        PatchedFixture f;
        // Fixture 1 gets 99 and fixture 6 gets 94, so walking the look by id would begin with
        // fixture 6.
        f.id = QUuid(uint(100 - n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        f.number = n;
        rig.push_back(f);
        look.states[f.id] = glow(n == 2 ? 0.05 : 0.8, colours[n - 1]);  // 0.05 itself is dark
    }
    const std::vector<QColor> swatch = lookSwatch(look, rig);
    ASSERT_EQ(swatch.size(), 4u);
    // Fixture 2 is too dark to count, so the four places go to fixtures 1, 3, 4 and 5, and fixture
    // 6 is left over. The colours come out at full strength although the level is 0.8: the swatch
    // shows hue, not brightness.
    EXPECT_EQ(swatch[0], QColor(255, 0, 0));
    EXPECT_EQ(swatch[1], QColor(0, 0, 255));
    EXPECT_EQ(swatch[2], QColor(255, 255, 0));
    EXPECT_EQ(swatch[3], QColor(0, 255, 255));
    // A look with nothing lit still gives one colour, a dark one, so the swatch is never empty
    // here.
    EXPECT_EQ(lookSwatch(LookState{}, rig), std::vector<QColor>{QColor(0x1F, 0x2B, 0x36)});
}

TEST(ScenesSwatch, ARestedLookReadsAsTheLookTheStoreFillsWithTheRigAtRest) {
    // Fixtures 1 and 4 rest lit (a home that keeps their level), one state is of a fixture no
    // longer patched, and the ids sort against the numbers: every branch of the walk.
    ScenesRig rig;
    // The home is set through changeShow because the store fills looks from its own show. Without
    // these homes there would be nothing at rest to show.
    rig.store().changeShow([](ShowFile& show) {
        for (PatchedFixture& f : show.fixtures)
            if (f.number == 1 || f.number == 4) f.home = FixtureHome{glow(0.6, {0, 1, 0}), {FixtureAttribute::intensity, FixtureAttribute::color}};
    });
    const std::vector<PatchedFixture>& fixtures = rig.store().show().fixtures;
    ASSERT_GE(fixtures.size(), 4u);
    const QUuid gone = QUuid(0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The first look stays empty, so its swatch comes from the resting fixtures alone.
    std::vector<LookState> looks(5);
    looks[1].states[rig.fixture(2)] = glow(0.9, {1, 0, 0});
    looks[2].states[rig.fixture(1)] = glow(0, {0, 0, 1});  // held dark: its rest does not show
    looks[2].states[rig.fixture(3)] = glow(0.7, {0, 0, 1});
    looks[3].states[gone] = glow(1, {1, 1, 1});
    // A null id is treated like the unpatched one: a state without a fixture adds no colour,
    // though it is fully lit.
    looks[3].states[QUuid()] = glow(1, {1, 0, 1});
    // Every fixture has a state of its own in this look, so no rest is used at all.
    for (const PatchedFixture& f : fixtures) looks[4].states[f.id] = glow(0.3 + 0.1 * f.number, {0.1 * f.number, 0.5, 1});
    // The walking order is worked out once from the fixtures and reused for all looks. It has to
    // be built again when the patch changes.
    const SwatchRig order = swatchRig(fixtures);
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_EQ(restedLookSwatch(looks[i], order), lookSwatch(rig.store().rigLook(looks[i]), fixtures)) << "look " << i;
    // The loop compares two computations and would pass if both were wrong in the same way, so one
    // result is also checked against a known count.
    EXPECT_EQ(restedLookSwatch(looks[1], order).size(), 3u);  // fixture 2 lit, 1 and 4 at rest
}

TEST(ScenesMenus, PresetSubmenuMarksThePickAndIndentsFourSpacesPerDepth) {
    ScenesRig rig;
    LightPreset base = preset(1, "Base");
    base.types = {SceneType::worship};
    // Each preset builds on the one before, giving depths 0, 1 and 2.
    rig.setPresets({base, preset(2, "Warm", 1), preset(3, "Warmer", 2)});
    VazarIcene untyped = scene(1, "Untyped");
    VazarIcene worship = scene(2, "Worship");
    worship.sceneType = SceneType::worship;
    VazarIcene speaking = scene(3, "Speaking");
    speaking.sceneType = SceneType::speaking;
    speaking.presetID = presetID(2);
    rig.setScenes({untyped, worship, speaking});
    const auto& s = rig.store().show().scenes;
    // The words in brackets differ by cause: "no type" when the scene has none, the preset's name
    // when one serves the type, and "none" when the type has no preset.
    EXPECT_EQ(menuTitles(SceneMenus::presetSubmenu(rig.store(), s[0])),
              (std::vector<QString>{"✓ By Type (no type)", "—", "Base", "    Warm", "        Warmer"}));
    EXPECT_EQ(menuTitles(SceneMenus::presetSubmenu(rig.store(), s[1])).front(), "✓ By Type (Base)");
    // The mark comes before the indentation: "✓ " and then four spaces for depth 1.
    EXPECT_EQ(menuTitles(SceneMenus::presetSubmenu(rig.store(), s[2])),
              (std::vector<QString>{"By Type (none)", "—", "Base", "✓     Warm", "        Warmer"}));
    // Choosing an entry pins the scene through the store.
    SceneMenus::find(SceneMenus::presetSubmenu(rig.store(), s[0]), "        Warmer")->act();
    EXPECT_EQ(rig.store().scene(sceneID(1))->presetID, presetID(3));
}

TEST(ScenesMenus, MoveUpAndDownOnlyWithAControllerListAndNeverPastTheGroupsEnds) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Worship"), scene(2, "Verse", 1), scene(3, "Chorus", 1), scene(4, "Bridge", 1),
                   scene(5, "Message"), scene(6, "Alone", 5)});
    // Keeps just the move entries of the grouping items, so the comparison doesn't depend on the
    // others.
    const auto items = [&](int n) {
        std::vector<QString> titles;
        for (const MenuEntry& e : SceneMenus::groupingItems(rig.store(), *rig.store().scene(sceneID(n)), {}))
            if (e.title == "Move Up" || e.title == "Move Down") titles.push_back(e.title);
        return titles;
    };
    // Before a controller list has arrived no scene gets the move entries, whatever its place in
    // the group.
    for (int n : {2, 3, 4, 6}) EXPECT_TRUE(items(n).empty()) << n;
    rig.store().receiveOrvaneList(scenesListOf({"Countdown"}), Date{1000});
    // Scene 2 is first in its group and can only go down, scene 4 is last and can only go up.
    // Scene 6 is alone in its group and gets neither.
    EXPECT_EQ(items(2), std::vector<QString>{"Move Down"});
    EXPECT_EQ(items(3), (std::vector<QString>{"Move Up", "Move Down"}));
    EXPECT_EQ(items(4), std::vector<QString>{"Move Up"});
    EXPECT_TRUE(items(6).empty());
    const auto group = SceneMenus::groupingItems(rig.store(), *rig.store().scene(sceneID(6)), {});
    EXPECT_EQ(group.back().title, "Move Out of “Message”");
}

TEST(ScenesMenus, TheSceneMenuOfAPlainSceneAndOfAControllerLook) {
    ScenesRig rig;
    VazarIcene look = scene(2, "Welcome");
    // A lineage key turns this scene into a controller look, which changes the end of its menu and
    // takes away the grouping under another scene.
    look.lineage = SceneLineageKey{"welcome", 0};
    rig.setScenes({scene(1, "Message"), look});
    EXPECT_EQ(menuTitles(SceneMenus::sceneMenu(rig.store(), rig.store().show().scenes[0], {})),
              (std::vector<QString>{"Go", "Go Instantly", "Save Changes Here", "—",
                                    "New Sub-scene from What's On Stage…", "Make Sub-scene Of", "> Welcome", "—", "—",
                                    "Learn MIDI Trigger", "—", "Edit…", "Duplicate", "—", "Delete"}));
    const auto orvane = menuTitles(SceneMenus::sceneMenu(rig.store(), rig.store().show().scenes[1], {}));
    // Compares just the last three entries: Duplicate is missing between Edit and Delete, and the
    // delete entry speaks of the look instead of the scene.
    EXPECT_EQ(std::vector<QString>(orvane.end() - 3, orvane.end()),
              (std::vector<QString>{"Edit…", "—", "Delete Its Own Look…"}));
    EXPECT_FALSE(std::ranges::count(orvane, "Make Sub-scene Of"));
}

TEST(ScenesMenus, TheSubSceneSuggestionNamesTheGroupAndCountsItsSubScenes) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Worship"), scene(2, "Verse", 1), scene(3, "Chorus", 1), scene(4, "Orphan", 9)});
    // Two sub-scenes exist, so the next is number 3. Asking from one of the sub-scenes gives the
    // same answer, since the group is what counts.
    EXPECT_EQ(SceneMenus::subSceneSuggestion(rig.store(), *rig.store().scene(sceneID(1))), "Worship 3");
    EXPECT_EQ(SceneMenus::subSceneSuggestion(rig.store(), *rig.store().scene(sceneID(3))), "Worship 3");
    // The parent, number 9, is not in the show, so the scene lends its own name. The number is
    // still one above the single scene that has this parent.
    EXPECT_EQ(SceneMenus::subSceneSuggestion(rig.store(), *rig.store().scene(sceneID(4))), "Orphan 2");
}

TEST(ScenesChangesBar, ModesTitlesAndTooltipsFollowTheStore) {
    ScenesRig rig;
    ShowStore& s = rig.store();
    std::vector<std::pair<QString, std::optional<QUuid>>> asked;
    // Stands in for both naming callbacks and notes the suggested name and the parent. A model
    // only asks for a name; it saves nothing itself when these entries are chosen.
    const auto record = [&](const QString& n, const std::optional<QUuid>& p) { asked.emplace_back(n, p); };
    // A model is a snapshot of the store, so it is built again after each change of state below.
    ChangesBarModel unsaved = ChangesBarModel::build(s, record, record);
    EXPECT_EQ(unsaved.mode, ChangesBarModel::Mode::unsaved);
    EXPECT_EQ(unsaved.saveLabel, "Save as Scene…");
    EXPECT_EQ(menuTitles(unsaved.menu), (std::vector<QString>{"Save as New Scene…", "—", "Save as New Preset…"}));
    unsaved.save();
    // No parent is passed, so the new scene would stand at the top level.
    EXPECT_EQ(asked.back(), std::make_pair(QString("Scene 1"), std::optional<QUuid>()));

    rig.setPresets({preset(1, "Worship")});
    rig.setScenes({scene(1, "Welcome"), scene(2, "Verse", 1), scene(3, "Chorus", 1)});
    s.takeScene(sceneID(3), 0);
    ChangesBarModel sub = ChangesBarModel::build(s, record, record);
    EXPECT_EQ(sub.mode, ChangesBarModel::Mode::scene);
    EXPECT_EQ(sub.title, "Changed since recalled");
    EXPECT_EQ(sub.saveLabel, "Save to “Chorus”");
    EXPECT_TRUE(sub.saveTooltip.startsWith("Keeps what you changed in this sub-scene"));
    // Chorus, the scene the plain save goes to, is left out of the "Save Changes Into" list. Verse
    // is indented under its group.
    EXPECT_EQ(menuTitles(sub.menu), (std::vector<QString>{"Save as New Scene…", "Save as Sub-scene of “Welcome”",
                                                          "Save Changes Into", "> Welcome", ">     Verse", "—",
                                                          "Save as New Preset…", "Save Changes Into Preset", "> Worship"}));
    SceneMenus::find(sub.menu, "Save as Sub-scene of “Welcome”")->act();
    // Welcome has two sub-scenes, so the suggestion is number 3. The parent is the group, not the
    // sub-scene that was live.
    EXPECT_EQ(asked.back(), std::make_pair(QString("Welcome 3"), std::optional<QUuid>(sceneID(1))));

    s.enterBlind();
    EXPECT_EQ(ChangesBarModel::build(s, record, record).title, "Blind changes");
    s.discardBlind();

    // Applying a preset switches the bar from scene to preset mode, even though scenes exist and
    // one was taken before.
    s.applyPreset(presetID(1), 0);
    ChangesBarModel onPreset = ChangesBarModel::build(s, record, record);
    EXPECT_EQ(onPreset.mode, ChangesBarModel::Mode::preset);
    EXPECT_EQ(onPreset.saveLabel, "Save to “Worship” Preset");
    EXPECT_EQ(onPreset.discardTooltip, "Back to the preset as saved");
    SceneMenus::find(onPreset.menu, "Save as New Preset Based on “Worship”")->act();
    EXPECT_EQ(asked.back(), std::make_pair(QString("Worship 2"), std::optional<QUuid>(presetID(1))));
    // Worship is the only preset and already the target of the plain save, so no other is left to
    // save into and the entry is absent.
    EXPECT_FALSE(SceneMenus::find(onPreset.menu, "Save Changes Into Preset"));
}

TEST(ScenesChangesBar, ShownForChangesSinceARecallOrInBlind) {
    ScenesRig rig;
    ShowStore& s = rig.store();
    EXPECT_FALSE(ChangesBarModel::shown(s)) << "a dark stage";
    s.setSelectionIntensity(std::set<QUuid>{rig.fixture(1)}, 0.8);
    EXPECT_FALSE(ChangesBarModel::shown(s)) << "lit, with no scene to have recalled";
    rig.setPresets({preset(1, "Warm")});
    // Having a preset is not enough: one must have been applied for the stage to count as changed
    // since then.
    EXPECT_FALSE(ChangesBarModel::shown(s)) << "a preset that was never recalled";
    s.applyPreset(presetID(1), 0);
    s.setSelectionIntensity(std::set<QUuid>{rig.fixture(2)}, 0.3);
    EXPECT_TRUE(ChangesBarModel::shown(s)) << "changed since the preset";
    // With the preset gone there is nothing left to have recalled, so the bar hides although the
    // stage is still changed.
    s.changeShow([](ShowFile& show) { show.presets.clear(); });
    EXPECT_FALSE(ChangesBarModel::shown(s)) << "its preset deleted, no scene";
    // Blind changes count on their own, without any scene or preset in the show.
    s.enterBlind();
    s.setSelectionIntensity(std::set<QUuid>{rig.fixture(3)}, 0.3);
    EXPECT_TRUE(ChangesBarModel::shown(s)) << "Blind changes";
    s.discardBlind();
    rig.setScenes({scene(1, "Welcome")});
    // The stage has stayed changed since fixture 2 was set, and discarding Blind left that alone.
    // The first scene in the show is enough to bring the bar back, without being taken.
    EXPECT_TRUE(ChangesBarModel::shown(s)) << "the show has a scene";
}

TEST(ScenesRows, AnOpenGroupCannotFoldAndFoldingHidesOnlyTheSubScenes) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Worship"), scene(2, "Verse", 1), scene(3, "Message"), scene(4, "Close", 3)});
    const QString worship = uuidText(sceneID(1));
    // The arguments are the row's group, the group that is live if any, and the folded groups.
    // Being live wins over being folded; otherwise the folded set decides.
    EXPECT_TRUE(ownRowExpanded(worship, worship, {worship}));
    EXPECT_FALSE(ownRowExpanded(worship, std::nullopt, {worship}));
    EXPECT_TRUE(ownRowExpanded(worship, uuidText(sceneID(3)), {}));

    OwnSceneRows rows(rig.store());
    const auto names = [&](const std::set<QString>& folded) {
        QStringList out;
        for (const OwnSceneRowModel& r : rows.build(folded)) out << r.name;
        return out;
    };
    // Nothing is live yet, so the fold applies. It hides Verse alone and leaves Close, whose group
    // is not folded.
    EXPECT_EQ(names({worship}), (QStringList{"Worship", "Message", "Close"}));
    rig.store().takeScene(sceneID(2), 0);
    EXPECT_EQ(names({worship}), (QStringList{"Worship", "Verse", "Message", "Close"}));
    const std::vector<OwnSceneRowModel> live = rows.build({worship});
    // A toggle would have no effect on a group held open by its live sub-scene, so none is
    // offered. Message isn't live and keeps its own.
    EXPECT_FALSE(live[0].showsToggle);  // its sub-scene is up
    EXPECT_TRUE(live[0].groupIsLive);
    EXPECT_TRUE(live[1].isLive);
    EXPECT_TRUE(live[2].showsToggle);
    EXPECT_TRUE(live[0].litBelow);
    EXPECT_FALSE(live[1].litBelow);
    // Numbers show place: the first sub-scene of the first group.
    EXPECT_EQ(live[1].number, "1.1");
}

TEST(ScenesRows, LooksAreWorkedOutAgainOnlyForScenesThatChanged) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Welcome"), scene(2, "Verse", 1), scene(3, "Message")});
    // The same object is used throughout because it remembers the swatches between builds. The
    // counter runs on and is not reset by a build.
    OwnSceneRows rows(rig.store());
    rows.build({});
    EXPECT_EQ(rows.swatchesWorkedOut(), 3);
    rows.build({});
    rig.store().takeScene(sceneID(3), 0);  // the live scene moves; no look changes
    rows.build({});
    EXPECT_EQ(rows.swatchesWorkedOut(), 3);
    rig.store().changeShow([&](ShowFile& show) { show.scenes[0].look.states[rig.fixture(2)] = glow(1, {1, 0, 0}); });
    const std::vector<OwnSceneRowModel> built = rows.build({});
    // The scene and the sub-scene building on it, and nothing else.
    EXPECT_EQ(rows.swatchesWorkedOut(), 5);
    EXPECT_EQ(built[0].swatch.size(), 2u);
}

TEST(ScenesReorder, DragsAmongVisibleRowsMoveAmongAllScenes) {
    const std::vector<QString> all{"a", "a1", "a2", "b", "c", "d"};
    const std::vector<QString> rows{"a", "b", "c", "d"};  // a's sub-scenes folded away
    const struct {
        std::set<int> sources;
        int destination;
        std::optional<SceneMove> expected;
    } cases[] = {
        {{3}, 1, SceneMove{{5}, 3}},    // d goes before b, behind a's hidden sub-scenes
        {{0}, 4, SceneMove{{0}, 6}},    // below the last row: the end
        {{1, 2}, 0, SceneMove{{3, 4}, 0}},
        {{9}, 0, std::nullopt},         // a position outside the rows moves nothing
    };
    for (const auto& c : cases) EXPECT_EQ(sceneMoveForRows(all, rows, c.sources, c.destination), c.expected);
    // The row at the destination is not among the scenes, so it has no place to insert before, and
    // the move goes to the end.
    EXPECT_EQ(sceneMoveForRows(all, {"a", "gone"}, {0}, 1), (SceneMove{{0}, 6}));
}

TEST(ScenesEditorRules, BlankNamesAreRefusedWhateverTheirWhiteSpace) {
    for (const QString& blank : {QString(""), QString("   "), QString("\n\t"), QString::fromUtf8("\u2028\u3000\u00A0")})
        EXPECT_THROW(SceneEditorRules::checkedName(blank), SceneNameRefused) << blank.toStdString();
    // A valid name comes back trimmed, including white space outside ASCII. Callers should keep
    // the returned text, not the typed one.
    EXPECT_EQ(SceneEditorRules::checkedName(QString::fromUtf8("\u3000Welcome\n")), "Welcome");
}

TEST(ScenesEditorRules, AliasesTheStoreWouldMatchAsOneAreAddedOnce) {
    std::vector<QString> links;
    const struct {
        QString typed;
        // A match ignores case and outer white space, and the first accepted spelling is kept. The
        // scene's own name is passed in lower case and is refused as an alias too.
        bool added;
    } steps[] = {{"  Welcome\t", true}, {"Welcome", false}, {"welcome", false}, {" WELCOME ", false},
                 {"Offering", true},    {"   ", false},     {"Worship", false}};  // the scene's own name
    for (const auto& step : steps)
        EXPECT_EQ(SceneEditorRules::addAlias(links, "worship", step.typed), step.added) << step.typed.toStdString();
    EXPECT_EQ(links, (std::vector<QString>{"Welcome", "Offering"}));
    // The second copy is added by hand, since addAlias would refuse it. Removal takes out every
    // copy, not just the first.
    links.push_back("Offering");
    SceneEditorRules::removeAlias(links, "Offering");
    EXPECT_EQ(links, std::vector<QString>{"Welcome"});
}

TEST(ScenesEditorRules, HazeTempoAndFadeChoices) {
    using namespace SceneEditorRules;
    // Choice 0 leaves haze unset, 1 turns it off and 2 sets a level. Picking 2 keeps a level
    // already there and otherwise starts at 0.4, so going through "off" loses the earlier level.
    EXPECT_EQ(chooseHaze(std::nullopt, 2), SceneHaze::at(0.4));
    EXPECT_EQ(chooseHaze(SceneHaze::at(0.7), 2), SceneHaze::at(0.7));
    EXPECT_EQ(chooseHaze(SceneHaze::at(0.7), 1), SceneHaze::off());
    EXPECT_EQ(chooseHaze(SceneHaze::off(), 2), SceneHaze::at(0.4));
    EXPECT_EQ(chooseHaze(SceneHaze::at(0.7), 0), std::nullopt);
    EXPECT_EQ(hazeChoice(SceneHaze::off()), 1);
    EXPECT_EQ(hazePercent(0.4), "40%");
    // 40.5 percent rounds up to 41.
    EXPECT_EQ(hazePercent(0.005 + 0.4), "41%");
    // A level that is set can't go below 0.05; turning haze off is a choice of its own.
    EXPECT_EQ(clampedHazeLevel(0.01), 0.05);
    // Switching the tempo on starts at 120 unless a value is already there, and switching it off
    // clears the value.
    EXPECT_EQ(toggledTempo(std::nullopt, true), 120);
    EXPECT_EQ(toggledTempo(90, true), 90);
    EXPECT_EQ(toggledTempo(90, false), std::nullopt);
    // The tempo text drops the fraction instead of rounding: 120.9 stays 120.
    EXPECT_EQ(tempoText(120.9), "120 BPM");
    EXPECT_EQ(fadeText(2.5), "2.5 s");
    // The fade is capped at 30 and goes in steps of a half: 2.3 is nearer to 2.5 than to 2.
    EXPECT_EQ(steppedFade(31), 30);
    EXPECT_EQ(steppedFade(2.3), 2.5);
}

TEST(ScenesEditorRules, ThePresetPickerFollowsTheTypeAndIndentsTwoSpaces) {
    ScenesRig rig;
    LightPreset warm = preset(1, "Warm");
    warm.types = {SceneType::worship};
    rig.setPresets({warm, preset(2, "Warmer", 1)});
    using SceneEditorRules::PresetPick;
    EXPECT_EQ(SceneEditorRules::presetPicks(rig.store(), std::nullopt),
              (std::vector<PresetPick>{{"By type (none)", std::nullopt}, {"Warm", presetID(1)}, {"  Warmer", presetID(2)}}));
    EXPECT_EQ(SceneEditorRules::presetPicks(rig.store(), SceneType::worship).front().title, "By type (Warm)");
}

TEST(ScenesDeletion, UndoBringsBackTheScenesTheirPlacesTriggersAndTheLiveScene) {
    ScenesRig rig;
    ShowStore& s = rig.store();
    rig.setScenes({scene(1, "Welcome"), scene(2, "Worship"), scene(3, "Verse", 2), scene(4, "Chorus", 2),
                   scene(5, "Message")});
    const auto trigger = [](int scene, int note) {
        MidiTrigger t;
        t.id = QUuid::createUuid();
        t.message = MidiMessage{MidiMessage::Kind::note, 0, note};
        t.action = MidiTrigger::Action{MidiTrigger::Action::Scene{sceneID(scene)}};
        return t;
    };
    // The triggers are out of scene order on purpose: the two that go with the group stand after
    // the one that stays, and undo must restore this exact order.
    s.changeShow([&](ShowFile& show) { show.midiTriggers = {trigger(1, 60), trigger(4, 61), trigger(2, 62)}; });
    // The live scene is inside the group that gets deleted, so undo also has to make it active
    // again.
    s.takeScene(sceneID(4), 0);
    // A copy, not a reference, since the store's show changes with the deletion. It is taken after
    // the triggers and the live scene are set, to be what undo must bring back.
    const ShowFile before = s.show();
    auto undo = std::make_shared<UndoRegistrar>();

    deleteSceneWithUndo(s, sceneID(2), undo);
    EXPECT_EQ(rig.names(), (QStringList{"Welcome", "Message"}));
    // Scene 2 takes its sub-scenes 3 and 4 along, and with them the triggers for 4 and 2. The one
    // for scene 1 remains.
    EXPECT_EQ(s.show().midiTriggers.size(), 1u);
    EXPECT_EQ(undo->undoName(), "Delete “Worship”");

    undo->undo();
    EXPECT_EQ(s.show().scenes, before.scenes);
    EXPECT_EQ(s.show().midiTriggers, before.midiTriggers);
    EXPECT_EQ(s.show().activeSceneID, sceneID(4));

    // Redo deletes the whole group again, and the undo after it must still restore everything, so
    // the step has to survive more than one round.
    undo->redo();
    EXPECT_EQ(rig.names(), (QStringList{"Welcome", "Message"}));
    undo->undo();
    EXPECT_EQ(s.show().scenes, before.scenes);
    deleteSceneWithUndo(s, sceneID(42), undo);  // no such scene: nothing happens
    EXPECT_EQ(s.show().scenes, before.scenes);
}
