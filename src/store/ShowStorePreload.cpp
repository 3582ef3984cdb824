/*
 * Works out which media the screens need and hands that over after a short delay. A restart of the
 * task leads to sendPreloadAndKeep, which first settles held media, then sends the preload list
 * and the keep list, and last declares the wants for local copies. The lists build on each other:
 * keepList starts from preloadList, and localCopyWants filters by keepList, so a change to the
 * first reaches all three.
 */
#include <algorithm>

#include <QFileInfo>
#include <QPointer>

#include "store/ShowStore.h"

namespace lumora {

namespace {

constexpr double preloadDelay = 0.5;

void addAssets(const std::vector<Backdrop>& backdrops, std::set<QString>& hashes) {
    for (const Backdrop& b : backdrops)
        if (b.media.asset) hashes.insert(*b.media.asset);
}

QStringList sortedList(const std::set<QString>& hashes) {
    QStringList list;
    list.reserve(qsizetype(hashes.size()));
    for (const QString& h : hashes) list << h;
    return list;
}

}  // namespace

void ShowMediaService::schedulePreload(ShowStore& store) { store.restartPreloadTask(); }

// Walks the show's media rather than the collected hashes, so a hash without a media item drops
// out. Newest media come first; equal times fall back on the hash, which gives the same show the
// same order.
QStringList ShowStore::preloadList() const {
    const ShowFile& s = show();
    std::set<QString> shown;
    // Backdrops only: a scene's full look filled to the whole rig is not needed to know its media.
    for (const VazarIcene& scene : s.scenes) addAssets(sceneBackdrops(scene), shown);
    for (const LightPreset& preset : s.presets)
        if (std::optional<std::vector<Backdrop>> backdrops = presetBackdrops(preset.id)) addAssets(*backdrops, shown);
    std::vector<const MediaItem*> items;
    for (const MediaItem& item : s.media)
        if (shown.contains(item.sha256)) items.push_back(&item);
    std::stable_sort(items.begin(), items.end(), [](const MediaItem* a, const MediaItem* b) {
        if (a->added != b->added) return a->added > b->added;
        return a->sha256 < b->sha256;
    });
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const MediaItem* item : items) list << item->sha256;
    return list;
}

std::set<QString> ShowStore::keepList() const {
    const QStringList preload = preloadList();
    std::set<QString> keep(preload.begin(), preload.end());
    // Live and blind looks can use assets that no scene or preset mentions, so they are added on
    // top of the preload list.
    addAssets(show().live.backdrops, keep);
    if (const std::optional<LookState>& b = blind()) addAssets(b->backdrops, keep);
    for (const MediaHold& hold : show().heldMedia) keep.insert(hold.newHash);
    return keep;
}

std::vector<ShowMediaWant> ShowStore::localCopyWants() const {
    const std::set<QString> keep = keepList();
    std::vector<const MediaItem*> kept;
    std::set<QString> seen;
    // The show's own media are considered before held ones, so where both carry a hash, the
    // current item wins. Items without an origin are passed over.
    const auto consider = [&](const MediaItem& item) {
        if (item.origin && keep.contains(item.sha256) && seen.insert(item.sha256).second) kept.push_back(&item);
    };
    for (const MediaItem& item : show().media) consider(item);
    for (const MediaHold& hold : show().heldMedia) consider(hold.old);
    std::stable_sort(kept.begin(), kept.end(), [](const MediaItem* a, const MediaItem* b) { return a->sha256 < b->sha256; });
    std::vector<ShowMediaWant> wants;
    wants.reserve(kept.size());
    for (const MediaItem* item : kept) wants.push_back(localCopyWant(*item));
    return wants;
}

ShowMediaWant ShowStore::localCopyWant(const MediaItem& item) const {
    ShowMediaWant want;
    want.sha256 = item.sha256.toLower();
    // Origin paths come first, in their order; indexed places follow, without those already
    // listed.
    if (item.origin)
        for (const QString& path : *item.origin) want.sources.push_back(path);
    if (mediaSearch_)
        for (const QString& place : mediaSearch_->indexedPlaces(item.sha256))
            if (std::find(want.sources.begin(), want.sources.end(), place) == want.sources.end()) want.sources.push_back(place);
    want.fileExtension = QFileInfo(item.fileName).suffix().toLower();
    if (item.origin && !item.origin->isEmpty() && mediaItem(item.sha256)) want.follows = item.origin->first();
    return want;
}

void ShowStore::restartPreloadTask() {
    if (!screenSender_->hasSink() && !hotMedia_) return;
    // Cancelling the waiting task makes a quick run of changes end in one send, counted from the
    // last change.
    if (preloadTask) preloadTask->cancel();
    // The store can be gone when the task fires, hence the guarded pointer.
    preloadTask = tasks_->after(preloadDelay, [self = QPointer<ShowStore>(this)] {
        if (self) self->sendPreloadAndKeep();
    });
}

void ShowStore::sendPreloadAndKeep() {
    // A copy, so that the loop doesn't depend on heldMedia staying unchanged while holds are
    // retargeted or released.
    const std::vector<MediaHold> holds = show().heldMedia;
    for (const MediaHold& hold : holds) {
        if (Backdrop::usesAsset(show().live.backdrops, hold.old.sha256))
            retargetBackdrops(hold.old.sha256, hold.newHash, false);
        else
            releaseHeld(hold);
    }
    if (screenSender_->hasSink()) {
        // Both lists are worked out after the holds are settled, so they follow the retargeted
        // live backdrops.
        screenSender_->sendPreload(preloadList());
        screenSender_->sendKeep(sortedList(keepList()));
        forgetOldMedia();
    }
    if (hotMedia_) hotMedia_->declareShowWants(localCopyWants());
}

void ShowStore::forgetOldMedia() {
    if (mediaToForget.empty()) return;
    const std::set<QString> keep = keepList();
    // A copy: forgetting changes the set walked.
    const std::set<QString> candidates = mediaToForget;
    for (const QString& hash : candidates) {
        // A hash still kept, listed or held stays in mediaToForget and is looked at again on the
        // next run.
        if (keep.contains(hash) || mediaItem(hash) || heldMedia(hash)) continue;
        mediaToForget.erase(hash);
        if (ScreenLookSink* sink = screenSender_->sink()) sink->forget(hash);
    }
}

}  // namespace lumora
