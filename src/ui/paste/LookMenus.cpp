/*
 * Builds the menu items that copy and paste looks for a set of fixture ids. Choosing an item calls
 * the store, which also tells through pasteProblem what can be pasted. Kept menus refill their
 * submenu through fillPasteOnly each time they open, while the stage's menu is built once from the
 * state of the moment. The items hold a plain pointer to the store, so it must outlive the menus.
 */
#include "ui/paste/LookMenus.h"

#include <QMenu>

#include "store/ShowStore.h"

namespace lumora::LookMenus {

void fillPasteOnly(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids) {
    menu->setTitle(QStringLiteral("Paste Only"));
    menu->clear();
    ShowStore* s = &store;
    for (PastePart part : singlePasteParts()) {
        QAction* a = menu->addAction(label(part), menu, [s, part, ids] { s->paste(part, ids); });
        a->setEnabled(!store.pasteProblem(part, ids));
    }
    menu->setEnabled(store.copied() && !store.locked() && !ids.empty());
}

void addLookMenuItems(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids) {
    addLookMenuItems(menu, store, [ids] { return ids; });
}

// Copy Look and Paste Look call ids() when chosen, while the Paste Only items hold the set taken
// when the menu last opened.
void addLookMenuItems(QMenu* menu, ShowStore& store, std::function<std::set<QUuid>()> ids) {
    ShowStore* s = &store;
    menu->addAction(QStringLiteral("Copy Look"), menu, [s, ids] { s->copyLook(ids()); });
    QAction* pasteLook = menu->addAction(QStringLiteral("Paste Look"), menu, [s, ids] { s->paste(PastePart::everything, ids()); });
    auto* only = new QMenu(menu);
    menu->addMenu(only);
    const auto follow = [s, ids, pasteLook, only] {
        pasteLook->setEnabled(s->copied().has_value());
        fillPasteOnly(only, *s, ids());
    };
    // Sets titles and states at once, without waiting for the first aboutToShow.
    follow();
    // Tied to the item: a menu that is cleared and filled again must not call into the old items.
    QObject::connect(menu, &QMenu::aboutToShow, pasteLook, follow);
}

void addStageLookMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids) {
    ShowStore* s = &store;
    menu->addAction(QStringLiteral("Copy Look"), menu, [s, ids] { s->copyLook(ids); });
    if (!store.copied()) return;
    menu->addAction(QStringLiteral("Paste Look"), menu, [s, ids] { s->paste(PastePart::everything, ids); });
    auto* only = new QMenu(QStringLiteral("Paste Only"), menu);
    for (PastePart part : singlePasteParts())
        if (!store.pasteProblem(part, ids)) only->addAction(label(part), only, [s, part, ids] { s->paste(part, ids); });
    menu->addMenu(only);
}

}  // namespace lumora::LookMenus
