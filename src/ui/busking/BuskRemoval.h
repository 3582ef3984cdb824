#pragma once

#include <set>

#include <QString>
#include <QUuid>

namespace lumora {

class ShowStore;
class UndoRegistrar;

// Removes busking mappings so that undo puts them back at their places. Undo refuses, changing
// nothing, when a message of theirs has been given to another mapping since.
void removeBuskMappingsUndoably(ShowStore& store, UndoRegistrar& undo, const std::set<QUuid>& ids, const QString& actionName);

}  // namespace lumora
