#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "model/media/IndexedMedia.h"

namespace lumora {

// Lower-cased name → name on disk, of one folder's entries.
using MediaSiblings = std::map<QString, QString>;

// What a text provider is shown of one media file.
struct MediaTextContext {
    QString file;  // the media file's path
    // Shared by every file of the folder: a copy per file costs the square of the folder's size.
    std::shared_ptr<const MediaSiblings> siblings;  // none: the folder's names are not known
    QStringList folders;
    QStringList finderTags;  // the file's tags (user.xdg.tags)
    bool isLocalVolume = true;
};

// A reader of texts about a file; never fails, never gives an empty text.
class MediaTextProvider {
public:
    virtual ~MediaTextProvider() = default;
    virtual QString id() const = 0;
    virtual std::optional<MediaProviderText> texts(const MediaTextContext& context) const = 0;
};

// Sidecars beside a media file: "clip.json" then "clip.mp4.json", and "clip.txt" then "clip.mp4.txt".
class GenericSidecarReader : public MediaTextProvider {
public:
    explicit GenericSidecarReader(QString id = QStringLiteral("sidecar"), qint64 maxBytes = 262144)
        : readerID(std::move(id)), limit(maxBytes) {}
    QString id() const override { return readerID; }
    qint64 maxBytes() const { return limit; }
    std::optional<MediaProviderText> texts(const MediaTextContext& context) const override;

    // The text of a JSON sidecar's bytes; none when it is no object or says nothing.
    static std::optional<MediaProviderText> fromJson(const QByteArray& bytes, const QString& id);
    // The text of a plain-text sidecar's bytes (UTF-8, else Latin-1).
    static MediaProviderText fromText(const QByteArray& bytes, const QString& id);

private:
    QString readerID;
    qint64 limit;
};

// The file's tags, and, on a local volume (or when told to read them on shares too), its comment
// and where it was downloaded from: the freedesktop attributes user.xdg.comment and
// user.xdg.origin.url.
class FinderMetadataReader : public MediaTextProvider {
public:
    explicit FinderMetadataReader(bool readsAttributesOnNetworkShares = false)
        : readsOnShares(readsAttributesOnNetworkShares) {}
    QString id() const override { return QStringLiteral("finder"); }
    bool readsAttributesOnNetworkShares() const { return readsOnShares; }
    std::optional<MediaProviderText> texts(const MediaTextContext& context) const override;

private:
    bool readsOnShares;
};

// The site a text names: a URL's host, or a bare host name; lower case, without a leading "www.".
std::optional<QString> mediaSiteName(const QString& text);
// An extended attribute of 1 byte to under 1 MiB (links followed); none otherwise.
std::optional<QByteArray> mediaAttribute(const QString& path, const char* name);
// The tags of user.xdg.tags (comma-separated), as the walk hands them to the providers.
QStringList mediaFileTags(const QString& path);

}  // namespace lumora
