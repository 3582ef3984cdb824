/*
 * Imports media into the show, works out where each file is used, and finds or removes its files.
 * Items are known by their content hash, which ties together the media list, the backdrops and the
 * thumbnails. An import runs as a chain of callbacks, one file after another, and removal goes
 * ahead only when allMediaUses finds no use. For that, the backdrops of scenes and presets are
 * layered as a recall would need them, not just read from each record.
 */
#include <algorithm>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "model/look/LookLayering.h"
#include "model/media/MediaThumbnail.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// The show's only copy goes to the desktop's trash, so a removal can be taken back there; a
// file is deleted outright only where no trash can take it.
void discardFile(const QString& path) {
    // An empty path is what thumbnailPath gives when there is none, so callers can pass its result
    // straight on.
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    if (!QFile::moveToTrash(path)) QFile::remove(path);
}

}  // namespace

// Refuses each file at once, calling done before it returns; the message names the file without
// its folder.
void ShowMediaService::importFile(const QString& source, const QString&, std::function<void(Imported)> done) {
    done({std::nullopt, QStringLiteral("“%1” couldn't be imported: this console can't read media.")
                            .arg(QFileInfo(source).fileName())});
}

std::optional<MediaItem> ShowStore::mediaItem(const QString& sha256) const {
    const auto& media = show().media;
    const auto item = std::ranges::find(media, sha256, &MediaItem::sha256);
    if (item == media.end()) return std::nullopt;
    return *item;
}

// The first item with a given hash stays, so adding the same content again under another name
// doesn't rename it.
void ShowStore::addMediaIfNew(const MediaItem& item) {
    if (mediaItem(item.sha256)) return;
    editMedia([&](std::vector<MediaItem>& media) { media.push_back(item); });
}

// Gives done the items and the problems in the order of the files. A file that fails adds a
// problem and the run goes on; an empty list calls done straight away with two empty lists.
void ShowStore::importMedia(const QStringList& files,
                            std::function<void(std::vector<MediaItem>, QStringList)> done) {
    struct Run {
        QStringList files;
        int next = 0;
        std::vector<MediaItem> items;
        QStringList problems;
        std::function<void(std::vector<MediaItem>, QStringList)> done;

        // One file at a time: each import's item reaches the show before the next file is hashed.
        static void step(const std::shared_ptr<Run>& run, const QPointer<ShowStore>& self) {
            // The store may be destroyed while an import is under way. The run then just stops,
            // and done isn't called.
            if (!self) return;
            if (run->next >= run->files.size()) {
                if (run->done) run->done(std::move(run->items), std::move(run->problems));
                return;
            }
            // Moves on before the import starts, because an importer may call back before it
            // returns, and that callback already asks for the next file.
            const QString file = run->files[run->next++];
            self->services.media->importFile(file, self->mediaFolder_, [run, self](ShowMediaService::Imported imported) {
                if (!self) return;
                if (imported.item) {
                    // Content the show already has comes back as the existing item, with the
                    // show's name for it. Two files with equal content therefore give one entry in
                    // the show but two in the result.
                    if (std::optional<MediaItem> existing = self->mediaItem(imported.item->sha256)) {
                        run->items.push_back(*existing);
                    } else {
                        self->addMediaIfNew(*imported.item);
                        run->items.push_back(*imported.item);
                    }
                } else {
                    run->problems << imported.problem;
                }
                step(run, self);
            });
        }
    };
    auto run = std::make_shared<Run>();
    run->files = files;
    run->done = std::move(done);
    Run::step(run, QPointer<ShowStore>(this));
}

// A name of nothing but spaces is ignored, so the item keeps the one it had.
void ShowStore::renameMedia(const QString& sha256, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    setMediaName(sha256, trimmed);
}

std::map<QString, QStringList> ShowStore::allMediaUses() const {
    std::map<QString, QStringList> uses;
    const auto note = [&](const std::vector<Backdrop>& backdrops, const QString& use) {
        // Lists a use once per look: a file shown on three canvases of one scene names that scene
        // once.
        std::set<QString> seen;
        for (const Backdrop& b : backdrops)
            if (b.media.asset && seen.insert(*b.media.asset).second) uses[*b.media.asset] << use;
    };
    const ShowFile& s = show();
    const QString onScreens = QStringLiteral("on the screens now");
    note(s.live.backdrops, onScreens);
    // A newer version is on the screens while its older one, held, still is.
    for (const MediaHold& hold : s.heldMedia)
        if (Backdrop::usesAsset(s.live.backdrops, hold.old.sha256)) {
            // While the old version is on the screens, the newer one counts as in use too, which
            // keeps removeMedia from taking it. The check avoids a second entry when the live look
            // shows both.
            QStringList& newer = uses[hold.newHash];
            if (!newer.contains(onScreens)) newer << onScreens;
        }
    if (const auto& b = blind()) note(b->backdrops, QStringLiteral("the blind look"));
    // Only backdrops are laid: the rest of each look plays no part in where media is used.
    for (const VazarIcene& scene : s.scenes)
        note(sceneBackdrops(scene), QStringLiteral("the “%1” scene").arg(scene.name));
    for (const LightPreset& preset : s.presets)
        if (std::optional<std::vector<Backdrop>> backdrops = presetBackdrops(preset.id))
            note(*backdrops, QStringLiteral("the “%1” preset").arg(preset.name));
    return uses;
}

