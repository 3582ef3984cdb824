/*
 * Wraps edits of the look in undo steps by taking a memo of the look before them and registering
 * it afterwards, and keeps the fold keys of the cards in the settings. While a lasting gesture is
 * open, gesture() only runs its edit, because the memo from the start of the drag covers
 * everything.
 */
#include "ui/inspector/InspectorContext.h"

#include "model/show/SettingsStore.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/rules/FoldKeys.h"

namespace lumora {

InspectorContext::InspectorContext(ShowStore& s, KeyShortcutStore* k, std::shared_ptr<UndoRegistrar> u)
    : store(s), keys(k), undo(u ? std::move(u) : s.history()) {}

void InspectorContext::gesture(const QString& name, const std::function<void()>& edit) {
    if (open) {
        edit();
        return;
    }
    const ShowStore::LookMemo before = store.lookMemo();
    edit();
    store.registerLookUndo(before, name, undo);
}

void InspectorContext::beginGesture() {
    if (!open) open = store.lookMemo();
}

void InspectorContext::endGesture(const QString& name) {
    if (!open) return;
    const ShowStore::LookMemo before = std::move(*open);
    // Moving out of the optional leaves it engaged, so the reset makes inGesture() false before
    // gestureEnded runs.
    open.reset();
    store.registerLookUndo(before, name, undo);
    if (gestureEnded) gestureEnded();
}

QString InspectorContext::folds() const {
    return store.settings().value(QString::fromLatin1(inspector::FoldKeys::settingsKey)).toString();
}

bool InspectorContext::isFolded(const QString& key) const { return inspector::FoldKeys::isFolded(key, folds()); }

void InspectorContext::toggleFold(const QString& key) {
    store.settings().setValue(QString::fromLatin1(inspector::FoldKeys::settingsKey),
                              inspector::FoldKeys::toggle(key, folds()));
}

}  // namespace lumora
