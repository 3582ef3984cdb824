/*
 * Checks the rules and wording behind the service list: symbols, look summaries, menus, header and
 * card texts, and the rows built from them. Most store-backed tests follow one path: build a
 * controller list, hold it in the store, give some scenes a look, then ask a text or menu function
 * and compare whole strings. Times are passed in as plain dates, mostly around second 1000, so
 * these checks do not depend on the wall clock. Wording changes in the app must be made here too.
 */
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "ui/kit/Icons.h"
#include "ui/scenes/model/ControllerMenus.h"
#include "ui/scenes/model/ControllerTexts.h"
#include "ui/scenes/model/ServiceRowTexts.h"
#include "ui/scenes/model/ServiceRows.h"
#include "ui/scenes/model/ServiceSymbols.h"

using namespace lumora;
using namespace lumora::scenestest;

namespace {

// A part's id joins the scene's id and the part's name, so part Verse of scene "a" is "a-Verse".
// Names must differ within one scene for the ids to differ.
SharedScene controllerScene(const QString& id, const QString& name, std::optional<SceneType> type = std::nullopt,
                            const QStringList& parts = {}) {
    SharedScene s;
    s.id = id;
    s.name = name;
    s.type = type;
    for (const QString& p : parts) s.parts.push_back({id + "-" + p, p, std::nullopt});
    return s;
}

SharedSceneList controllerList(std::vector<SharedScene> scenes) {
    SharedSceneList list;
    SharedShowInfo show;
    show.id = "sun";
    show.name = "Sunday 9 AM";
    list.show = show;
    list.scenes = std::move(scenes);
    // Runs last, once the scenes are in the list it works on.
    list.fillLineages();
    return list;
}

// The list held as it arrived, without mirroring it into the show.
void holdList(ShowStore& store, const SharedSceneList& list, Date at = Date{1000}) {
    store.setOrvaneList(list);
    store.setOrvaneListAt(at);
    store.setOrvaneHeardAt(at);
}

// The store must already hold a list that contains this id, since both lookups are dereferenced
// directly.
const SharedScene& sceneOf(const ShowStore& store, const QString& id) { return *store.orvaneList()->scene(id); }

}  // namespace

// A sent name is used when it matches the table exactly, and otherwise the scene's type picks the
// drawing. Case counts: "Sparkles" on a worship scene gives "music.note", while "sparkles" is
// kept. Without a type the fallback is "square.stack".
TEST(ServiceRules, SymbolsTheControllerSendsAreTakenOnlyFromOurTable) {
    const struct {
        std::optional<QString> sent;
        std::optional<SceneType> type;
        QString shown;
    } cases[] = {
        {QString("sparkles"), SceneType::worship, "sparkles"},
        {std::nullopt, SceneType::worship, "music.note"},
        {std::nullopt, SceneType::speaking, "person.wave.2.fill"},
        {std::nullopt, SceneType::video, "play.rectangle.fill"},
        {std::nullopt, std::nullopt, "square.stack"},
        // Anything else is the type's default: never a file, a resource path or an unknown drawing.
        {QString("../../../etc/passwd"), SceneType::speaking, "person.wave.2.fill"},
        {QString(":/icons/plus.svg"), std::nullopt, "square.stack"},
        {QString("/tmp/x.svg"), SceneType::video, "play.rectangle.fill"},
        {QString("Sparkles"), SceneType::worship, "music.note"},
        {QString(""), std::nullopt, "square.stack"},
    };
    for (const auto& c : cases) EXPECT_EQ(controllerSceneSymbol(c.sent, c.type), c.shown) << c.sent.value_or("-").toStdString();
    // Every name of the table has a drawing of our own.
    for (const QString& name : controllerSymbolTable()) EXPECT_TRUE(Icons::has(name)) << name.toStdString();
}

