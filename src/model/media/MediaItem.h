#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "model/screens/CropEdges.h"
#include "model/core/Date.h"
#include "model/json/Json.h"
#include "model/screens/ScreenVideo.h"

class QUrl;

namespace lumora {

// A picture or video of the show, known by the SHA-256 of its bytes.
struct MediaItem {
    enum class Kind { image, video };

    QString sha256;    // 64 hexadecimal digits; the item's identity
    QString name;      // shown to the operator
    Kind kind = Kind::image;
    QString fileName;  // in the show's media folder: the hash, a point and the extension
    qint64 width = 0;  // pixels as shown; 0 when unknown
    qint64 height = 0;
    std::optional<double> duration;  // seconds; videos only
    qint64 bytes = 0;
    Date added;
    std::optional<QStringList> origin;  // the file's paths on a network share, when taken by reference
    std::optional<Date> updated;        // when it last took a newer version from the share
    std::optional<ScreenVideoTrim> trim;  // videos only; never the whole clip
    std::optional<CropEdges> crop;        // never all zeros
    std::optional<FoundBars> bars;

    bool operator==(const MediaItem&) const = default;

    const QString& id() const { return sha256; }

    // The kind of a file by its extension; none for files a screen cannot show.
    static std::optional<Kind> kindFromUrl(const QUrl& url);
    // Exactly 64 hexadecimal digits.
    static bool isMediaHash(const QString& text);
    // One plain path component, safe to join to the media folder.
    static bool isPlainFileName(const QString& text);

    // "Video · 1920×1080 · 1:35 · trimmed · cropped" and the like.
    QString detailText() const;
    // "Updated from the share 3 min ago", or none when never updated.
    std::optional<QString> updatedText(Date now) const;
};

// An older version of a media item, kept while it is on the screens and its newer version waits.
struct MediaHold {
    MediaItem old;
    QString newHash;  // JSON "new": the newer version's sha256
    Date since;

    bool operator==(const MediaHold&) const = default;
};

// The item a reference from outside names: its name in any case, blanks around it ignored, else
// the beginning of its hash (at least 8 characters).
std::optional<MediaItem> findMediaItem(const std::vector<MediaItem>& media, const QString& reference);

// A length in seconds as clock text: "0:05", "12:34", "1:00:00".
QString mediaDurationText(double seconds);

inline constexpr std::array<json::EnumName<MediaItem::Kind>, 2> mediaItemKindNames{{
    {MediaItem::Kind::image, "image"},
    {MediaItem::Kind::video, "video"},
}};

QJsonValue toJson(const MediaItem& item);
QJsonValue toJson(const MediaHold& hold);
// Fails without a valid "sha256", "kind" or "fileName"; every other bad member takes its default.
MediaItem mediaItemFromJson(const QJsonValue& v);
// Fails without a readable "old" or a valid "new"; a missing "since" becomes `readTime`.
MediaHold mediaHoldFromJsonAt(const QJsonValue& v, Date readTime);
// As above, with the time of reading now.
MediaHold mediaHoldFromJson(const QJsonValue& v);

}  // namespace lumora
