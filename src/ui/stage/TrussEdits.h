#pragma once

#include <memory>

#include <QUuid>

#include "model/rig/Truss.h"
#include "store/RigRecords.h"

namespace lumora {

class ShowStore;
class UndoRegistrar;

// Adding and removing rigging members from the menu, the sheet and the card, each one Undo step.
// Adds a member and shows its card with its name field ready; Undo takes it away again.
Truss addTrussFromMenu(ShowStore& store, const std::shared_ptr<UndoRegistrar>& undo, TrussPlace place, Truss::Kind kind);
// Shows the member's card, as picking it on the stage does.
void pickTruss(ShowStore& store, const QUuid& id);
// Removes a member; its riders keep their places with the free mount. Undo puts the member back
// where it was in the list and its riders back on it.
void removeTrussUndoably(ShowStore& store, const std::shared_ptr<UndoRegistrar>& undo, const QUuid& id);

}  // namespace lumora