// Six controller scenes cover the kinds of answer: own, shared by name, linked, preset, and two
// with none. Each case checks both the kind and the full summary, whose middle value is the
// warning flag.
TEST(ServiceRules, EachLookGivesItsSummaryWarningAndHelp) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    rig.setPresets({preset(1, "Warm")});
    // The preset serves speaking scenes alone, so it answers "d" but not the video scene "f".
    store.changeShow([](ShowFile& show) { show.presets[0].types = {SceneType::speaking}; });
    // Shares its name with controller scene "c", which is what links the two.
    VazarIcene linked = scene(9, "Offering");
    rig.setScenes({linked});
    holdList(store, controllerList({controllerScene("a", "Welcome", SceneType::worship, {"Verse"}),
                                    controllerScene("b", "Welcome"), controllerScene("c", "Offering"),
                                    controllerScene("d", "Message", SceneType::speaking),
                                    controllerScene("e", "Prayer"), controllerScene("f", "Film", SceneType::video)}));
    // Gives "a" a look before the cases run. Scene "b" has the same name and none of its own, so
    // it shares this one.
    store.makeLookForOrvaneScene(sceneOf(store, "a"), {});
    // The two unlit cases differ by type: "e" has none, so its text stops at "No lighting", while
    // "f" is a video scene and its text also names the missing preset.
    const struct {
        QString id;
        OrvaneLook::Kind kind;
        ServiceLookSummary summary;
    } cases[] = {
        {"a", OrvaneLook::Kind::own,
         {"Its own look · 2.0s", false,
          "Its own look, with its fade\n\nOrvane’s parts: Verse. None has a sub-scene here, so the look stays through "
          "the song."}},
        {"b", OrvaneLook::Kind::sameAs,
         {"Same look as the first “Welcome”", false,
          "It has no look of its own, so it shares the one made for the first scene of its name"}},
        {"c", OrvaneLook::Kind::linked,
         {"Lumora’s “Offering” answers it", false, "One of Lumora's own scenes is linked to this name"}},
        {"d", OrvaneLook::Kind::preset,
         {"Follows the Warm preset", false, "No look of its own: its type's preset comes up"}},
        {"e", OrvaneLook::Kind::none, {"No lighting", true, "Nothing comes up for it: the lights stay as they are"}},
        {"f", OrvaneLook::Kind::none,
         {"No lighting · no Music / Video preset", true, "Nothing comes up for it: the lights stay as they are"}},
    };
    for (const auto& c : cases) {
        const OrvaneLook look = store.orvaneLook(sceneOf(store, c.id));
        EXPECT_EQ(look.kind, c.kind) << c.id.toStdString();
        EXPECT_EQ(ServiceRowTexts::sceneSummary(store, sceneOf(store, c.id), look), c.summary) << c.id.toStdString();
    }
}

TEST(ServiceRules, AnOwnLookOnAPresetCountsItsChangesAndItsPartsWithSubScenes) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    rig.setPresets({preset(1, "Warm")});
    store.changeShow([](ShowFile& show) { show.presets[0].types = {SceneType::worship}; });
    holdList(store, controllerList({controllerScene("a", "Song", SceneType::worship, {"Verse", "Chorus", "Bridge"})}));
    // No preset is named here, so the look starts from the one serving the scene's type, which is
    // Warm for worship.
    store.makeLookForOrvaneScene(sceneOf(store, "a"),
                                 ShowStore::LookStart{ShowStore::LookStart::Kind::preset, std::nullopt});
    const QUuid songID = store.orvaneLook(sceneOf(store, "a")).scene->id;
    // Sub-scenes answering every part, matched trimmed and in any case.
    for (const QString& name : {QString(" verse"), QString("CHORUS "), QString("Bridge")})
        store.saveLiveAsScene(name, {}, songID);
    const QString note = "\n\nOrvane’s parts: Verse, Chorus, Bridge. 3 of 3 bring up the sub-scene of the same name; "
                         "the rest keep the look.";
    // Rewrites the look's changes from nothing on each call, so the counts below do not add up
    // from one call to the next.
    const auto summaryWith = [&](int attributes, bool effects) {
        store.changeShow([&](ShowFile& show) {
            for (VazarIcene& s : show.scenes)
                if (s.id == songID) {
                    s.owned = OwnedAttributes{};
                    // The same attribute is repeated because the summary counts list entries, not
                    // distinct attributes.
                    std::vector<FixtureAttribute> list(size_t(attributes), FixtureAttribute::intensity);
                    if (attributes) (*s.owned)[rig.fixture(1)] = list;
                    s.ownsEffects = effects;
                }
        });
        return ServiceRowTexts::sceneSummary(store, sceneOf(store, "a"), store.orvaneLook(sceneOf(store, "a")));
    };
    // With no attributes and no effects the look still equals its preset, so the short line reads
    // as if the preset itself answered. The longer help tells the two apart.
    EXPECT_EQ(summaryWith(0, false),
              (ServiceLookSummary{"Follows the Warm preset", false,
                                  "A look of its own that changes nothing yet: it's the “Warm” preset" + note}));
    // Owning the effects counts as one change: 0 attributes + 1 = 1, in the singular.
    EXPECT_EQ(summaryWith(0, true), (ServiceLookSummary{"Its own look on Warm · +1", false,
                                                       "Builds on the “Warm” preset, with 1 change of its own" + note}));
    // Two list entries plus the effects: 2 + 1 = 3, now in the plural.
    EXPECT_EQ(summaryWith(2, true), (ServiceLookSummary{"Its own look on Warm · +3", false,
                                                       "Builds on the “Warm” preset, with 3 changes of its own" + note}));
}

