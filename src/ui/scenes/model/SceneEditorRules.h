#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/scenes/VazarIcene.h"

namespace lumora {

class ShowStore;

// A name the editor cannot keep; the sentence is the operator's.
class SceneNameRefused : public std::runtime_error {
public:
    explicit SceneNameRefused(const QString& sentence) : std::runtime_error(sentence.toStdString()) {}
    QString sentence() const { return QString::fromStdString(what()); }
};

namespace SceneEditorRules {

// "Scene", "Sub-scene of “Welcome”", "Look for Orvane’s “Welcome”".
QString title(const ShowStore& store, const VazarIcene& scene);
// A name of nothing but white space (any kind) or invisible format characters: Save is off for it.
bool isBlankName(const QString& typed);
// The name to store: trimmed; a blank name is refused.
QString checkedName(const QString& typed);
// Adds the typed alias, trimmed of spaces and tabs, unless the store would already match it by
// the scene's name or another alias (trimmed, case-insensitive); whether it was added.
bool addAlias(std::vector<QString>& links, const QString& sceneName, const QString& typed);
void removeAlias(std::vector<QString>& links, const QString& text);

// The haze picker: 0 leave it, 1 off, 2 a level.
int hazeChoice(const std::optional<SceneHaze>& haze);
std::optional<SceneHaze> chooseHaze(const std::optional<SceneHaze>& current, int choice);
// A level's text, "40%".
QString hazePercent(double level);
// The slider never goes below 5 %.
double clampedHazeLevel(double level);

// The items of the Preset picker: none first ("By type (Warm)"), then each preset two spaces a level.
struct PresetPick {
    QString title;
    std::optional<QUuid> presetID;
    bool operator==(const PresetPick&) const = default;
};
std::vector<PresetPick> presetPicks(const ShowStore& store, const std::optional<SceneType>& type);

// "Own tempo": on gives 120 unless a tempo is kept; the stepper stays within 30…300.
std::optional<double> toggledTempo(const std::optional<double>& bpm, bool on);
QString tempoText(double bpm);
QString fadeText(double seconds);
double steppedFade(double seconds);  // 0…30 in half seconds

}  // namespace SceneEditorRules
}  // namespace lumora
