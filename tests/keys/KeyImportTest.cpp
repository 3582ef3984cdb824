/*
 * Follows a set of shortcuts from a file into the store and out again. importPlan() reads and
 * judges the bytes, throwing KeyImportError if they won't do, and changes nothing; apply() stores
 * the plan, and importKeys() goes from bytes to stored keys in one call. An import replaces the
 * user's own keys instead of adding to them, and entries for unknown actions are kept as they
 * came. exportData() writes the same format, so some tests feed its output back in and compare.
 */
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "KeysTestSupport.h"

using namespace lumora;
using namespace lumora::keys_test;
using S = LumoraShortcut;

namespace {

// Both arguments are pasted in as raw JSON, so a test can pass malformed entries or a kind that is
// a number. That is why the default kind brings its own quotes.
QByteArray keysFile(const QByteArray& entries, const QByteArray& kind = "\"lumora-keyboard\"") {
    return "{\"kind\":" + kind + ",\"keys\":{" + entries + "}}";
}

// The error a plan throws, or nothing when the file is fine.
std::optional<KeyImportError> planError(const KeyShortcutStore& store, const QByteArray& data) {
    try {
        store.importPlan(data);
    } catch (const KeyImportError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

TEST(KeyImport, RefusedFilesSayWhy) {
    using K = KeyImportError::Kind;
    const QString typing = QStringLiteral(
        "This works wherever the keyboard is, a text field too, so T would fire while typing. Give it Ctrl or "
        "Super, or use an F-key.");
    struct Case {
        const char* what;
        QByteArray data;
        K kind;
        QString message;
    };
    // Bad entries are listed by id, so vazari.tapTempo comes before walk.up although the file has
    // them the other way round. An unknown action such as x.y may hold any string, but true is
    // still refused. Refused keys and clashes are gathered into one message, not cut off at the
    // first.
    const Case cases[] = {
        {"an array", "[]", K::unreadable, "That file isn’t a set of keyboard shortcuts."},
        {"no keys", R"({"kind":"lumora-keyboard"})", K::unreadable, "That file isn’t a set of keyboard shortcuts."},
        {"keys an array", R"({"kind":"lumora-keyboard","keys":[]})", K::unreadable,
         "That file isn’t a set of keyboard shortcuts."},
        {"not JSON", "kind: lumora", K::unreadable, "That file isn’t a set of keyboard shortcuts."},
        {"empty", "", K::unreadable, "That file isn’t a set of keyboard shortcuts."},
        {"no kind", R"({"keys":{}})", K::noKind, "That file doesn’t say which app’s keyboard shortcuts it holds."},
        {"kind not a string", keysFile("", "7"), K::noKind,
         "That file doesn’t say which app’s keyboard shortcuts it holds."},
        {"another app", keysFile("", "\"other-keys\""), K::otherApp,
         "That file is another app’s keyboard shortcuts (other-keys)."},
        {"not lists of keys", keysFile(R"("walk.up":[1],"vazari.tapTempo":"cmd+t","edit.find":["cmd+f"])"),
         K::notKeys, "In that file, these aren’t lists of keys: vazari.tapTempo, walk.up."},
        {"a string that isn't a key", keysFile(R"("vazari.tapTempo":["cmd+t","cmd+"],"x.y":["anything at all"])"),
         K::notKeys, "In that file, these aren’t lists of keys: vazari.tapTempo."},
        {"an unknown action's non-strings", keysFile(R"("x.y":[true])"), K::notKeys,
         "In that file, these aren’t lists of keys: x.y."},
        {"refused keys", keysFile(R"("vazari.tapTempo":["t"],"walk.up":["shift+w","q"])"), K::refused,
         "That file has keys that can’t be used: T for Tap Tempo: " + typing +
             "; Shift+W for Up: A walking key walks with Shift held too (Shift is for adding to the selection), "
             "so it can’t have it."},
        {"clashes", keysFile(R"("vazari.blackout":["cmd+j"],"vazari.tapTempo":["cmd+j","cmd+t"],"stage.next":["cmd+t"])"),
         K::clashes,
         "That file gives one key to two actions that can be up at once: Ctrl+J: Tap Tempo (Lights) and Blackout "
         "(Lights); Ctrl+T: Tap Tempo (Lights) and Next Fixture (On the Stage)."},
    };
    // The lines keep each refusal's own full stop, and the sentence adds none after it.
    ConsoleKeys keys;
    // The cases share one store, so a refusal that left something behind would show in the last
    // two checks and spoil the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto error = planError(*keys.store, c.data);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, c.kind);
        EXPECT_EQ(error->message(), c.message);
        EXPECT_EQ(QString::fromStdString(error->what()), c.message);
        EXPECT_THROW(keys.store->importKeys(c.data), KeyImportError);
        EXPECT_EQ(keys.store->ownKeysCount(), 0);
        EXPECT_FALSE(keys.settings.contains(kStorageKey));
    }
}

TEST(KeyImport, PlansCountChangesMovesAndUnknownEntries) {
    ConsoleKeys keys;
    // stage.next lists its defaults, so it is no change and drops out of the plan. Blackout names
    // Ctrl+T twice and keeps it once. Two actions may share X, as a clash needs actions that can
    // be up at once. Both later entries count as unknown, the empty list included.
    const KeyImportPlan plan = keys.store->importPlan(keysFile(
        R"("vazari.blackout":["cmd+t","cmd+t"],"stage.next":["right","down"],"stage.clearSelection":["x"],
           "roomDrawing.close":["x"],"later.one":["cmd+9"],"later.two":[])"));
    EXPECT_EQ(plan.changes, 3);
    EXPECT_EQ(plan.unknown, 2);
    EXPECT_EQ(plan.moves, QStringList{"Ctrl+T from Tap Tempo (Lights) to Blackout (Lights)"});
    EXPECT_EQ(plan.file.kind, "lumora-keyboard");
    EXPECT_EQ(plan.file.keys.at("vazari.blackout"), QStringList{"cmd+t"});
    EXPECT_FALSE(plan.file.keys.contains("stage.next"));
    EXPECT_EQ(plan.file.keys.at("later.two"), QStringList{});
    // Making the plan changes nothing.
    EXPECT_EQ(keys.store->ownKeysCount(), 0);

    const KeyImportReport report = keys.store->apply(plan);
    EXPECT_EQ(report, (KeyImportReport{3, 2, plan.moves}));
    // The file doesn't mention Tap Tempo, yet it loses Ctrl+T because Blackout now has it.
    EXPECT_TRUE(keys.store->keys(id(S::tapTempo)).empty());
    EXPECT_EQ(keys.store->keys(id(S::blackout)), combos({KeyCombo("t", kCmd)}));
    EXPECT_EQ(keys.store->keys(id(S::closeShape)), combos({KeyCombo("x")}));
    EXPECT_EQ(keys.store->unknownCount(), 2);
    EXPECT_EQ(report.text(),
              "3 actions have keys of their own. Moved: Ctrl+T from Tap Tempo (Lights) to Blackout (Lights). 2 are "
              "for actions this version doesn’t have; kept for a newer one.");

    // Kept through later changes, and exported again.
    keys.store->setKey(KeyCombo("j", kCmd), id(S::find));
    // Setting a key for Find must carry the unknown entries along, or the first change after an
    // import would lose them.
    EXPECT_EQ(keys.storedKeys().value("later.one"), QJsonArray{"cmd+9"});
    const QJsonObject exported = QJsonDocument::fromJson(*keys.store->exportData()).object();
    EXPECT_EQ(exported.value("keys").toObject().value("later.one"), QJsonArray{"cmd+9"});
}

TEST(KeyImport, ReportSentences) {
    struct Case {
        KeyImportReport report;
        QString text;
    };
    // The first sentence depends on the number of changes alone, so the last case says every key
    // is the default and still lists moves. One and many differ in noun and verb.
    const Case cases[] = {
        {{0, 0, {}}, "Every key is the default."},
        {{1, 0, {}}, "1 action has keys of its own."},
        {{2, 0, {}}, "2 actions have keys of their own."},
        {{1, 1, {}}, "1 action has keys of its own. 1 is for actions this version doesn’t have; kept for a newer one."},
        {{0, 0, {"a", "b"}}, "Every key is the default. Moved: a; b."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.report.text(), c.text);
}

TEST(KeyImport, ConfirmationQuestion) {
    ConsoleKeys keys;
    // The user has no keys of their own to lose, so nothing is asked although the file brings 4.
    EXPECT_EQ(keys.store->confirmation(4), std::nullopt);
    keys.store->setKey(KeyCombo("j", kCmd), id(S::find));
    EXPECT_EQ(keys.store->confirmation(0), "Replace your 1 changed key with the file’s 0?");
    keys.store->setKey(KeyCombo("k", kCmd), id(S::lock));
    keys.store->removeKey(KeyCombo("escape"), id(S::stageDeselect));
    // Find, Lock and the action that lost Escape make 3: removing a default is a change just as
    // adding a key is.
    EXPECT_EQ(keys.store->confirmation(2), "Replace your 3 changed keys with the file’s 2?");
}

TEST(KeyImport, AFileWithNoEntriesPutsEveryDefaultBack) {
    ConsoleKeys keys;
    keys.store->importKeys(keysFile(R"("later.one":["x"],"vazari.tapTempo":["cmd+j"])"));
    // Makes sure there is an unknown entry to lose; otherwise the zero below would prove nothing.
    ASSERT_EQ(keys.store->unknownCount(), 1);
    const KeyImportReport report = keys.store->importKeys(keysFile(""));
    EXPECT_EQ(report.text(), "Every key is the default.");
    EXPECT_EQ(keys.store->unknownCount(), 0);
    EXPECT_EQ(keys.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd)}));
    // With every default back, the settings entry is removed, not stored as an empty set.
    EXPECT_FALSE(keys.settings.contains(kStorageKey));
}

TEST(KeyImport, ExportAfterResetHasNoKeys) {
    ConsoleKeys keys;
    keys.store->setKey(KeyCombo("j", kCmd), id(S::find));
    keys.store->resetAll();
    const QJsonObject exported = QJsonDocument::fromJson(*keys.store->exportData()).object();
    EXPECT_EQ(exported.value("keys"), QJsonObject{});
    EXPECT_EQ(exported.value("kind"), "lumora-keyboard");
}

TEST(KeyImport, NewerStringsExportUnchangedButDoNotImport) {
    ConsoleKeys keys;
    // Reading the settings is lenient: the string that isn't a key here stays beside the one that
    // is, and export writes both. Importing is strict, so for a known action that one string gets
    // the file refused.
    keys.storeText(R"({"kind":"lumora-keyboard","keys":{"vazari.tapTempo":["cmd+j","hyper+cmd+j"]}})");
    keys.reopen();
    const QByteArray exported = *keys.store->exportData();
    EXPECT_EQ(QJsonDocument::fromJson(exported).object().value("keys").toObject().value("vazari.tapTempo"),
              (QJsonArray{"cmd+j", "hyper+cmd+j"}));
    const auto error = planError(*keys.store, exported);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, KeyImportError::Kind::notKeys);
    EXPECT_EQ(error->items, QStringList{"vazari.tapTempo"});
}

