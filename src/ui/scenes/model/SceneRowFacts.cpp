/*
 * Turns the store's state into what a scene row shows: first a set of flags, then marks for the
 * name line and facts for the line under it. sceneRowFlags reads the flags once and both lists
 * take them, so the two lines agree on what is live, changed or being learned. The rest, such as
 * the held scene, the base preset and the mirrored copies, is read straight from the store.
 */
#include "ui/scenes/model/SceneRowFacts.h"

#include "store/ShowStore.h"
#include "ui/scenes/model/SceneTexts.h"

namespace lumora {

// In Blind, active follows the blind scene while live stays with the show's active scene, so two
// different rows can carry them; with Blind off both follow the same id. An empty optional equals
// no scene id, so no row is active when nothing is.
SceneRowFlags sceneRowFlags(const ShowStore& store, const VazarIcene& scene, const std::optional<QString>& part) {
    SceneRowFlags f;
    const std::optional<QUuid> edited = store.blind() ? store.blindSceneID() : store.show().activeSceneID;
    f.active = edited == scene.id;
    f.live = store.show().activeSceneID == scene.id;
    f.modified = store.currentSceneID() == scene.id && store.modifiedSinceRecall();
    const MidiTrigger::Action recall{MidiTrigger::Action::Scene{scene.id}};
    if (const auto trigger = store.midiTrigger(recall)) f.midi = trigger->message.label();
    f.learning = store.learning() == recall;
    f.part = part;
    return f;
}

std::vector<SceneRowMark> sceneRowNameMarks(const ShowStore& store, const VazarIcene& scene, const SceneRowFlags& flags) {
    std::vector<SceneRowMark> marks;
    if (flags.modified) marks.push_back({QStringLiteral("dot"), {}, QStringLiteral("Changed since recalled")});
    // Outside Blind, live and active coincide, so the tag would tell nothing more.
    if (flags.live && store.blind())
        marks.push_back({{}, QStringLiteral("LIVE"), QStringLiteral("On stage now; you're working on another look in blind"), true});
    if (flags.part)
        marks.push_back({QStringLiteral("arrow.turn.down.right"), {},
                         QStringLiteral("Comes up when Orvane recalls its part of the same name")});
    const VazarIcene* held = store.heldScene();
    // Without a cue or a list from Orvane the hand is left out, even on a held scene.
    if (flags.live && held && held->id == scene.id && (store.lastCue() || store.orvaneList()))
        marks.push_back({QStringLiteral("hand.raised.fill"), {},
                         QStringLiteral("Recalled by hand: it stays up through Orvane’s parts that no sub-scene answers, "
                                        "until a part one answers, Orvane’s next scene, or another recall here"),
                         true});
    return marks;
}

std::vector<SceneRowMark> sceneRowFacts(const ShowStore& store, const VazarIcene& scene, const SceneRowFlags& flags) {
    std::vector<SceneRowMark> facts;
    facts.push_back({{}, QString::asprintf("%.1fs", scene.fadeSeconds), {}});
    // A partial scene gives two facts, the preset's name and then its count, such as “+3”; a
    // complete one gives a bare symbol whose tooltip names the preset.
    if (const LightPreset* preset = store.basePreset(scene)) {
        if (scene.isPartial()) {
            const int n = SceneTexts::ownChangeCount(scene);
            facts.push_back({QStringLiteral("square.stack.3d.up"), preset->name,
                             QStringLiteral("Builds on the “") + preset->name + QStringLiteral("” preset, with ") +
                                 SceneTexts::changesText(n) + QStringLiteral(" of its own")});
            facts.push_back({{}, n > 0 ? QStringLiteral("+%1").arg(n) : QStringLiteral("no changes"), {}});
        } else {
            facts.push_back({QStringLiteral("square.stack.3d.up.slash"), {},
                             QStringLiteral("Keeps a complete look of its own, so the “") + preset->name +
                                 QStringLiteral("” preset doesn't change it (right-click to build on it)")});
        }
    }
    if (scene.hasParent() && scene.owned)
        facts.push_back({{}, SceneTexts::changesText(SceneTexts::ownChangeCount(scene)),
                         QStringLiteral("What this sub-scene changes. Everything else follows from the scene and the "
                                        "sub-scenes before it.")});
    // A sub-scene's effects are shown only when it owns them.
    if (!scene.look.effects.empty() && (!scene.hasParent() || scene.ownsEffects))
        facts.push_back({QStringLiteral("waveform.path"), QString::number(scene.look.effects.size()), {}});
    if (!scene.links.empty()) facts.push_back({QStringLiteral("link"), QString::number(scene.links.size()), {}});
    // The copy is found through the preset that names this scene as its source; the break keeps it
    // to one mark, and none appears when no such preset is left.
    if (const auto& copies = store.show().mirrorCopies;
        copies && std::ranges::find(copies->scenes, scene.id) != copies->scenes.end())
        for (const LightPreset& p : store.show().presets)
            if (p.madeFromSceneID == scene.id) {
                facts.push_back({QStringLiteral("square.on.square"), {},
                                 QStringLiteral("Copied into the “") + p.name +
                                     QStringLiteral("” preset when this show first mirrored Orvane’s list")});
                break;
            }
    if (!scene.moveInBlack)
        facts.push_back({QStringLiteral("moon.slash"), {},
                         QStringLiteral("Lights coming up from dark move as they rise (no move in black)")});
    // While a pad is being learned the prompt takes the place of the current MIDI label.
    if (flags.learning) facts.push_back({{}, QStringLiteral("Press a pad…"), {}, true});
    else if (flags.midi)
        facts.push_back({QStringLiteral("pianokeys"), *flags.midi, QStringLiteral("Recalled by MIDI: ") + *flags.midi});
    return facts;
}

}  // namespace lumora
