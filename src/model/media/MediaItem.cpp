/*
 * Reads and writes media items and holds as JSON, finds an item by a reference from outside, and
 * words an item's facts for the operator. Reading is strict about the hash, the kind and the file
 * name, which identify and locate the file, and forgiving about the other members. It also brings
 * equal meanings to one form: a trim that keeps the whole clip and an empty crop both become none,
 * which the texts and comparisons rely on.
 */
#include "model/media/MediaItem.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include "model/json/JsonClamp.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

// 1 January 1970 00:00:00 UTC, the date of an item that never said when it came.
constexpr Date unixEpoch{-978307200};

QString hashFromJson(const QJsonValue& v) {
    const QString text = json::toString(v);
    if (!MediaItem::isMediaHash(text)) json::fail(QStringLiteral("should be 64 hexadecimal digits"));
    return text;
}

QString fileNameFromJson(const QJsonValue& v) {
    const QString text = json::toString(v);
    // The message quotes at most 80 characters, so a very long value can't flood it.
    if (!MediaItem::isPlainFileName(text)) json::fail(QStringLiteral("“%1” is not a plain file name").arg(text.left(80)));
    return text;
}

QStringList textList(const QJsonValue& v) {
    const auto items = json::list(v, json::toString);
    return QStringList(items.begin(), items.end());
}

// The item's duration isn't known here, so a trim whose end equals the full length still counts as
// a trim.
bool isWholeClip(const ScreenVideoTrim& t) { return t.start == 0 && !t.end && t.fadeIn == 0 && t.fadeOut == 0; }

}  // namespace

std::optional<MediaItem::Kind> MediaItem::kindFromUrl(const QUrl& url) {
    static const QSet<QString> videos{"mp4", "mov", "m4v"};
    static const QSet<QString> images{"png", "jpg", "jpeg", "heic", "heif", "tif", "tiff", "gif", "bmp", "webp"};
    // Only the path part of the URL counts, so a query after the name doesn't disturb the
    // extension.
    const QString file = url.path().section(u'/', -1);
    const qsizetype dot = file.lastIndexOf(u'.');
    // A dot at position 0 marks a hidden file, not an extension: ".mp4" gives none, while
    // "clip.final.MOV" gives "mov" and so a video.
    if (dot <= 0) return std::nullopt;
    const QString extension = file.mid(dot + 1).toLower();
    if (videos.contains(extension)) return Kind::video;
    if (images.contains(extension)) return Kind::image;
    return std::nullopt;
}

// Names are tried over the whole list before any hash, so an item named like the start of
// another's hash wins. Among several matches the first in list order is returned, as a copy.
std::optional<MediaItem> findMediaItem(const std::vector<MediaItem>& media, const QString& reference) {
    const QString key = reference.trimmed().toLower();
    // An empty key would otherwise match the first item whose name is blank.
    if (key.isEmpty()) return std::nullopt;
    for (const MediaItem& m : media)
        if (m.name.trimmed().toLower() == key) return m;
    if (key.size() >= 8)
        for (const MediaItem& m : media)
            if (m.sha256.startsWith(key)) return m;
    return std::nullopt;
}

bool MediaItem::isMediaHash(const QString& text) {
    if (text.size() != 64) return false;
    for (const QChar c : text) {
        // Compares code units with the ASCII ranges, because Qt's own digit test also accepts
        // digits of other scripts.
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
    }
    return true;
}

bool MediaItem::isPlainFileName(const QString& text) {
    // "." and ".." would name a folder instead of a file, and a null character ends a path early
    // in system calls that take C strings.
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..") && !text.contains(u'/') &&
           !text.contains(QChar(0));
}

