/*
 * Takes mappings out of the show and registers an undo that inserts copies of them at their old
 * places. Putting them back registers the same removal again by id, so the two functions hand over
 * to each other through the registrar. Their callbacks hold the store and the registrar by
 * reference, so both must outlive what is registered.
 */
#include "ui/busking/BuskRemoval.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

struct RemovedMapping {
    size_t index;
    BuskMapping mapping;
};

void putBackBuskMappings(ShowStore& store, UndoRegistrar& undo, const std::vector<RemovedMapping>& removed,
                         const QString& actionName) {
    const std::vector<BuskMapping>& now = store.show().buskMappings;
    // The whole set is checked before the store is written, so a conflict on the last mapping
    // still leaves the list as it is.
    for (const RemovedMapping& r : removed)
        for (const BuskMapping& m : now)
            if (m.message == r.mapping.message || m.id == r.mapping.id)
                throw std::runtime_error(
                    (r.mapping.message.shortLabel() + QStringLiteral(" has been given to “") +
                     store.mappingText(m.action, m.target, m.message.kind == MidiMessage::Kind::controlChange) +
                     QStringLiteral("” since, so the removed mapping was not put back."))
                        .toStdString());
    std::vector<BuskMapping> list = now;
    std::set<QUuid> ids;
    for (const RemovedMapping& r : removed) {  // in ascending places, so each lands where it was
        // With A B C D less B and D, A C is left: B goes in at 1, then D at 3. A place beyond a
        // list that has shrunk since becomes its end.
        list.insert(list.begin() + std::ptrdiff_t(std::min(r.index, list.size())), r.mapping);
        ids.insert(r.mapping.id);
    }
    store.setBuskMappings(std::move(list));
    undo.registerUndo(actionName, [&store, &undo, ids, actionName] { removeBuskMappingsUndoably(store, undo, ids, actionName); });
}

}  // namespace

void removeBuskMappingsUndoably(ShowStore& store, UndoRegistrar& undo, const std::set<QUuid>& ids, const QString& actionName) {
    std::vector<RemovedMapping> removed;
    const std::vector<BuskMapping>& list = store.show().buskMappings;
    for (size_t i = 0; i < list.size(); ++i)
        if (ids.contains(list[i].id)) removed.push_back({i, list[i]});
    // Ids that match nothing leave no undo step behind.
    if (removed.empty()) return;
    store.removeBuskMappings(ids);
    undo.registerUndo(actionName,
                      [&store, &undo, removed, actionName] { putBackBuskMappings(store, undo, removed, actionName); });
}

}  // namespace lumora