QStringList ShowStore::mediaUses(const QString& sha256) const {
    std::map<QString, QStringList> all = allMediaUses();
    const auto found = all.find(sha256);
    return found == all.end() ? QStringList() : std::move(found->second);
}

// Layers the chain in the order presetChain gives it. Nullopt means there is no chain for this id,
// while an empty list means a preset without backdrops.
std::optional<std::vector<Backdrop>> ShowStore::presetBackdrops(const QUuid& presetID) const {
    const std::vector<const LightPreset*> chain = presetChain(presetID);
    if (chain.empty()) return std::nullopt;
    std::vector<Backdrop> backdrops;
    for (const LightPreset* p : chain) layering::layerBackdrops(*p, backdrops);
    return backdrops;
}

// A sub-scene is laid over its parent and the siblings before it. For parent P with sub-scenes A,
// B and C, asking for B layers P, A and B, and leaves C out.
std::vector<Backdrop> ShowStore::sceneBackdrops(const VazarIcene& scene) const {
    const VazarIcene* parent = scene.parentID ? this->scene(*scene.parentID) : nullptr;
    const VazarIcene& base = parent ? *parent : scene;
    std::vector<Backdrop> backdrops;
    // Only a base with an owned map rests on a preset; without one the scene's own look is the
    // whole start.
    if (base.owned)
        if (const LightPreset* p = basePreset(base)) backdrops = presetBackdrops(p->id).value_or(std::vector<Backdrop>{});
    layering::layerBackdrops(base, backdrops);
    if (parent)
        for (const VazarIcene* sub : subScenes(parent->id)) {
            layering::layerBackdrops(*sub, backdrops);
            if (sub->id == scene.id) break;
        }
    return backdrops;
}

// A list with entries means the file is in use and nothing was removed. An empty list means it is
// gone, or that the show never had it.
QStringList ShowStore::removeMedia(const QString& sha256) {
    QStringList uses = mediaUses(sha256);
    if (!uses.isEmpty()) return uses;
    // A copy, since the file name is still needed after the item has left the list.
    const std::optional<MediaItem> item = mediaItem(sha256);
    if (!item) return {};
    removeMediaItems(sha256);
    // Only a plain name stays inside the media folder; a show file's other names reach nothing.
    if (MediaItem::isPlainFileName(item->fileName)) discardFile(QDir(mediaFolder_).filePath(item->fileName));
    discardFile(thumbnailPath(sha256));
    return {};
}

std::optional<MediaItem> ShowStore::findMedia(const QString& reference) const {
    return findMediaItem(show().media, reference);
}

// Tries the nearest source first: the copy in the media folder, then a local hot copy, then the
// item's first origin. An item without an origin gets the folder path unchecked, and so does one
// whose origin list is empty, so the path may name a file that doesn't exist.
QString ShowStore::fileURL(const MediaItem& item) const {
    const QString copy = QDir(mediaFolder_).filePath(item.fileName);
    if (!item.origin) return copy;
    if (QFileInfo::exists(copy)) return copy;
    if (hotMedia_)
        if (std::optional<QString> local = hotMedia_->localURL(item.sha256)) return *local;
    if (!item.origin->isEmpty()) return item.origin->first();
    return copy;
}

MediaHotState ShowStore::hotState(const MediaItem& item) const {
    if (!item.origin) return MediaHotState::of(MediaHotState::Kind::onThisComputer);
    // Counts as remote until the search index knows better, so without hot media an item that
    // isn't indexed shows as remote only, not as unavailable.
    MediaLocality locality = MediaLocality::remote;
    if (mediaSearch_)
        if (std::optional<MediaLocality> indexed = mediaSearch_->locality(item.sha256)) locality = *indexed;
    if (!hotMedia_)
        return MediaHotState::of(locality == MediaLocality::away ? MediaHotState::Kind::unavailable
                                                                 : MediaHotState::Kind::remoteOnly);
    return hotMedia_->state(item.sha256, locality);
}

QString ShowStore::thumbnailPath(const QString& sha256) const {
    return mediaThumbnailPath(mediaFolder_, sha256).value_or(QString());
}

}  // namespace lumora
