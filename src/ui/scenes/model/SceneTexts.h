#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/scenes/VazarIcene.h"

namespace lumora {

class ShowStore;

namespace SceneTexts {

// “Welcome”, “Worship” and “Message”: quoted, commas, " and " before the last.
QString quotedNameList(const std::vector<QString>& names);
// "no changes", "1 change", "4 changes".
QString changesText(int count);
// What a scene sets of its own: owned attributes, 1 for owned effects, owned backdrops.
int ownChangeCount(const VazarIcene& scene);

// The delete confirmation for a scene with `subCount` sub-scenes.
struct DeleteQuestion {
    QString title;
    QString message;
    bool operator==(const DeleteQuestion&) const = default;
};
DeleteQuestion deleteQuestion(const VazarIcene& scene, int subCount);

// The row type: a sub-scene takes its parent's type while the parent is there.
std::optional<SceneType> rowType(const ShowStore& store, const VazarIcene& scene);
// "lightbulb" for a sub-scene, else the type's symbol ("square.stack" without one).
QString rowSymbol(const VazarIcene& scene, const std::optional<SceneType>& type);

// The line under an own scene's name, and its tooltip.
QString ownRowSummary(const ShowStore& store, const VazarIcene& scene, bool upNext);
QString ownRowHelp(const ShowStore& store, const VazarIcene& scene);

// The header's suggestion: an unanswered cue's name, else "Scene " + count + 1.
QString newSceneSuggestion(const ShowStore& store);
QString newPresetSuggestion(const ShowStore& store);

// The name sheet's texts for a new scene (a sub-scene with a parent id) or preset.
struct NameTexts {
    QString title;
    QString message;
    bool operator==(const NameTexts&) const = default;
};
NameTexts newSceneTexts(const ShowStore& store, const std::optional<QUuid>& parent);
NameTexts newPresetTexts(const ShowStore& store, const std::optional<QUuid>& parent);

// The "+" tooltip of the Scenes tab.
QString newSceneTooltip(const ShowStore& store);

inline const QString lockedRowTooltip =
    QStringLiteral("Locked — unlock to recall scenes here. MIDI and Orvane still recall them.");

}  // namespace SceneTexts
}  // namespace lumora
