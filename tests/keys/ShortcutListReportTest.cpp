/*
 * Checks the JSON list of shortcuts: an object for each action with its current keys, its defaults
 * and whether they differ, plus the catalogue's fixed notes. Bindings come from the key store of a
 * ConsoleKeys, and most expected values are read from the catalogue, so new actions don't upset
 * the tests. To see a change, a test edits the store and builds a new report.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "KeysTestSupport.h"
#include "keys/ShortcutListReport.h"

namespace lumora::keys_test {
namespace {

// Finds an action's object by its id. An id that isn't listed gives an empty object, in which
// every field reads as absent.
QJsonObject entryFor(const QJsonObject& report, const QString& id) {
    for (const QJsonValue& v : report.value("actions").toArray())
        if (v.toObject().value("id").toString() == id) return v.toObject();
    return {};
}

// Returns the first action whose scope has the wanted reach and which has a default key, so
// callers may use defaults.front(). Null means there is none, and callers assert on it.
const ShortcutAction* firstAction(bool everywhere) {
    const ShortcutCatalog& catalog = lumora_shortcuts::catalog();
    for (const ShortcutAction& a : catalog.actions()) {
        const ShortcutScope* scope = catalog.scope(a.scope);
        if (scope && scope->everywhere == everywhere && !a.defaults.empty()) return &a;
    }
    return nullptr;
}

TEST(ShortcutList, ListsEveryActionInCatalogueOrderWithTheFixedNotes) {
    ConsoleKeys keys;
    const QJsonObject report = shortcut_list::report(*keys.store);
    const QJsonArray actions = report.value("actions").toArray();
    // Settles the count before the first entries of both lists are compared.
    ASSERT_EQ(size_t(actions.size()), lumora_shortcuts::catalog().actions().size());
    EXPECT_EQ(actions.first().toObject().value("id").toString(), lumora_shortcuts::catalog().actions().front().id);
    EXPECT_EQ(report.value("fixed").toArray(), QJsonArray::fromStringList(lumora_shortcuts::catalog().fixed()));
}

TEST(ShortcutList, ChangedRemovedAndMenuKeys) {
    ConsoleKeys keys;
    const ShortcutAction* global = firstAction(true);
    const ShortcutAction* local = firstAction(false);
    ASSERT_TRUE(global && local);

    const QJsonObject untouched = entryFor(shortcut_list::report(*keys.store), global->id);
    EXPECT_FALSE(untouched.value("changed").toBool());
    EXPECT_EQ(untouched.value("defaults").toArray().first().toObject(), shortcut_list::keyObject(global->defaults.front()));
    EXPECT_FALSE(entryFor(shortcut_list::report(*keys.store), local->id).contains("menu"));

    // Walks the catalogue's defaults and not the store's own list, so removing keys doesn't
    // disturb the loop.
    for (const KeyCombo& combo : global->defaults) keys.store->removeKey(combo, global->id);
    const QJsonObject removed = entryFor(shortcut_list::report(*keys.store), global->id);
    EXPECT_EQ(removed.value("keys").toArray(), QJsonArray{});
    EXPECT_TRUE(removed.value("changed").toBool());
    // The menu key goes with the last binding: the field is left out, not written as an empty
    // value.
    EXPECT_FALSE(removed.contains("menu"));
    // The defaults stay what the catalogue gives.
    EXPECT_EQ(removed.value("defaults").toArray().size(), int(global->defaults.size()));
}

TEST(ShortcutList, TheLightsGroupKeepsTheNameTheApiHasAlwaysGiven) {
    ConsoleKeys keys;
    const QJsonObject blackout = entryFor(shortcut_list::report(*keys.store), "vazari.blackout");
    // The report gives its own name for this group, while the catalogue says Lights. Readers of
    // the report rely on the old one, so the two must stay apart.
    EXPECT_EQ(blackout.value("group").toString(), "Vazari");
    ASSERT_NE(lumora_shortcuts::catalog().action("vazari.blackout"), nullptr);
    EXPECT_EQ(lumora_shortcuts::catalog().action("vazari.blackout")->group, "Lights");
}

TEST(ShortcutList, KeyObjectsUseTheFileFormAndTheShownLabel) {
    const QJsonObject commandK = shortcut_list::keyObject(KeyCombo("k", kCmd));
    EXPECT_EQ(commandK.value("key").toString(), "cmd+k");
    EXPECT_EQ(commandK.value("label").toString(), kCmd.symbols() + "K");
    const NamedKey& named = NamedKey::all().front();
    // The masks are joined through their raw bits; the cast is needed because | on bytes yields an
    // int. The label must start with the modifiers and end with the key's name.
    const QJsonObject shifted = shortcut_list::keyObject(KeyCombo(named.name, KeyModifiers(std::uint8_t(kShf.raw | kOpt.raw))));
    EXPECT_TRUE(shifted.value("label").toString().endsWith(named.label));
    EXPECT_TRUE(shifted.value("label").toString().startsWith(KeyModifiers(std::uint8_t(kShf.raw | kOpt.raw)).symbols()));
}

}  // namespace
}  // namespace lumora::keys_test
