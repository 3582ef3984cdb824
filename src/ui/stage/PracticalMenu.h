#pragma once

#include <optional>
#include <set>

#include <QToolButton>
#include <QUuid>

#include "model/rig/Practical.h"

class QMenu;

namespace lumora {

class ShowStore;

// "Show As": a fixture drawn as a light or as one of the set pieces. The choice all the fixtures
// share is marked; choosing applies to every one of them.
class PracticalMenu : public QToolButton {
    Q_OBJECT
public:
    PracticalMenu(ShowStore* store, std::set<QUuid> ids, QWidget* parent = nullptr);

    // Adds the "Show As" submenu to a context menu. Its items hold the store and the ids, so they act
    // on the fixtures the menu was opened for even when the selection changes meanwhile.
    static void makeMenu(QMenu* parent, ShowStore* store, const std::set<QUuid>& ids);

    // The distinct practicals of those fixtures (none standing for an ordinary light).
    static std::set<std::optional<Practical>> currentChoices(const ShowStore& store, const std::set<QUuid>& ids);

private:
    static void fill(QMenu* menu, ShowStore* store, const std::set<QUuid>& ids);

    ShowStore* store;
    std::set<QUuid> ids;
};

}  // namespace lumora
