/*
 * Builds the scene menus as plain trees of entries, each carrying a title and a closure that runs
 * when it is chosen. sceneMenu assembles the whole menu from the grouping, controller and preset
 * parts, which leave out what doesn't fit the scene. Which entries appear is decided while
 * building, whereas the closures call the store or the panel's callbacks later. They therefore
 * keep ids and copies instead of references to a scene. titles and find read a finished tree back.
 */
#include "ui/scenes/model/SceneMenus.h"

#include "store/ShowStore.h"
#include "ui/scenes/model/PresetIndent.h"

namespace lumora {

MenuEntry MenuEntry::action(QString title, std::function<void()> act, bool destructive) {
    MenuEntry e;
    e.title = std::move(title);
    e.act = std::move(act);
    e.destructive = destructive;
    return e;
}

MenuEntry MenuEntry::submenu(QString title, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = Kind::submenu;
    e.title = std::move(title);
    e.children = std::move(children);
    return e;
}

MenuEntry MenuEntry::divider() {
    MenuEntry e;
    e.kind = Kind::divider;
    return e;
}

namespace SceneMenus {

namespace {

// Every action keeps the store's address; the store outlives the menus it builds.
MenuEntry storeAction(ShowStore& store, QString title, std::function<void(ShowStore&)> act, bool destructive = false) {
    ShowStore* s = &store;
    return MenuEntry::action(std::move(title), [s, act = std::move(act)] { act(*s); }, destructive);
}

// The id of the group a scene belongs to: the parent's for a sub-scene, its own otherwise. It goes
// up one step only.
QUuid homeOf(const VazarIcene& scene) { return scene.parentID.value_or(scene.id); }

std::vector<MenuEntry> controllerLookItems(ShowStore& store, const VazarIcene& scene) {
    std::vector<MenuEntry> items;
    // Sub-scenes, scenes that already belong to Orvane and shows without its list get none of
    // these items, “Make a Preset from It” included.
    if (scene.hasParent() || scene.isOrvaneScene() || !store.orvaneList()) return items;
    std::vector<MenuEntry> targets;
    for (const SharedScene& shared : store.orvaneList()->scenes) {
        const auto found = store.lookSceneForOrvane(shared.id, shared.lineage);
        // A shared scene that already has a look scene of its own is no target; one without a
        // scene, or with one that isn't its own, still is.
        if (found && found->scene && found->own) continue;
        const QUuid id = scene.id;
        // The shared scene is captured by value, because the list it comes from may change before
        // the entry is chosen.
        targets.push_back(storeAction(store, shared.name, [id, shared](ShowStore& s) { s.adoptScene(id, shared); }));
    }
    if (!targets.empty()) items.push_back(MenuEntry::submenu(QStringLiteral("Use as the Look for"), std::move(targets)));
    const QUuid id = scene.id;
    items.push_back(storeAction(store, QStringLiteral("Make a Preset from It"),
                                [id](ShowStore& s) { s.presetFromScene(id); }));
    return items;
}

std::vector<MenuEntry> presetItems(ShowStore& store, const VazarIcene& scene) {
    std::vector<MenuEntry> items;
    if (scene.hasParent()) return items;
    items.push_back(MenuEntry::divider());
    // Depends on the show having presets at all, not on this scene resolving to one, so a scene
    // without a preset can still pick one.
    if (!store.show().presets.empty())
        items.push_back(MenuEntry::submenu(QStringLiteral("Preset"), presetSubmenu(store, scene)));
    const LightPreset* preset = store.basePreset(scene);
    if (!preset) return items;
    const QUuid id = scene.id;
    const QString name = preset->name;
    // A partial scene can give fixtures back to its preset or stop building on it; a complete one
    // gets the opposite step, building on it.
    if (scene.isPartial()) {
        // The count only decides whether the entry appears and its plural: 1 gives “Selected
        // Fixture”, 3 gives “Selected Fixtures”. The closure reads the selection afresh when it
        // runs.
        const size_t selected = store.selection().size();
        if (selected > 0)
            items.push_back(storeAction(
                store,
                QStringLiteral("Selected Fixture") + (selected == 1 ? "" : "s") + QStringLiteral(" Back to “") + name +
                    QStringLiteral("”"),
                [id](ShowStore& s) { s.giveBack(id, s.selection(), {}); }));
        items.push_back(storeAction(store, QStringLiteral("Keep a Complete Look (Stop Building on “") + name +
                                               QStringLiteral("”)"),
                                    [id](ShowStore& s) { s.keepCompleteLook(id); }));
    } else {
        items.push_back(storeAction(store, QStringLiteral("Build on “") + name + QStringLiteral("”"),
                                    [id](ShowStore& s) { s.buildOnPresets({id}); }));
    }
    return items;
}

}  // namespace

QString subSceneSuggestion(const ShowStore& store, const VazarIcene& scene) {
    const QUuid home = homeOf(scene);
    const VazarIcene* group = store.scene(home);
    // With two sub-scenes under “Welcome” this gives “Welcome 3”, whether asked for the group's
    // own scene or one of its sub-scenes. The scene's own name stands in when the home id finds
    // nothing.
    const QString name = group ? group->name : scene.name;
    return name + QLatin1Char(' ') + QString::number(store.subScenes(home).size() + 1);
}

std::vector<MenuEntry> presetSubmenu(ShowStore& store, const VazarIcene& scene) {
    std::vector<MenuEntry> items;
    // A scene without a picked preset goes by its type, so the tick belongs here; otherwise it
    // goes to the picked preset below.
    QString byType = scene.presetID ? QString() : QStringLiteral("✓ ");
    byType += QStringLiteral("By Type");
    // Three endings are possible: the preset's name when the type has one, “(none)” when the type
    // has no preset, and “(no type)” when the scene has no type.
    const LightPreset* typePreset = scene.sceneType ? store.presetForType(*scene.sceneType) : nullptr;
    if (typePreset) byType += QStringLiteral(" (") + typePreset->name + QStringLiteral(")");
    else byType += scene.sceneType ? QStringLiteral(" (none)") : QStringLiteral(" (no type)");
    // The closures own this copy, as the scene passed in may be gone when one runs. Each changes a
    // further copy, because what a non-mutable lambda captures by value is const.
    const VazarIcene copy = scene;
    items.push_back(storeAction(store, byType, [copy](ShowStore& s) {
        VazarIcene edited = copy;
        edited.presetID.reset();
        s.updateScene(edited);
    }));
    items.push_back(MenuEntry::divider());
    for (const auto& [preset, depth] : store.presetsInOrder()) {
        // An empty presetID never equals an id, so no preset is ticked while the scene goes by
        // type.
        QString title = scene.presetID == preset.id ? QStringLiteral("✓ ") : QString();
        title += indentedPresetName(preset.name, depth, PresetIndentPlace::menu);
        const QUuid presetID = preset.id;
        items.push_back(storeAction(store, title, [copy, presetID](ShowStore& s) {
            VazarIcene edited = copy;
            edited.presetID = presetID;
            s.updateScene(edited);
        }));
    }
    return items;
}

std::vector<MenuEntry> groupingItems(ShowStore& store, const VazarIcene& scene, const ScenePanelActions& actions) {
    std::vector<MenuEntry> items;
    const QUuid home = homeOf(scene);
    items.push_back(MenuEntry::action(QStringLiteral("New Sub-scene from What's On Stage…"),
                                      [&store, scene, home, saveAs = actions.saveAs] {
                                          // The suggestion is worked out at the click, so its
                                          // number counts the sub-scenes there are by then. The
                                          // home id goes along as the parent, which makes the new
                                          // scene a sibling when this one is a sub-scene.
                                          if (saveAs) saveAs(subSceneSuggestion(store, scene), home);
                                      }));
    const QUuid id = scene.id;
    if (scene.hasParent()) {
        const std::vector<const VazarIcene*> group = store.subScenes(home);
        // The emptiness test guards front() and back() below.
        if (store.hasOrvaneList() && !group.empty()) {
            // The first sub-scene gets no “Move Up” and the last no “Move Down”, so a sub-scene on
            // its own gets neither.
            if (group.front()->id != id)
                items.push_back(storeAction(store, QStringLiteral("Move Up"), [id](ShowStore& s) { s.moveSubScene(id, -1); }));
            if (group.back()->id != id)
                items.push_back(storeAction(store, QStringLiteral("Move Down"), [id](ShowStore& s) { s.moveSubScene(id, 1); }));
        }
        const VazarIcene* homeScene = store.scene(home);
        items.push_back(storeAction(store,
                                    QStringLiteral("Move Out of “") + (homeScene ? homeScene->name : QStringLiteral("Group")) +
                                        QStringLiteral("”"),
                                    [id](ShowStore& s) { s.detachSubScene(id); }));
        return items;
    }
    // A scene with sub-scenes is not offered a parent. Together with the candidates below being
    // top-level scenes only, this keeps the menu from nesting groups deeper than one level.
    if (scene.isOrvaneScene() || !store.subScenes(id).empty()) return items;
    std::vector<MenuEntry> candidates;
    for (const VazarIcene& other : store.show().scenes)
        if (!other.parentID && other.id != id) {
            const QUuid target = other.id;
            candidates.push_back(storeAction(store, other.name, [id, target](ShowStore& s) { s.makeSubScene(id, target); }));
        }
    if (!candidates.empty()) items.push_back(MenuEntry::submenu(QStringLiteral("Make Sub-scene Of"), std::move(candidates)));
    return items;
}

std::vector<MenuEntry> sceneMenu(ShowStore& store, const VazarIcene& scene, const ScenePanelActions& actions) {
    std::vector<MenuEntry> menu;
    // Read once while building: in Blind the first entry opens the scene there and the instant
    // variant is left out.
    const bool blind = store.blind().has_value();
    // The panel's callbacks may be unset, so each closure tests its own before calling; the entry
    // then does nothing.
    menu.push_back(MenuEntry::action(blind ? QStringLiteral("Open in Blind") : QStringLiteral("Go"),
                                     [scene, recall = actions.recall] { if (recall) recall(scene, false); }));
    if (!blind)
        menu.push_back(MenuEntry::action(QStringLiteral("Go Instantly"),
                                         [scene, recall = actions.recall] { if (recall) recall(scene, true); }));
    const QUuid id = scene.id;
    menu.push_back(storeAction(store, QStringLiteral("Save Changes Here"), [id](ShowStore& s) { s.recordIntoScene(id); }));
    menu.push_back(MenuEntry::divider());
    for (MenuEntry& e : groupingItems(store, scene, actions)) menu.push_back(std::move(e));
    for (MenuEntry& e : controllerLookItems(store, scene)) menu.push_back(std::move(e));
    for (MenuEntry& e : presetItems(store, scene)) menu.push_back(std::move(e));
    // Offered only when the scene has a look and that look holds a backdrop to take colours from.
    // The backdrop is settled here, while its source name and the target are looked up when the
    // entry is chosen.
    if (const std::optional<LookState> full = store.sceneLook(id))
        if (const std::optional<Backdrop> backdrop = ShowStore::backdropForColouring(full->backdrops)) {
            menu.push_back(MenuEntry::divider());
            menu.push_back(storeAction(store, QStringLiteral("Colour the Lights from Its Backdrop…"),
                                       [id, backdrop = *backdrop](ShowStore& s) {
                                           // A new id for each choice makes two requests from the
                                           // same entry differ even when everything else in them
                                           // is equal.
                                           s.setPaletteRequest(PaletteRequest{QUuid::createUuid(),
                                                                              s.paletteSourceName(backdrop), backdrop,
                                                                              s.paletteTargetForScene(id)});
                                       }));
        }
    menu.push_back(MenuEntry::divider());
    // The same action value serves both entries: it is what the next learned message gets tied to,
    // and the key that finds an existing trigger.
    const MidiTrigger::Action recallAction{MidiTrigger::Action::Scene{id}};
    menu.push_back(storeAction(store, QStringLiteral("Learn MIDI Trigger"), [recallAction](ShowStore& s) {
        // Cleared first, so that a busk control isn't left learning alongside the scene.
        s.setBuskLearning(std::nullopt);
        s.setLearning(recallAction);
        s.announceMidiConfig();
    }));
    if (const std::optional<MidiTrigger> trigger = store.midiTrigger(recallAction)) {
        // The id is kept rather than the trigger, so removal hits exactly the one named in the
        // title.
        const QUuid triggerID = trigger->id;
        menu.push_back(storeAction(store, QStringLiteral("Remove MIDI Trigger (") + trigger->message.label() + ")",
                                   [triggerID](ShowStore& s) { s.removeMidiTrigger(triggerID); }));
    }
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::action(QStringLiteral("Edit…"), [scene, edit = actions.edit] { if (edit) edit(scene); }));
    // An Orvane scene loses only its own look here: the entry goes through the confirmation and
    // there is no “Duplicate”.
    if (scene.isOrvaneScene()) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::action(QStringLiteral("Delete Its Own Look…"),
                                         [scene, ask = actions.askDelete] { if (ask) ask(scene); }, true));
    } else {
        menu.push_back(storeAction(store, QStringLiteral("Duplicate"), [id](ShowStore& s) { s.duplicateScene(id); }));
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::action(
            QStringLiteral("Delete"),
            [&store, scene, ask = actions.askDelete, now = actions.deleteNow] {
                // Checked at the click, not while building. A scene with sub-scenes asks first
                // because they would go with it; a single scene is deleted at once.
                if (!store.subScenes(scene.id).empty()) {
                    if (ask) ask(scene);
                } else if (now) {
                    now(scene.id);
                }
            },
            true));
    }
    return menu;
}

// Flattens the tree for reading, each submenu directly followed by its children. The prefix grows
// by level: “Preset” holding “By Type” gives “Preset”, “> By Type”, and a level deeper would start
// with “> > ”.
std::vector<QString> titles(const std::vector<MenuEntry>& entries) {
    std::vector<QString> out;
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::divider) {
            out.push_back(QStringLiteral("—"));
            continue;
        }
        out.push_back(e.title);
        for (const QString& t : titles(e.children)) out.push_back(QStringLiteral("> ") + t);
    }
    return out;
}

// Searches depth first, an entry before its children, and returns the first exact match, so a
// ticked title must be given with its “✓ ”. The pointer reaches into the given entries and is good
// only while they stay unchanged; null when nothing matches.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const QString& title) {
    for (const MenuEntry& e : entries) {
        if (e.kind != MenuEntry::Kind::divider && e.title == title) return &e;
        if (const MenuEntry* inner = find(e.children, title)) return inner;
    }
    return nullptr;
}

}  // namespace SceneMenus
}  // namespace lumora
