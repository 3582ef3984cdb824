/*
 * Builds the short status report: tempo, active scene, scene and preset lists, output state and
 * the last cue. statusReport copies what it needs from the engine under its lock, then reads the
 * show and the store without it. Ids are turned into names, and a value that is absent becomes
 * JSON null through the small helpers. rounded, defined here, also serves the full rig report.
 */
#include <cmath>
#include <mutex>

#include <QJsonArray>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "engine/LightingEngine.h"
#include "model/scenes/SceneType.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

// Scales, rounds to a whole number and scales back: 127.96 to one place becomes 1279.6, then 1280,
// then 128.
double rounded(double value, int places) {
    const double scale = std::pow(10.0, places);
    // std::round rounds halves away from zero.
    return std::round(value * scale) / scale;
}

namespace {

// Null keeps the key in the report, so a reader can tell "no value" from an empty text.
QJsonValue statusText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

QJsonValue statusNumber(const std::optional<double>& number) { return number ? QJsonValue(*number) : QJsonValue(); }

// Null for no id as well as for an id whose scene is no longer in the show.
QJsonValue sceneNameOf(const ShowStore& store, const std::optional<QUuid>& id) {
    if (!id) return {};
    for (const VazarIcene& scene : store.show().scenes)
        if (scene.id == *id) return scene.name;
    return {};
}

QJsonValue presetNameOf(const ShowStore& store, const std::optional<QUuid>& id) {
    if (!id) return {};
    for (const LightPreset& preset : store.show().presets)
        if (preset.id == *id) return preset.name;
    return {};
}

QJsonArray statusTexts(const std::vector<QString>& texts) {
    QJsonArray list;
    for (const QString& t : texts) list.append(t);
    return list;
}

// The words match rigSourceWord in ApiStateReport.cpp; keep the two alike.
QString tempoSourceWord(BeatClock::Source source) {
    switch (source) {
    case BeatClock::Source::manual: return QStringLiteral("manual");
    case BeatClock::Source::song: return QStringLiteral("song");
    case BeatClock::Source::tap: return QStringLiteral("tap");
    case BeatClock::Source::midiClock: return QStringLiteral("midiClock");
    }
    return QStringLiteral("manual");
}

}  // namespace

QJsonObject statusReport(ShowStore& store, const ControlScenes& scenes) {
    LightingEngine& engine = store.engine();
    DMXOutput::Status output;
    {
        // Only the output status is copied out of the frame, and the lock is released at the end
        // of the block, before the lists are built.
        std::lock_guard guard(engine.lock);
        output = engine.latest().output;
    }
    double bpm = 120;
    BeatClock::Source source = BeatClock::Source::manual;
    {
        std::lock_guard guard(engine.lock);
        bpm = engine.clock.bpm;
        source = engine.clock.source;
    }
    const ShowFile& show = store.show();

    QJsonArray sceneList;
    for (const VazarIcene& scene : show.scenes)
        sceneList.append(QJsonObject{{"name", scene.name}, {"links", statusTexts(scene.links)}, {"fade", scene.fadeSeconds}});
    QJsonArray presets;
    for (const LightPreset& preset : show.presets) {
        QJsonArray types;
        for (SceneType type : preset.types) types.append(toJson(type));
        // "basedOn" is null for a preset without a parent, where the rig report leaves its key
        // out.
        presets.append(QJsonObject{{"name", preset.name}, {"basedOn", presetNameOf(store, preset.parentID)}, {"types", types}});
    }
    QJsonObject report{
        {"app", "Lumora"},
        {"bpm", rounded(bpm, 1)},
        {"tempoSource", tempoSourceWord(source)},
        {"activeScene", sceneNameOf(store, show.activeSceneID)},
        {"modified", scenes.modifiedSinceRecall(store)},
        {"scenes", sceneList},
        {"fixtures", int(show.fixtures.size())},
        {"output", QJsonObject{{"enabled", show.output.enabled},
                               {"packets", double(output.packetsSent)},
                               {"error", statusText(output.lastError)},
                               {"conflicts", statusTexts(output.conflicts)}}},
        {"blackout", store.blackout()},
        {"followingOrvane", store.followsOrvane()},
        {"presets", presets},
        {"activePreset", presetNameOf(store, show.activePresetID)},
    };
    // Without a cue so far the key is missing altogether. Within it, a cue that matched nothing or
    // brought no tempo has null in those places.
    if (const auto& cue = store.lastCue()) {
        report.insert("lastCue", QJsonObject{{"name", cue->name},
                                             {"matched", statusText(cue->matched)},
                                             {"bpm", statusNumber(cue->bpm)},
                                             {"keptByHand", sceneNameOf(store, cue->keptByHand)}});
    }
    // A hold whose scene is no longer the one on stage names nothing.
    if (const VazarIcene* held = store.heldScene()) report.insert("heldByHand", held->name);
    // "list" and "looks" come as a pair: both are present or neither is.
    if (const auto list = scenes.listStatus(store)) {
        report.insert("list", list->first);
        report.insert("looks", list->second);
    }
    return report;
}

}  // namespace lumora::LumoraAPI
