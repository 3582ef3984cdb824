/*
 * Checks the store that lays a user's own keys over the catalogue's defaults. Tests change keys
 * through the store, then compare the effective keys, the lookups and the JSON written to the
 * settings. An action without an entry in that JSON has its defaults, while an empty entry means
 * no keys at all, and many checks turn on that difference. Building a new store over the same
 * settings stands for a restart, so tests that plant text with storeText call reopen before they
 * look at the result.
 */
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "KeysTestSupport.h"

using namespace lumora;
using namespace lumora::keys_test;
using S = LumoraShortcut;

namespace {

// Builds the array form in which an action's keys are stored. QJsonArray compares element by
// element, so the order of the keys counts.
QJsonArray strings(std::initializer_list<const char*> list) {
    QJsonArray array;
    for (const char* s : list) array.append(QString::fromUtf8(s));
    return array;
}

}  // namespace

TEST(KeyShortcutStore, FreshStoreHasEveryDefaultAndWritesNothing) {
    ConsoleKeys keys;
    for (const ShortcutAction& a : lumora_shortcuts::catalog().actions())
        EXPECT_EQ(keys.store->keys(a.id), a.defaults) << a.id.toStdString();
    // Defaults are not written out. The value appears in the settings with the first difference
    // from them.
    EXPECT_FALSE(keys.settings.contains(kStorageKey));
    EXPECT_EQ(keys.store->unknownCount(), 0);
    EXPECT_EQ(keys.store->ownKeysCount(), 0);
    EXPECT_TRUE(keys.store->keys("no.such").empty());

    // With no settings store the changes still work, held in memory.
    KeyShortcutStore noStorage(lumora_shortcuts::catalog(), nullptr, kStorageKey);
    noStorage.setKey(KeyCombo("j", kCmd), id(S::tapTempo));
    EXPECT_EQ(noStorage.keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd), KeyCombo("j", kCmd)}));
}

TEST(KeyShortcutStore, GivingAKeyTakesItFromOverlappingScopes) {
    ConsoleKeys keys;
    // Same scope, one of two defaults.
    EXPECT_EQ(keys.store->setKey(KeyCombo("right"), id(S::stagePrevious)), QStringList{id(S::stageNext)});
    // Next starts with Right and Down. Giving Right to Previous leaves it Down, and setKey returns
    // the ids of the actions that lost the key.
    EXPECT_EQ(keys.store->keys(id(S::stageNext)), combos({KeyCombo("down")}));
    EXPECT_EQ(keys.store->keys(id(S::stagePrevious)), combos({KeyCombo("left"), KeyCombo("up"), KeyCombo("right")}));
    // The losing action needs an entry too: without one, its default Right would be back after a
    // restart.
    EXPECT_EQ(keys.storedKeys().value(id(S::stageNext)), strings({"down"}));
    EXPECT_EQ(keys.storedKeys().value(id(S::stagePrevious)), strings({"left", "up", "right"}));
    EXPECT_EQ(keys.stored().value("kind"), "lumora-keyboard");

    // Same scope, the only default: the other action is left with none.
    EXPECT_EQ(keys.store->setKey(KeyCombo("["), id(S::turnTrussRight)), QStringList{id(S::turnTrussLeft)});
    EXPECT_TRUE(keys.store->keys(id(S::turnTrussLeft)).empty());
    // A missing entry would read as undefined, which doesn't equal an empty array, so this proves
    // that "no keys" was really stored.
    EXPECT_EQ(keys.storedKeys().value(id(S::turnTrussLeft)), QJsonArray{});

    // Scopes that don't overlap: both keep it.
    EXPECT_EQ(keys.store->setKey(KeyCombo("return"), id(S::stageDeselect)), QStringList{});
    EXPECT_EQ(keys.store->keys(id(S::closeShape)), combos({KeyCombo("return")}));

    // An everywhere action loses its key to any scope.
    EXPECT_EQ(keys.store->setKey(KeyCombo("t", kCmd), id(S::closeShape)), QStringList{id(S::tapTempo)});
    EXPECT_TRUE(keys.store->keys(id(S::tapTempo)).empty());

    // A refused key changes nothing.
    const KeyShortcutsFile before = keys.store->file();
    // Ctrl+Q is refused. The empty list is also what a change that takes from nobody returns, so
    // the file has to be compared to tell the two apart.
    EXPECT_EQ(keys.store->setKey(KeyCombo("q", kCmd), id(S::blackout)), QStringList{});
    EXPECT_EQ(keys.store->file(), before);
}

