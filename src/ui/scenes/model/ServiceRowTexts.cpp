/*
 * Puts into words what lighting a service row brings up, with a longer help text and a flag for
 * rows that bring up nothing. A scene row is worded by the kind of its OrvaneLook: kinds without a
 * look of their own return at once, and an own look goes on to its preset, change count and parts
 * note. A sub-scene row needs only the sub-scene and, where known, the controller's scene.
 * upNextText wraps a finished summary for the next row.
 */
#include "ui/scenes/model/ServiceRowTexts.h"

#include <QStringList>

#include "model/scenes/ShowTimeline.h"
#include "store/ShowStore.h"
#include "ui/scenes/model/SceneTexts.h"

namespace lumora::ServiceRowTexts {

// No sub-scene gives an empty summary with no warning; no controller scene, or no part of that
// name, leaves just the changes.
ServiceLookSummary subSceneSummary(const VazarIcene* sub, const SharedScene* controllerScene) {
    if (!sub) return {};
    const QString changes = SceneTexts::changesText(SceneTexts::ownChangeCount(*sub));
    if (controllerScene)
        if (const SharedScenePart* part = controllerScene->partNamed(sub->name))
            return {QStringLiteral("With Orvane’s “") + part->name + QStringLiteral("” · ") + changes, false,
                    QStringLiteral("Comes up when Orvane recalls its part of the same name")};
    return {changes, false,
            QStringLiteral("What this sub-scene changes. Everything else follows from the scene and the sub-scenes "
                           "before it.")};
}

// Starts with a blank line because sceneSummary appends it to its help text. For three parts of
// which one has a sub-scene, it lists all three and says “1 of 3 bring up the sub-scene”.
QString partsNote(const ShowStore& store, const SharedScene& scene, const VazarIcene& own) {
    if (scene.parts.empty()) return {};
    QStringList names;
    int answered = 0;
    for (const SharedScenePart& part : scene.parts) {
        names << part.name;
        if (store.subSceneNamed(own.id, part.name)) ++answered;
    }
    QString note = QStringLiteral("\n\nOrvane’s parts: ") + names.join(QStringLiteral(", ")) + QStringLiteral(". ");
    if (answered > 0)
        note += QStringLiteral("%1 of %2 bring up the sub-scene of the same name; the rest keep the look.")
                    .arg(answered)
                    .arg(scene.parts.size());
    else
        note += QStringLiteral("None has a sub-scene here, so the look stays through the song.");
    return note;
}

// look must carry the scene or preset its kind calls for, since they are read without a test.
ServiceLookSummary sceneSummary(const ShowStore& store, const SharedScene& scene, const OrvaneLook& look) {
    switch (look.kind) {
    case OrvaneLook::Kind::sameAs:
        return {QStringLiteral("Same look as the first “") + look.scene->name + QStringLiteral("”"), false,
                QStringLiteral("It has no look of its own, so it shares the one made for the first scene of its name")};
    case OrvaneLook::Kind::linked:
        return {QStringLiteral("Lumora’s “") + look.scene->name + QStringLiteral("” answers it"), false,
                QStringLiteral("One of Lumora's own scenes is linked to this name")};
    case OrvaneLook::Kind::preset:
        return {QStringLiteral("Follows the ") + look.preset->name + QStringLiteral(" preset"), false,
                QStringLiteral("No look of its own: its type's preset comes up")};
    case OrvaneLook::Kind::none:
        // Only this kind sets the warning; the type is named when known, to tell which preset is
        // lacking.
        return {scene.type ? QStringLiteral("No lighting · no ") + label(*scene.type) + QStringLiteral(" preset")
                           : QStringLiteral("No lighting"),
                true, QStringLiteral("Nothing comes up for it: the lights stay as they are")};
    case OrvaneLook::Kind::own: break;
    }
    const VazarIcene& s = *look.scene;
    ServiceLookSummary out;
    // A complete look, or a partial one whose preset isn't found, shows its fade instead.
    const LightPreset* base = s.isPartial() ? store.basePreset(s) : nullptr;
    if (base) {
        const int r = SceneTexts::ownChangeCount(s);
        if (r > 0) {
            out.text = QStringLiteral("Its own look on ") + base->name + QStringLiteral(" · +") + QString::number(r);
            out.help = QStringLiteral("Builds on the “") + base->name + QStringLiteral("” preset, with ") +
                       QString::number(r) + (r == 1 ? QStringLiteral(" change") : QStringLiteral(" changes")) +
                       QStringLiteral(" of its own");
        } else {
            // Without changes the line reads like that of the preset kind; only the help tells
            // them apart.
            out.text = QStringLiteral("Follows the ") + base->name + QStringLiteral(" preset");
            out.help = QStringLiteral("A look of its own that changes nothing yet: it's the “") + base->name +
                       QStringLiteral("” preset");
        }
    } else {
        out.text = QStringLiteral("Its own look · ") + QString::asprintf("%.1fs", s.fadeSeconds);
        out.help = QStringLiteral("Its own look, with its fade");
    }
    out.help += partsNote(store, scene, s);
    return out;
}

// An unknown length drops its piece along with the separator; the pair's flag puts “~” before the
// length.
QString upNextText(const QString& summary, const std::optional<std::pair<double, bool>>& planned) {
    QStringList pieces{QStringLiteral("Up next")};
    if (planned)
        pieces << (planned->second ? QStringLiteral("~") : QString()) + ShowTimeline::durationText(planned->first);
    pieces << summary;
    return pieces.join(QStringLiteral(" · "));
}

}  // namespace lumora::ServiceRowTexts
