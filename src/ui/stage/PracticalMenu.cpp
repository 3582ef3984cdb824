/*
 * Offers the choice of how fixtures are drawn, with fill building the same checkable items for the
 * button's own menu and for a context submenu. A chosen item goes to the store, and marks are
 * worked out from the show whenever a menu is filled.
 */
#include "ui/stage/PracticalMenu.h"

#include <QMenu>

#include "store/ShowStore.h"
#include "ui/kit/PlainText.h"

namespace lumora {

PracticalMenu::PracticalMenu(ShowStore* showStore, std::set<QUuid> fixtureIDs, QWidget* parent)
    : QToolButton(parent), store(showStore), ids(std::move(fixtureIDs)) {
    setText(QStringLiteral("Show As"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolTip(plainToolTip(QStringLiteral("A practical is part of the set, a Christmas tree, a wreath, a lamp or a "
                                           "bare bulb: drawn as that, glowing with what it’s sent, with no beam.")));
    auto* menu = new QMenu(this);
    // The marks are read again each time it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fill(menu, store, ids); });
    setMenu(menu);
    // Filled once here too, so the menu has its items before it first opens.
    fill(menu, store, ids);
}

std::set<std::optional<Practical>> PracticalMenu::currentChoices(const ShowStore& store, const std::set<QUuid>& ids) {
    std::set<std::optional<Practical>> out;
    for (const PatchedFixture& f : store.show().fixtures)
        if (ids.count(f.id)) out.insert(f.practical);
    return out;
}

void PracticalMenu::fill(QMenu* menu, ShowStore* store, const std::set<QUuid>& ids) {
    menu->clear();
    // With no store the menu stays empty, since the old items are already cleared.
    if (!store) return;
    const auto current = currentChoices(*store, ids);
    const auto add = [&](const QString& title, std::optional<Practical> choice) {
        QAction* a = menu->addAction(title, menu, [store, ids, choice] { store->setPracticalShape(choice, ids); });
        a->setCheckable(true);
        // Marked only when the fixtures agree: two with the same practical give a set of one,
        // while a light beside a practical gives two entries and no mark, as does an empty
        // selection.
        a->setChecked(current == std::set<std::optional<Practical>>{choice});
    };
    add(QStringLiteral("A Light"), std::nullopt);
    menu->addSeparator();
    for (Practical p : kPracticals) add(label(p), p);
}

void PracticalMenu::makeMenu(QMenu* parent, ShowStore* store, const std::set<QUuid>& ids) {
    auto* sub = new QMenu(QStringLiteral("Show As"), parent);
    fill(sub, store, ids);
    parent->addMenu(sub);
}

}  // namespace lumora
