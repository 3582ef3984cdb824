/*
 * Deletes a scene group as one undoable step, copying what goes before the store removes it. The
 * copy travels inside the undo closure. Running that closure puts the copy back and registers a
 * fresh deletion, which takes a new copy in turn, so the steps can alternate. The closures hold
 * the store by plain address, so it must outlive them, and the registrar weakly, so its own steps
 * don't keep it alive.
 */
#include "ui/scenes/model/SceneDeletion.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

struct DeletedScenes {
    QString name;
    std::vector<std::pair<size_t, VazarIcene>> scenes;  // by former place, ascending
    std::vector<std::pair<size_t, MidiTrigger>> triggers;
    // Set only when the scene was among the deleted ones; empty means restoring leaves that choice
    // alone.
    std::optional<QUuid> active;
    std::optional<QUuid> blind;
};

void restoreDeletedScenes(ShowStore& store, const DeletedScenes& gone, const std::weak_ptr<UndoRegistrar>& undo);

void registerDeletionUndo(ShowStore& store, DeletedScenes gone, const std::weak_ptr<UndoRegistrar>& undo) {
    const auto registrar = undo.lock();
    if (!registrar) return;
    ShowStore* s = &store;
    // Built before the closure moves `gone` away; the name would be empty afterwards.
    const QString name = QStringLiteral("Delete “") + gone.name + QStringLiteral("”");
    registrar->registerUndo(name, [s, gone = std::move(gone), undo] { restoreDeletedScenes(*s, gone, undo); });
}

void restoreDeletedScenes(ShowStore& store, const DeletedScenes& gone, const std::weak_ptr<UndoRegistrar>& undo) {
    store.changeShow([&](ShowFile& show) {
        // Ascending order makes the former places right again. Taking B and C (1, 2) from A B C D
        // leaves A D; B goes in at 1, then C at 2. Putting C back first would end as A B D C.
        for (const auto& [at, scene] : gone.scenes) {
            // An id already in the show is skipped, so no scene comes back twice.
            if (std::ranges::any_of(show.scenes, [&scene = scene](const VazarIcene& s) { return s.id == scene.id; })) continue;
            show.scenes.insert(show.scenes.begin() + std::ptrdiff_t(std::min(at, show.scenes.size())), scene);
        }
        for (const auto& [at, trigger] : gone.triggers) {
            if (std::ranges::any_of(show.midiTriggers, [&trigger = trigger](const MidiTrigger& t) { return t.id == trigger.id; })) continue;
            show.midiTriggers.insert(show.midiTriggers.begin() + std::ptrdiff_t(std::min(at, show.midiTriggers.size())),
                                     trigger);
        }
        // A scene that became active since the deletion keeps its place.
        if (gone.active && !show.activeSceneID) show.activeSceneID = gone.active;
    });
    if (gone.blind && store.blind() && !store.blindSceneID()) store.setBlindSceneID(gone.blind);
    store.announceMidiConfig();
    store.scheduleSave();
    // Redo deletes it again, with its own undo.
    const auto registrar = undo.lock();
    if (!registrar) return;
    ShowStore* s = &store;
    const QUuid id = gone.scenes.empty() ? QUuid() : gone.scenes.front().second.id;
    // The list is in show order, so a sub-scene may stand before its parent. The entry without a
    // parent is the group's top; a sub-scene deleted alone has none, and the first entry stays.
    QUuid top = id;
    for (const auto& [at, scene] : gone.scenes)
        if (!scene.parentID) top = scene.id;
    registrar->registerUndo(QStringLiteral("Delete “") + gone.name + QStringLiteral("”"),
                            [s, top, undo] { deleteSceneWithUndo(*s, top, undo.lock()); });
}

}  // namespace

void deleteSceneWithUndo(ShowStore& store, const QUuid& sceneID, const std::shared_ptr<UndoRegistrar>& undo) {
    const VazarIcene* asked = store.scene(sceneID);
    if (!asked) return;
    DeletedScenes gone;
    gone.name = asked->name;
    std::set<QUuid> doomed{sceneID};
    for (const VazarIcene* sub : store.subScenes(sceneID)) doomed.insert(sub->id);
    // A live reference into the store, so everything is copied out before deleteScene changes it.
    const ShowFile& show = store.show();
    for (size_t i = 0; i < show.scenes.size(); ++i)
        if (doomed.contains(show.scenes[i].id)) gone.scenes.emplace_back(i, show.scenes[i]);
    for (size_t i = 0; i < show.midiTriggers.size(); ++i)
        if (const auto* recall = std::get_if<MidiTrigger::Action::Scene>(&show.midiTriggers[i].action.value);
            recall && doomed.contains(recall->id))
            gone.triggers.emplace_back(i, show.midiTriggers[i]);
    if (show.activeSceneID && doomed.contains(*show.activeSceneID)) gone.active = show.activeSceneID;
    if (store.blindSceneID() && doomed.contains(*store.blindSceneID())) gone.blind = store.blindSceneID();
    const bool hadTriggers = !gone.triggers.empty();
    store.deleteScene(sceneID);
    if (hadTriggers) store.announceMidiConfig();
    registerDeletionUndo(store, std::move(gone), undo);
}

}  // namespace lumora