TEST(KeyShortcutStore, RemovedKeysStayRemovedAfterARestart) {
    ConsoleKeys keys;
    keys.store->removeKey(KeyCombo("t", kCmd), id(S::tapTempo));
    EXPECT_TRUE(keys.store->keys(id(S::tapTempo)).empty());
    keys.reopen();
    EXPECT_TRUE(keys.store->keys(id(S::tapTempo)).empty());
    // Having no keys counts as a choice of one's own, as it differs from the defaults.
    EXPECT_TRUE(keys.store->hasOwnKeys(id(S::tapTempo)));
}

TEST(KeyShortcutStore, KeysBackToTheirDefaultsLeaveNoEntry) {
    ConsoleKeys keys;
    keys.store->removeKey(KeyCombo("down"), id(S::stageNext));
    EXPECT_TRUE(keys.settings.contains(kStorageKey));
    // Removing Down leaves Right, and adding it puts it last again: Right, Down, exactly the
    // defaults. The entry goes, and as it was the last one, so does the whole stored value.
    keys.store->setKey(KeyCombo("down"), id(S::stageNext));
    EXPECT_FALSE(keys.store->hasOwnKeys(id(S::stageNext)));
    EXPECT_FALSE(keys.settings.contains(kStorageKey));

    keys.store->removeKey(KeyCombo("right"), id(S::stageNext));
    keys.store->setKey(KeyCombo("right"), id(S::stageNext));
    // The same two keys, but now Down comes first. Order matters, since the label shows the first
    // key, so this differs from the defaults and stays stored.
    EXPECT_EQ(keys.store->keys(id(S::stageNext)), combos({KeyCombo("down"), KeyCombo("right")}));
    EXPECT_EQ(keys.storedKeys().value(id(S::stageNext)), strings({"down", "right"}));
}

TEST(KeyShortcutStore, ReplacingWithAKeyTheActionHasLeavesOneCopy) {
    ConsoleKeys keys;
    // The third argument is the key to replace. Right gives way to Down, which the action already
    // has, so the list shrinks from two keys to one.
    keys.store->setKey(KeyCombo("down"), id(S::stageNext), KeyCombo("right"));
    EXPECT_EQ(keys.store->keys(id(S::stageNext)), combos({KeyCombo("down")}));
    keys.store->setKey(KeyCombo("x"), id(S::stageNext), KeyCombo("down"));
    EXPECT_EQ(keys.store->keys(id(S::stageNext)), combos({KeyCombo("x")}));
    // The key to replace isn't among the action's keys, so Y is added behind X and nothing is
    // lost.
    keys.store->setKey(KeyCombo("y"), id(S::stageNext), KeyCombo("not there"));
    EXPECT_EQ(keys.store->keys(id(S::stageNext)), combos({KeyCombo("x"), KeyCombo("y")}));
}

