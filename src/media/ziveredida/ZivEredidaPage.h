#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "media/sites/MediaVariant.h"

namespace lumora {

struct ZivEredidaFileVersion {
    QString name;
    QString uuid;
    std::optional<QString> codec;
    std::optional<QString> resolution;
    bool isDefault = false;
    std::optional<QUrl> downloadURL;

    bool operator==(const ZivEredidaFileVersion&) const = default;
    static std::optional<ZivEredidaFileVersion> fromJson(const QJsonValue& json);
    MediaVariant variant() const;
    // This is the file the variant (as a rule read from a downloaded file's name) describes.
    bool matches(const std::optional<MediaVariant>& variant) const;
};

struct ZivEredidaPackRef {
    std::optional<QString> uuid;
    QString name;
    bool operator==(const ZivEredidaPackRef&) const = default;
    static std::optional<ZivEredidaPackRef> fromJson(const QJsonValue& json);
};

// One asset of the site, or a pack of them, as a page object tells it.
struct ZivEredidaAsset {
    QString uuid;
    QString name;
    std::optional<QString> description;
    std::optional<QString> longDescription;
    QStringList tags;
    QStringList style;
    QStringList tempo;
    std::optional<QString> assetCategory;
    std::optional<QString> assetType;
    std::optional<QString> mediaType;
    bool isPack = false;
    std::optional<QUrl> image;
    std::optional<QUrl> animatedGifURL;
    std::optional<bool> canDownload;
    std::vector<ZivEredidaAsset> contents;
    std::vector<ZivEredidaFileVersion> fileVersions;
    std::optional<ZivEredidaPackRef> parentPack;

    bool operator==(const ZivEredidaAsset&) const = default;
    static std::optional<ZivEredidaAsset> fromJson(const QJsonValue& json);

    // Found here or among the contents, depth first; ids compared without regard to case.
    const ZivEredidaAsset* asset(const QString& id) const;
    const ZivEredidaFileVersion* fileVersion(const QString& id) const;
    std::optional<QString> category() const;
    std::optional<QString> plainDescription() const;
    // A copy with what it lacks taken from `other`.
    ZivEredidaAsset filling(const std::optional<ZivEredidaAsset>& other) const;
};

// One Inertia page object.
struct ZivEredidaPage {
    QString component;
    std::optional<QString> url;
    std::optional<QString> version;
    std::optional<ZivEredidaAsset> asset;
    std::optional<bool> isSubscribed;

    bool operator==(const ZivEredidaPage&) const = default;
    static std::optional<ZivEredidaPage> fromJson(const QJsonValue& json);
};

namespace ZivEredida {

std::optional<QString> stringValue(const QJsonValue& value);
std::optional<bool> boolValue(const QJsonValue& value);
QStringList stringList(const QJsonValue& value);
std::optional<QString> labelText(const QJsonValue& value);

std::optional<ZivEredidaPage> pageFromJsonData(const QByteArray& data);
std::optional<ZivEredidaPage> pageFromJsonText(const QString& text);
std::optional<ZivEredidaPage> pageFromHtml(const QString& html);

struct FileIDs {
    QString asset;
    std::optional<QString> file;
    bool operator==(const FileIDs&) const = default;
};
// The asset and file a downloaded file came from, by its name, within the asset a page shows.
std::optional<FileIDs> fileIDs(const QString& fileName, const std::optional<MediaVariant>& variant, const ZivEredidaAsset& asset);

}  // namespace ZivEredida

}  // namespace lumora
