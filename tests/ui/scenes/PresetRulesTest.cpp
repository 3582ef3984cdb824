/*
 * Checks the rules behind the scene and preset views without building a widget. Each test that
 * needs a show sets up its own rig, fills it with presets and scenes, and compares the rows, menus
 * and texts worked out from the store. Edits are made on a copy of a preset and reach the store
 * through PresetRules::save, which also settles which scenes build on it and which preset holds a
 * type. The copies texts depend on the time, locale and zone passed in, so they read the same on
 * any machine and day.
 */
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "ui/scenes/model/CopiesTexts.h"
#include "ui/scenes/model/PresetIndent.h"
#include "ui/scenes/model/PresetRules.h"
#include "ui/scenes/model/SceneEditorRules.h"
#include "ui/scenes/model/SceneMenus.h"

using namespace lumora;
using namespace lumora::scenestest;

namespace {

// Goes through Unix seconds in UTC, so the result does not shift with the machine's time zone.
// Months and days count from 1.
Date utcDate(int y, int m, int d, int h, int min = 0, int s = 0) {
    return Date::fromUnix(double(QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc()).toSecsSinceEpoch()));
}

}  // namespace

TEST(PresetRules, DepthIndentsComeFromOneHelperForEachPlace) {
    // A menu indents four spaces a level and the scene picker two, so depth 2 gives eight and
    // four. The list of presets to build on stays flat at any depth.
    const struct {
        int depth;
        PresetIndentPlace place;
        QString title;
    } cases[] = {
        {0, PresetIndentPlace::menu, "Warm"},         {1, PresetIndentPlace::menu, "    Warm"},
        {2, PresetIndentPlace::menu, "        Warm"}, {1, PresetIndentPlace::scenePicker, "  Warm"},
        {2, PresetIndentPlace::scenePicker, "    Warm"}, {3, PresetIndentPlace::buildsOn, "Warm"},
    };
    for (const auto& c : cases) EXPECT_EQ(indentedPresetName("Warm", c.depth, c.place), c.title) << c.depth;
    // The scene menu's preset submenu and the scene editor's picker use it.
    ScenesRig rig;
    rig.setPresets({preset(1, "Base"), preset(2, "Warm", 1)});
    rig.setScenes({scene(1, "Welcome")});
    // "Warm" builds on "Base", so it comes last at depth 1: the same preset has four spaces in the
    // menu and two in the picker.
    EXPECT_EQ(SceneMenus::presetSubmenu(rig.store(), *rig.store().scene(sceneID(1))).back().title, "    Warm");
    EXPECT_EQ(SceneEditorRules::presetPicks(rig.store(), std::nullopt).back().title, "  Warm");
}

TEST(PresetRules, SuggestedNamesCountThePresetsBuiltOnIt) {
    ScenesRig rig;
    // The last argument is the number of the preset it builds on, so three presets build on
    // "Worship" and none on "Worship 2" or "A".
    rig.setPresets({preset(1, "Worship"), preset(2, "Worship 2"), preset(3, "A", 1), preset(4, "B", 1), preset(5, "C", 1)});
    // The number is the count of presets built on it plus 2: 3 + 2 = 5 here, and 0 + 2 = 2 for
    // "A". A number already in the name is left as part of it, hence "Worship 2 2".
    EXPECT_EQ(PresetRules::suggestedName(rig.store(), *rig.store().preset(presetID(1))), "Worship 5");
    EXPECT_EQ(PresetRules::suggestedName(rig.store(), *rig.store().preset(presetID(2))), "Worship 2 2");
    EXPECT_EQ(PresetRules::suggestedName(rig.store(), *rig.store().preset(presetID(3))), "A 2");
}