// A sub-scene named like one of the song's parts is described by that part. Otherwise its count of
// changes stands alone.
TEST(ServiceRules, SubScenesSayWhatTheyChangeAndWhichPartBringsThemUp) {
    const SharedScene song = controllerScene("a", "Song", SceneType::worship, {"Chorus"});
    // The padded lower-case name still matches the part Chorus, because names are compared trimmed
    // and without regard to case.
    VazarIcene sub = scene(2, "  chorus ", 1);
    EXPECT_EQ(ServiceRowTexts::subSceneSummary(&sub, &song),
              (ServiceLookSummary{"With Orvane’s “Chorus” · no changes", false,
                                  "Comes up when Orvane recalls its part of the same name"}));
    // The song has no part called Tag, so the text falls back to the count, and the owned effects
    // make that 1.
    sub.name = "Tag";
    sub.ownsEffects = true;
    const QString help = "What this sub-scene changes. Everything else follows from the scene and the sub-scenes before it.";
    EXPECT_EQ(ServiceRowTexts::subSceneSummary(&sub, &song), (ServiceLookSummary{"1 change", false, help}));
    (*sub.owned)[sceneID(7)] = {FixtureAttribute::intensity, FixtureAttribute::color};
    // Two attributes plus the effects give 3. A null song means there are no parts to match, which
    // is allowed.
    EXPECT_EQ(ServiceRowTexts::subSceneSummary(&sub, nullptr), (ServiceLookSummary{"3 changes", false, help}));
    // A null sub-scene yields an empty summary instead of failing.
    EXPECT_EQ(ServiceRowTexts::subSceneSummary(nullptr, &song), ServiceLookSummary{});
}

// The pair holds seconds and a flag that adds the tilde. 300 s flagged becomes "~5:00", and 3725 s
// unflagged becomes 1:02:05, that is 1 hour, 2 minutes and 5 seconds. Without a pair the length
// and its separator drop out.
TEST(ServiceRules, UpNextLinesCarryThePlannedLengthWhenThereIsOne) {
    EXPECT_EQ(ServiceRowTexts::upNextText("No lighting", std::nullopt), "Up next · No lighting");
    EXPECT_EQ(ServiceRowTexts::upNextText("Its own look · 2.0s", std::pair{300.0, true}), "Up next · ~5:00 · Its own look · 2.0s");
    EXPECT_EQ(ServiceRowTexts::upNextText("x", std::pair{3725.0, false}), "Up next · 1:02:05 · x");
}

// The limit itself still counts as present: 1000 − 970 is exactly 30 s and not away, while 1000 −
// 969.9 is 30.1 s and away. A controller never heard from is away.
TEST(ServiceRules, TheControllerIsAwayOnlyAfterThirtySeconds) {
    const struct {
        std::optional<Date> heard;
        bool away;
    } cases[] = {{std::nullopt, true}, {Date{970.0}, false}, {Date{969.9}, true}, {Date{1000}, false}};
    for (const auto& c : cases) EXPECT_EQ(ControllerTexts::isAway(c.heard, Date{1000}), c.away) << c.heard.value_or(Date{}).seconds;
}

