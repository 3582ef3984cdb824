/*
 * Fills a menu with ways to add a rigging member, a list of the show's members to pick from and an
 * entry that calls the edit callback. The constructor runs rebuild() once and ties it to
 * aboutToShow, so the entries match the store each time the menu opens. The actions use the store
 * by reference, so it must outlive the menu.
 */
#include "ui/stage/TrussMenu.h"

#include <utility>

#include "store/ShowStore.h"
#include "ui/kit/PlainText.h"
#include "ui/stage/TrussEdits.h"

namespace lumora {

namespace {

QString addMenuTitle(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("Add a Truss");
    case Truss::Kind::beam: return QStringLiteral("Add a Wooden Beam");
    case Truss::Kind::pipe: return QStringLiteral("Add a Pipe");
    case Truss::Kind::unistrut: return QStringLiteral("Add Unistrut");
    }
    return {};
}

}  // namespace

TrussMenu::TrussMenu(ShowStore& store, std::shared_ptr<UndoRegistrar> undo, std::function<void()> edit, QWidget* parent)
    : QMenu(parent), store(store), undo(std::move(undo)), edit(std::move(edit)) {
    setObjectName(QStringLiteral("trussMenu"));
    setTitle(menuText(QStringLiteral("Trusses & Beams")));
    connect(this, &QMenu::aboutToShow, this, &TrussMenu::rebuild);
    rebuild();
}

void TrussMenu::rebuild() {
    clear();
    for (Truss::Kind kind : {Truss::Kind::truss, Truss::Kind::beam, Truss::Kind::pipe, Truss::Kind::unistrut}) {
        QMenu* add = addMenu(menuText(addMenuTitle(kind)));
        for (TrussPlace place : {TrussPlace::overhead, TrussPlace::upstage, TrussPlace::frontOfHouse, TrussPlace::frontToBack,
                                 TrussPlace::leftTower, TrussPlace::rightTower})
            add->addAction(menuText(ShowStore::trussPlaceLabel(place, kind)), this,
                           [this, place, kind] { addTrussFromMenu(store, undo, place, kind); });
    }
    const std::vector<Truss>& trusses = store.show().trusses;
    // A show with no members ends the menu at the four add submenus, so no separator is left
    // trailing.
    if (trusses.empty()) return;
    addSeparator();
    // Captures the id by value: a reference to the vector's element could dangle if the list
    // changes before the entry is chosen.
    for (const Truss& t : trusses) addAction(menuText(t.displayName()), this, [this, id = t.id] { pickTruss(store, id); });
    addSeparator();
    QAction* editing = addAction(menuText(QStringLiteral("Edit Trusses & Beams…")), this, [this] {
        if (edit) edit();
    });
    editing->setObjectName(QStringLiteral("editTrusses"));
}

}  // namespace lumora
