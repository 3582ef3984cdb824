/*
 * Edits the trim, crop and bar state of one stored media item and finds the item or file that
 * stands for a given one. setClip changes a copy and writes it back only if it differs from the
 * stored item; cropFoundBars goes through it, so detected edges get the same clamping and
 * comparison.
 */
#include <QDir>
#include <QFileInfo>

#include "store/ShowStore.h"

namespace lumora {

// Replaces rather than merges: a missing trim or crop clears the stored one.
void ShowStore::setClip(const std::optional<ScreenVideoTrim>& trim, std::optional<CropEdges> crop, bool dismissBars,
                        const QString& sha256) {
    const std::optional<MediaItem> item = mediaItem(sha256);
    if (!item) return;
    MediaItem copy = *item;
    copy.trim.reset();
    if (item->kind == MediaItem::Kind::video && trim) {
        const ScreenVideoTrim kept = item->duration ? trim->fitted(*item->duration) : *trim;
        // A trim equal to the default is stored as none, so an untrimmed clip has one form and the
        // comparison below can stop a needless write.
        if (kept != ScreenVideoTrim{}) copy.trim = kept;
    }
    // A crop from outside may cut everything away: it is held to the editor's own limits.
    if (crop) crop->clamp();
    copy.crop = crop && !crop->isEmpty() ? crop : std::nullopt;
    if (dismissBars && copy.bars) copy.bars->dismissed = true;
    if (copy == *item) return;
    editMedia([&](std::vector<MediaItem>& media) {
        const auto stored = std::ranges::find(media, sha256, &MediaItem::sha256);
        if (stored != media.end()) *stored = copy;
    });
    if (Backdrop::usesAsset(show().live.backdrops, sha256)) sendLook(1);
}

void ShowStore::cropFoundBars(const QString& sha256) {
    const std::optional<MediaItem> item = mediaItem(sha256);
    if (!item || !item->bars || item->bars->sha256 != item->sha256 || !item->bars->shouldOffer(item->crop)) return;
    // The present trim is passed along because setClip would otherwise clear it.
    setClip(item->trim, item->bars->edges, false, sha256);
}

std::optional<MediaItem> ShowStore::currentVersion(const MediaItem& item) const {
    if (std::optional<MediaItem> same = mediaItem(item.sha256)) return same;
    // With no item of the same hash, the first one sharing both origin and kind stands in.
    if (!item.origin) return std::nullopt;
    for (const MediaItem& m : show().media)
        if (m.origin == item.origin && m.kind == item.kind) return m;
    return std::nullopt;
}

std::optional<QString> ShowStore::mediaFileURL(const MediaItem& item) const {
    if (MediaItem::isPlainFileName(item.fileName)) {
        const QString path = QDir(mediaFolder_).filePath(item.fileName);
        if (QFileInfo::exists(path)) return path;
    }
    if (hotMedia_) return hotMedia_->localURL(item.sha256);
    return std::nullopt;
}

}  // namespace lumora
