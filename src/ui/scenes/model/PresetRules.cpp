/*
 * Holds the rules behind the preset list and the preset editor, apart from any widget. Most
 * functions only read the store and return rows, facts, menu entries or texts; the store is
 * changed by menu actions when clicked and by save. The editor works on a copy of the preset and a
 * set of picked scene ids, and the scene functions here judge by these, not by the stored preset.
 * Save then hands both to the store.
 */
#include "ui/scenes/model/PresetRules.h"

#include <algorithm>

#include "store/ShowStore.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "ui/scenes/model/SceneTexts.h"

namespace lumora::PresetRules {

namespace {

// The action keeps a pointer to the store and runs later, so the store must outlive the menu.
MenuEntry presetStoreAction(ShowStore& store, QString title, std::function<void(ShowStore&)> act,
                            bool destructive = false) {
    ShowStore* s = &store;
    return MenuEntry::action(std::move(title), [s, act = std::move(act)] { act(*s); }, destructive);
}

QString presetQuoted(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

}  // namespace

// Counts each attribute of each fixture by itself: effects owned, two backdrops and one fixture
// with three attributes make 1 + 2 + 3 = 6.
int changeCount(const LightPreset& preset) {
    int count = (preset.ownsEffects ? 1 : 0) + int(preset.ownedBackdrops.size());
    if (preset.owned)
        for (const auto& [id, attributes] : *preset.owned) count += int(attributes.size());
    return count;
}

std::vector<PresetRowModel> rows(const ShowStore& store) {
    const bool blind = store.blind().has_value();
    // In blind the marks follow what is opened there, otherwise what the show has active.
    const std::optional<QUuid> shownPreset = blind ? store.blindPresetID() : store.show().activePresetID;
    const std::optional<QUuid> shownScene = blind ? store.blindSceneID() : store.show().activeSceneID;
    const std::optional<QUuid> current = store.currentPresetID();
    std::vector<PresetRowModel> out;
    for (const auto& [preset, depth] : store.presetsInOrder()) {
        PresetRowModel m;
        m.id = preset.id;
        m.name = preset.name;
        m.depth = depth;
        // A preset counts as active only when no scene is shown; a scene building on it doesn't
        // light its row.
        m.active = shownPreset == preset.id && !shownScene;
        m.modified = current == preset.id && store.modifiedSinceRecall();
        m.used = int(store.scenesBuildingOn(preset.id).size());
        const std::optional<LookState> look = store.presetLook(preset.id);
        // The strip shows the full look with what comes from the chain; the preset's stored look
        // stands in if the store gives none.
        m.strip = lookSwatch(look ? *look : preset.look, store.show().fixtures);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<PresetFact> facts(const LightPreset& preset, int used) {
    std::vector<PresetFact> out;
    for (const SceneType t : preset.types) out.push_back({symbol(t), label(t), {}});
    if (used > 0)
        out.push_back({{}, QString::number(used) + (used == 1 ? QStringLiteral(" scene") : QStringLiteral(" scenes")),
                       QStringLiteral("Scenes building on it — picked for them, or by their type")});
    // The count of changes makes sense only against a base, so it takes both a parent and an owned
    // list.
    if (preset.parentID && preset.owned)
        out.push_back({{}, SceneTexts::changesText(changeCount(preset)),
                       QStringLiteral("What it changes from the preset it builds on. Everything else follows that one.")});
    return out;
}

// Each level adds 12 after a first inset of 6: depth 1 gives 6, depth 3 gives 30. A preset at the
// top level has no guide.
std::optional<int> guideInset(int depth) {
    if (depth < 1) return std::nullopt;
    return (depth - 1) * 12 + 6;
}

QString suggestedName(const ShowStore& store, const LightPreset& preset) {
    // Counts only presets directly based on this one. With none, "Warm" suggests "Warm 2"; with
    // two, "Warm 4".
    const auto k = std::ranges::count_if(store.show().presets,
                                         [&](const LightPreset& p) { return p.parentID == preset.id; });
    return preset.name + QLatin1Char(' ') + QString::number(k + 2);
}

// Actions run after this returns, so they hold ids or copies, not the reference to the preset. The
// callbacks for naming, editing and deleting may be unset, and then their entries do nothing.
std::vector<MenuEntry> presetMenu(ShowStore& store, const LightPreset& preset, const PresetListActions& actions) {
    std::vector<MenuEntry> menu;
    const QUuid id = preset.id;
    const bool blind = store.blind().has_value();
    menu.push_back(presetStoreAction(store, blind ? QStringLiteral("Open in Blind") : QStringLiteral("Go"),
                                     [id](ShowStore& s) { s.applyPreset(id); }));
    // Left out in blind, where the first entry opens the preset instead of going to it.
    if (!blind)
        menu.push_back(presetStoreAction(store, QStringLiteral("Go Instantly"), [id](ShowStore& s) { s.applyPreset(id, 0); }));
    menu.push_back(presetStoreAction(store, QStringLiteral("Save Changes Here"), [id](ShowStore& s) { s.recordIntoPreset(id); }));
    menu.push_back(MenuEntry::divider());
    const QString suggestion = suggestedName(store, preset);
    menu.push_back(presetStoreAction(store, QStringLiteral("New Preset Based on This"),
                                     [id, suggestion](ShowStore& s) { s.newPresetBasedOn(id, suggestion); }));
    menu.push_back(MenuEntry::action(QStringLiteral("Save What's On Stage as a Preset Based on This…"),
                                     [newPreset = actions.newPreset, suggestion, id] {
                                         if (newPreset) newPreset(suggestion, id);
                                     }));
    // Offered only if the preset's full look has a backdrop the store can colour from. That
    // backdrop is copied now, so a click uses the one seen when the menu was built.
    if (const std::optional<LookState> look = store.presetLook(id))
        if (const std::optional<Backdrop> backdrop = ShowStore::backdropForColouring(look->backdrops)) {
            menu.push_back(MenuEntry::divider());
            menu.push_back(presetStoreAction(store, QStringLiteral("Colour the Lights from Its Backdrop…"),
                                             [id, backdrop = *backdrop](ShowStore& s) {
                                                 // The id is created on the click, so asking twice
                                                 // gives two distinct requests.
                                                 s.setPaletteRequest(PaletteRequest{QUuid::createUuid(),
                                                                                    s.paletteSourceName(backdrop), backdrop,
                                                                                    s.paletteTargetForPreset(id)});
                                             }));
        }
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::action(QStringLiteral("Edit…"), [edit = actions.edit, preset] {
        if (edit) edit(preset);
    }));
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::action(
        QStringLiteral("Delete"), [askDelete = actions.askDelete, preset] {
            if (askDelete) askDelete(preset);
        },
        true));
    return menu;
}

QString deleteTitle(const std::optional<LightPreset>& preset) {
    return QStringLiteral("Delete the “") + (preset ? preset->name : QString()) + QStringLiteral("” preset?");
}

QString deleteMessage() {
    return QStringLiteral("Scenes building on it keep their looks, and presets building on it keep theirs. Nothing on "
                          "stage changes.");
}

// An empty name counts as blank, and so does one of only spaces or invisible format characters
// such as a zero-width space.
bool nameIsBlank(const QString& name) {
    return std::ranges::all_of(name, [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Format; });
}

// Leaves out the edited preset and those that build on it, directly or further down, as choosing
// one would close a loop. If B builds on A and C on B, editing A offers neither B nor C. The
// pointers lead into the show's presets and hold only until that list changes.
std::vector<const LightPreset*> baseChoices(const ShowStore& store, const LightPreset& edited) {
    std::vector<const LightPreset*> out;
    for (const LightPreset& p : store.show().presets) {
        if (p.id == edited.id) continue;
        const std::vector<const LightPreset*> chain = store.presetChain(p.id);
        if (std::ranges::any_of(chain, [&](const LightPreset* link) { return link->id == edited.id; })) continue;
        out.push_back(&p);
    }
    return out;
}

// Sub-scenes are left out, as they go with their parent. The pointers lead into the show's scenes
// and hold only until that list changes.
std::vector<const VazarIcene*> listedScenes(const ShowStore& store) {
    std::vector<const VazarIcene*> out;
    for (const VazarIcene& s : store.show().scenes)
        if (!s.parentID) out.push_back(&s);
    return out;
}

// Finds the listed scenes that would use the edited preset but still hold a complete look. Those
// with an owned list already build on a preset and are skipped.
std::vector<const VazarIcene*> scenesToTakeAlong(const ShowStore& store, const LightPreset& edited,
                                                 const std::set<QUuid>& picked) {
    std::vector<const VazarIcene*> out;
    for (const VazarIcene* s : listedScenes(store)) {
        if (s->owned) continue;
        // A preset picked for a scene goes before its type, so the type counts only where none is
        // picked.
        const bool byType = !s->presetID && s->sceneType && std::ranges::find(edited.types, *s->sceneType) != edited.types.end();
        if (picked.contains(s->id) || byType) out.push_back(s);
    }
    return out;
}

// Looks through all scenes, sub-scenes too, so a preset set on any of them is among the first
// picks.
std::set<QUuid> initialPicks(const ShowStore& store, const QUuid& presetID) {
    std::set<QUuid> out;
    for (const VazarIcene& s : store.show().scenes)
        if (s.presetID == presetID) out.insert(s.id);
    return out;
}

// Keeps the list free of duplicates and in order: switching on a type already there changes
// nothing, a new one goes to the end.
void setType(std::vector<SceneType>& types, SceneType type, bool on) {
    if (on) {
        if (std::ranges::find(types, type) == types.end()) types.push_back(type);
    } else {
        std::erase(types, type);
    }
}

// Warns that ticking the type takes it from another preset. No tooltip if no preset serves the
// type or this one already does.
std::optional<QString> typeTooltip(const ShowStore& store, const LightPreset& edited, SceneType type) {
    const LightPreset* serving = store.presetForType(type);
    if (!serving || serving->id == edited.id) return std::nullopt;
    return presetQuoted(serving->name) + QStringLiteral(" is ") + label(type) +
           QStringLiteral("'s preset now; this takes it over");
}

ScenePick scenePick(const ShowStore& store, const LightPreset& edited, const std::set<QUuid>& picked,
                    const VazarIcene& scene) {
    const bool byType = !scene.presetID && scene.sceneType &&
                        std::ranges::find(edited.types, *scene.sceneType) != edited.types.end();
    const bool isPicked = picked.contains(scene.id);
    const LightPreset* other =
        scene.presetID && *scene.presetID != edited.id ? store.preset(*scene.presetID) : nullptr;
    ScenePick p;
    p.ticked = byType || isPicked;
    // A scene ticked only through its type can't be unticked here, as no pick is there to remove.
    // Once picked as well, it can be changed.
    p.enabled = !(byType && !isPicked);
    // A pick needs no note. Otherwise the note tells why the scene is ticked, or which other
    // preset it uses now.
    if (byType && !isPicked) p.note = QStringLiteral("by type (") + label(*scene.sceneType) + QStringLiteral(")");
    else if (other && !isPicked) p.note = QStringLiteral("uses ") + presetQuoted(other->name);
    return p;
}

// A single scene is named; any other number is given as a count, such as "Build 3 scenes on it
// too".
QString buildOnTitle(const std::vector<const VazarIcene*>& alongs) {
    const QString what = alongs.size() == 1 ? presetQuoted(alongs.front()->name)
                                            : QString::number(alongs.size()) + QStringLiteral(" scenes");
    return QStringLiteral("Build ") + what + QStringLiteral(" on it too");
}

QString buildOnExplanation(int count) {
    const bool one = count == 1;
    return (one ? QStringLiteral("It keeps") : QStringLiteral("They keep")) + QStringLiteral(" a complete look of ") +
           (one ? QStringLiteral("its") : QStringLiteral("their")) +
           QStringLiteral(" own, so the preset doesn't change ") + (one ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(". Building on it, ") + (one ? QStringLiteral("it looks") : QStringLiteral("they look")) +
           QStringLiteral(" the same now and ") + (one ? QStringLiteral("keeps") : QStringLiteral("keep")) +
           QStringLiteral(" what ") + (one ? QStringLiteral("it changes") : QStringLiteral("they change")) +
           QStringLiteral("; later changes to the preset reach the rest.");
}

void save(ShowStore& store, const LightPreset& edited, const std::set<QUuid>& picked, bool buildOnIt) {
    // A blank name stops the save before anything is changed.
    if (nameIsBlank(edited.name)) return;
    // Has to come before the search below, which asks the store for the scenes now on this preset,
    // the new picks and types included.
    store.updatePreset(edited, picked);
    if (!buildOnIt) return;
    std::set<QUuid> along;
    // Ids are gathered first, as buildOnPresets changes scenes of the show.
    for (const VazarIcene& s : store.completeScenesOnPreset(edited.id)) along.insert(s.id);
    store.buildOnPresets(along);
}

}  // namespace lumora::PresetRules