TEST(PresetRules, BlankNamesAreAnyWhiteSpaceOrLineBreak) {
    const struct {
        QString name;
        bool blank;
    } cases[] = {
        {"", true},
        {" \t ", true},
        {"\n", true},
        {"\r\n", true},
        {QString(QChar(0x2028)), true},            // line separator
        {QString(QChar(0x00A0)) + " ", true},      // no-break space
        {QString(QChar(0x3000)), true},            // ideographic space
        {QString(QChar(0x200B)), true},            // zero width space
        {" Warm ", false},
        {"\nWarm", false},
    };
    // The zero width space is the case to watch: Unicode does not class it as white space, so
    // QString::trimmed() alone would leave it and the name would pass as filled.
    for (const auto& c : cases) EXPECT_EQ(PresetRules::nameIsBlank(c.name), c.blank) << c.name.toStdString();
    // Nothing blank reaches the store, even past the disabled button.
    ScenesRig rig;
    rig.setPresets({preset(1, "Warm")});
    LightPreset edited = *rig.store().preset(presetID(1));
    edited.name = "\n";
    // The blank name is dropped and the stored one stays.
    PresetRules::save(rig.store(), edited, {}, true);
    EXPECT_EQ(rig.store().preset(presetID(1))->name, "Warm");
    edited.name = " Cool ";
    PresetRules::save(rig.store(), edited, {}, true);
    EXPECT_EQ(rig.store().preset(presetID(1))->name, " Cool ");
}

TEST(PresetRules, RowFactsAndTheGuideLine) {
    LightPreset p = preset(1, "Warm");
    p.types = {SceneType::speaking, SceneType::worship};
    // The second argument is how many scenes use the preset. Zero adds no fact, so just the two
    // types are listed.
    EXPECT_EQ(PresetRules::facts(p, 0),
              (std::vector<PresetFact>{{"person.wave.2.fill", "Speaking", {}}, {"music.note", "Worship", {}}}));
    p.types.clear();
    const QString usedTip = "Scenes building on it — picked for them, or by their type";
    EXPECT_EQ(PresetRules::facts(p, 1), (std::vector<PresetFact>{{{}, "1 scene", usedTip}}));
    EXPECT_EQ(PresetRules::facts(p, 2), (std::vector<PresetFact>{{{}, "2 scenes", usedTip}}));
    // A change count only for a preset that builds on one and records what it changes.
    p.owned = OwnedAttributes{};
    // The record of changes is there, but without a preset to build on there is nothing to count
    // them against.
    EXPECT_TRUE(PresetRules::facts(p, 0).empty());
    p.parentID = presetID(2);
    const QString changeTip = "What it changes from the preset it builds on. Everything else follows that one.";
    EXPECT_EQ(PresetRules::facts(p, 0), (std::vector<PresetFact>{{{}, "no changes", changeTip}}));
    // Effects are flagged outside the owned record, yet they add to the same count: 0 recorded
    // plus 1 gives "1 change".
    p.ownsEffects = true;
    EXPECT_EQ(PresetRules::facts(p, 0).back().text, "1 change");
    // Without the record the count is unknown, not zero, so no fact is shown even though the
    // parent and the effects flag are still set.
    p.owned.reset();
    EXPECT_TRUE(PresetRules::facts(p, 0).empty());
    // A top-level row has no guide line. Below that the inset starts at 6 and grows by 12 a level:
    // 6 + 2 × 12 = 30 at depth 3.
    EXPECT_EQ(PresetRules::guideInset(0), std::nullopt);
    EXPECT_EQ(PresetRules::guideInset(1), 6);
    EXPECT_EQ(PresetRules::guideInset(3), 30);
}

TEST(PresetRules, ActiveOnlyWhileNoSceneIsShownOverIt) {
    ScenesRig rig;
    // "Loop" and "Back" build on each other. Such a ring has no top, yet both must still get a row
    // and the walk must end, which the count of four rows checks.
    rig.setPresets({preset(1, "Warm"), preset(2, "Cool", 1), preset(3, "Loop", 4), preset(4, "Back", 3)});
    rig.setScenes({scene(1, "Welcome")});
    ShowStore& store = rig.store();
    store.applyPreset(presetID(2), 0);
    std::vector<PresetRowModel> rows = PresetRules::rows(store);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].depth, 1);
    EXPECT_TRUE(rows[1].active);
    EXPECT_FALSE(rows[0].active);
    // With a scene on stage no preset row is marked, not even the one applied just before.
    store.takeScene(sceneID(1), 0);
    for (const PresetRowModel& r : PresetRules::rows(store)) EXPECT_FALSE(r.active) << r.name.toStdString();
}