TEST(KeyShortcutStore, ResettingTakesDefaultsBack) {
    ConsoleKeys keys;
    keys.store->setKey(KeyCombo("t", kCmd), id(S::blackout));
    EXPECT_TRUE(keys.store->keys(id(S::tapTempo)).empty());
    // Resetting works like giving the defaults anew: Blackout had taken Ctrl+T, loses it again and
    // is named in the result.
    EXPECT_EQ(keys.store->resetKeys(id(S::tapTempo)), QStringList{id(S::blackout)});
    EXPECT_EQ(keys.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd)}));
    // Blackout keeps the default it had all along; it loses just the key that was taken back.
    EXPECT_EQ(keys.store->keys(id(S::blackout)), combos({KeyCombo("b", kShf | kCmd)}));
    EXPECT_EQ(keys.store->resetKeys("no.such"), QStringList{});

    keys.store->setKey(KeyCombo("j", kCmd), id(S::find));
    keys.store->resetAll();
    EXPECT_EQ(keys.store->ownKeysCount(), 0);
    EXPECT_FALSE(keys.settings.contains(kStorageKey));
}

TEST(KeyShortcutStore, LookupByScope) {
    ConsoleKeys keys;
    // setKey would have removed these clashes, so they are planted as text: X twice in one scope,
    // W in two overlapping ones, and Return, which is also the default of closeShape.
    keys.storeText(R"({"kind":"lumora-keyboard","keys":{
        "stage.next":["w","x"], "stage.previous":["x"], "walk.forward":["w"],
        "stage.clearSelection":["return"]}})");
    keys.reopen();
    auto& store = *keys.store;
    // One scope, two entries: the earlier action.
    EXPECT_EQ(store.action(KeyCombo("x"), {"stage"}), id(S::stageNext));
    // Overlapping scopes both keep it; the first scope asked answers.
    EXPECT_EQ(store.keys(id(S::walkForward)), combos({KeyCombo("w")}));
    EXPECT_EQ(store.action(KeyCombo("w"), {"walk", "stage"}), id(S::walkForward));
    EXPECT_EQ(store.action(KeyCombo("w"), {"stage", "walk"}), id(S::stageNext));
    // Taken in a scope that doesn't overlap: the default stays.
    EXPECT_EQ(store.keys(id(S::closeShape)), combos({KeyCombo("return")}));
    // Shift with a plain letter answers the letter outside everywhere scopes only.
    EXPECT_EQ(store.action(KeyCombo("s", kShf), {"walk"}), id(S::walkBack));
    // The fallback drops Shift when it is the sole modifier on a letter. With Ctrl held as well,
    // or with Alt, S no longer counts as a plain S.
    EXPECT_EQ(store.action(KeyCombo("s", kShf | kCmd), {"walk"}), std::nullopt);
    EXPECT_EQ(store.action(KeyCombo("s", kOpt), {"walk"}), std::nullopt);
    EXPECT_EQ(store.action(KeyCombo("t", kShf), {"window"}), std::nullopt);
    // Other keys answer Shift, Alt or both.
    EXPECT_EQ(store.action(KeyCombo("[", kOpt), {"stage"}), id(S::turnTrussLeft));
    // Both modifiers are dropped together: Alt+Shift+Space is looked up as Space, one of walkUp's
    // defaults.
    EXPECT_EQ(store.action(KeyCombo("space", kOpt | kShf), {"walk"}), id(S::walkUp));
    // Plain Right belongs to stageNext, so this answer shows that the exact key is tried before
    // the fallback.
    EXPECT_EQ(store.action(KeyCombo("right", kShf), {"stage"}), id(S::stageAddNext));
    EXPECT_EQ(store.action(KeyCombo("[", kCtl), {"stage"}), std::nullopt);
    // A scope the catalogue lacks is asked, not skipped.
    EXPECT_EQ(store.action(KeyCombo("[", kOpt), {"ghost"}), std::nullopt);

    KeyShortcutStore strict(lumora_shortcuts::catalog(), nullptr, kStorageKey);
    EXPECT_EQ(strict.action(KeyCombo("s", kShf), {"walk"}), id(S::walkBack));
    // A copy, so switching the two flags off leaves the catalogue the other tests use as it was.
    ShortcutCatalog noFallback = lumora_shortcuts::catalog();
    noFallback.plainLettersTakeShift = false;
    noFallback.plainKeysTakeShiftAndOption = false;
    KeyShortcutStore plain(noFallback, nullptr, kStorageKey);
    // With the flags off an exact match is needed, though S and [ are still bound as before.
    EXPECT_EQ(plain.action(KeyCombo("s", kShf), {"walk"}), std::nullopt);
    EXPECT_EQ(plain.action(KeyCombo("[", kOpt), {"stage"}), std::nullopt);
}

