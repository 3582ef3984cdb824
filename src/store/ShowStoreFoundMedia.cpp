/*
 * Turns a search hit into a media item of the show and tells how available a hit is. A hit whose
 * hash the show already holds is answered at once. For others the places are checked on a pool
 * thread and the result goes back to the main thread, which imports a file if one is local, or
 * registers an item from the hit's own details if the hot media service finds it only on shares.
 * Without that service a readable file counts as local.
 */
#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include "model/media/MediaThumbnail.h"
#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {

struct FoundPlace {
    QString path;
    MediaLocality locality = MediaLocality::away;
};

// A share file's extension is kept only when the show file's reader will take it back.
QString shareExtension(const QString& path, IndexedMedia::Kind kind) {
    // Lower-cased before the check, so "clip.MOV" keeps mov. A suffix that is missing, longer than
    // eight characters or made of anything but a to z and digits falls back to one chosen by kind.
    const QString ext = QFileInfo(path).suffix().toLower();
    const bool plain = !ext.isEmpty() && ext.size() <= 8 &&
                       std::all_of(ext.begin(), ext.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); });
    if (plain) return ext;
    return kind == IndexedMedia::Kind::video ? QStringLiteral("mp4") : QStringLiteral("jpg");
}

QString quotedName(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

QString parentFolder(const QString& path) { return QFileInfo(path).path(); }

}  // namespace

// Callers must be ready for done to run before this returns, as it does for a held item or for
// sound, or later on the main thread. If the store is destroyed in the meantime, done isn't
// called.
void ShowStore::useFoundMedia(const IndexedMedia& found, std::function<void(std::optional<MediaItem>, QString)> done) {
    if (std::optional<MediaItem> held = mediaItem(found.sha256)) return done(held, {});
    if (found.kind == IndexedMedia::Kind::audio)
        return done(std::nullopt, quotedName(found.name) + QStringLiteral(" is sound: a screen takes a picture or a video."));
    QStringList places;
    // Where a path has a target, the target is what gets checked and perhaps imported.
    for (const MediaPath& p : found.paths) places << p.target.value_or(p.path);
    // The localities are read off the main thread: a share that is away can keep a stat waiting.
    std::shared_ptr<HotMediaService> hot = hotMedia_;
    // The worker shares ownership of the service, which may therefore outlive the store. The store
    // itself is only watched, and is tested back on the main thread, where it can't go away
    // between the test and its use.
    QPointer<ShowStore> self(this);
    QThreadPool::globalInstance()->start([self, hot, places, found, done = std::move(done)]() mutable {
        std::vector<FoundPlace> located;
        for (const QString& place : places) {
            MediaLocality locality = MediaLocality::away;
            if (hot) locality = hot->placeLocality(place);
            else locality = QFileInfo(place).isReadable() ? MediaLocality::local : MediaLocality::away;
            located.push_back({place, locality});
        }
        // Queued to the application object, which lives on the main thread, so the show and the
        // store are touched only there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, found = std::move(found), located = std::move(located), done = std::move(done)]() mutable {
                if (!self) return;
                const auto reachable = std::find_if(located.begin(), located.end(),
                                                    [](const FoundPlace& p) { return p.locality != MediaLocality::away; });
                if (reachable == located.end()) {
                    QString failure = quotedName(found.name) + QStringLiteral(" isn't where it was found");
                    if (!found.paths.empty()) failure += QStringLiteral(" (") + parentFolder(found.paths.front().path) + u')';
                    return done(std::nullopt, failure + QStringLiteral(". Its folder may be on a share that's away."));
                }
                const bool anyLocal = std::any_of(located.begin(), located.end(),
                                                  [](const FoundPlace& p) { return p.locality == MediaLocality::local; });
                // With nothing local, only the places on reachable shares are passed on, and they
                // become the item's origin. Places that are away are left out.
                if (self->hotMedia_ && !anyLocal) {
                    QStringList shares;
                    for (const FoundPlace& p : located)
                        if (p.locality == MediaLocality::remote) shares << p.path;
                    return done(self->takeFromShare(found, shares), {});
                }
                // Taken before the import, as afterwards a new item can't be told from one the
                // show already had, whose name must be left alone.
                std::set<QString> before;
                for (const MediaItem& m : self->show().media) before.insert(m.sha256);
                const QString chosen = reachable->path;
                self->importMedia({chosen}, [self, found, chosen, before, done](std::vector<MediaItem> items, QStringList problems) {
                    if (!self) return;
                    if (items.empty()) {
                        if (!problems.isEmpty()) return done(std::nullopt, problems.front());
                        return done(std::nullopt, quotedName(found.name) + QStringLiteral(" couldn't be imported."));
                    }
                    const MediaItem& item = items.front();
                    // A different hash means the file no longer matches its index entry, so its
                    // folder is indexed again. The import still stands and the item is returned
                    // under its own name.
                    if (item.sha256 != found.sha256 && self->mediaSearch_) self->mediaSearch_->reindexFolder(parentFolder(chosen));
                    if (!before.contains(item.sha256) && item.sha256 == found.sha256 && item.name != found.name)
                        self->renameMedia(item.sha256, found.name);
                    // Looked up again so that the caller gets the item with its new name.
                    done(self->mediaItem(item.sha256).value_or(item), {});
                });
            },
            Qt::QueuedConnection);
    });
}