TEST(PresetRules, TheMenuFollowsBlindAndOffersTheBackdropOnlyWhenOneQualifies) {
    ScenesRig rig;
    rig.setPresets({preset(1, "Worship")});
    ShowStore& store = rig.store();
    PresetListActions actions;
    std::optional<std::pair<QString, std::optional<QUuid>>> asked;
    std::optional<LightPreset> deleting;
    // The callbacks only note what was asked. The store's preset count below then shows that the
    // menu entries create and delete nothing by themselves.
    actions.newPreset = [&](const QString& n, const std::optional<QUuid>& p) { asked = {n, p}; };
    actions.askDelete = [&](const LightPreset& p) { deleting = p; };
    std::vector<MenuEntry> menu = PresetRules::presetMenu(store, *store.preset(presetID(1)), actions);
    EXPECT_EQ(SceneMenus::titles(menu),
              (std::vector<QString>{"Go", "Go Instantly", "Save Changes Here", "—", "New Preset Based on This",
                                    "Save What's On Stage as a Preset Based on This…", "—", "Edit…", "—", "Delete"}));
    SceneMenus::find(menu, "Save What's On Stage as a Preset Based on This…")->act();
    // Nothing builds on "Worship" yet, so the suggested name ends in 2; the id passed along is the
    // preset the new one will build on.
    EXPECT_EQ(asked, (std::pair<QString, std::optional<QUuid>>{"Worship 2", presetID(1)}));
    EXPECT_EQ(store.show().presets.size(), 1u);  // only the naming step makes one
    SceneMenus::find(menu, "Delete")->act();
    EXPECT_TRUE(deleting);
    EXPECT_EQ(store.show().presets.size(), 1u);

    // A backdrop placed on an output never qualifies; a plain colour does.
    Backdrop onOutput;
    onOutput.canvas = "output:1";
    store.changeShow([&](ShowFile& show) { show.presets[0].look.backdrops = {onOutput}; });
    EXPECT_FALSE(SceneMenus::find(PresetRules::presetMenu(store, *store.preset(presetID(1)), actions),
                                  "Colour the Lights from Its Backdrop…"));
    store.setBlind(LookState{});
    // The entries were worked out for the state at the time, so the menu has to be built again
    // once blind is on.
    menu = PresetRules::presetMenu(store, *store.preset(presetID(1)), actions);
    EXPECT_EQ(SceneMenus::titles(menu).front(), "Open in Blind");
    // In blind a preset is opened for editing instead of going on stage, so there is no instant
    // variant.
    EXPECT_FALSE(SceneMenus::find(menu, "Go Instantly"));
}