TEST(KeyShortcutStore, EverywhereActionsWhileTypingAndMenuKeys) {
    ConsoleKeys keys;
    // Blackout now has Ctrl+Shift+B, F5 and Ctrl+K, in that order. The rest of the test depends on
    // it.
    keys.store->setKey(KeyCombo("f5"), id(S::blackout));
    keys.store->setKey(KeyCombo("k", kCmd), id(S::blackout));
    auto& store = *keys.store;
    EXPECT_EQ(store.menuKey(id(S::blackout)), KeyCombo("b", kShf | kCmd));
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing);
        // everywhereAction doesn't answer the key that menuKey reports, but does answer the
        // action's other keys, as the next two checks show.
        EXPECT_EQ(store.everywhereAction(KeyCombo("b", kShf | kCmd), typing), std::nullopt);
        EXPECT_EQ(store.everywhereAction(KeyCombo("f5"), typing), id(S::blackout));
        EXPECT_EQ(store.everywhereAction(KeyCombo("k", kCmd), typing), id(S::blackout));
        // Adding Shift to Ctrl+K finds nothing, since everywhere keys must match exactly.
        EXPECT_EQ(store.everywhereAction(KeyCombo("k", kCmd | kShf), typing), std::nullopt);
    }
    // Shift never falls back to an everywhere key.
    EXPECT_EQ(store.action(KeyCombo("f5", kShf), {"window"}), std::nullopt);
    EXPECT_EQ(store.action(KeyCombo("f5", kShf), {"window", "ghost"}), std::nullopt);
    // The stage's keys are never everywhere keys.
    EXPECT_EQ(store.everywhereAction(KeyCombo("right"), false), std::nullopt);

    // An F-key first is no menu key (F-keys stay out of menus); the next key is.
    store.removeKey(KeyCombo("b", kShf | kCmd), id(S::blackout));
    // Removing the key and giving it again moves it to the end: F5, Ctrl+K, Ctrl+Shift+B.
    store.setKey(KeyCombo("b", kShf | kCmd), id(S::blackout));
    EXPECT_EQ(store.keys(id(S::blackout)).front(), KeyCombo("f5"));
    EXPECT_EQ(store.menuKey(id(S::blackout)), KeyCombo("k", kCmd));
    // The label follows the menu key when there is one, so it skips F5 although F5 comes first.
    EXPECT_EQ(store.keyLabel(id(S::blackout)), "Ctrl+K");
    // Stage actions have no menu key, so the label falls back to the first key, Right.
    EXPECT_EQ(store.menuKey(id(S::stageNext)), std::nullopt);
    EXPECT_EQ(store.keyLabel(id(S::stageNext)), "Right");
}

// Typing only matters for keys that type text; the key check keeps those out of everywhere scopes,
// so the rule is shown with a catalogue of its own whose defaults (which are not checked) have one.
TEST(KeyShortcutStore, WhileTypingTextKeysNeverFire) {
    // One action with two Alt keys in an everywhere scope. Two are needed: the first becomes the
    // menu key, which everywhereAction leaves out, so the second is the one to test with.
    const ShortcutCatalog catalog("Test", "test",
                                  {{"go", "Go", "G", "all", {KeyCombo("g", kOpt), KeyCombo("h", kOpt)}}},
                                  {{"all", "everywhere", true, {}}}, {}, {});
    KeyShortcutStore store(catalog, nullptr, kStorageKey);
    EXPECT_EQ(store.menuKey("go"), KeyCombo("g", kOpt));
    EXPECT_EQ(store.everywhereAction(KeyCombo("h", kOpt), false), "go");
    // Alt with a letter can type a character, so the key belongs to the text field while typing is
    // true.
    EXPECT_EQ(store.everywhereAction(KeyCombo("h", kOpt), true), std::nullopt);
}

