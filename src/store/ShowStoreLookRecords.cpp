/*
 * Writes looks into stored scenes and presets, and edits the show's media list and the backdrops
 * that refer to it. Recording compares the new look with the full look the record gave before, so
 * a record that owns only part of a look gains just the parts that changed. Edits of the show go
 * through changeShow; the storeLookIn methods leave scheduling the save to their caller, while the
 * other public methods schedule it themselves. Media changes share editMedia, which also keeps the
 * search library in step.
 */
#include <algorithm>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "model/look/LookLayering.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Orders attributes by their name text, not by enum value. One that isn't in the table has an
// empty name and sorts first.
bool byRawText(FixtureAttribute a, FixtureAttribute b) {
    const auto name = [](FixtureAttribute x) {
        for (const auto& e : fixtureAttributeNames)
            if (e.value == x) return QLatin1String(e.name);
        return QLatin1String();
    };
    return name(a) < name(b);
}

// Writes N into a record whose full look was F; a record with an owned map only ever gains.
template <class Record>
void storeInto(Record& record, LookState written, const LookState& full) {
    // If a fixture owns A, and A and B differ from the full look, it ends up owning A and B. An
    // attribute that matches the full look again isn't taken out. A record without an owned map
    // simply takes the whole look.
    if (record.owned) {
        OwnedAttributes& owned = *record.owned;
        for (auto& [id, groups] : layering::changedAttributes(written.states, full.states)) {
            std::vector<FixtureAttribute>& mine = owned[id];
            for (FixtureAttribute g : groups)
                if (std::ranges::find(mine, g) == mine.end()) mine.push_back(g);
            std::ranges::sort(mine, byRawText);
        }
        if (written.effects != full.effects) record.ownsEffects = true;
        for (const BackdropTarget& t : changedBackdropTargets(full.backdrops, written.backdrops))
            if (std::ranges::find(record.ownedBackdrops, t) == record.ownedBackdrops.end()) record.ownedBackdrops.push_back(t);
        std::ranges::sort(record.ownedBackdrops);
    }
    // Must come last: the comparisons above still need the written look, and this moves it away.
    record.look = std::move(written);
}

bool retarget(LookState& look, const QString& from, const QString& to) {
    bool changed = false;
    for (Backdrop& b : look.backdrops)
        if (b.media.asset && *b.media.asset == from) {
            b.media.asset = to;
            changed = true;
        }
    return changed;
}

}  // namespace

// Returns false and changes nothing when the scene is unknown or has no full look. The full look
// is worked out before the edit, because storeInto needs the scene as it was to tell what changed.
bool ShowStore::storeLookInScene(const LookState& look, const QUuid& sceneID) {
    const auto& scenes = show().scenes;
    const auto found = std::ranges::find(scenes, sceneID, &VazarIcene::id);
    if (found == scenes.end()) return false;
    const size_t index = size_t(found - scenes.begin());
    const std::optional<LookState> full = sceneLook(sceneID);
    if (!full) return false;
    LookState written = rigLook(look);
    changeShow([&](ShowFile& show) { storeInto(show.scenes[index], std::move(written), *full); });
    return true;
}

bool ShowStore::storeLookInPreset(const LookState& look, const QUuid& presetID) {
    const auto& presets = show().presets;
    const auto found = std::ranges::find(presets, presetID, &LightPreset::id);
    if (found == presets.end()) return false;
    const size_t index = size_t(found - presets.begin());
    const std::optional<LookState> full = presetLook(presetID);
    if (!full) return false;
    LookState written = rigLook(look);
    changeShow([&](ShowFile& show) { storeInto(show.presets[index], std::move(written), *full); });
    return true;
}

// Without an id it records into the current scene. The scene is noted as shown only once the store
// has succeeded, so a failed one leaves neither a note nor a save.
void ShowStore::recordIntoScene(const std::optional<QUuid>& sceneID) {
    const std::optional<QUuid> id = sceneID ? sceneID : currentSceneID();
    if (!id || !storeLookInScene(currentLook(), *id)) return;
    noteSceneShown(id);
    scheduleSave();
}

void ShowStore::recordIntoPreset(const std::optional<QUuid>& presetID) {
    const std::optional<QUuid> id = presetID ? presetID : currentPresetID();
    if (!id || !storeLookInPreset(currentLook(), *id)) return;
    notePresetShown(*id);
    scheduleSave();
}

