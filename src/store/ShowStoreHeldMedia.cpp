/*
 * Looks after media whose old version is kept while a newer one waits, each pair stored in the
 * show as a hold. Lookups go by the old or the new hash, and a release drops the hold, points
 * backdrops at the new version and marks the old hash to be forgotten. The sweep releases the
 * holds whose old version the live backdrops do not use.
 */
#include <algorithm>

#include <QFile>

#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {

// The pointer leads into the show's list, so it is good only until that list changes.
const MediaHold* ShowStore::heldMedia(const QString& sha256) const {
    for (const MediaHold& hold : show().heldMedia)
        if (hold.old.sha256 == sha256) return &hold;
    return nullptr;
}

const MediaHold* ShowStore::heldMediaNewer(const QString& sha256) const {
    for (const MediaHold& hold : show().heldMedia)
        if (hold.newHash == sha256) return &hold;
    return nullptr;
}

std::optional<MediaItem> ShowStore::mediaOrHeld(const QString& sha256) const {
    if (std::optional<MediaItem> item = mediaItem(sha256)) return item;
    if (const MediaHold* hold = heldMedia(sha256)) return hold->old;
    return std::nullopt;
}

std::optional<QString> ShowStore::heldNotice(const MediaItem& item) const {
    if (!heldMediaNewer(item.sha256)) return std::nullopt;
    return QStringLiteral("A newer version is waiting until this is off air");
}

void ShowStore::releaseHeld(const MediaHold& hold) {
    // A copy: the hold may live in the list this changes.
    const MediaHold held = hold;
    const QString& oldHash = held.old.sha256;
    bool changed = false;
    changeShow([&](ShowFile& show) {
        changed = std::erase_if(show.heldMedia, [&](const MediaHold& h) { return h.old.sha256 == oldHash; }) > 0;
    });
    if (changed) scheduleSave();
    retargetBackdrops(oldHash, held.newHash, false);
    // The thumbnail stays while the library still has an item with the old hash.
    if (!mediaItem(oldHash)) QFile::remove(thumbnailPath(oldHash));
    mediaToForget.insert(oldHash);
    qCInfo(lcStoreShow).noquote() << QStringLiteral("%1 is off the screens: its newer version (%2) is the only one now")
                                         .arg(held.old.name, held.newHash.left(12));
}

void ShowStore::releaseHeldOffScreens() {
    // A copy, because each release erases from the list being walked.
    const std::vector<MediaHold> holds = show().heldMedia;
    for (const MediaHold& hold : holds)
        if (!Backdrop::usesAsset(show().live.backdrops, hold.old.sha256)) releaseHeld(hold);
}

}  // namespace lumora
