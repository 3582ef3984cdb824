/*
 * Builds, writes and reads the JSON record kept beside a download. make copies a site's details
 * into a record and cleans its lists and addresses; jsonData turns the record into bytes, and
 * decode reads such bytes back, throwing when they do not fit. The two have to stay in step: each
 * key that decode requires is one that jsonData writes unconditionally. Dates pass through
 * dateText and dateFromText, which share one fixed UTC form in whole seconds.
 */
#include "media/sites/MediaDownloadSidecar.h"

#include <cmath>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSiteText.h"
#include "model/json/Json.h"

namespace lumora {

namespace {

// A missing value leaves its key out of the object instead of writing null, and decode reads these
// keys as optional.
void putSidecarText(QJsonObject& o, const char* key, const std::optional<QString>& text) {
    if (text) o.insert(QLatin1String(key), *text);
}

void putSidecarUrl(QJsonObject& o, const char* key, const std::optional<QUrl>& url) {
    if (url) o.insert(QLatin1String(key), url->toString(QUrl::FullyEncoded));
}

QStringList sidecarTexts(const QJsonValue& v) {
    QStringList out;
    for (const QString& s : json::list(v, json::toString)) out.append(s);
    return out;
}

std::map<QString, QString> sidecarIds(const QJsonValue& v) {
    std::map<QString, QString> ids;
    const QJsonObject o = json::toObject(v);
    for (auto it = o.begin(); it != o.end(); ++it) {
        json::KeyScope scope(it.key());
        ids[it.key()] = json::toString(it.value());
    }
    return ids;
}

// JSON numbers arrive as doubles, which hold every whole number only up to 2^53. Beyond that
// neighbours merge: 2^53 + 1 would read as 2^53, so the range ends there.
qint64 sidecarInteger(const QJsonValue& v) {
    return json::wholeNumber(json::toDouble(v), -(qint64(1) << 53), qint64(1) << 53);
}

MediaDownloadSidecar::Variant sidecarVariant(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaDownloadSidecar::Variant out;
    out.name = json::required(o, "name", json::toString);
    out.resolution = json::optional(o, "resolution", json::toString);
    out.codec = json::optional(o, "codec", json::toString);
    out.width = json::optional(o, "width", sidecarInteger);
    out.height = json::optional(o, "height", sidecarInteger);
    return out;
}

}  // namespace

// Cleans addresses for make and also for MediaDownloadFiling::webSource, so sidecars and file
// attributes follow the same rule. Queries can carry access tokens and the user part a password,
// and neither should be stored beside a file. Other schemes, such as file or data, give nothing.
std::optional<QUrl> MediaDownloadSidecar::webURL(const std::optional<QUrl>& url) {
    if (!url || !url->isValid()) return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return std::nullopt;
    const QUrl clean = url->adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (!clean.isValid()) return std::nullopt;
    return clean;
}

QString MediaDownloadSidecar::dateText(Date date) {
    // Floor and not truncation, so that times before 1970 round the same way as later ones: -0.5
    // becomes -1, the last second of 1969, and not 0.
    const auto seconds = qint64(std::floor(date.unixSeconds()));
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char('Z');
}

// Accepts exactly what dateText writes for four-digit years. The length is tested first, which
// keeps the fixed positions after it within the string. Offsets such as "+02:00" and fractions of
// a second are refused.
std::optional<Date> MediaDownloadSidecar::dateFromText(const QString& text) {
    // Read by hand: thousands of sidecars are read in one walk of the download folders.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    // Reads `length` ASCII digits from `at`: for "2025-04-01T09:30:00Z", number(5, 2) gives 4 and
    // number(11, 2) gives 9. Anything but a digit gives -1, which the range checks below have to
    // catch.
    const auto number = [&](qsizetype at, qsizetype length) -> int {
        int value = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            if (text[i] < u'0' || text[i] > u'9') return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // The year needs its own test because QDate accepts negative years, so the -1 of an unreadable
    // year could pass as valid. QDate itself refuses impossible days such as 30 February, and a
    // leap second written as 60 is refused too.
    if (!day.isValid() || number(0, 4) < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // UTC has no clock changes, so each accepted text stands for one moment and dateText gives the
    // same text back.
    const QDateTime when(day, QTime(hour, minute, second), QTimeZone::utc());
    return Date::fromUnix(double(when.toSecsSinceEpoch()));
}

MediaDownloadSidecar MediaDownloadSidecar::make(const MediaDownloadDetails& d, const QString& file, Date downloadedAt,
                                                const std::optional<QString>& writtenBy) {
    MediaDownloadSidecar s;
    s.title = d.title;
    s.description = d.description;
    QStringList tags = d.tags;
    // The resolution joins the tags so that it can be found there as well as in the variant. It is
    // appended to a copy, and cleanList runs after that so it covers the addition.
    if (d.variant && d.variant->resolution) tags.append(*d.variant->resolution);
    s.tags = MediaSiteText::cleanList(tags);
    QStringList collections;
    // The pack goes in ahead of the categories, and `pack` and `categories` are also stored
    // separately below, unmerged.
    if (d.pack) collections.append(*d.pack);
    collections += d.categories;
    s.collections = MediaSiteText::cleanList(collections);
    s.provider = d.provider;
    s.pack = d.pack;
    s.packDescription = d.packDescription;
    s.categories = d.categories;
    if (d.variant) {
        Variant v{d.variant->name, d.variant->resolution, d.variant->codec, std::nullopt, std::nullopt};
        // The variant's name stands in when there is no resolution. If neither yields a size,
        // width and height stay empty and their keys are not written.
        if (auto size = MediaVariant::pixelSize(d.variant->resolution ? *d.variant->resolution : d.variant->name)) {
            v.width = size->width;
            v.height = size->height;
        }
        s.variant = v;
    }
    s.source = webURL(d.sourceURL);
    s.packSource = webURL(d.packURL);
    s.ids = d.ids;
    s.kind = d.kind;
    s.thumbnail = webURL(d.thumbnailURL);
    s.file = file;
    // The file holds whole seconds, so the fraction is dropped here already: 10.7 becomes 10.
    // Otherwise a record would not compare equal to itself after being written and decoded.
    s.downloadedAt = Date::fromUnix(std::floor(downloadedAt.unixSeconds()));
    s.writtenBy = writtenBy;
    s.readBy = d.readBy;
    return s;
}

QByteArray MediaDownloadSidecar::jsonData() const {
    // These eight keys are written even when their value is empty, because decode treats each as
    // required. Making one conditional here would make decode reject the new files.
    QJsonObject o{
        {QStringLiteral("tags"), QJsonArray::fromStringList(tags)},
        {QStringLiteral("collections"), QJsonArray::fromStringList(collections)},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("categories"), QJsonArray::fromStringList(categories)},
        {QStringLiteral("ids"), toJson(ids)},
        {QStringLiteral("file"), file},
        {QStringLiteral("downloadedAt"), dateText(downloadedAt)},
        {QStringLiteral("readBy"), readBy},
    };
    putSidecarText(o, "title", title);
    putSidecarText(o, "description", description);
    putSidecarText(o, "pack", pack);
    putSidecarText(o, "packDescription", packDescription);
    if (variant) {
        QJsonObject v{{QStringLiteral("name"), variant->name}};
        putSidecarText(v, "resolution", variant->resolution);
        putSidecarText(v, "codec", variant->codec);
        if (variant->width) v.insert(QStringLiteral("width"), *variant->width);
        if (variant->height) v.insert(QStringLiteral("height"), *variant->height);
        o.insert(QStringLiteral("variant"), v);
    }
    putSidecarUrl(o, "source", source);
    putSidecarUrl(o, "packSource", packSource);
    putSidecarText(o, "kind", kind);
    putSidecarUrl(o, "thumbnail", thumbnail);
    putSidecarText(o, "writtenBy", writtenBy);
    // QJsonObject keeps its keys sorted, which is the file's order.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

MediaDownloadSidecar MediaDownloadSidecar::decode(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) throw JsonError({}, error.errorString());
    // A root that is an array is passed on as an array, so json::toObject meets the wrong type
    // itself and no separate check is needed.
    const QJsonObject o = json::toObject(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    MediaDownloadSidecar s;
    s.title = json::optional(o, "title", json::toString);
    s.description = json::optional(o, "description", json::toString);
    s.tags = json::required(o, "tags", sidecarTexts);
    s.collections = json::required(o, "collections", sidecarTexts);
    s.provider = json::required(o, "provider", json::toString);
    s.pack = json::optional(o, "pack", json::toString);
    s.packDescription = json::optional(o, "packDescription", json::toString);
    s.categories = json::required(o, "categories", sidecarTexts);
    // The variant is optional as a whole, but once present it must have a name; sidecarVariant
    // requires it.
    s.variant = json::optional(o, "variant", sidecarVariant);
    s.source = json::optional(o, "source", mediaUrlFromJson);
    s.packSource = json::optional(o, "packSource", mediaUrlFromJson);
    s.ids = json::required(o, "ids", sidecarIds);
    s.kind = json::optional(o, "kind", json::toString);
    s.thumbnail = json::optional(o, "thumbnail", mediaUrlFromJson);
    s.file = json::required(o, "file", json::toString);
    s.downloadedAt = json::required(o, "downloadedAt", [](const QJsonValue& v) {
        // The date is checked by form and by value, so a text of the right shape with month 13
        // fails as well. json::fail has to throw, since nothing is returned after it.
        if (auto date = dateFromText(json::toString(v))) return *date;
        json::fail(QStringLiteral("should be a date like 2025-04-01T09:30:00Z"));
    });
    s.writtenBy = json::optional(o, "writtenBy", json::toString);
    s.readBy = json::required(o, "readBy", json::toString);
    return s;
}

}  // namespace lumora