TEST(PresetRules, TheEditorsListsPicksAndNotes) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    // "Kid" builds on "Sunday" and "Grandkid" on "Kid", two levels down, so the check on bases has
    // to follow the whole chain.
    rig.setPresets({preset(1, "Sunday"), preset(2, "Warm"), preset(3, "Kid", 1), preset(4, "Grandkid", 3)});
    store.changeShow([](ShowFile& show) { show.presets[1].types = {SceneType::worship}; });
    VazarIcene opening = scene(1, "Opening");
    opening.sceneType = SceneType::worship;
    VazarIcene picksWarm = scene(2, "Offering");
    picksWarm.presetID = presetID(2);
    VazarIcene picksGone = scene(3, "Prayer");
    // No preset has this number: the scene points at one that is gone.
    picksGone.presetID = presetID(9);
    rig.setScenes({opening, picksWarm, picksGone, scene(4, "Verse", 1)});
    // A copy, so the types set on it below stay out of the store until the save at the end.
    LightPreset sunday = *store.preset(presetID(1));

    std::vector<QString> bases;
    // Offering a preset that already builds on this one, directly or through another, would let
    // the two form a ring.
    for (const LightPreset* p : PresetRules::baseChoices(store, sunday)) bases.push_back(p->name);
    EXPECT_EQ(bases, (std::vector<QString>{"Warm"}));  // never itself nor what builds on it
    EXPECT_EQ(PresetRules::listedScenes(store).size(), 3u);  // sub-scenes are not listed
    EXPECT_EQ(PresetRules::typeTooltip(store, sunday, SceneType::worship),
              "“Warm” is Worship's preset now; this takes it over");
    // "Warm" holds the type itself, so it takes nothing over and needs no warning.
    EXPECT_EQ(PresetRules::typeTooltip(store, *store.preset(presetID(2)), SceneType::worship), std::nullopt);

    std::set<QUuid> picked;
    using Pick = PresetRules::ScenePick;
    // "Opening" is a worship scene and "Warm" is the preset for worship, but that link is by type
    // and gets no note. A note about another preset comes from a pick, as with "Offering" next.
    EXPECT_EQ(PresetRules::scenePick(store, sunday, picked, *store.scene(sceneID(1))), (Pick{false, true, std::nullopt}));
    EXPECT_EQ(PresetRules::scenePick(store, sunday, picked, *store.scene(sceneID(2))), (Pick{false, true, QString("uses “Warm”")}));
    // A pick of a preset that no longer exists counts as no pick, so there is no name to show.
    EXPECT_EQ(PresetRules::scenePick(store, sunday, picked, *store.scene(sceneID(3))), (Pick{false, true, std::nullopt}));
    PresetRules::setType(sunday.types, SceneType::worship, true);
    // Set twice on purpose: the type must not be listed a second time.
    PresetRules::setType(sunday.types, SceneType::worship, true);
    EXPECT_EQ(sunday.types, (std::vector<SceneType>{SceneType::worship}));
    // The unsaved copy already decides. The scene now belongs by type, and the middle value turns
    // false until it is picked by hand below.
    EXPECT_EQ(PresetRules::scenePick(store, sunday, picked, *store.scene(sceneID(1))),
              (Pick{true, false, QString("by type (Worship)")}));
    picked.insert(sceneID(1));
    EXPECT_EQ(PresetRules::scenePick(store, sunday, picked, *store.scene(sceneID(1))), (Pick{true, true, std::nullopt}));
    picked.insert(sceneID(2));
    // Picking the scene here drops the note about "Warm", although the store still has the old
    // pick.
    EXPECT_EQ(PresetRules::scenePick(store, sunday, picked, *store.scene(sceneID(2))), (Pick{true, true, std::nullopt}));

    // "Opening" and "Offering" are picked and still keep complete looks, so both are offered.
    // "Prayer" is neither picked nor of the type and stays out.
    const std::vector<const VazarIcene*> along = PresetRules::scenesToTakeAlong(store, sunday, picked);
    EXPECT_EQ(along.size(), 2u);
    EXPECT_EQ(PresetRules::buildOnTitle(along), "Build 2 scenes on it too");
    // A single scene is called by its name, several by their number.
    EXPECT_EQ(PresetRules::buildOnTitle({store.scene(sceneID(1))}), "Build “Opening” on it too");
    EXPECT_EQ(PresetRules::buildOnExplanation(1),
              "It keeps a complete look of its own, so the preset doesn't change it. Building on it, it looks the same "
              "now and keeps what it changes; later changes to the preset reach the rest.");
    EXPECT_EQ(PresetRules::buildOnExplanation(2),
              "They keep a complete look of their own, so the preset doesn't change them. Building on it, they look "
              "the same now and keep what they change; later changes to the preset reach the rest.");

    // Save: the picks move, the type moves off the other preset, the scenes taken along build on it.
    PresetRules::save(store, sunday, picked, true);
    // "Offering" moves from "Warm" to "Sunday", and "Warm" loses worship because a type has one
    // preset at a time.
    EXPECT_EQ(store.scene(sceneID(2))->presetID, presetID(1));
    EXPECT_TRUE(store.preset(presetID(2))->types.empty());
    // Building on the preset gives the scene a record of what it owns, in place of a complete look
    // of its own.
    EXPECT_TRUE(store.scene(sceneID(1))->owned.has_value());
}

