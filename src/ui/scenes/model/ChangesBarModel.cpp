/*
 * Decides whether unsaved changes are worth showing and builds the bar for them: a title, save and
 * discard actions, and a menu of other places to save. build() resolves the current scene and
 * preset from the store once, lets a scene win over a preset, and fixes labels and menu targets
 * from that. The actions run later and hold a plain pointer to the store, so the store must
 * outlive the model. Entries with a target carry its id instead of a pointer into the show.
 */
#include "ui/scenes/model/ChangesBarModel.h"

#include "store/ShowStore.h"

namespace lumora {

namespace {

// Tests for a parent first, so a sub-scene gets the sub-scene wording even if it is also partial.
// A partial scene whose preset can't be found reads “its preset” in place of the name.
QString sceneSaveTooltip(const ShowStore& store, const VazarIcene& scene) {
    if (scene.hasParent())
        return QStringLiteral("Keeps what you changed in this sub-scene; the sub-scenes after it follow along until "
                              "one changes it again.");
    if (scene.isPartial()) {
        const LightPreset* preset = store.basePreset(scene);
        return QStringLiteral("Keeps what you changed in this scene; the rest still follows “") +
               (preset ? preset->name : QStringLiteral("its preset")) + QStringLiteral("”.");
    }
    return QStringLiteral("Writes what's on stage into the scene. Its sub-scenes follow along wherever they don't "
                          "change it themselves.");
}

}  // namespace

bool ChangesBarModel::shown(const ShowStore& store) {
    if (!store.modifiedSinceRecall()) return false;
    // In blind, or once the show has a scene, a modified look is enough. Otherwise a current
    // preset must still exist in the store; an id that finds nothing gives false.
    if (store.blind() || !store.show().scenes.empty()) return true;
    const auto preset = store.currentPresetID();
    return preset && store.preset(*preset);
}

ChangesBarModel ChangesBarModel::build(ShowStore& store, const SaveAs& saveAs, const SaveAs& savePresetAs) {
    ChangesBarModel bar;
    ShowStore* s = &store;
    const bool blind = store.blind().has_value();
    bar.title = blind ? QStringLiteral("Blind changes") : QStringLiteral("Changed since recalled");
    const auto currentSceneID = store.currentSceneID();
    // An id that finds nothing gives null here, which falls through to the preset and then to
    // unsaved mode.
    const VazarIcene* scene = currentSceneID ? store.scene(*currentSceneID) : nullptr;
    const auto currentPresetID = store.currentPresetID();
    const LightPreset* preset = currentPresetID ? store.preset(*currentPresetID) : nullptr;
    // Suggestions count at the moment an item is chosen.
    const auto newScene = [s, saveAs] {
        // The list holds sub-scenes as well, so four entries of either kind suggest “Scene 5”.
        if (saveAs) saveAs(QStringLiteral("Scene %1").arg(s->show().scenes.size() + 1), std::nullopt);
    };
    if (scene) {
        bar.mode = Mode::scene;
        bar.saveLabel = QStringLiteral("Save to “") + scene->name + QStringLiteral("”");
        bar.saveTooltip = sceneSaveTooltip(store, *scene);
        bar.discardTooltip = blind ? QStringLiteral("Back to the scene as saved (in blind)")
                                   : QStringLiteral("Back to the scene as saved — the lights fade there over the live "
                                                    "change time");
        // Neither action names a target, so the store settles at the click which scene is written
        // or restored.
        bar.save = [s] { s->recordIntoScene(); };
        bar.discard = [s] { s->applySceneWithFade(); };
    } else if (preset) {
        bar.mode = Mode::preset;
        bar.saveLabel = QStringLiteral("Save to “") + preset->name + QStringLiteral("” Preset");
        bar.saveTooltip = QStringLiteral("Every scene building on it changes too, wherever it doesn't set that itself "
                                         "— and so do presets building on it.");
        bar.discardTooltip = QStringLiteral("Back to the preset as saved");
        bar.save = [s] { s->recordIntoPreset(); };
        bar.discard = [s] { s->applySceneWithFade(); };
    } else {
        bar.mode = Mode::unsaved;
        bar.saveLabel = QStringLiteral("Save as Scene…");
        bar.save = newScene;
    }

    bar.menu.push_back(MenuEntry::action(QStringLiteral("Save as New Scene…"), newScene));
    if (scene) {
        // From a sub-scene the new one is filed under the same parent, as a sibling. With
        // “Welcome” as root and two sub-scenes under it, the suggestion is “Welcome 3”.
        const QUuid root = scene->parentID.value_or(scene->id);
        const VazarIcene* rootScene = store.scene(root);
        const QString rootName = rootScene ? rootScene->name : scene->name;
        bar.menu.push_back(MenuEntry::action(QStringLiteral("Save as Sub-scene of “") + rootName + QStringLiteral("”"),
                                             [s, saveAs, root, rootName] {
                                                 if (saveAs)
                                                     saveAs(rootName + QLatin1Char(' ') +
                                                                QString::number(s->subScenes(root).size() + 1),
                                                            root);
                                             }));
    }
    std::vector<MenuEntry> scenes;
    for (const VazarIcene& other : store.show().scenes) {
        // The current scene is left out, as the main save button already writes to it.
        if (scene && other.id == scene->id) continue;
        const QUuid id = other.id;
        scenes.push_back(MenuEntry::action((other.hasParent() ? QStringLiteral("    ") : QString()) + other.name,
                                           [s, id] { s->recordIntoScene(id); }));
    }
    if (!scenes.empty()) bar.menu.push_back(MenuEntry::submenu(QStringLiteral("Save Changes Into"), std::move(scenes)));
    bar.menu.push_back(MenuEntry::divider());
    bar.menu.push_back(MenuEntry::action(QStringLiteral("Save as New Preset…"), [s, savePresetAs] {
        if (savePresetAs) savePresetAs(QStringLiteral("Preset %1").arg(s->show().presets.size() + 1), std::nullopt);
    }));
    if (preset && !scene) {
        const QUuid id = preset->id;
        const QString name = preset->name;
        bar.menu.push_back(MenuEntry::action(QStringLiteral("Save as New Preset Based on “") + name + QStringLiteral("”"),
                                             [s, savePresetAs, id, name] {
                                                 // Counts the preset itself as the first: “Warm” with
                                                 // no children suggests “Warm 2”, with one child
                                                 // “Warm 3”.
                                                 if (savePresetAs)
                                                     savePresetAs(name + QLatin1Char(' ') +
                                                                      QString::number(s->childPresets(id).size() + 2),
                                                                  id);
                                             }));
    }
    std::vector<MenuEntry> presets;
    for (const auto& [p, depth] : store.presetsInOrder()) {
        // The current preset is skipped just when the save button targets it. With a scene current
        // it stays in the list, since the button then writes to the scene.
        if (preset && !scene && p.id == preset->id) continue;
        const QUuid id = p.id;
        presets.push_back(MenuEntry::action(QString(4 * depth, QLatin1Char(' ')) + p.name, [s, id] { s->recordIntoPreset(id); }));
    }
    if (!presets.empty())
        bar.menu.push_back(MenuEntry::submenu(QStringLiteral("Save Changes Into Preset"), std::move(presets)));
    return bar;
}

}  // namespace lumora
