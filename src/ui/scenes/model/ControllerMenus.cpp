/*
 * Builds the context menu for one scene of the Orvane list, in one of two shapes. A scene with a
 * look of its own gets the regular scene menu, plus entries for parts that have no sub-scene yet.
 * Other scenes get entries to bring up whatever answers them, if something does, and ways to gain
 * a look: from the stage, a preset or an existing scene. The actions run after this returns, so
 * they copy the scene and ids they need and keep a plain pointer to the store, which must outlive
 * the menu.
 */
#include "ui/scenes/model/ControllerMenus.h"

#include "store/ShowStore.h"
#include "ui/scenes/model/PresetIndent.h"

namespace lumora::ControllerMenus {

namespace {

// Puts the store into the entry's action, so the callers' lambdas capture just their own data and
// get the store back as an argument.
MenuEntry controllerStoreAction(ShowStore& store, QString title, std::function<void(ShowStore&)> act) {
    ShowStore* s = &store;
    return MenuEntry::action(std::move(title), [s, act = std::move(act)] { act(*s); });
}

}  // namespace

std::vector<MenuEntry> controllerSceneMenu(ShowStore& store, const SharedScene& scene, const OrvaneLook& look,
                                           const ScenePanelActions& actions) {
    std::vector<MenuEntry> menu;
    if (look.kind == OrvaneLook::Kind::own && look.scene) {
        const VazarIcene* own = store.scene(look.scene->id);
        // The look can name a scene that the store doesn't find; the menu then stays empty.
        if (!own) return menu;
        menu = SceneMenus::sceneMenu(store, *own, actions);
        std::vector<MenuEntry> missing;
        const QUuid parent = own->id;
        for (const SharedScenePart& part : scene.parts) {
            // Parts are matched to sub-scenes by name, so a part whose sub-scene goes by another
            // name is offered here.
            if (store.subSceneNamed(own->id, part.name)) continue;
            const QString name = part.name;
            missing.push_back(MenuEntry::action(name, [saveAs = actions.saveAs, name, parent] {
                if (saveAs) saveAs(name, parent);
            }));
        }
        if (!missing.empty()) {
            menu.push_back(MenuEntry::divider());
            menu.push_back(MenuEntry::submenu(QStringLiteral("New Sub-scene for Orvane’s Part"), std::move(missing)));
        }
        return menu;
    }
    if (look.kind != OrvaneLook::Kind::none) {
        const bool blind = store.blind().has_value();
        // The same bringUp call serves both labels. The instant entry passes 0 as well and is left
        // out in blind.
        menu.push_back(controllerStoreAction(store, blind ? QStringLiteral("Open in Blind") : QStringLiteral("Go"),
                                             [scene](ShowStore& s) { s.bringUp(scene); }));
        if (!blind)
            menu.push_back(controllerStoreAction(store, QStringLiteral("Go Instantly"),
                                                 [scene](ShowStore& s) { s.bringUp(scene, 0); }));
        menu.push_back(MenuEntry::divider());
    }
    menu.push_back(controllerStoreAction(store, QStringLiteral("Give It a Look from What's On Stage"), [scene](ShowStore& s) {
        s.makeLookForOrvaneScene(scene, ShowStore::LookStart{ShowStore::LookStart::Kind::stage, std::nullopt});
    }));
    const LightPreset* typePreset = scene.type ? store.presetForType(*scene.type) : nullptr;
    if (typePreset)
        menu.push_back(controllerStoreAction(
            store, QStringLiteral("Give It a Look Building on “") + typePreset->name + QStringLiteral("”"),
            [scene](ShowStore& s) {
                s.makeLookForOrvaneScene(scene, ShowStore::LookStart{ShowStore::LookStart::Kind::preset, std::nullopt});
            }));
    std::vector<MenuEntry> presets;
    for (const auto& [preset, depth] : store.presetsInOrder()) {
        // The type's preset already has its own entry above, so it isn't listed twice.
        if (typePreset && preset.id == typePreset->id) continue;
        const QUuid id = preset.id;
        presets.push_back(controllerStoreAction(store, indentedPresetName(preset.name, depth, PresetIndentPlace::menu),
                                                [scene, id](ShowStore& s) {
                                                    s.makeLookForOrvaneScene(
                                                        scene, ShowStore::LookStart{ShowStore::LookStart::Kind::preset, id});
                                                }));
    }
    if (!presets.empty())
        menu.push_back(MenuEntry::submenu(QStringLiteral("Give It a Look Building on"), std::move(presets)));
    std::vector<MenuEntry> own;
    for (const VazarIcene* s : store.ownScenes()) {
        const QUuid id = s->id;
        own.push_back(controllerStoreAction(store, s->name, [id, scene](ShowStore& st) { st.adoptScene(id, scene); }));
    }
    if (!own.empty())
        menu.push_back(MenuEntry::submenu(QStringLiteral("Use One of Lumora’s Scenes as Its Look"), std::move(own)));
    return menu;
}

}  // namespace lumora::ControllerMenus
