/*
 * Turns an incoming cue into a lighting scene or, failing that, a preset, and takes it unless the
 * store is not following or a scene recalled by hand still fits. followCue settles which scene the
 * cue means, looks for a match, and records the outcome in lastCue_ before it acts. A cue recorded
 * as held stays pending: the pending methods compare it with what is active, and catchUpWithCue
 * takes it and clears the flag. Takes made for a cue run inside takeForOrvane, which sets the
 * recall and live flags around them.
 */
#include <algorithm>

#include "engine/LightingEngine.h"
#include "model/scenes/SceneAdoption.h"
#include "model/scenes/SceneNames.h"
#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {


// The earlier flag values are put back instead of plain false, so a call made while either flag is
// already set leaves it set.
void ShowStore::takeForOrvane(const std::function<void()>& take) {
    const bool wasRecalling = recallingForOrvane_;
    const bool wasForced = forcedLive_;
    setRecallingForOrvane(true);
    setForcedLive(true);
    take();
    setForcedLive(wasForced);
    setRecallingForOrvane(wasRecalling);
}

std::optional<VazarIcene> ShowStore::followCue(const CueRequest& cue) {
    const SharedSceneLive* live = cue.live ? &*cue.live : nullptr;
    const bool isPart = live ? live->part.has_value() : (cue.parent || cue.parentID);

    // The live scene's ID and name come first. Without them a part answers with its parent's and a
    // whole scene with its own, so from here on both values describe the scene, not the part.
    std::optional<QString> orvaneID = live && live->sceneID ? live->sceneID : isPart ? cue.parentID : cue.id;
    QString orvaneName = live && live->sceneName ? *live->sceneName : isPart ? cue.parent.value_or(QString()) : cue.name;

    const SharedScene* listScene = orvaneList_ ? orvaneList_->scene(orvaneID) : nullptr;
    std::optional<SceneLineageKey> lineage;
    if (listScene)
        lineage = listScene->lineage;
    else if (live && live->lineage)
        lineage = live->lineage;
    else if (const QString n = SceneNames::normalized(orvaneName); !n.isEmpty())
        lineage = SceneLineageKey(n, 0);

    std::optional<SceneType> type = live && live->type ? live->type : listScene ? listScene->type : std::nullopt;
    // A part's own type is not taken for the type of the whole scene; it serves only as a second
    // choice when a preset is looked up.
    if (!type && !isPart) type = cue.type;
    const std::optional<double> bpm = cue.bpm ? cue.bpm : live ? live->bpm : std::nullopt;

    // Copies: the show changes below.
    std::optional<VazarIcene> matched;
    // With a list, a scene is found by ID or lineage first and by linked name second. The looser
    // search in sceneForCue is used only when there is no list.
    if (hasOrvaneList()) {
        if (const std::optional<FoundLookScene> found = lookSceneForOrvane(orvaneID, lineage))
            matched = *found->scene;
        else if (const VazarIcene* linked = linkedScene(orvaneName))
            matched = *linked;
    }
    // own is the scene made for exactly this cue, while target is what will be taken. For a part
    // without a sub-scene, target falls back to the parent's scene and own stays empty; later
    // steps depend on that difference.
    std::optional<VazarIcene> own, target;
    if (matched) {
        if (isPart) {
            const QString partName = live && live->part ? live->part->name : cue.name;
            if (const VazarIcene* sub = subSceneNamed(matched->id, partName)) own = *sub;
        } else {
            own = matched;
        }
        target = own ? own : matched;
    } else if (!hasOrvaneList()) {
        if (const VazarIcene* s = sceneForCue(cue.name, cue.id)) own = *s;
        target = own;
        if (!target && isPart)
            if (const VazarIcene* s = sceneForCue(cue.parent.value_or(QString()), cue.parentID)) target = *s;
    }

    std::optional<LightPreset> preset;
    if (!target) {
        const LightPreset* p = type ? presetForType(*type) : nullptr;
        if (!p && cue.type) p = presetForType(*cue.type);
        if (p) preset = *p;
    }

    std::optional<VazarIcene> kept;
    if (isPart && !own && heldByHand_)
        if (const VazarIcene* held = heldScene()) {
            // IDs decide when both sides have one; the names are compared only when either ID is
            // missing.
            const bool sameScene = heldByHand_->onAirID && orvaneID
                                       ? *heldByHand_->onAirID == *orvaneID
                                       : heldByHand_->onAirName && SceneNames::matches(*heldByHand_->onAirName, orvaneName);
            if (sameScene) kept = *held;
        }
    // This runs before the check for following, so a cue that does not fit the held scene ends the
    // hold even while cues are not being followed.
    if (!kept) setHeldByHand(std::nullopt);

    const SharedScene* dayScene = listScene ? listScene : lineage ? orvaneScene(*lineage) : nullptr;
    trackServiceDay(dayScene, followsOrvane_, cue.at);

    setOrvaneLive(cue.live);
    Cue noted;
    noted.name = cue.name;
    noted.bpm = bpm;
    noted.matched = target ? std::optional(target->name) : std::nullopt;
    noted.at = cue.at;
    noted.id = cue.id;
    noted.parentName = cue.parent;
    noted.parentID = cue.parentID;
    noted.matchedID = target ? std::optional(target->id) : std::nullopt;
    noted.ownMatch = own.has_value();
    noted.held = !followsOrvane_;
    noted.type = cue.type;
    noted.presetID = preset ? std::optional(preset->id) : std::nullopt;
    noted.orvaneSceneID = orvaneID;
    noted.orvaneSceneName = orvaneName;
    noted.keptByHand = kept && followsOrvane_ ? std::optional(kept->id) : std::nullopt;
    setLastCue(noted);

    // The scene learns the type the controller gives it.
    std::optional<QUuid> learner;
    std::optional<SceneType> learned;
    // A matched scene learns the type of the whole scene, even when the cue is for a part. Without
    // a match through the list, the cue's own scene learns the cue's own type.
    if (matched && type && matched->sceneType != type) {
        learner = matched->id;
        learned = type;
    } else if (!matched && own && cue.type && own->sceneType != cue.type) {
        learner = own->id;
        learned = cue.type;
    }
    if (learner) {
        changeKeepingLooks([&](ShowFile& show) {
            for (VazarIcene& s : show.scenes)
                if (s.id == *learner) s.sceneType = learned;
        });
        scheduleSave();
    }

    // The tempo is set before the check for following, so it changes even when the look does not.
    if (bpm && *bpm > 0 && show().beat.followOrvane) engine().setTempo(BeatClock::limitedTempo(*bpm), BeatClock::Source::song);

    const QString cueName = loggable(cue.name);
    if (!followsOrvane_) {
        qCInfo(lcStoreControl, "cue %s → held (not following)", qUtf8Printable(cueName));
        return target;
    }
    if (kept) {
        qCInfo(lcStoreControl, "cue %s → %s stays (recalled by hand)", qUtf8Printable(cueName),
               qUtf8Printable(loggable(kept->name)));
        return kept;
    }
    setPickedOrvaneSceneID(std::nullopt);
    if (target) {
        // A scene made for this cue is taken again even if it is active. A parent's scene standing
        // in for a part is not, so moving through parts of one song does not restart its look.
        if (own || show().activeSceneID != target->id)
            takeForOrvane([&] { takeScene(target->id, target->fadeSeconds); });
    } else if (preset) {
        // An active scene covers the preset, so the preset is applied again even if its ID is
        // still the active one.
        if (show().activeSceneID || show().activePresetID != preset->id)
            takeForOrvane([&] { applyPreset(preset->id); });
    }
    const QString answer = target ? target->name
                           : preset ? preset->name + QStringLiteral(" preset")
                                    : QStringLiteral("no lighting scene");
    qCInfo(lcStoreControl, "cue %s → %s", qUtf8Printable(cueName), qUtf8Printable(loggable(answer)));
    return target;
}

