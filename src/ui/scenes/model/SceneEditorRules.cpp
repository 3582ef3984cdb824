/*
 * Holds the scene editor's decisions as free functions without state: what a field accepts, what a
 * choice turns into and how a value reads. The caller keeps the edited scene and passes in its
 * parts; only the alias functions change an argument in place. Store lookups are read-only, and
 * nothing here saves.
 */
#include "ui/scenes/model/SceneEditorRules.h"

#include <algorithm>
#include <cmath>

#include "store/ShowStore.h"
#include "ui/scenes/model/PresetIndent.h"

namespace lumora::SceneEditorRules {

namespace {

// Used for comparing only; the stored alias keeps its capitals.
QString matchKey(const QString& name) { return name.trimmed().toLower(); }

QString trimSpacesAndTabs(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

}  // namespace

// The parent is checked first, so a sub-scene is titled as one whatever else it is. A parent id
// that finds no scene leaves the quotes empty.
QString title(const ShowStore& store, const VazarIcene& scene) {
    if (scene.parentID) {
        const VazarIcene* parent = store.scene(*scene.parentID);
        return QStringLiteral("Sub-scene of “") + (parent ? parent->name : QString()) + QStringLiteral("”");
    }
    if (scene.isOrvaneScene()) return QStringLiteral("Look for Orvane’s “") + scene.name + QStringLiteral("”");
    return QStringLiteral("Scene");
}

bool isBlankName(const QString& typed) {
    // Format characters such as the zero-width space are not white space to Qt, so they need their
    // own test. An empty string passes the loop and counts as blank.
    for (const QChar c : typed)
        if (!c.isSpace() && c.category() != QChar::Other_Format) return false;
    return true;
}

QString checkedName(const QString& typed) {
    if (isBlankName(typed)) throw SceneNameRefused(QStringLiteral("A scene needs a name: type at least one letter or number."));
    // QString::trimmed knows every Unicode white space, line and paragraph separators included.
    return typed.trimmed();
}

bool addAlias(std::vector<QString>& links, const QString& sceneName, const QString& typed) {
    const QString alias = trimSpacesAndTabs(typed);
    // Trimming took off spaces and tabs only, so a lone line break is still there; the key,
    // trimmed of all white space, shows it to be empty.
    if (matchKey(alias).isEmpty()) return false;
    const QString key = matchKey(alias);
    if (matchKey(sceneName) == key) return false;
    if (std::ranges::any_of(links, [&](const QString& l) { return matchKey(l) == key; })) return false;
    links.push_back(alias);
    return true;
}

// Matches the exact text, unlike addAlias: removing “opening” leaves “Opening”.
void removeAlias(std::vector<QString>& links, const QString& text) { std::erase(links, text); }

int hazeChoice(const std::optional<SceneHaze>& haze) {
    if (!haze) return 0;
    return haze->isOff() ? 1 : 2;
}

std::optional<SceneHaze> chooseHaze(const std::optional<SceneHaze>& current, int choice) {
    switch (choice) {
    case 1: return SceneHaze::off();
    // Choosing a level again keeps the current one; coming from off or unset starts at 40 %.
    case 2: return current && !current->isOff() ? current : SceneHaze::at(0.4);
    default: return std::nullopt;
    }
}

// Rounding matters: 0.29 * 100 falls just under 29 in floating point, and cutting it off would
// show 28%.
QString hazePercent(double level) { return QString::number(std::lround(level * 100)) + QLatin1Char('%'); }

double clampedHazeLevel(double level) { return std::clamp(level, 0.05, 1.0); }

std::vector<PresetPick> presetPicks(const ShowStore& store, const std::optional<SceneType>& type) {
    std::vector<PresetPick> picks;
    const LightPreset* byType = type ? store.presetForType(*type) : nullptr;
    picks.push_back({QStringLiteral("By type (") + (byType ? byType->name : QStringLiteral("none")) + ")", std::nullopt});
    for (const auto& [preset, depth] : store.presetsInOrder())
        picks.push_back({indentedPresetName(preset.name, depth, PresetIndentPlace::scenePicker), preset.id});
    return picks;
}

// Switching off drops the tempo, so switching on again from that result starts at 120.
std::optional<double> toggledTempo(const std::optional<double>& bpm, bool on) {
    if (!on) return std::nullopt;
    return bpm ? bpm : std::optional<double>(120);
}

// Cuts the fraction off: 127.9 reads “127 BPM”.
QString tempoText(double bpm) { return QString::number(int(bpm)) + QStringLiteral(" BPM"); }

QString fadeText(double seconds) { return QString::asprintf("%.1f s", seconds); }

// Doubling, rounding and halving lands on half seconds: 1.3 becomes 2.6, then 3, then 1.5. The
// clamp comes last, so 31 ends at 30.
double steppedFade(double seconds) { return std::clamp(std::round(seconds * 2) / 2, 0.0, 30.0); }

}  // namespace lumora::SceneEditorRules