TEST(KeyImport, ExportImportExportIsByteIdentical) {
    ConsoleKeys first;
    first.store->setKey(KeyCombo("t", kCmd), id(S::blackout));
    first.store->setKey(KeyCombo("f5"), id(S::lock));
    first.store->removeKey(KeyCombo("escape"), id(S::stageDeselect));
    // The third argument names the key to be replaced, so Q goes and Alt+X takes its place.
    first.store->setKey(KeyCombo("x", kOpt), id(S::walkUp), KeyCombo("q"));
    first.store->importKeys(*first.store->exportData());  // brings nothing new; keeps the entries
    // Plants an entry for an unknown action in the stored text. The search relies on the indented
    // layout, with one space after the colon, and the added comma relies on other entries
    // following. Should the layout change, nothing would be replaced and the check for later.one
    // would fail.
    first.storeText(first.settings.value(kStorageKey).toByteArray().replace(
        "\"keys\": {", "\"keys\": {\n        \"later.one\": [\"cmd+9\"],"));
    first.reopen();
    const QByteArray exported = *first.store->exportData();
    EXPECT_TRUE(exported.contains("later.one"));
    // QJsonObject keeps its names sorted, so keys is written before kind. A fixed order is needed
    // for comparing bytes.
    EXPECT_LT(exported.indexOf("\"keys\""), exported.indexOf("\"kind\""));

    ConsoleKeys second;
    second.store->importKeys(exported);
    EXPECT_EQ(*second.store->exportData(), exported);
    EXPECT_EQ(second.store->effective(), first.store->effective());
}