// All names and links are searched before any ID, so a name match late in the list wins over an ID
// match early in it. An empty name skips the first pass.
const VazarIcene* ShowStore::sceneForCue(const QString& name, const std::optional<QString>& id) const {
    const QString wanted = SceneNames::normalized(name);
    if (!wanted.isEmpty())
        for (const VazarIcene& s : show().scenes) {
            if (SceneNames::normalized(s.name) == wanted) return &s;
            if (std::ranges::any_of(s.links, [&](const QString& l) { return SceneNames::normalized(l) == wanted; })) return &s;
        }
    if (id)
        for (const VazarIcene& s : show().scenes)
            if (s.sourceID == *id) return &s;
    return nullptr;
}

const SharedScene* ShowStore::orvaneScene(const SceneLineageKey& lineage) const {
    if (!orvaneList_) return nullptr;
    for (const SharedScene& s : orvaneList_->scenes)
        if (s.lineage == lineage) return &s;
    return nullptr;
}

const VazarIcene* ShowStore::pendingCueScene() const {
    // A cue taken while following is not held and so is never pending. A held one stops being
    // pending as soon as its scene becomes active by any route.
    if (!lastCue_ || !lastCue_->held || !lastCue_->matchedID) return nullptr;
    if (show().activeSceneID == lastCue_->matchedID) return nullptr;
    return scene(*lastCue_->matchedID);
}

