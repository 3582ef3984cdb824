/*
 * Words the scene lists: row summaries and tooltips, name suggestions, and the texts for saving
 * and deleting. The texts are worked out from the scene and the store at the time of the call, and
 * nothing is kept. The row texts share ownChangeCount, so their counts follow one rule. Summaries
 * and tooltips are built as lists of pieces joined at the end, so a piece that does not apply
 * leaves no stray separator.
 */
#include "ui/scenes/model/SceneTexts.h"

#include <QStringList>

#include "store/ShowStore.h"

namespace lumora::SceneTexts {

namespace {

QString quotedSceneName(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

}  // namespace

// The last name is taken off before joining, so two names get “ and ” with no comma and one name
// stands alone.
QString quotedNameList(const std::vector<QString>& names) {
    if (names.empty()) return {};
    QStringList quoted;
    for (const QString& n : names) quoted << quotedSceneName(n);
    if (quoted.size() == 1) return quoted.front();
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString changesText(int count) {
    if (count == 0) return QStringLiteral("no changes");
    return QString::number(count) + (count == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

// Effects count as one however many there are, while attributes count singly: owned effects, two
// backdrops, and fixtures with three and one attributes make 1 + 2 + 4 = 7.
int ownChangeCount(const VazarIcene& scene) {
    int count = (scene.ownsEffects ? 1 : 0) + int(scene.ownedBackdrops.size());
    if (scene.owned)
        for (const auto& [id, attributes] : *scene.owned) count += int(attributes.size());
    return count;
}

// An Orvane scene loses only its own look, so its question and message differ from those of a
// scene that goes altogether.
DeleteQuestion deleteQuestion(const VazarIcene& scene, int subCount) {
    if (scene.isOrvaneScene()) {
        QString message = QStringLiteral("The scene stays in Orvane's list and follows its type's preset again. ");
        // The endings are filled in by count: 1 gives “Its 1 sub-scene goes with it.” and 3 gives
        // “Its 3 sub-scenes go with it.”
        if (subCount > 0)
            message += QStringLiteral("Its %1 sub-scene%2 go%3 with it.")
                           .arg(subCount)
                           .arg(subCount == 1 ? "" : "s")
                           .arg(subCount == 1 ? "es" : "");
        return {QStringLiteral("Delete “%1”’s own look?").arg(scene.name), message};
    }
    return {QStringLiteral("Delete “%1” and its sub-scenes?").arg(scene.name),
            QStringLiteral("%1 sub-scenes go with it.").arg(subCount)};
}

// A parent without a type still wins, giving none; only a parent that isn't found lets the scene's
// own type through.
std::optional<SceneType> rowType(const ShowStore& store, const VazarIcene& scene) {
    if (scene.parentID)
        if (const VazarIcene* parent = store.scene(*scene.parentID)) return parent->sceneType;
    return scene.sceneType;
}

QString rowSymbol(const VazarIcene& scene, const std::optional<SceneType>& type) {
    if (scene.hasParent()) return QStringLiteral("lightbulb");
    return type ? symbol(*type) : QStringLiteral("square.stack");
}

// A scene with a 2.5 second fade and three changes on the preset Worship reads “2.5s · Worship
// +3”; a sub-scene shows its change count in place of both.
QString ownRowSummary(const ShowStore& store, const VazarIcene& scene, bool upNext) {
    QStringList parts;
    if (upNext) parts << QStringLiteral("Up next");
    if (scene.hasParent()) {
        parts << changesText(ownChangeCount(scene));
    } else {
        parts << QString::asprintf("%.1fs", scene.fadeSeconds);
        if (const LightPreset* preset = store.basePreset(scene); preset && scene.isPartial()) {
            const int n = ownChangeCount(scene);
            parts << (n == 0 ? preset->name : preset->name + QStringLiteral(" +") + QString::number(n));
        }
    }
    const int effects = int(scene.look.effects.size());
    // The look of a sub-scene may hold effects it does not own, so they are listed only when it
    // owns them.
    if (effects > 0 && (!scene.hasParent() || scene.ownsEffects))
        parts << QString::number(effects) + (effects == 1 ? QStringLiteral(" effect") : QStringLiteral(" effects"));
    if (const auto trigger = store.midiTrigger(MidiTrigger::Action{MidiTrigger::Action::Scene{scene.id}}))
        parts << QStringLiteral("MIDI ") + trigger->message.label();
    return parts.join(QStringLiteral(" · "));
}

// A sub-scene is tested first, so its tooltip names no preset. The text is empty when no line
// applies.
QString ownRowHelp(const ShowStore& store, const VazarIcene& scene) {
    QStringList lines;
    if (scene.hasParent()) {
        lines << QStringLiteral("What this sub-scene changes. Everything else follows from the scene and the "
                                "sub-scenes before it.");
    } else if (const LightPreset* preset = store.basePreset(scene)) {
        // Both values go in through one arg call, so a “%2” inside a preset's name is left as it
        // is.
        if (scene.isPartial())
            lines << QStringLiteral("Builds on the “%1” preset, with %2 change(s) of its own")
                         .arg(preset->name, QString::number(ownChangeCount(scene)));
        else
            lines << QStringLiteral("Keeps a complete look of its own, so the “%1” preset doesn't change it")
                         .arg(preset->name);
    }
    if (!scene.links.empty()) {
        QStringList quoted;
        for (const QString& link : scene.links) quoted << quotedSceneName(link);
        lines << QStringLiteral("Answers Orvane's ") + quoted.join(QStringLiteral(", "));
    }
    if (!scene.moveInBlack) lines << QStringLiteral("Lights coming up from dark move as they rise (no move in black)");
    return lines.join(QLatin1Char('\n'));
}

// With four scenes and no unanswered cue this gives “Scene 5”.
QString newSceneSuggestion(const ShowStore& store) {
    if (const auto& cue = store.lastCue(); cue && !cue->matched) return cue->name;
    return QStringLiteral("Scene %1").arg(store.show().scenes.size() + 1);
}

QString newPresetSuggestion(const ShowStore& store) {
    return QStringLiteral("Preset %1").arg(store.show().presets.size() + 1);
}

// The title goes by whether a parent id is given, the message by whether the store finds that
// parent, so p is never read when null.
NameTexts newSceneTexts(const ShowStore& store, const std::optional<QUuid>& parent) {
    NameTexts texts;
    texts.title = parent ? QStringLiteral("Save sub-scene") : QStringLiteral("Save scene");
    if (const VazarIcene* p = parent ? store.scene(*parent) : nullptr)
        texts.message = QStringLiteral("It goes at the end of “%1”. It keeps only what's different from the "
                                       "sub-scene before it; the rest follows along.")
                            .arg(p->name);
    else if (store.hasOrvaneList())
        texts.message = QStringLiteral("Named for one of Orvane's scenes with no look of its own, it's that "
                                       "scene's look. Any other name is one of Lumora's own scenes.");
    else
        texts.message =
            QStringLiteral("Name it after the Orvane scene it goes with, and it'll come up on its own.");
    return texts;
}

// A missing or unknown parent gives the text for a preset that stands on its own.
NameTexts newPresetTexts(const ShowStore& store, const std::optional<QUuid>& parent) {
    NameTexts texts;
    texts.title = QStringLiteral("Save preset");
    if (const LightPreset* p = parent ? store.preset(*parent) : nullptr)
        texts.message = QStringLiteral("It builds on “%1”, keeping only what's different on stage; the rest "
                                       "follows that preset.")
                            .arg(p->name);
    else
        texts.message = QStringLiteral("What's on stage becomes a starting look. Give it a type in Edit… and "
                                       "Orvane's scenes of that type build on it.");
    return texts;
}

QString newSceneTooltip(const ShowStore& store) {
    return store.hasOrvaneList()
               ? QStringLiteral("Save what's on stage as a scene: named for one of Orvane's, it's that scene's look")
               : QStringLiteral("Save what's on stage as a new scene");
}

}  // namespace lumora::SceneTexts