// The list was heard at 1000, so 1030 sits on the limit and 1030.1 is just past it.
TEST(ServiceRules, TheHeaderNamesTheShowOrSaysTheControllerIsAway) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    SharedSceneList list = controllerList({controllerScene("a", "Welcome"), controllerScene("b", "Song")});
    holdList(store, list, Date{1000});
    // A fixed locale and UTC keep the texts the same on any machine.
    ShowTimeline::TextSettings settings{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    ControllerTexts::ListHeader h = ControllerTexts::listHeader(store, list, std::nullopt, Date{1030}, settings);
    EXPECT_FALSE(h.away);
    EXPECT_EQ(h.title, "Orvane · Sunday 9 AM");
    EXPECT_EQ(h.count, "2");
    EXPECT_FALSE(h.timesLine);
    // Changes the local list alone, not the copy in the store. The header takes its title from the
    // list it is given.
    list.show.reset();
    EXPECT_EQ(ControllerTexts::listHeader(store, list, std::nullopt, Date{1030}, settings).title, "Orvane");
    h = ControllerTexts::listHeader(store, list, std::nullopt, Date{1030.1}, settings);
    EXPECT_TRUE(h.away);
    // The list arrived at second 1000, which is 16 minutes 40 seconds past midnight. The expected
    // time goes through the same locale, so its spacing matches whatever the locale data uses.
    EXPECT_EQ(h.title, "Orvane away · list from " + settings.locale.toString(QTime(0, 16, 40), QLocale::ShortFormat));
    // Without an arrival time there is no clock time to show, so the title uses a wording without
    // one.
    store.setOrvaneListAt(std::nullopt);
    EXPECT_EQ(ControllerTexts::listHeader(store, list, std::nullopt, Date{1030.1}, settings).title,
              "Orvane away · its last list");
}

