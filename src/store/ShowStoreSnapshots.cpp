/*
 * Keeps a limited list of snapshots, each holding the live look with its scene, preset, atmosphere
 * and haze mode, and restores one by its id. Both restores write the show first, then send the
 * look through recallLiveLook and schedule a save; an unknown id changes nothing and gives false.
 */
#include "store/ShowStore.h"

#include <algorithm>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/FadeBounds.h"

namespace lumora {

namespace {
// How long fixtures that wait dark take to move to where a restored snapshot wants them.
constexpr double snapshotMoveSeconds = 3;
}  // namespace

QString ShowStore::pushSnapshot() {
    // Numbered by a counter rather than by position, so trimming the list doesn't make an id come
    // round again.
    const QString id = QStringLiteral("s%1").arg(nextSnapshot_);
    setNextSnapshot(nextSnapshot_ + 1);
    Snapshot snapshot{id, show().live, show().activeSceneID, show().activePresetID, show().atmosphere,
                      atmosphereStatus().mode};
    // In place: a hundred whole looks are too many to copy on every push.
    emit fieldWillChange(Field::snapshots);
    snapshots_.push_back(std::move(snapshot));
    emit fieldChanged(Field::snapshots);
    if (snapshots_.size() > size_t(keptSnapshots)) {
        emit fieldWillChange(Field::snapshots);
        snapshots_.erase(snapshots_.begin(), snapshots_.end() - keptSnapshots);
        emit fieldChanged(Field::snapshots);
    }
    return id;
}

bool ShowStore::restoreSnapshot(const QString& id, double fade) {
    const auto found = std::find_if(snapshots_.begin(), snapshots_.end(), [&](const Snapshot& s) { return s.id == id; });
    if (found == snapshots_.end()) return false;
    // Copied before the show changes: an observer that pushes a snapshot would leave the iterator
    // dangling.
    const Snapshot snapshot = *found;
    changeShow([&](ShowFile& show) {
        show.live = snapshot.look;
        show.activeSceneID = snapshot.scene;
        // A scene takes precedence, so scene and preset are never both active after a restore.
        show.activePresetID = snapshot.scene ? std::nullopt : snapshot.preset;
    });
    recallLiveLook(snapshot.look, fade);

    if (!(snapshot.atmosphere == show().atmosphere)) {
        changeShow([&](ShowFile& show) { show.atmosphere = snapshot.atmosphere; });
        pushHazers();
    }
    if (atmosphereStatus().mode != snapshot.haze) setHazeMode(snapshot.haze);
    scheduleSave();
    return true;
}

// Brings back the look alone; the active scene and preset, the atmosphere and the haze stay as
// they are.
bool ShowStore::restoreSnapshotLook(const QString& id, double fade) {
    const auto found = std::find_if(snapshots_.begin(), snapshots_.end(), [&](const Snapshot& s) { return s.id == id; });
    if (found == snapshots_.end()) return false;
    const LookState look = found->look;
    changeShow([&](ShowFile& show) { show.live = look; });
    recallLiveLook(look, fade);
    scheduleSave();
    return true;
}

void ShowStore::recallLiveLook(const LookState& look, double fade) {
    // The caller's fade comes from outside (a control request): bounded like every other.
    fade = fades::bounded(fade);
    // Resolved in a copy for the engine, so the show keeps the look as it was stored.
    LookState resolved = resolveFollowingBackdrops(look);
    const double now = uptime().uptime();
    engine().recallLook(std::move(resolved), {}, true, fade, snapshotMoveSeconds, now);
    sendLook(fade);
}

}  // namespace lumora
