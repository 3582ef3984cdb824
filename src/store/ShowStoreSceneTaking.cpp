/*
 * Recalls scenes and presets, either into the blind look or onto the stage. Both kinds of recall
 * build the full look and refit its position effects; in blind they stop at the engine's preview.
 * Live, they note the state for undo, keep the fixtures that scenes leave alone, change the show,
 * then hand the look to the engine and send it with the same fade. A scene recall also looks ahead
 * to the next scene, so that dark fixtures can move to their places early.
 */
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/FadeBounds.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Below this a fixture counts as dark.
constexpr double darkBelow = 0.01;
// The extra time pre-positioned fixtures get to move while dark.
constexpr double prepositionMoveSeconds = 3;

}  // namespace

// Starts the position effects from where the fixtures stand now and at the engine's current beat.
// The lock covers only the reading of the beat.
LookState ShowStore::refittedToStage(LookState look) {
    const std::map<QUuid, PanTilt> where = stageStates();
    double beats = 0;
    {
        std::lock_guard guard(engine().lock);
        beats = engine().latest().beats;
    }
    look.startPositionEffects(where, beats);
    return look;
}

void ShowStore::takeSceneHaze(const SceneHaze& haze) {
    // A level goes to every hazer; off turns the haze off.
    applySceneHaze(haze.level.value_or(0));
}

void ShowStore::takeScene(const QUuid& sceneID, std::optional<double> fade) {
    const VazarIcene* found = scene(sceneID);
    if (!found) return;
    // A copy, because found points into the show's list and the scene is still needed after the
    // changes below.
    const VazarIcene taken = *found;
    std::optional<LookState> full = sceneLook(sceneID);
    if (!full) return;
    LookState look = refittedToStage(std::move(*full));

    // In blind only the preview changes: the live look and the active scene stay, no undo step is
    // registered and no save is scheduled.
    if (blind_ && !forcedLive_) {
        setBlind(look);
        setBlindSceneID(sceneID);
        setBlindPresetID(std::nullopt);
        LookState resolved = resolveFollowingBackdrops(std::move(look));
        std::lock_guard guard(engine().lock);
        engine().preview = std::move(resolved);
        return;
    }

    // Has to be taken before the change, as it is the state that undo returns to.
    const LiveMemo before = liveMemo();
    LookState live = keepingLeftAlone(std::move(look));
    changeShow([&](ShowFile& show) {
        show.live = live;
        show.activeSceneID = sceneID;
        show.activePresetID.reset();
    });
    // Only a scene with a parent, recalled while recallingForOrvane_ is off, is held; any other
    // recall clears the hold.
    setHeldByHand(taken.hasParent() && !recallingForOrvane_ ? std::optional(holdByHand(sceneID)) : std::nullopt);
    registerRecallUndo(before, QStringLiteral("Recall \u201C") + taken.name + QStringLiteral("\u201D"));

    // The show keeps the look with its backdrops unresolved, and only the engine gets the resolved
    // copy.
    LookState resolved = resolveFollowingBackdrops(live);
    // A fade given by the caller goes before the scene's own, and both are bounded.
    const double seconds = fades::bounded(fade.value_or(taken.fadeSeconds));
    std::map<QUuid, FixtureState> early = prepositions(sceneID, live.states);
    engine().recallLook(std::move(resolved), std::move(early), taken.moveInBlack, seconds, prepositionMoveSeconds,
                        uptime().uptime());
    sendLook(seconds);

    // A tempo the controller's cue carried wins over the scene's.
    if (taken.bpm && !(lastCue_ && lastCue_->bpm)) {
        const double now = uptime().uptime();
        std::lock_guard guard(engine().lock);
        engine().clock.setTempo(BeatClock::limitedTempo(*taken.bpm), BeatClock::Source::manual, now);
    }
    if (taken.haze) takeSceneHaze(*taken.haze);
    scheduleSave();
}

// Each of these fixtures keeps its live state, or its resting state when the live look has none.
// An id that is no longer patched is taken out of the look.
LookState ShowStore::keepingLeftAlone(LookState look) const {
    for (const QUuid& id : fixturesScenesLeaveAlone()) {
        if (const auto live = show().live.states.find(id); live != show().live.states.end())
            look.states[id] = live->second;
        else if (const PatchedFixture* f = fixture(id))
            look.states[id] = f->restingState();
        else
            look.states.erase(id);
    }
    return look;
}

// Gives the next scene's states for fixtures that are dark now and lit then. One at 0 that goes to
// 0.8 moves early; one at 0.5 now doesn't, as its move would be seen, nor does one that stays
// below 0.01.
std::map<QUuid, FixtureState> ShowStore::prepositions(const QUuid& sceneID,
                                                      const std::map<QUuid, FixtureState>& states) const {
    std::map<QUuid, FixtureState> early;
    const VazarIcene* next = nextScene(sceneID);
    if (!next || !next->moveInBlack) return early;
    const std::optional<LookState> nextLook = sceneLook(next->id);
    if (!nextLook) return early;
    for (const PatchedFixture& f : show().fixtures) {
        const auto now = states.find(f.id);
        // A fixture the look doesn't name is judged by its resting level.
        const double level = now != states.end() ? now->second.intensity : f.restingState().intensity;
        // Written as a negation so that a NaN level counts as not dark and the fixture isn't
        // moved.
        if (!(level < darkBelow)) continue;
        const auto then = nextLook->states.find(f.id);
        if (then != nextLook->states.end() && then->second.intensity >= darkBelow) early.emplace(f.id, then->second);
    }
    return early;
}

