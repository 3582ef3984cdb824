#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QColor>
#include <QString>
#include <QUuid>

#include "model/scenes/LightPreset.h"
#include "model/scenes/VazarIcene.h"
#include "ui/scenes/model/SceneMenus.h"

namespace lumora {

class ShowStore;

// One row of the presets list as it is drawn.
struct PresetRowModel {
    QUuid id;
    QString name;
    int depth = 0;
    bool active = false;    // shown (Blind's while Blind is open) with no scene over it
    bool modified = false;  // current and changed since brought up
    int used = 0;           // scenes building on it
    std::vector<QColor> strip;
    bool operator==(const PresetRowModel&) const = default;
};

// A fact under a preset's name: a symbol, a text, or both.
struct PresetFact {
    QString symbol;
    QString text;
    QString tooltip;
    bool operator==(const PresetFact&) const = default;
};

// What the preset menu asks of the list around it.
struct PresetListActions {
    std::function<void(const QString& suggestion, const std::optional<QUuid>& parent)> newPreset;
    std::function<void(const LightPreset&)> edit;
    std::function<void(const LightPreset&)> askDelete;
};

namespace PresetRules {

std::vector<PresetRowModel> rows(const ShowStore& store);
std::vector<PresetFact> facts(const LightPreset& preset, int used);
// The points before a row's guide line; none at depth 0.
std::optional<int> guideInset(int depth);
// What it sets itself: owned attributes, 1 for owned effects, owned backdrops.
int changeCount(const LightPreset& preset);

// "Worship 2": the name, a space and the number of presets on it plus 2.
QString suggestedName(const ShowStore& store, const LightPreset& preset);
std::vector<MenuEntry> presetMenu(ShowStore& store, const LightPreset& preset, const PresetListActions& actions);

// The delete confirmation.
QString deleteTitle(const std::optional<LightPreset>& preset);
QString deleteMessage();

// The editor. A name of nothing but white space or line breaks of any kind is blank.
bool nameIsBlank(const QString& name);
std::vector<const LightPreset*> baseChoices(const ShowStore& store, const LightPreset& edited);
std::vector<const VazarIcene*> listedScenes(const ShowStore& store);
std::vector<const VazarIcene*> scenesToTakeAlong(const ShowStore& store, const LightPreset& edited,
                                                 const std::set<QUuid>& picked);
// The picks when the sheet is first shown: every scene that picked the preset.
std::set<QUuid> initialPicks(const ShowStore& store, const QUuid& presetID);
// A type's box: ticking appends it once, unticking removes every one.
void setType(std::vector<SceneType>& types, SceneType type, bool on);
// "“Sunday” is Worship's preset now; this takes it over"; none when it is this preset's own.
std::optional<QString> typeTooltip(const ShowStore& store, const LightPreset& edited, SceneType type);

struct ScenePick {
    bool ticked = false;
    bool enabled = true;
    std::optional<QString> note;
    bool operator==(const ScenePick&) const = default;
};
ScenePick scenePick(const ShowStore& store, const LightPreset& edited, const std::set<QUuid>& picked,
                    const VazarIcene& scene);
// The build-on box: "Build “Opening” on it too" / "Build 2 scenes on it too", and its explanation.
QString buildOnTitle(const std::vector<const VazarIcene*>& alongs);
QString buildOnExplanation(int count);

// Save: the preset and its picks in one store call, then the scenes taken along built on it.
void save(ShowStore& store, const LightPreset& edited, const std::set<QUuid>& picked, bool buildOnIt);

}  // namespace PresetRules
}  // namespace lumora
