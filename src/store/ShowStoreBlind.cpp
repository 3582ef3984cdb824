#include "store/ShowStore.h"

#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/FadeBounds.h"

namespace lumora {

void ShowStore::enterBlind() {
    if (blind_) return;
    setBlind(show().live);
    setBlindSceneID(show().activeSceneID);
    setBlindPresetID(show().activePresetID);
    pushPreview();
}

void ShowStore::applyBlind() {
    if (!blind_) return;
    const LiveMemo before = liveMemo();
    // House lights set on stage while Blind was open stay as they are now, as a scene take leaves them.
    LookState look = keepingLeftAlone(*blind_);
    const std::map<QUuid, PanTilt> where = stageStates();
    double beats = 0;
    {
        std::lock_guard guard(engine().lock);
        beats = engine().latest().beats;
    }
    look.startPositionEffects(where, beats);
    const std::optional<QUuid> scene = blindSceneID_;
    const std::optional<QUuid> preset = blindPresetID_;

    setBlind(std::nullopt);
    setBlindSceneID(std::nullopt);
    setBlindPresetID(std::nullopt);
    pushPreview();

    changeShow([&](ShowFile& show) {
        show.live = look;
        show.activeSceneID = scene;
        // An active scene and an active preset are never both set by taking Blind live.
        show.activePresetID = scene ? std::nullopt : preset;
    });
    const VazarIcene* taken = scene ? this->scene(*scene) : nullptr;
    setHeldByHand(taken && taken->hasParent() ? std::optional(holdByHand(*scene)) : std::nullopt);

    // The live change time, whatever override a caller has in force.
    const double fade = fades::liveFade(liveFadeSeconds_);
    LookState resolved = resolveFollowingBackdrops(std::move(look));
    handOver(std::move(resolved), fade, uptime().uptime());
    sendLook(fade);
    scheduleSave();
    registerApplyUndo(before);
}

void ShowStore::discardBlind() {
    setBlind(std::nullopt);
    setBlindSceneID(std::nullopt);
    setBlindPresetID(std::nullopt);
    pushPreview();
    // What was done in Blind is thrown away, and its steps with it.
    dropBlindSteps();
}

ShowStore::BlindMemo ShowStore::blindMemo() const { return BlindMemo{blind_, blindSceneID_, blindPresetID_}; }

void ShowStore::restoreBlind(const BlindMemo& memo) {
    // Blind's steps were made on the look that goes now.
    if (!(blind_ == memo.look)) dropBlindSteps();
    setBlind(memo.look);
    setBlindSceneID(memo.look ? memo.scene : std::nullopt);
    setBlindPresetID(memo.look ? memo.preset : std::nullopt);
    pushPreview();
}

const VazarIcene* ShowStore::scene(const QUuid& id) const {
    for (const VazarIcene& s : show().scenes)
        if (s.id == id) return &s;
    return nullptr;
}

HandHold ShowStore::holdByHand(const QUuid& sceneID) const {
    HandHold hold;
    hold.sceneID = sceneID;
    if (lastCue_) {
        hold.onAirID = lastCue_->orvaneSceneID;
        hold.onAirName = lastCue_->orvaneSceneName;
    }
    return hold;
}

}  // namespace lumora