// A parent is followed by its first sub-scene, and the last sub-scene by the next top-level scene.
// With a and b under P and then Q, the order is P, a, b, Q.
const VazarIcene* ShowStore::nextScene(const QUuid& sceneID) const {
    const VazarIcene* s = scene(sceneID);
    if (!s) return nullptr;
    if (!s->parentID) {
        const std::vector<const VazarIcene*> subs = subScenes(sceneID);
        return subs.empty() ? nextTopLevelScene(sceneID) : subs.front();
    }
    const std::vector<const VazarIcene*> siblings = subScenes(*s->parentID);
    // Adding 1 to i rather than taking 1 from the size keeps an empty list from wrapping round.
    // The last sibling falls through to the line below.
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i]->id == sceneID) return siblings[i + 1];
    return nextTopLevelScene(*s->parentID);
}

const VazarIcene* ShowStore::nextTopLevelScene(const QUuid& sceneID) const {
    if (lastCue_)
        if (const std::optional<const VazarIcene*> byList = nextSceneInOrvaneList(*lastCue_)) return *byList;
    bool passed = false;
    for (const VazarIcene& s : show().scenes) {
        if (s.parentID) continue;
        if (passed) return &s;
        // Set once the scene itself has gone by, so the next round that isn't a sub-scene returns
        // its successor.
        passed = s.id == sceneID;
    }
    return nullptr;
}

void ShowStore::applyPreset(const QUuid& presetID, std::optional<double> fade) {
    const LightPreset* found = preset(presetID);
    if (!found) return;
    const double ownFade = found->fadeSeconds;
    std::optional<LookState> full = presetLook(presetID);
    if (!full) return;
    LookState look = refittedToStage(std::move(*full));

    if (blind_ && !forcedLive_) {
        setBlind(look);
        setBlindSceneID(std::nullopt);
        setBlindPresetID(presetID);
        LookState resolved = resolveFollowingBackdrops(std::move(look));
        std::lock_guard guard(engine().lock);
        engine().preview = std::move(resolved);
        return;
    }

    const LiveMemo before = liveMemo();
    // Copied before the change, since found points into the show's own list.
    const QString name = found->name;
    LookState live = keepingLeftAlone(std::move(look));
    changeShow([&](ShowFile& show) {
        show.live = live;
        show.activeSceneID.reset();
        show.activePresetID = presetID;
    });
    setHeldByHand(std::nullopt);
    registerRecallUndo(before, QStringLiteral("Recall \u201C") + name + QStringLiteral("\u201D"));
    LookState resolved = resolveFollowingBackdrops(live);
    const double seconds = fades::bounded(fade.value_or(ownFade));
    // A preset has no place in the order of scenes, so there is no next one to move fixtures for.
    engine().recallLook(std::move(resolved), {}, true, seconds, prepositionMoveSeconds, uptime().uptime());
    sendLook(seconds);
    scheduleSave();
}

// Brings back the look of the current scene or preset and leaves the ids of what is recalled as
// they are. With neither, blind takes the live look, and live goes to the resting states.
void ShowStore::applySceneWithFade() {
    const bool inBlind = blind_ && !forcedLive_;
    std::optional<LookState> target = blindSourceLook();
    if (!target) target = inBlind ? show().live : rigLook({});

    if (inBlind) {
        setBlind(*target);
        LookState resolved = resolveFollowingBackdrops(std::move(*target));
        std::lock_guard guard(engine().lock);
        engine().preview = std::move(resolved);
        return;
    }

    LookState live = refittedToStage(keepingLeftAlone(std::move(*target)));
    changeShow([&](ShowFile& show) { show.live = live; });
    const double seconds = livePushFade();
    engine().recallLook(resolveFollowingBackdrops(live), {}, true, seconds, prepositionMoveSeconds, uptime().uptime());
    sendLook(seconds);
    scheduleSave();
}

// Marks a scene as the one on show without recalling its look; an empty id clears both the scene
// and the preset.
void ShowStore::noteSceneShown(const std::optional<QUuid>& sceneID) {
    if (blind_ && !forcedLive_) {
        setBlindSceneID(sceneID);
        setBlindPresetID(std::nullopt);
        return;
    }
    // Noting the scene that is already active leaves its hold as it is. The comparison needs the
    // old id, so it comes before the change.
    if (sceneID != show().activeSceneID) {
        const VazarIcene* s = sceneID ? scene(*sceneID) : nullptr;
        setHeldByHand(s && s->hasParent() && !recallingForOrvane_ ? std::optional(holdByHand(*sceneID)) : std::nullopt);
    }
    changeShow([&](ShowFile& show) {
        show.activeSceneID = sceneID;
        show.activePresetID.reset();
    });
}

void ShowStore::notePresetShown(const QUuid& presetID) {
    if (blind_ && !forcedLive_) {
        setBlindSceneID(std::nullopt);
        setBlindPresetID(presetID);
        return;
    }
    // Clears the scene along with setting the preset, because currentPresetID reports no preset
    // while a scene is active.
    changeShow([&](ShowFile& show) {
        show.activeSceneID.reset();
        show.activePresetID = presetID;
    });
    setHeldByHand(std::nullopt);
}

}  // namespace lumora