// A planned start gives the day and time, an actual start gives "Started", and with neither the
// times are estimated from now, provided there are scenes to time.
TEST(ServiceRules, TheTimesLineSaysWhereTheStartTimesComeFrom) {
    ShowTimeline::TextSettings settings{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    // Sunday 7 January 2024, 9:00 UTC.
    const double sunday9 = QDateTime(QDate(2024, 1, 7), QTime(9, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // Five days ahead of the service, near enough for the weekday alone to name it. At exactly
    // seven days the weekday would be ambiguous, so that case adds the date.
    const Date now = Date::fromUnix(sunday9 - 5 * 86400);
    SharedShowTiming planned;
    planned.serviceStart = sunday9;
    SharedShowTiming started;
    // 120 s after nine, which is the 9:02 expected below.
    started.serviceStartedAt = sunday9 + 120;
    const struct {
        SharedShowTiming timing;
        int scenes;
        Date now;
        std::optional<QString> line;
    } cases[] = {
        {planned, 6, now, QString("Sunday · 9:00 AM")},
        {planned, 0, now, QString("Sunday · 9:00 AM")},
        {planned, 6, Date::fromUnix(sunday9 - 7 * 86400), QString("Sunday, Jan 7 · 9:00 AM")},
        {SharedShowTiming{}, 0, now, std::nullopt},
        {SharedShowTiming{}, 3, now, QString("Not started · times estimated from now")},
        {started, 3, now, QString("Started 9:02 AM · times estimated")},
    };
    for (const auto& c : cases) EXPECT_EQ(ControllerTexts::timesLine(c.timing, c.scenes, c.now, settings), c.line);
}

// The arguments are scenes with their own look, scenes answered at all, and the total. The second
// clause counts the difference: 4 − 3 = 1 "follows" and 5 − 0 = 5 "follow". At zero the clause is
// left out. Scenes with no answer are not mentioned.
TEST(ServiceRules, TheCardSummaryCountsOwnLooksAndWhatFollowsOthers) {
    EXPECT_EQ(ControllerTexts::lookSummary(6, 6, 6), "6 of 6 of today's scenes have a look of their own");
    EXPECT_EQ(ControllerTexts::lookSummary(3, 4, 6),
              "3 of 6 of today's scenes have a look of their own; 1 more follows a preset or another scene’s");
    EXPECT_EQ(ControllerTexts::lookSummary(0, 5, 6),
              "0 of 6 of today's scenes have a look of their own; 5 more follow a preset or another scene’s");
}

// One cue is changed step by step and stored again each time, because the card reads the store's
// last cue. Fields set earlier stay set unless a step clears them.
TEST(ServiceRules, TheCardAnswersACueInOneOfItsForms) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    rig.setPresets({preset(1, "Warm")});
    rig.setScenes({scene(1, "Welcome"), scene(2, "Verse", 1)});
    using Answer = ControllerTexts::Card::Answer;
    ShowStore::Cue cue;
    cue.name = "Offering";
    // Shown as 127: the fraction is cut off, not rounded up.
    cue.bpm = 127.9;
    store.setLastCue(cue);
    ControllerTexts::Card c = ControllerTexts::card(store);
    EXPECT_EQ(c.answer, Answer::noLighting);
    EXPECT_EQ(c.answerText, "No lighting scene");
    EXPECT_EQ(c.cueTempo, "127 BPM");
    EXPECT_EQ(c.saveTitle, "Save Live as It");
    EXPECT_EQ(c.saveHelp, "Save what's on stage for “Offering”, so it comes up next time");

    cue.presetID = presetID(1);
    store.setLastCue(cue);
    c = ControllerTexts::card(store);
    EXPECT_EQ(c.answer, Answer::preset);
    EXPECT_EQ(c.answerText, "→ Warm preset");
    // A preset deleted since is no answer.
    cue.presetID = presetID(7);
    store.setLastCue(cue);
    EXPECT_EQ(ControllerTexts::card(store).answerText, "No lighting scene");

    // The cue now carries a matched scene, which answers it although its preset id still points to
    // nothing. The offer to save disappears with it.
    cue.matched = "Welcome";
    cue.matchedID = sceneID(1);
    store.setLastCue(cue);
    c = ControllerTexts::card(store);
    EXPECT_EQ(c.answer, Answer::matched);
    EXPECT_EQ(c.answerText, "→ Welcome");
    EXPECT_FALSE(c.saveTitle);

    // Kept by hand: only while that scene is still the one held by hand.
    store.takeScene(sceneID(2), 0);
    cue.keptByHand = sceneID(2);
    store.setLastCue(cue);
    // The store decides which scene is held by hand, and the expected answer follows from that.
    // The wording is checked only when scene 2 is the one held.
    const bool held = store.heldScene() && store.heldScene()->id == sceneID(2);
    c = ControllerTexts::card(store);
    EXPECT_EQ(c.answer, held ? Answer::keptByHand : Answer::matched);
    if (held) {
        EXPECT_EQ(c.answerText, "→ Verse stays, recalled by hand");
    }
    // The cue still names scene 2 as kept, but another scene has been taken since, so the match
    // answers again.
    store.takeScene(sceneID(1), 0);
    EXPECT_EQ(ControllerTexts::card(store).answer, Answer::matched);

    // Held back: the look that would have come up.
    cue.held = true;
    cue.keptByHand.reset();
    store.setLastCue(cue);
    store.takeScene(sceneID(2), 0);
    c = ControllerTexts::card(store);
    EXPECT_EQ(c.answer, Answer::held);
    EXPECT_EQ(c.answerText, "→ Welcome, held");
    EXPECT_EQ(c.bringUpHelp, "Fade to “Welcome”, where Orvane is — without following again");
}

// The same function gives three menus, depending on whether a preset, nothing or an own look
// answers the scene. Titles are compared as flat text, where "—" is a separator and "> " marks a
// submenu entry.
TEST(ServiceRules, TheControllerSceneMenuFollowsTheLookThatAnswersIt) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    // A chain three deep: Ice under Cool under Warm. In the submenu each level below Warm adds
    // four spaces, so Cool gets 4 and Ice 8.
    rig.setPresets({preset(1, "Warm"), preset(2, "Cool", 1), preset(3, "Ice", 2)});
    store.changeShow([](ShowFile& show) { show.presets[0].types = {SceneType::worship}; });
    rig.setScenes({scene(1, "Opening")});
    holdList(store, controllerList({controllerScene("a", "Song", SceneType::worship, {"Verse", "Chorus"}),
                                    controllerScene("b", "Prayer")}));
    ScenePanelActions actions;
    // Records what the menu passes to saveAs, so the last step can check the name and the parent.
    std::optional<std::pair<QString, std::optional<QUuid>>> asked;
    actions.saveAs = [&](const QString& n, const std::optional<QUuid>& p) { asked = {n, p}; };

    // Answered by its type's preset: bring it up, then the ways to give it a look of its own.
    std::vector<QString> titles = SceneMenus::titles(
        ControllerMenus::controllerSceneMenu(store, sceneOf(store, "a"), store.orvaneLook(sceneOf(store, "a")), actions));
    EXPECT_EQ(titles, (std::vector<QString>{"Go", "Go Instantly", "—", "Give It a Look from What's On Stage",
                                            "Give It a Look Building on “Warm”", "Give It a Look Building on",
                                            "> " + QString(4, ' ') + "Cool", "> " + QString(8, ' ') + "Ice",
                                            "Use One of Lumora’s Scenes as Its Look", "> Opening"}));
    // No look and no type: nothing to bring up.
    titles = SceneMenus::titles(
        ControllerMenus::controllerSceneMenu(store, sceneOf(store, "b"), store.orvaneLook(sceneOf(store, "b")), actions));
    EXPECT_EQ(titles.front(), "Give It a Look from What's On Stage");
    EXPECT_EQ(std::ranges::count(titles, QString("Go")), 0);

    // Its own look: the scene's menu, then sub-scenes for the parts that lack one.
    store.makeLookForOrvaneScene(sceneOf(store, "a"), {});
    const QUuid own = store.orvaneLook(sceneOf(store, "a")).scene->id;
    // Covers the part Verse despite the trailing space and lower case, which leaves Chorus as the
    // one part still offered.
    store.saveLiveAsScene("verse ", {}, own);
    const std::vector<MenuEntry> menu =
        ControllerMenus::controllerSceneMenu(store, sceneOf(store, "a"), store.orvaneLook(sceneOf(store, "a")), actions);
    titles = SceneMenus::titles(menu);
    // Guards the indexing from the end, which would run past the front of a shorter list.
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles[titles.size() - 3], "—");
    EXPECT_EQ(titles[titles.size() - 2], "New Sub-scene for Orvane’s Part");
    EXPECT_EQ(titles.back(), "> Chorus");
    // Acting on a part asks for a save under the part's name, with the scene's own look as the
    // parent.
    SceneMenus::find(menu, "Chorus")->act();
    EXPECT_EQ(asked, (std::pair<QString, std::optional<QUuid>>{"Chorus", own}));
}