// Swaps the whole record with the same id, ownership included, and ignores an unknown id. Nothing
// is pushed to the engine here.
void ShowStore::replaceScene(const VazarIcene& replacement) {
    const auto& scenes = show().scenes;
    const auto found = std::ranges::find(scenes, replacement.id, &VazarIcene::id);
    if (found == scenes.end()) return;
    const size_t index = size_t(found - scenes.begin());
    changeShow([&](ShowFile& show) { show.scenes[index] = replacement; });
    scheduleSave();
}

void ShowStore::replacePreset(const LightPreset& replacement) {
    const auto& presets = show().presets;
    const auto found = std::ranges::find(presets, replacement.id, &LightPreset::id);
    if (found == presets.end()) return;
    const size_t index = size_t(found - presets.begin());
    changeShow([&](ShowFile& show) { show.presets[index] = replacement; });
    scheduleSave();
}

// Moves backdrops from one media hash to another in the Blind look, scenes, presets and snapshots.
// The live look is included only on request; without it the stage keeps showing the old file.
void ShowStore::retargetBackdrops(const QString& from, const QString& to, bool includingLive) {
    if (from == to) return;
    bool liveChanged = false, blindChanged = false, anyChanged = false;
    if (includingLive) {
        changeShow([&](ShowFile& show) { liveChanged = retarget(show.live, from, to); });
        anyChanged |= liveChanged;
    }
    if (blind_ && !blind_->backdrops.empty()) {
        // Edited as a copy, so setBlind is called only when a backdrop really used the old hash.
        LookState copy = *blind_;
        if (retarget(copy, from, to)) {
            setBlind(std::move(copy));
            blindChanged = anyChanged = true;
        }
    }
    changeShow([&](ShowFile& show) {
        for (VazarIcene& s : show.scenes) anyChanged |= retarget(s.look, from, to);
    });
    for (size_t i = 0; i < show().presets.size(); ++i)
        changeShow([&](ShowFile& show) { anyChanged |= retarget(show.presets[i].look, from, to); });
    for (size_t i = 0; i < snapshots_.size(); ++i) {
        // Copied afresh from snapshots_ on each pass, so the changes stored by earlier passes are
        // kept. The list is set again only for a snapshot that used the old hash.
        std::vector<Snapshot> changed = snapshots_;
        if (retarget(changed[i].look, from, to)) {
            anyChanged = true;
            setSnapshots(std::move(changed));
        }
    }
    // The stage is pushed only when the live look itself changed; changes in stored records just
    // need the save.
    if (liveChanged) {
        const double fade = livePushFade();
        handOver(resolveFollowingBackdrops(show().live), fade, uptime().uptime());
        sendLook(fade);
    }
    if (blindChanged) {
        LookState resolved = resolveFollowingBackdrops(*blind_);
        std::lock_guard guard(engine().lock);
        engine().preview = std::move(resolved);
    }
    if (anyChanged) scheduleSave();
}

void ShowStore::editMedia(const std::function<void(std::vector<MediaItem>&)>& change) {
    const std::vector<MediaItem> before = show().media;
    changeShow([&](ShowFile& show) { change(show.media); });
    // An edit that leaves the list equal, such as giving an item the name it already has, causes
    // no save and no new search library.
    if (show().media == before) return;
    scheduleSave();
    if (mediaSearch_) mediaSearch_->setLibraryFolder(mediaFolder_, show().media);
}

void ShowStore::setMediaName(const QString& sha256, const QString& name) {
    editMedia([&](std::vector<MediaItem>& media) {
        const auto item = std::ranges::find(media, sha256, &MediaItem::sha256);
        if (item != media.end()) item->name = name;
    });
}

void ShowStore::removeMediaItems(const QString& sha256) {
    editMedia([&](std::vector<MediaItem>& media) { std::erase_if(media, [&](const MediaItem& m) { return m.sha256 == sha256; }); });
}

void ShowStore::dismissFoundBars(const QString& sha256) {
    editMedia([&](std::vector<MediaItem>& media) {
        const auto item = std::ranges::find(media, sha256, &MediaItem::sha256);
        // Does nothing for an item in which no bars were found, so no empty record is made just to
        // dismiss it.
        if (item != media.end() && item->bars) item->bars->dismissed = true;
    });
}

}  // namespace lumora