TEST(CopiesTexts, TheOfferComesOnAGoodDayAndSpeaksOfOneOrMany) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    store.setServiceTimeZone("UTC");
    // "Verse" is a sub-scene of "Message", which is what keeps "Message" from being cleared in the
    // checks below.
    rig.setScenes({scene(1, "Welcome"), scene(2, "Worship"), scene(3, "Message"), scene(4, "Verse", 3)});
    for (int n : {1, 2, 3}) store.presetFromScene(sceneID(n));
    SharedSceneList list = SharedSceneList::fromNames({"A", "B", "C", "D"});
    list.fillLineages();
    store.setOrvaneList(list);
    const Date dayStart = utcDate(2024, 1, 7, 0);
    // Replaces the whole record, so each part of the test starts without a good day or anything
    // else left from the one before.
    const auto record = [&](Date last, std::vector<QUuid> scenes) {
        MirrorCopies copies;
        copies.scenes = std::move(scenes);
        copies.day = ServiceDay{dayStart, 5, 0, {"a", "b", "c"}, 4, last};
        store.changeShow([&](ShowFile& show) { show.mirrorCopies = copies; });
    };
    // Fixed locale and zone, since the heading names a weekday.
    ShowTimeline::TextSettings settings{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    const Date last = utcDate(2024, 1, 7, 10);
    record(last, {sceneID(1), sceneID(2), sceneID(3)});
    const struct {
        Date now;
        CopiesBarTexts::State state;
    } moments[] = {
        {Date{last.seconds + 7199}, CopiesBarTexts::State::hidden},
        {Date{last.seconds + 7200}, CopiesBarTexts::State::offer},
    };
    // The service counts as over two hours after its last moment: from 10:00 the offer comes at
    // 12:00:00 and is still hidden at 11:59:59.
    for (const auto& m : moments) EXPECT_EQ(CopiesBarTexts::build(store, m.now, settings).state, m.state) << m.now.seconds;
    // A new calendar day closes the service early.
    const Date late = utcDate(2024, 1, 7, 23);
    record(late, {sceneID(1), sceneID(2), sceneID(3)});
    // 23:59:59, still the same day and less than two hours on.
    EXPECT_EQ(CopiesBarTexts::build(store, Date{late.seconds + 3599}, settings).state, CopiesBarTexts::State::hidden);
    // One second past midnight is 3601 s after the last moment, well short of 7200, so it is the
    // new day that brings the offer.
    const CopiesBarTexts many = CopiesBarTexts::build(store, utcDate(2024, 1, 8, 0, 0, 1), settings);
    EXPECT_EQ(many.state, CopiesBarTexts::State::offer);
    // The heading names the day of the service, a Sunday, although it is already Monday at the
    // time passed in.
    EXPECT_EQ(many.heading, "Sunday went well on Orvane’s list");
    // Three scenes were recorded, but the count and the names cover the two that can go; the third
    // appears under the reasons.
    EXPECT_EQ(many.summary, "2 of Lumora’s own scenes are copies of the presets made from them when this show first "
                            "mirrored Orvane: “Welcome” and “Worship”.");
    EXPECT_EQ(many.reasons, "Message stays: it has sub-scenes.");
    EXPECT_EQ(many.clearTitle, "Clear 2 Copies");
    EXPECT_TRUE(many.clearTooltip.startsWith("Removes those scenes from Lumora’s own."));
    EXPECT_TRUE(many.clearTooltip.endsWith("Undo puts them back until Lumora quits."));

    record(last, {sceneID(1), sceneID(3)});
    // Two are recorded and one can go, and the wording follows that one, so it is singular.
    const CopiesBarTexts one = CopiesBarTexts::build(store, Date{last.seconds + 7200}, settings);
    EXPECT_EQ(one.summary, "One of Lumora’s own scenes is a copy of the preset made from it when this show first "
                           "mirrored Orvane: “Welcome”.");
    EXPECT_EQ(one.clearTitle, "Clear the Copy");
    EXPECT_TRUE(one.clearTooltip.startsWith("Removes that scene from Lumora’s own."));

    // Every copy kept for a reason: nothing to offer, the reasons are not shown alone.
    record(last, {sceneID(3)});
    EXPECT_EQ(CopiesBarTexts::build(store, Date{last.seconds + 7200}, settings).state, CopiesBarTexts::State::hidden);

    // After a clear: what was cleared, one or many.
    record(last, {sceneID(1), sceneID(2)});
    // The scenes are gone from the show after this, so the names in the summary have to come from
    // the record of what was cleared.
    store.clearMirrorCopies(Date{last.seconds + 7200});
    const CopiesBarTexts cleared = CopiesBarTexts::build(store, Date{last.seconds + 7300}, settings);
    EXPECT_EQ(cleared.state, CopiesBarTexts::State::cleared);
    EXPECT_EQ(cleared.summary, "Cleared 2 copies: “Welcome” and “Worship”. The presets stay.");
    EXPECT_EQ(cleared.undoTooltip, "Puts them back where they were");
    CopiesCleared single = *store.copiesCleared();
    // Cuts the record down to its first scene, "Welcome", to get the singular texts without a
    // second clear.
    single.removed.resize(1);
    store.setCopiesCleared(single);
    EXPECT_EQ(CopiesBarTexts::build(store, Date{last.seconds + 7300}, settings).summary,
              "Cleared the copy: “Welcome”. The preset stays.");
    EXPECT_EQ(CopiesBarTexts::build(store, Date{last.seconds + 7300}, settings).undoTooltip, "Puts it back where it was");
}
