/*
 * Turns a tree of menu entries into menu items, calling itself for each submenu.
 */
#include "ui/scenes/SceneMenuBuilder.h"

#include <QMenu>


namespace lumora {

void fillSceneMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::divider: menu->addSeparator(); break;
        case MenuEntry::Kind::submenu: fillSceneMenu(menu->addMenu(e.title), e.children); break;
        case MenuEntry::Kind::action: {
            QAction* a = menu->addAction(e.title);
            if (e.destructive) a->setData(QStringLiteral("destructive"));
            // The handler holds its own copy of the action, so the entries may go once the menu is
            // filled.
            QObject::connect(a, &QAction::triggered, menu, [act = e.act] { if (act) act(); });
            break;
        }
        }
    }
}

}  // namespace lumora
