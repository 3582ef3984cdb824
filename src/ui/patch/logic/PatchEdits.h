#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/rig/PatchedFixture.h"

namespace lumora {

class ShowStore;
class UndoRegistrar;

namespace patch {

// The patch window's road into the store: every edit is one store change and one undo step on the
// window's registrar. A refused edit changes nothing and its sentence is handed to `refused`.
class PatchEdits {
public:
    PatchEdits(ShowStore& store, std::shared_ptr<UndoRegistrar> undo);

    ShowStore& store() const { return store_; }
    const std::shared_ptr<UndoRegistrar>& undo() const { return undo_; }
    std::function<void(const QString&)> refused;

    // One fixture edited field by field; nothing when it is unchanged or gone.
    void update(const PatchedFixture& edited, const QString& action);
    // Any other store operation over these fixtures, undone by putting them back as they were.
    void change(const std::set<QUuid>& ids, const QString& action, const std::function<void()>& operation);
    // For operations that run elsewhere (a shared menu's own actions): the fixtures as they are now,
    // and the undo step back to them once the operation has run, when it changed any.
    std::vector<PatchedFixture> snapshot(const std::set<QUuid>& ids) const;
    void registerSince(const std::vector<PatchedFixture>& before, const QString& action);

    void setDisabled(bool disable, const std::set<QUuid>& ids);
    void remove(const std::set<QUuid>& ids);
    std::vector<PatchedFixture> duplicate(const std::set<QUuid>& ids, bool sharing);
    void renumber(const std::vector<QUuid>& ids, int index);

private:
    ShowStore& store_;
    std::shared_ptr<UndoRegistrar> undo_;
};

}  // namespace patch
}  // namespace lumora