TEST(KeyImport, LargeFilesAreRefusedBeforeReading) {
    ConsoleKeys keys;
    QByteArray padded = keysFile(R"("vazari.tapTempo":["cmd+j"])");
    // Spaces after the closing brace are still valid JSON, so size is the sole ground for refusing
    // this file.
    padded.append(QByteArray(kMaxKeysFileBytes, ' '));
    const auto error = planError(*keys.store, padded);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, KeyImportError::Kind::tooLarge);
    EXPECT_EQ(error->message(), "That file is too large to be a set of keyboard shortcuts.");

    QTemporaryDir folder;
    const QString big = folder.filePath("big.json");
    QFile out(big);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(padded);
    // Closing flushes buffered bytes; without it the file on disk might still be under the limit.
    out.close();
    try {
        KeyShortcutStore::readKeysFile(big);
        ADD_FAILURE() << "a large file was read";
    } catch (const KeyImportError& e) {
        EXPECT_EQ(e.kind, KeyImportError::Kind::tooLarge);
    }
    try {
        KeyShortcutStore::readKeysFile(folder.filePath("missing.json"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const KeyImportError& e) {
        EXPECT_EQ(e.kind, KeyImportError::Kind::cantRead);
        EXPECT_EQ(e.message(), "Lumora couldn’t read that file.");
    }
    const QString small = folder.filePath("small.json");
    QFile fine(small);
    ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    fine.write(*keys.store->exportData());
    fine.close();
    EXPECT_EQ(KeyShortcutStore::readKeysFile(small), *keys.store->exportData());
}

// What an import stores, indented, must read again at the next start.
TEST(KeyImport, KeysTheNextStartCouldNotReadAreRefused) {
    ConsoleKeys keys;
    keys.store->setKey(KeyCombo("j", kCmd), id(S::tapTempo));
    const QByteArray before = keys.settings.value(kStorageKey).toByteArray();

    // Empty strings kept for a newer version: about five times as long once stored.
    QByteArray empties;
    while (empties.size() < kMaxKeysFileBytes - 100) empties += "\"\",";
    empties.chop(1);
    // An empty string with its comma takes 3 bytes here. Stored on a line of its own it gains a
    // newline and 12 spaces, 16 in all. The wrapping adds 54 bytes, which the 100 held back in the
    // loop cover, so the file itself is within the limit and the stored size gets it refused.
    const QByteArray swelling = keysFile(R"("future.action":[)" + empties + "]");
    ASSERT_LE(swelling.size(), kMaxKeysFileBytes);
    const auto error = planError(*keys.store, swelling);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, KeyImportError::Kind::tooLarge);
    EXPECT_EQ(keys.settings.value(kStorageKey).toByteArray(), before);
    EXPECT_EQ(keys.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd), KeyCombo("j", kCmd)}));

    // A file as large in longer strings is stored whole and read whole again.
    QJsonArray words;
    QByteArray listed;
    // These entries are about 40 bytes long, so the same 13 bytes of indenting add roughly a third
    // instead of multiplying the size. The running number makes them all different, so a lost or
    // misplaced one would show.
    for (int i = 0; listed.size() < kMaxKeysFileBytes - 100; ++i) {
        const QByteArray word = "a key of a newer version, number " + QByteArray::number(i);
        words.append(QString::fromLatin1(word));
        listed += "\"" + word + "\",";
    }
    listed.chop(1);
    const QByteArray full = keysFile(R"("future.action":[)" + listed + "]");
    ASSERT_LE(full.size(), kMaxKeysFileBytes);
    // unknown counts actions, not keys, so this long list adds 1.
    EXPECT_EQ(keys.store->importKeys(full).unknown, 1);
    keys.reopen();
    EXPECT_EQ(keys.store->unknownCount(), 1);
    EXPECT_EQ(keys.storedKeys().value("future.action"), words);
    EXPECT_EQ(*keys.store->exportData(), QJsonDocument::fromJson(full).toJson(QJsonDocument::Indented));
}
