#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "media/sites/MediaVariant.h"

namespace lumora {

struct MediaSite;

// Facts read out of a site page by the page script.
struct MediaPageInfo {
    std::optional<QString> title;
    std::optional<QString> headline;
    std::optional<QString> description;
    QStringList keywords;
    std::optional<QString> siteName;
    std::optional<QUrl> canonicalURL;
    std::optional<QString> inertiaPage;

    bool operator==(const MediaPageInfo&) const = default;

    // The script's answer; anything but a map of texts reads as no facts.
    static MediaPageInfo fromScriptResult(const QVariant& result);
    // The expression a page evaluates to one object of its facts.
    static const QString& pageInfoScript();
};

// What is known when a download starts.
struct MediaDownloadContext {
    std::optional<QUrl> downloadURL;
    std::optional<QUrl> responseURL;
    QString suggestedFilename;
    std::optional<QString> mimeType;
    std::optional<QUrl> pageURL;
    std::optional<MediaPageInfo> page;

    bool operator==(const MediaDownloadContext&) const = default;
};

// One item inside a pack download.
struct MediaDownloadItem {
    QString title;
    std::optional<QString> description;
    QStringList tags;
    QStringList categories;
    std::optional<QString> kind;
    std::optional<QUrl> sourceURL;
    std::map<QString, QString> ids;
    std::optional<QUrl> thumbnailURL;

    bool operator==(const MediaDownloadItem&) const = default;
};

// The description a download is filed with.
struct MediaDownloadDetails {
    QString provider;
    QString providerID;
    std::optional<QString> title;
    std::optional<QString> description;
    QStringList tags;
    QStringList categories;
    std::optional<QString> pack;
    std::optional<QString> packDescription;
    std::optional<MediaVariant> variant;
    std::optional<QUrl> sourceURL;
    std::optional<QUrl> packURL;
    std::map<QString, QString> ids;
    std::optional<QString> kind;
    std::optional<QUrl> thumbnailURL;
    QString readBy = QStringLiteral("page");
    std::vector<MediaDownloadItem> contents;

    bool operator==(const MediaDownloadDetails&) const = default;

    // The pack, else the title; none when both are missing or empty.
    std::optional<QString> folderTitle() const;
};

// Describes a download from the page facts alone.
struct MediaDownloadResolver {
    static MediaDownloadDetails basicDetails(const MediaDownloadContext& context, const MediaSite& site);
    // The plain title without a trailing part that names the site ("Easter | Grace Media").
    static QString title(const QString& title, const QString& droppingSiteName);
};

QJsonValue toJson(const MediaPageInfo& info);
QJsonValue toJson(const MediaDownloadContext& context);
QJsonValue toJson(const MediaDownloadItem& item);
QJsonValue toJson(const MediaDownloadDetails& details);
MediaPageInfo mediaPageInfoFromJson(const QJsonValue& v);
MediaDownloadContext mediaDownloadContextFromJson(const QJsonValue& v);
// Strict: every key but the optional ones is required, and every value must have its type.
MediaDownloadItem mediaDownloadItemFromJson(const QJsonValue& v);
// Lenient key by key; fails only on "provider", "providerID" or a mistyped optional text.
MediaDownloadDetails mediaDownloadDetailsFromJson(const QJsonValue& v);

// An address from JSON text; fails on anything that is no absolute address.
QUrl mediaUrlFromJson(const QJsonValue& v);
QJsonValue toJson(const std::map<QString, QString>& ids);

}  // namespace lumora
