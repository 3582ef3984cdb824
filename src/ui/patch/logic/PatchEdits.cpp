/*
 * Applies edits to patched fixtures through the store and makes them undoable. Field edits are
 * undone by value: the fixtures are copied before the edit, compared afterwards, and the old
 * copies registered if something differs. Removing, duplicating and renumbering hand the registrar
 * to the store instead. A refusal caught here goes to the `refused` callback, if one is set.
 */
#include "ui/patch/logic/PatchEdits.h"

#include <QPointer>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora::patch {

PatchEdits::PatchEdits(ShowStore& store, std::shared_ptr<UndoRegistrar> undo) : store_(store), undo_(std::move(undo)) {}

void PatchEdits::update(const PatchedFixture& edited, const QString& action) {
    const PatchedFixture* stored = store_.fixture(edited.id);
    // An unknown fixture or an unchanged one ends here, before the store is touched or an undo
    // step made.
    if (!stored || *stored == edited) return;
    change({edited.id}, action, [&] { store_.updateFixture(edited); });
}

namespace {

std::vector<PatchedFixture> patchEditSnapshot(const ShowStore& store, const std::set<QUuid>& ids) {
    std::vector<PatchedFixture> before;
    for (const PatchedFixture& f : store.show().fixtures)
        if (ids.contains(f.id)) before.push_back(f);
    return before;
}

bool patchEditChangedAny(const ShowStore& store, const std::vector<PatchedFixture>& before) {
    for (const PatchedFixture& was : before) {
        const PatchedFixture* now = store.fixture(was.id);
        // A fixture that has since gone counts as changed. An empty `before` gives false, so
        // nothing is registered for it.
        if (!now || !(*now == was)) return true;
    }
    return false;
}

// Puts the fixtures back as they were, and registers the way forward again as the redo.
void patchEditRestore(ShowStore& store, const std::weak_ptr<UndoRegistrar>& undo,
                      const std::vector<PatchedFixture>& fixtures, const QString& action) {
    // Fixtures removed since the copy was taken are left out: if A and B were edited and B is
    // gone, A alone is restored and the redo holds A alone.
    std::set<QUuid> ids;
    std::vector<PatchedFixture> present;
    for (const PatchedFixture& f : fixtures)
        if (store.fixture(f.id)) {
            ids.insert(f.id);
            present.push_back(f);
        }
    // Must be taken before updateFixtures, or the redo would hold the values just restored.
    const std::vector<PatchedFixture> now = patchEditSnapshot(store, ids);
    store.updateFixtures(present);
    if (const std::shared_ptr<UndoRegistrar> registrar = undo.lock()) {
        QPointer<ShowStore> alive(&store);
        // The closure holds the registrar weakly, since the registrar keeps the closure and a
        // shared pointer would keep both alive. Each run registers its opposite, so undo and redo
        // can alternate indefinitely.
        registrar->registerUndo(action, [alive, undo, now, action] {
            if (alive) patchEditRestore(*alive, undo, now, action);
        });
    }
}

}  // namespace

// `ids` must name every fixture the operation alters, because changes to others are not copied and
// so not undone.
void PatchEdits::change(const std::set<QUuid>& ids, const QString& action, const std::function<void()>& operation) {
    const std::vector<PatchedFixture> before = patchEditSnapshot(store_, ids);
    try {
        operation();
    } catch (const RigEditRefused& refusal) {
        if (refused) refused(QString::fromUtf8(refusal.what()));
        // Leaves before registerSince, so a refused edit adds no undo step.
        return;
    }
    registerSince(before, action);
}

std::vector<PatchedFixture> PatchEdits::snapshot(const std::set<QUuid>& ids) const {
    return patchEditSnapshot(store_, ids);
}

// Pairs with snapshot() for edits made in several steps: copy first, edit, then register once.
// Without a registrar the edits stand but can't be undone.
void PatchEdits::registerSince(const std::vector<PatchedFixture>& before, const QString& action) {
    if (!undo_ || !patchEditChangedAny(store_, before)) return;
    const std::weak_ptr<UndoRegistrar> weak = undo_;
    QPointer<ShowStore> alive(&store_);
    undo_->registerUndo(action, [alive, weak, before, action] {
        if (alive) patchEditRestore(*alive, weak, before, action);
    });
}

void PatchEdits::setDisabled(bool disable, const std::set<QUuid>& ids) {
    change(ids, disable ? QStringLiteral("Disable") : QStringLiteral("Enable"),
           [&] { store_.setDisabled(disable, ids); });
}

// Value restore skips missing fixtures and so couldn't bring these back, which is why the store
// gets the registrar.
void PatchEdits::remove(const std::set<QUuid>& ids) { store_.removeFixtures(ids, undo_); }

std::vector<PatchedFixture> PatchEdits::duplicate(const std::set<QUuid>& ids, bool sharing) {
    try {
        return store_.makeDuplicates(ids, sharing, undo_);
    } catch (const RigEditRefused& refusal) {
        if (refused) refused(QString::fromUtf8(refusal.what()));
        // An empty result tells the caller that no copies were returned; the reason has gone to
        // `refused`.
        return {};
    }
}

void PatchEdits::renumber(const std::vector<QUuid>& ids, int index) {
    try {
        store_.moveInNumbering(ids, index, undo_);
    } catch (const RigEditRefused& refusal) {
        if (refused) refused(QString::fromUtf8(refusal.what()));
    }
}

}  // namespace lumora::patch
