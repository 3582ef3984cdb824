// The keys Lumora's own menus carry on Linux are the keys the keyboard settings keep from every
// action: a menu renamed, or a menu item given a key, shows here first.
#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "keys/ShortcutCatalog.h"
#include "ui/main/MainWindow.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

std::optional<KeyCombo> comboOf(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return std::nullopt;
    const QKeyCombination key = sequence[0];
    return KeyCombo::fromQtKey(key.key(), QString(), key.keyboardModifiers());
}

void collectItems(const QMenu* menu, std::vector<const QAction*>& items) {
    for (const QAction* a : menu->actions()) {
        if (a->menu()) collectItems(a->menu(), items);
        else if (!a->isSeparator()) items.push_back(a);
    }
}

}  // namespace

TEST(MenuKeys, AltWithEachMenusLetterOpensItAndNoActionCanHaveIt) {
    uitest::Window w;
    MainWindow window(w.env);
    const ShortcutCatalog& catalog = lumora_shortcuts::catalog();
    int menus = 0;
    for (const QAction* menu : window.menuBar()->actions()) {
        const QString title = QString(menu->text()).remove(QLatin1Char('&'));
        SCOPED_TRACE(title.toStdString());
        const std::optional<KeyCombo> letter = comboOf(QKeySequence::mnemonic(menu->text()));
        ASSERT_TRUE(letter);
        EXPECT_EQ(lumora_shortcuts::menuKeysKept().value(*letter), title + " menu");
        // Walking keys may have Alt, so the walking scope is where only this rule stands in the way.
        EXPECT_EQ(catalog.check(*letter, "walk"), letter->description() + " opens Lumora’s " + title +
                                                      " menu, as Alt with a menu’s underlined letter does in every program.");
        // The keyboard settings' lines about kept keys name it.
        EXPECT_TRUE(catalog.fixed().join(' ').contains(letter->description()));
        ++menus;
    }
    EXPECT_EQ(menus, 5);
    // And no letter is kept for a menu that is not there.
    int kept = 0;
    for (auto it = lumora_shortcuts::menuKeysKept().begin(); it != lumora_shortcuts::menuKeysKept().end(); ++it)
        kept += it.value().endsWith(" menu");
    EXPECT_EQ(kept, menus);
}

TEST(MenuKeys, TheMenusOwnKeysAreRefusedToEveryAction) {
    uitest::Window w;
    MainWindow window(w.env);
    const ShortcutCatalog& catalog = lumora_shortcuts::catalog();
    std::vector<const QAction*> items;
    for (const QAction* menu : window.menuBar()->actions()) collectItems(menu->menu(), items);
    int checked = 0;
    for (const QAction* item : items) {
        const std::optional<KeyCombo> key = comboOf(item->shortcut());
        if (!key) continue;
        // An action's own item carries the key the operator chose for it.
        const auto chosen = [&](const ShortcutAction& a) {
            const std::vector<KeyCombo> keys = w.keys.keys(a.id);
            return std::find(keys.begin(), keys.end(), *key) != keys.end();
        };
        if (std::any_of(catalog.actions().begin(), catalog.actions().end(), chosen)) continue;
        SCOPED_TRACE(item->text().toStdString());
        if (*key == lumora_shortcuts::pasteAndMatchStyleKey()) {
            // Paste Attribute Again's default, with a note that says so.
            EXPECT_FALSE(catalog.warnings(*key, "window").isEmpty());
            continue;
        }
        for (const ShortcutScope& scope : catalog.scopes()) EXPECT_TRUE(catalog.check(*key, scope.id)) << scope.id.toStdString();
        ++checked;
    }
    // Undo, Redo, Cut, Copy, Paste, Select All, Settings and Keyboard Shortcuts at least.
    EXPECT_GE(checked, 8);
}
