/*
 * Adds, picks and removes rigging members and registers the reverse of each addition and removal.
 * A removal first records the member, its place and its riders' mounts, and its undo puts them
 * back from that record. Removing and restoring each register the other, so the step can be
 * reversed again and again. The actions hold the store as a bare pointer, so it must still exist
 * when they run.
 */
#include "ui/stage/TrussEdits.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

// What a removal takes away: the member, where it stood in the list and its riders' mounts.
struct RemovedTruss {
    Truss truss;
    size_t index = 0;
    std::map<QUuid, std::optional<FixtureMount>> riders;
};

// Declared ahead because the two functions name each other in their undo actions.
void restoreTruss(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const RemovedTruss& removed);

void removeTrussRegistering(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const QUuid& id) {
    const std::vector<Truss>& trusses = store->show().trusses;
    const auto it = std::find_if(trusses.begin(), trusses.end(), [&](const Truss& t) { return t.id == id; });
    if (it == trusses.end()) return;
    // Everything is copied before removeTruss runs, since afterwards neither the member nor its
    // riders could be looked up by this id.
    RemovedTruss removed{*it, size_t(it - trusses.begin()), {}};
    for (const PatchedFixture& f : store->fixturesOn(id)) removed.riders.emplace(f.id, f.mount);
    store->removeTruss(id);
    // The action lives in the registrar, so it holds the registrar weakly; a shared pointer would
    // make it keep itself alive. Without a registrar the removal still happens, with no undo step.
    if (auto registrar = undo.lock())
        registrar->registerUndo(QStringLiteral("Remove ") + label(removed.truss.kind),
                                [store, undo, removed] { restoreTruss(store, undo, removed); });
}

void restoreTruss(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const RemovedTruss& removed) {
    store->changeShow([&](ShowFile& show) {
        if (std::any_of(show.trusses.begin(), show.trusses.end(), [&](const Truss& t) { return t.id == removed.truss.id; })) return;
        // The list may have shrunk since: an index of 3 in a list now 2 long becomes 2, the end.
        // Fixtures deleted meanwhile are passed over.
        show.trusses.insert(show.trusses.begin() + std::ptrdiff_t(std::min(removed.index, show.trusses.size())), removed.truss);
        for (PatchedFixture& f : show.fixtures)
            if (const auto rider = removed.riders.find(f.id); rider != removed.riders.end()) f.mount = rider->second;
    });
    store->scheduleSave();
    // Only the id is kept, so a repeated removal records the member, its place and its riders as
    // they are then.
    const QUuid id = removed.truss.id;
    if (auto registrar = undo.lock())
        registrar->registerUndo(QStringLiteral("Remove ") + label(removed.truss.kind),
                                [store, undo, id] { removeTrussRegistering(store, undo, id); });
}

}  // namespace

void pickTruss(ShowStore& store, const QUuid& id) {
    store.setSelection({});
    store.setScreenSelected(false);
    // None first, so a member picked again is announced again.
    store.setPickedTruss(std::nullopt);
    store.setPickedTruss(id);
}

Truss addTrussFromMenu(ShowStore& store, const std::shared_ptr<UndoRegistrar>& undo, TrussPlace place, Truss::Kind kind) {
    const Truss added = store.addTruss(place, kind);
    pickTruss(store, added.id);
    store.setNamingTruss(added.id);
    if (undo) {
        ShowStore* s = &store;
        const std::weak_ptr<UndoRegistrar> weak = undo;
        undo->registerUndo(QStringLiteral("Add ") + label(kind),
                           [s, weak, id = added.id] { removeTrussRegistering(s, weak, id); });
    }
    return added;
}

void removeTrussUndoably(ShowStore& store, const std::shared_ptr<UndoRegistrar>& undo, const QUuid& id) {
    removeTrussRegistering(&store, undo, id);
}

}  // namespace lumora