TEST(KeyShortcutStore, LabelsAndTitles) {
    ConsoleKeys keys;
    auto& store = *keys.store;
    EXPECT_EQ(store.keyLabel(id(S::tapTempo)), "Ctrl+T");
    // keyLabel names a single key, while keysText joins them all in the order they are held.
    EXPECT_EQ(store.keysText(id(S::stageNext)), "Right or Down");
    EXPECT_EQ(store.titleWithKeys("Next", id(S::stageNext)), "Next (Right or Down)");
    EXPECT_EQ(store.titleWithKeys("Ghost", "no.such"), "Ghost");
    EXPECT_EQ(store.keyLabel("no.such"), std::nullopt);
    store.removeKey(KeyCombo("t", kCmd), id(S::tapTempo));
    // With no keys left the answer is nullopt and not an empty text, so titleWithKeys can leave
    // the brackets out.
    EXPECT_EQ(store.keyLabel(id(S::tapTempo)), std::nullopt);
    EXPECT_EQ(store.keysText(id(S::tapTempo)), std::nullopt);
    EXPECT_EQ(store.titleWithKeys("Tap", id(S::tapTempo)), "Tap");
}

TEST(KeyShortcutStore, Proposals) {
    ConsoleKeys keys;
    auto& store = *keys.store;
    // The first field is the refusal; the second is true when the action already has the key, as
    // for Ctrl+T below.
    EXPECT_EQ(store.propose(KeyCombo("j", kCmd), "no.such"), (KeyProposal{"There’s no such action.", false, {}, {}}));
    // Compares the first 33 characters, the length of the expected text. value_or turns a missing
    // refusal into a plain mismatch.
    EXPECT_EQ(store.propose(KeyCombo("j"), id(S::tapTempo)).refusal.value_or("").left(33),
              "This works wherever the keyboard ");
    EXPECT_EQ(store.propose(KeyCombo("t", kCmd), id(S::tapTempo)), (KeyProposal{{}, true, {}, {}}));
    const KeyProposal takes = store.propose(KeyCombo("escape"), id(S::removeLastCorner));
    // Esc also clears the selection on the stage, but that scope doesn't overlap Draw the Room, so
    // nothing is taken. The warning alone is enough to ask for a yes.
    EXPECT_EQ(takes.takesFrom, QStringList{});
    EXPECT_EQ(takes.warnings.size(), 1);
    EXPECT_TRUE(takes.needsYes());
    // This is Paste Attribute Again's default and also a text field's paste key, so a single
    // proposal carries both a loss and a warning.
    const KeyProposal both = store.propose(KeyCombo("v", kOpt | kShf | kCmd), id(S::blackout));
    EXPECT_EQ(both.takesFrom, QStringList{id(S::pasteAgain)});
    EXPECT_EQ(both.warnings.size(), 1);
    // The stage and walking scopes overlap, so stepping can't have W while walking forward keeps
    // it.
    const KeyProposal walkTakes = store.propose(KeyCombo("w"), id(S::stageNext));
    EXPECT_EQ(walkTakes.takesFrom, QStringList{id(S::walkForward)});
    EXPECT_FALSE(store.propose(KeyCombo("j", kCmd), id(S::tapTempo)).needsYes());
}