const LightPreset* ShowStore::pendingCuePreset() const {
    if (!lastCue_ || !lastCue_->held || !lastCue_->presetID) return nullptr;
    if (!show().activeSceneID && show().activePresetID == lastCue_->presetID) return nullptr;
    return preset(*lastCue_->presetID);
}

std::optional<QString> ShowStore::answerName() const {
    if (const VazarIcene* s = pendingCueScene()) return s->name;
    if (const LightPreset* p = pendingCuePreset()) return p->name + QStringLiteral(" preset");
    return std::nullopt;
}

void ShowStore::catchUpWithCue() {
    const VazarIcene* pendingScene = pendingCueScene();
    const LightPreset* pendingPreset = pendingScene ? nullptr : pendingCuePreset();
    if (pendingScene || pendingPreset) setPickedOrvaneSceneID(std::nullopt);
    if (pendingScene) {
        // The ID and fade are copied out first, because taking the scene changes the show that the
        // pointer leads into.
        const QUuid id = pendingScene->id;
        const double fade = pendingScene->fadeSeconds;
        takeForOrvane([&] { takeScene(id, fade); });
    } else if (pendingPreset) {
        const QUuid id = pendingPreset->id;
        takeForOrvane([&] { applyPreset(id); });
    }
    // Clearing held ends the pending state even when there was nothing to take.
    if (lastCue_) {
        Cue cue = *lastCue_;
        cue.held = false;
        writeAlways(Field::lastCue, lastCue_, std::optional(std::move(cue)));
    }
}

void ShowStore::resumeFollowing(bool catchUp) {
    setFollowsOrvane(true);
    // Without catching up, the present look stays and the held cue is dropped from pending, so the
    // next cue is the first to change the look.
    if (catchUp) {
        catchUpWithCue();
    } else if (lastCue_) {
        Cue cue = *lastCue_;
        cue.held = false;
        writeAlways(Field::lastCue, lastCue_, std::optional(std::move(cue)));
    }
}


}  // namespace lumora

namespace lumora {

void ShowStore::bringUp(const SharedScene& shared, std::optional<double> fade) {
    const OrvaneLook look = orvaneLook(shared);
    if (look.scene)
        takeScene(look.scene->id, fade);
    else if (look.preset)
        applyPreset(look.preset->id, fade);
    else
        return;
    // A scene with no look has returned by now and marks nothing. While a blind look is open the
    // picked scene is left alone too.
    if (!blind_) setPickedOrvaneSceneID(shared.id);
}

}  // namespace lumora