QString mediaDurationText(double seconds) {
    // Lengths are finite and small in practice; anything else is held to a countable range.
    const qint64 s = num::clampToInt(seconds, 0, qint64(1) << 52);
    // The hour form starts at 3600: 95 gives "1:35", 3599 gives "59:59" and 3600 gives "1:00:00".
    // Only the leading part goes without padding.
    if (s < 3600) return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString MediaItem::detailText() const {
    QStringList parts{kind == Kind::image ? QStringLiteral("Picture") : QStringLiteral("Video")};
    // Zero stands for an unknown size, so both sides must be positive before either is shown.
    if (width > 0 && height > 0) parts << QStringLiteral("%1×%2").arg(width).arg(height);
    if (duration) {
        double length = *duration;
        if (trim) {
            // The end is held to the duration: with a duration of 100, a start of 10 and an end of
            // 120, the length is 90.
            length = std::min(*duration, trim->end.value_or(*duration)) - trim->start;
            // Written as a negation so that NaN also becomes 0, along with a start that lies past
            // the end.
            if (!(length >= 0)) length = 0;
        }
        parts << mediaDurationText(length);
    }
    if (trim) parts << QStringLiteral("trimmed");
    if (crop) parts << QStringLiteral("cropped");
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> MediaItem::updatedText(Date now) const {
    if (!updated) return std::nullopt;
    const double elapsed = now.seconds - updated->seconds;
    // A time of update in the future, as when two clocks disagree, counts as 0 minutes and reads
    // "just now".
    const qint64 m = elapsed > 0 ? num::clampToInt(std::floor(elapsed / 60), 0, qint64(1) << 52) : 0;
    QString age;
    // Each unit is cut off, not rounded: 90 minutes read "1 hr ago" and 2900 read "2 days ago".
    // The plural starts at 2880 minutes, where the division first gives 2.
    if (m < 1) age = QStringLiteral("just now");
    else if (m < 60) age = QStringLiteral("%1 min ago").arg(m);
    else if (m < 1440) age = QStringLiteral("%1 hr ago").arg(m / 60);
    else age = QStringLiteral("%1 day%2 ago").arg(m / 1440).arg(m >= 2880 ? QStringLiteral("s") : QString());
    return QStringLiteral("Updated from the share ") + age;
}

QJsonValue toJson(const MediaItem& item) {
    // The 64-bit sizes go out as doubles, which hold whole numbers exactly up to 2^53.
    QJsonObject o{
        {"sha256", item.sha256},
        {"name", item.name},
        {"kind", json::enumToJson(item.kind, mediaItemKindNames)},
        {"fileName", item.fileName},
        {"width", double(item.width)},
        {"height", double(item.height)},
        {"bytes", double(item.bytes)},
        {"added", json::fromDate(item.added)},
    };
    json::putOptional(o, "duration", item.duration, [](double d) { return QJsonValue(d); });
    json::putOptional(o, "origin", item.origin, [](const QStringList& paths) { return QJsonArray::fromStringList(paths); });
    json::putOptional(o, "updated", item.updated, json::fromDate);
    json::putOptional(o, "trim", item.trim, [](const ScreenVideoTrim& t) { return toJson(t); });
    json::putOptional(o, "crop", item.crop, [](const CropEdges& c) { return toJson(c); });
    json::putOptional(o, "bars", item.bars, [](const FoundBars& b) { return toJson(b); });
    return o;
}

QJsonValue toJson(const MediaHold& hold) {
    return QJsonObject{{"old", toJson(hold.old)}, {"new", hold.newHash}, {"since", json::fromDate(hold.since)}};
}

// The order matters in two places: the hash is read before the name, which falls back to it, and
// the kind before the trim, which only a video keeps.
MediaItem mediaItemFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaItem item;
    item.sha256 = json::required(o, "sha256", hashFromJson);
    item.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, mediaItemKindNames); });
    item.fileName = json::required(o, "fileName", fileNameFromJson);
    item.name = json::forgiving(o, "name", item.sha256, json::toString);
    item.width = json::forgiving(o, "width", item.width, json::toInt64);
    item.height = json::forgiving(o, "height", item.height, json::toInt64);
    item.duration = json::optionalForgiving(o, "duration", json::toDouble);
    item.bytes = json::forgiving(o, "bytes", item.bytes, json::toInt64);
    // A fixed fallback lets the same JSON read twice give equal items, which the time of reading
    // wouldn't.
    item.added = json::forgiving(o, "added", unixEpoch, json::toDate);
    item.origin = json::optionalForgiving(o, "origin", textList);
    item.updated = json::optionalForgiving(o, "updated", json::toDate);
    if (item.kind == MediaItem::Kind::video) {
        item.trim = json::optionalForgiving(o, "trim", screenVideoTrimFromJson);
        // Left in place, such a trim would make detailText say "trimmed" and the item differ from
        // one without a trim.
        if (item.trim && isWholeClip(*item.trim)) item.trim.reset();
    } else if (json::has(o, "trim")) {
        // The item still reads; the trim is only reported as dropped.
        json::noteDropped(QStringLiteral("trim"), QStringLiteral("is ignored for a picture"));
    }
    item.crop = json::optionalForgiving(o, "crop", cropEdgesFromJson);
    if (item.crop && item.crop->isEmpty()) item.crop.reset();
    item.bars = json::optionalForgiving(o, "bars", foundBarsFromJson);
    return item;
}

// The fallback time comes from the caller, so several holds read together can share one "since".
MediaHold mediaHoldFromJsonAt(const QJsonValue& v, Date readTime) {
    const QJsonObject o = json::toObject(v);
    MediaHold hold;
    hold.old = json::required(o, "old", mediaItemFromJson);
    hold.newHash = json::required(o, "new", hashFromJson);
    hold.since = json::forgiving(o, "since", readTime, json::toDate);
    return hold;
}

MediaHold mediaHoldFromJson(const QJsonValue& v) { return mediaHoldFromJsonAt(v, Date::now()); }

}  // namespace lumora