TEST(KeyShortcutStore, KeepsWhatANewerVersionWrote) {
    ConsoleKeys keys;
    // Plants a field and an action the console doesn't know, plus a list mixing a refused key, a
    // good one and two unreadable strings.
    keys.storeText(R"({"kind":"lumora-keyboard","theme":{"dark":true},
        "keys":{"future.action":["cmd+9", 7],"vazari.tapTempo":["cmd+q","cmd+j","cmd+","ab"]}})");
    keys.reopen();
    auto& store = *keys.store;
    EXPECT_EQ(store.unknownCount(), 1);
    // Ctrl+Q is refused, the unreadable strings are no keys.
    EXPECT_EQ(store.keys(id(S::tapTempo)), combos({KeyCombo("j", kCmd)}));

    store.setKey(KeyCombo("k", kCmd), id(S::tapTempo));
    // The unknown entry is written back whole, including the number 7, which could never be a key.
    EXPECT_EQ(keys.storedKeys().value("future.action"), (QJsonArray{"cmd+9", 7}));
    EXPECT_EQ(keys.stored().value("theme"), (QJsonObject{{"dark", true}}));
    // The readable keys come first, with the new one behind them, then the unreadable strings as
    // they were. The refused Ctrl+Q is gone, and Ctrl+T is absent because an entry replaces the
    // defaults.
    EXPECT_EQ(keys.storedKeys().value(id(S::tapTempo)), strings({"cmd+j", "cmd+k", "cmd+", "ab"}));

    store.resetAll();
    // Resetting everything also drops the entries of unknown actions. Fields outside the keys
    // stay, so here the stored value is not removed.
    EXPECT_EQ(store.unknownCount(), 0);
    EXPECT_FALSE(keys.storedKeys().contains("future.action"));
    EXPECT_EQ(keys.stored().value("theme"), (QJsonObject{{"dark", true}}));
    EXPECT_EQ(keys.stored().value("kind"), "lumora-keyboard");
}

TEST(KeyShortcutStore, StoredValuesThatDontRead) {
    // The stored text and what should come of it; the name shows up in a failure's trace.
    struct Case {
        const char* what;
        QByteArray stored;
        int unknown;
        // Whether the field named extra is still there after the first change. A text without that
        // field expects false.
        bool fieldsKept;
    };
    // Unknown actions are counted only if the text is an object whose keys are an object too. So
    // the array counts 0 despite its x.y, while the last text counts 1, for other.one.
    const Case cases[] = {
        {"not JSON", "{{{", 0, false},
        {"an array", R"([{"keys":{"x.y":["cmd+1"]}}])", 0, false},
        {"keys not an object", R"({"kind":"lumora-keyboard","keys":[1],"extra":1})", 0, true},
        {"entries of the wrong type", R"({"kind":5,"keys":{"vazari.tapTempo":"cmd+j","other.one":3}})", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleKeys keys;
        keys.storeText(c.stored);
        keys.reopen();
        // Ctrl+T in every case: in the last one tapTempo has a text where a list belongs, so its
        // entry is passed over.
        EXPECT_EQ(keys.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd)}));
        EXPECT_EQ(keys.store->unknownCount(), c.unknown);
        // The bytes stay until the first change replaces them.
        EXPECT_EQ(keys.settings.value(kStorageKey).toByteArray(), c.stored);
        keys.store->setKey(KeyCombo("j", kCmd), id(S::find));
        EXPECT_EQ(keys.stored().contains("extra"), c.fieldsKept);
        EXPECT_EQ(keys.storedKeys().value(id(S::find)), strings({"cmd+f", "cmd+j"}));
    }
}

