#include "store/ShowStore.h"

#include <stdexcept>

#include "store/UndoRegistrar.h"

namespace lumora {

ShowStore::LookMemo ShowStore::lookMemo() const { return LookMemo{editsBlind(), currentLook()}; }

void ShowStore::registerLookUndo(const LookMemo& before, const QString& actionName,
                                 const std::shared_ptr<UndoRegistrar>& undo) {
    if (!undo || (before.blind == editsBlind() && before.look == currentLook())) return;
    const std::weak_ptr<UndoRegistrar> registrar = undo;
    undo->registerUndo(actionName, [this, before, actionName, registrar] {
        // Putting a Blind look into the live one (or the other way) would be a change nobody made.
        if (before.blind != editsBlind())
            throw std::runtime_error(before.blind ? "That change was made in Blind, which is closed now."
                                                  : "That change was made live; close Blind to undo it.");
        const LookMemo now = lookMemo();
        setLook(before.look);
        lookChanged(false, true, false);
        if (const auto undoNow = registrar.lock()) registerLookUndo(now, actionName, undoNow);
    });
}

}  // namespace lumora