MediaItem ShowStore::takeFromShare(const IndexedMedia& found, const QStringList& paths) {
    // Serves only to find the file extension. The first share path is preferred, then the first
    // found path without a target, then the first of all; if there is none it stays empty and the
    // kind decides.
    QString from;
    if (!paths.isEmpty()) from = paths.front();
    else if (!found.paths.empty()) {
        const auto plain = std::find_if(found.paths.begin(), found.paths.end(), [](const MediaPath& p) { return !p.target; });
        from = (plain != found.paths.end() ? *plain : found.paths.front()).path;
    }
    MediaItem item;
    item.sha256 = found.sha256;
    item.name = found.name;
    item.kind = found.kind == IndexedMedia::Kind::video ? MediaItem::Kind::video : MediaItem::Kind::image;
    // Named by hash, so two files that share a name in different folders don't collide.
    item.fileName = found.sha256 + u'.' + shareExtension(from, found.kind);
    // Unknown dimensions are stored as 0, and a still is left without a duration.
    item.width = found.width.value_or(0);
    item.height = found.height.value_or(0);
    if (found.kind != IndexedMedia::Kind::still) item.duration = found.duration;
    item.bytes = found.size;
    item.added = Date::fromUnix(unixNow_());
    item.origin = paths;
    if (mediaSearch_)
        if (std::optional<QString> indexed = mediaSearch_->thumbnailFile(found)) {
            // The hash comes from the index's database: only a well-formed one names a file here.
            if (std::optional<QString> target = mediaThumbnailPath(mediaFolder_, found.sha256)) {
                // The folder has to be there first, because QFile::copy doesn't create it. A
                // thumbnail already present is kept.
                QDir().mkpath(QFileInfo(*target).path());
                if (!QFileInfo::exists(*target)) QFile::copy(*indexed, *target);
            } else {
                qCWarning(lcStoreShow) << "no thumbnail taken from the index: the file's hash is malformed";
            }
        }
    addMediaIfNew(item);
    // Read back from the show, so that if an item with this hash was already there, the caller
    // gets that one.
    return mediaItem(item.sha256).value_or(item);
}

// An item the show holds is answered by the overload for items. For others, a missing search
// service makes the locality local, and without a hot media service the locality alone decides,
// with away giving unavailable.
MediaHotState ShowStore::hotState(const IndexedMedia& found) const {
    if (std::optional<MediaItem> item = mediaItem(found.sha256)) return hotState(*item);
    const MediaLocality locality = mediaSearch_ ? mediaSearch_->foundLocality(found) : MediaLocality::local;
    if (hotMedia_) return hotMedia_->state(found.sha256, locality);
    switch (locality) {
    case MediaLocality::local: return MediaHotState::of(MediaHotState::Kind::onThisComputer);
    case MediaLocality::remote: return MediaHotState::of(MediaHotState::Kind::remoteOnly);
    case MediaLocality::away: break;
    }
    return MediaHotState::of(MediaHotState::Kind::unavailable);
}

}  // namespace lumora