// No console writes a value this large (200,000 entries kept for a newer version): it is not
// read at all, and the first change writes a value of the usual size over it.
TEST(KeyShortcutStore, AStoredValueTooLargeToReadGivesEveryDefault) {
    ConsoleKeys keys;
    QByteArray entries;
    // An entry takes 14 bytes plus the digits of its number, which makes about 3.9 million bytes
    // in all.
    for (int i = 0; i < 200000; ++i) entries += "\"future.a" + QByteArray::number(i) + "\":[],";
    // The closing tapTempo entry has no comma after it, so the JSON is valid and nothing but its
    // size keeps it from being read.
    keys.storeText(R"({"kind":"lumora-keyboard","keys":{)" + entries + R"("vazari.tapTempo":["cmd+j"]}})");
    // Stops the test if the limit is ever raised past this text, since the checks below would then
    // prove nothing.
    ASSERT_GT(keys.settings.value(kStorageKey).toByteArray().size(), kMaxStoredKeysBytes);
    keys.reopen();
    EXPECT_EQ(keys.store->unknownCount(), 0);
    EXPECT_EQ(keys.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd)}));

    keys.store->setKey(KeyCombo("j", kCmd), id(S::find));
    EXPECT_LT(keys.settings.value(kStorageKey).toByteArray().size(), kMaxKeysFileBytes);
    // None of the unread entries is carried over: the new value holds the changed action alone.
    EXPECT_EQ(keys.storedKeys().keys(), QStringList{id(S::find)});
    EXPECT_EQ(keys.storedKeys().value(id(S::find)), strings({"cmd+f", "cmd+j"}));
}

TEST(KeyShortcutStore, ObserversHearOnlyChanges) {
    ConsoleKeys keys;
    int effective = 0, file = 0, window = 0;
    QObject::connect(keys.store.get(), &KeyShortcutStore::effectiveChanged, [&] { ++effective; });
    QObject::connect(keys.store.get(), &KeyShortcutStore::fileChanged, [&] { ++file; });
    QObject::connect(keys.store.get(), &KeyShortcutStore::recordingWindowChanged, [&] { ++window; });
    // Giving an action a key it already has, or removing one it lacks, leaves everything as it
    // was, so neither signal may fire.
    keys.store->setKey(KeyCombo("t", kCmd), id(S::tapTempo));
    keys.store->removeKey(KeyCombo("nothing"), id(S::tapTempo));
    EXPECT_EQ(effective, 0);
    EXPECT_EQ(file, 0);
    keys.store->setKey(KeyCombo("j", kCmd), id(S::tapTempo));
    EXPECT_EQ(effective, 1);
    EXPECT_EQ(file, 1);
    QObject someWindow;
    keys.store->setRecordingWindow(&someWindow);
    // Setting the same window twice counts as one change.
    keys.store->setRecordingWindow(&someWindow);
    EXPECT_EQ(window, 1);
    keys.store->setRecordingWindow(nullptr);
    EXPECT_EQ(window, 2);
}

// The keys go through the real settings file (INI) and come back the same in the next run.
TEST(KeyShortcutStore, KeysSurviveARestartThroughTheSettingsFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    {
        // The inner block is the first run. Both objects are gone at its end, so the second run
        // has nothing but the file to read from.
        QSettingsStore settings(path);
        KeyShortcutStore store(lumora_shortcuts::catalog(), &settings, kStorageKey);
        // A quote has to be escaped in the JSON and again in the INI file, and the equals sign
        // below separates names from values in INI. Both must come back unharmed.
        store.setKey(KeyCombo("\"", kCmd), id(S::tapTempo));
        store.setKey(KeyCombo("=", kOpt | kCmd), id(S::find), KeyCombo("f", kCmd));
        store.removeKey(KeyCombo("escape"), id(S::stageDeselect));
    }
    QSettingsStore settings(path);
    KeyShortcutStore store(lumora_shortcuts::catalog(), &settings, kStorageKey);
    EXPECT_EQ(store.keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd), KeyCombo("\"", kCmd)}));
    EXPECT_EQ(store.keys(id(S::find)), combos({KeyCombo("=", kOpt | kCmd)}));
    EXPECT_TRUE(store.keys(id(S::stageDeselect)).empty());
    // tapTempo, find and stageDeselect; the last one counts although its list is empty.
    EXPECT_EQ(store.ownKeysCount(), 3);
}
