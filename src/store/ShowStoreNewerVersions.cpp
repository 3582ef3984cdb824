/*
 * Moves media items in the show on to newer versions from the share, once a local copy of the new
 * version is there. followShareVersions picks the items, swapToNewerVersion has the copy probed
 * and builds the new item in the callback, and replaceMedia puts it into the show. Items are
 * identified by hash, so a new version means a new hash and everything that refers to the old one
 * must be moved over. followingMedia marks items whose probe is still under way, so none is
 * started twice.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "model/media/MediaThumbnail.h"
#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {

// A hash from the local copies' manifest names files here only when it is a well-formed one.
bool isLowerHexHash(const QString& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

}  // namespace

void ShowMediaService::followNewerVersions(ShowStore& store) { store.followShareVersions(); }

void ShowStore::followShareVersions() {
    if (!hotMedia_) return;
    // A copy, because a finished swap rewrites the show's media and would upset a loop over the
    // original.
    const std::vector<MediaItem> media = show().media;
    for (const MediaItem& item : media) {
        if (!item.origin || followingMedia.contains(item.sha256) || !hotMedia_->hasCache()) continue;
        const std::optional<HotMediaService::Update> update = hotMedia_->newestUpdate(item.sha256.toLower());
        if (!update || update->newHash == item.sha256) continue;
        if (!isLowerHexHash(update->newHash)) {
            qCWarning(lcStoreShow).noquote() << "not following" << item.sha256.left(12) << "to a version whose hash isn't a media hash";
            continue;
        }
        const std::optional<QString> local = hotMedia_->localURL(update->newHash);
        if (!local) continue;  // tried again at the next change of the local copies
        // Marked before the probe starts, since the callback is what removes the mark.
        followingMedia.insert(item.sha256);
        swapToNewerVersion(item, *update, *local);
    }
}

void ShowStore::swapToNewerVersion(const MediaItem& item, const HotMediaService::Update& update, const QString& localCopy) {
    const QString oldHash = item.sha256;
    const QString thumbnail = thumbnailPath(update.newHash);
    // The store may be gone by the time the probe answers.
    QPointer<ShowStore> self(this);
    services.media->probeNewVersion(localCopy, item, update.newHash, thumbnail, [self, oldHash, update](ShowMediaService::NewVersion v) {
        if (!self) return;
        ShowStore& store = *self;
        // Whatever happens here, the item may be followed again afterwards.
        struct Done {
            ShowStore& store;
            QString hash;
            ~Done() { store.followingMedia.erase(hash); }
        } done{store, oldHash};
        // Looked up afresh, as the item may have been edited or removed during the probe. Edits
        // made meanwhile are kept, because the new item starts from this one.
        const std::optional<MediaItem> current = store.mediaItem(oldHash);
        if (!current || !current->origin) return;
        MediaItem newer = *current;
        if (v.probed && v.duration && current->trim) {
            const ScreenVideoTrim fitted = current->trim->fitted(*v.duration);
            // A fitted trim equal to the default one is stored as no trim at all.
            if (fitted == ScreenVideoTrim{}) newer.trim.reset();
            else newer.trim = fitted;
        }
        newer.sha256 = update.newHash;
        const QString ext = QFileInfo(current->fileName).suffix();
        // The file is named after its hash and keeps the old extension: "clip.mov" becomes the new
        // hash plus ".mov". Without an extension it is the bare hash.
        newer.fileName = ext.isEmpty() ? update.newHash : update.newHash + u'.' + ext;
        // If the probe failed, the old size and duration stay. If it succeeded without finding a
        // size, width and height become 0.
        if (v.probed) {
            newer.width = v.width.value_or(0);
            newer.height = v.height.value_or(0);
            newer.duration = current->kind == MediaItem::Kind::video ? v.duration : std::nullopt;
        }
        newer.bytes = update.bytes;
        newer.updated = update.at;
        if (current->kind == MediaItem::Kind::video && v.bars) newer.bars = v.bars;
        const bool held = store.replaceMedia(*current, newer);
        qCInfo(lcStoreShow).noquote() << QStringLiteral("followed %1 to its new version on the share (%2 → %3)%4")
                                             .arg(current->name, oldHash.left(12), update.newHash.left(12),
                                                  held ? QStringLiteral("; on the screens now, so live keeps the old one until it's off air")
                                                       : QString());
        // Lets the search know the hash of the file at this path, tied to its size and
        // modification time; skipped if no stamp is available.
        if (store.hotMedia_ && store.mediaSearch_)
            if (std::optional<HotMediaService::SourceStamp> stamp = store.hotMedia_->sourceStamp(update.newHash))
                store.mediaSearch_->rememberHash(update.path, stamp->size, stamp->modified, update.newHash.toLower());
        if (store.mediaSearch_) store.mediaSearch_->reindexFolder(QFileInfo(QDir::cleanPath(update.path)).path());
    });
}

bool ShowStore::replaceMedia(const MediaItem& oldItem, const MediaItem& newItem) {
    const QString oldHash = oldItem.sha256, newHash = newItem.sha256;
    // Read before the edits below: if a live backdrop uses the old version, that version is held
    // rather than dropped.
    const bool held = oldHash != newHash && Backdrop::usesAsset(show().live.backdrops, oldHash);
    editMedia([&](std::vector<MediaItem>& media) {
        // The new version may already be in the library as an item of its own. Then the old entry
        // is just removed, so that no hash appears twice.
        if (std::any_of(media.begin(), media.end(), [&](const MediaItem& m) { return m.sha256 == newHash; })) {
            std::erase_if(media, [&](const MediaItem& m) { return m.sha256 == oldHash; });
            return;
        }
        const auto first = std::find_if(media.begin(), media.end(), [&](const MediaItem& m) { return m.sha256 == oldHash; });
        if (first != media.end()) *first = newItem;
    });
    std::vector<MediaHold> holds = show().heldMedia;
    const std::vector<MediaHold> before = holds;
    for (MediaHold& h : holds)
        if (h.newHash == oldHash) h.newHash = newHash;
    // A hold whose old and new versions are the same has no purpose, as when A was held for B and
    // B is now replaced by A again.
    std::erase_if(holds, [](const MediaHold& h) { return h.old.sha256 == h.newHash; });
    if (held) {
        // Leaves one hold for this old version, the one added next.
        std::erase_if(holds, [&](const MediaHold& h) { return h.old.sha256 == oldHash; });
        holds.push_back(MediaHold{oldItem, newHash, Date::fromUnix(unixNow_())});
    }
    if (holds != before) {
        changeShow([&](ShowFile& s) { s.heldMedia = std::move(holds); });
        scheduleSave();
    }
    retargetBackdrops(oldHash, newHash, !held);
    // The old thumbnail is deleted only when the hash really changed and the old version is no
    // longer held.
    if (oldHash != newHash && !held && !heldMedia(oldHash))
        if (std::optional<QString> thumb = mediaThumbnailPath(mediaFolder_, oldHash)) QFile::remove(*thumb);
    if (oldHash != newHash) mediaToForget.insert(oldHash);
    if (hotMedia_) hotMedia_->declareShowWants(localCopyWants());
    return held;
}

}  // namespace lumora