// The rebuild counter is checked along with the rows, to show that a call with nothing changed
// reuses earlier work.
TEST(ServiceRules, RowsFollowTheCueAndOnlyTheClockMovesBetweenChanges) {
    ScenesRig rig;
    ShowStore& store = rig.store();
    holdList(store, controllerList({controllerScene("a", "Welcome"), controllerScene("b", "Song", SceneType::worship),
                                    controllerScene("c", "Message", SceneType::speaking)}),
             Date{1000});
    store.makeLookForOrvaneScene(sceneOf(store, "b"), {});
    const QUuid song = store.orvaneLook(sceneOf(store, "b")).scene->id;
    store.saveLiveAsScene("Chorus", {}, song);
    // Makes Song the live scene, so the row for Message, which follows it, becomes the one up
    // next.
    store.takeScene(song, 0);
    ServiceRows rows(store);
    const std::vector<ServiceRowModel> first = rows.build(Date{1001}, {});
    // Three controller scenes plus the one sub-scene under Song, whose row is numbered 2.1 after
    // its parent's 2.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1].number, "2");
    EXPECT_EQ(first[2].number, "2.1");
    EXPECT_TRUE(first[2].isSub);
    EXPECT_TRUE(first[1].isLive);
    EXPECT_FALSE(first[1].showsToggle);  // its group is up: it does not fold
    // Message is a speaking scene with no look and no preset for its type, so its row warns.
    EXPECT_EQ(first[3].tone, ServiceRowModel::Tone::warn);
    EXPECT_TRUE(first[3].subtitle.startsWith("Up next · "));
    EXPECT_EQ(first[3].symbol, "person.wave.2.fill");
    EXPECT_EQ(rows.rebuilds(), 1);
    // Nothing changed: the same rows, worked out from what was kept.
    EXPECT_EQ(rows.build(Date{1006}, {}), first);
    EXPECT_EQ(rows.rebuilds(), 1);
    // Folding another group hides its sub-rows; the active group stays open whatever is folded.
    EXPECT_EQ(rows.build(Date{1006}, {"b"}).size(), 4u);
    // With the sub-scene active, the parent row at index 1 reports that it holds the active one,
    // even though "b" is folded.
    store.takeScene(store.subScenes(song).front()->id, 0);
    EXPECT_TRUE(rows.build(Date{1006}, {"b"})[1].holdsActive);
    store.changeShow([](ShowFile& show) { show.activeSceneID.reset(); });
    // With nothing active the fold takes effect and the sub-row goes: 4 − 1 = 3.
    EXPECT_EQ(rows.build(Date{1006}, {"b"}).size(), 3u);
    // The three builds since the last check added two to the counter, so one of them reused what
    // was kept.
    EXPECT_EQ(rows.rebuilds(), 3);
    // The controller going quiet is a change even with the store untouched.
    rows.build(Date{1031}, {});
    EXPECT_EQ(rows.rebuilds(), 4);
}
