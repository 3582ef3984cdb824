/*
 * Turns one media item's trim, crop and found bars, and the facts of an open sheet, into the plain
 * sentences the interface shows, taking what it needs from its arguments and keeping no state.
 */
#include "ui/media/MediaClipTexts.h"

#include "ui/media/ClipTrimTexts.h"

namespace lumora::mediaclip {
namespace {

// An empty text comes back as it is, since it has no index 0 to write to.
QString lowerFirst(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

}  // namespace

QString summary(const MediaItem& item) {
    const QString cropped =
        QStringLiteral("Cropped: ") +
        (item.crop ? lowerFirst(item.crop->description(item.width, item.height)) : QStringLiteral("none"));
    if (item.kind != MediaItem::Kind::video) return cropped;
    return QStringLiteral("Plays ") + lowerFirst(cliptrim::trimSummary(item.trim, item.duration)) +
           QStringLiteral(" · ") + cropped;
}

// The hash check drops bars measured on an earlier file of the item. Only then is shouldOffer
// asked to weigh them against the present crop.
std::optional<FoundBars> offeredBars(const MediaItem& item) {
    if (!item.bars || item.bars->sha256 != item.sha256 || !item.bars->shouldOffer(item.crop)) return std::nullopt;
    return item.bars;
}

// Without bars a default CropEdges is described, so the empty optional is never read.
QString offerText(const MediaItem& item) {
    const CropEdges edges = item.bars ? item.bars->edges : CropEdges{};
    return QStringLiteral("Black bars in the file: ") + lowerFirst(edges.description(item.width, item.height)) +
           QStringLiteral(".");
}

QStringList notes(const NoteFacts& facts) {
    QStringList out;
    if (facts.onScreensNow)
        out << QStringLiteral("It’s on the screens now: saved, the backdrop goes over to its new points and crop in a second.");
    if (facts.newerVersion)
        out << QStringLiteral("A new version came from the share while this was open: your changes are kept, and "
                              "fitted to its length when saved.");
    // No health report means no remark, so an unlinked Vistrel isn't called old.
    if (facts.isVideo && facts.health && facts.health->trims != true)
        out << QStringLiteral("This Vistrel is from before trimming: it plays the whole file, with no fades. The crop "
                              "works. Update it to trim.");
    return out;
}

QString fileMissing() {
    return QStringLiteral("Its file isn’t on this computer yet: it’s copied here while the show uses it.");
}

QString itemGone() { return QStringLiteral("That isn’t in the media library any more."); }

}  // namespace lumora::mediaclip
