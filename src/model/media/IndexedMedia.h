#pragma once

#include <exception>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "model/core/Date.h"
#include "model/media/MediaColors.h"

namespace lumora {

// What one provider (a sidecar, the file's attributes, the show's library) says about a file.
struct MediaProviderText {
    QString provider;
    std::optional<QString> title;
    std::optional<QString> description;
    QStringList tags;
    QStringList collections;
    std::optional<QString> origin;  // a site name

    bool operator==(const MediaProviderText&) const = default;
    // Says nothing: no title, description or origin with text, no tags or collections.
    bool isEmpty() const;
};

// One place where an indexed file lies.
struct MediaPath {
    QString path;  // standard form; for a link, the link's own path
    QString sourceID;
    std::optional<QString> target;  // the real file behind a link
    QStringList folders;            // between the source's root and the file, outermost first
    std::vector<MediaProviderText> provided;

    bool operator==(const MediaPath&) const = default;
    // The path actually read: the target when there is one.
    QString filePath() const { return target.value_or(path); }
};

struct MediaLabel {
    QString identifier;  // words joined by "_"
    double confidence = 0;

    bool operator==(const MediaLabel&) const = default;
    QString words() const;
};

enum class MediaOrientation { landscape, portrait, square };

// Above 1.05 landscape, below 0.95 portrait, else (and NaN) square.
MediaOrientation mediaOrientation(double aspect);
QString rawText(MediaOrientation orientation);
// "portrait" and "square"; every other text, and a value that is no text, is landscape.
MediaOrientation mediaOrientationFromJson(const QJsonValue& v);

// One picture, video or sound of the media index, known by the SHA-256 of its bytes.
struct IndexedMedia {
    enum class Kind { video, still, audio };

    QString sha256;
    Kind kind = Kind::still;
    QString name;
    std::vector<MediaPath> paths;
    qint64 size = 0;
    std::optional<double> duration;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> frameRate;
    bool loops = false;
    std::optional<double> loopSimilarity;
    std::optional<double> motion;
    std::optional<double> brightness;
    std::vector<MediaSwatch> colors;
    std::optional<QString> thumbnail;  // file name inside the index's "Thumbnails" folder
    std::vector<MediaLabel> labels;
    Date added = unixEpoch();
    Date updated = unixEpoch();

    bool operator==(const IndexedMedia&) const = default;
    const QString& id() const { return sha256; }

    static constexpr Date unixEpoch() { return Date{-Date::unixAt2001}; }

    std::optional<double> aspect() const;
    std::optional<MediaOrientation> orientation() const;
    // Each source id of the paths once, sorted by character code.
    QStringList sourceIDs() const;
    std::vector<MediaProviderText> providedTexts() const;
    // The real file: the first path that is no link, else the first path's target; none without paths.
    std::optional<QString> filePath() const;

    // mp4, mov, m4v; png, jpg, jpeg, heic, heif, tif, tiff, gif, bmp, webp; mp3, m4a, aac, wav, aif,
    // aiff, caf, flac; in any case. Nothing for every other extension.
    static std::optional<Kind> forExtension(const QString& extension);
};

QString rawText(IndexedMedia::Kind kind);
// "video" and "audio"; every other text (and a value that is no text) is still.
IndexedMedia::Kind mediaKindFromText(const QString& text);

// The index's error; its sentence is what the operator sees.
class MediaIndexError : public std::exception {
public:
    // `unwritable`: the index's own folder has no room (or refuses) to take what a run wrote.
    enum class Case { database, unreadable, notMedia, unknownItem, unwritable };

    MediaIndexError(Case kind, QString text);
    static MediaIndexError database(const QString& message) { return {Case::database, message}; }
    static MediaIndexError unreadable(const QString& path) { return {Case::unreadable, path}; }
    static MediaIndexError notMedia(const QString& path) { return {Case::notMedia, path}; }
    static MediaIndexError unknownItem(const QString& sha) { return {Case::unknownItem, sha}; }
    static MediaIndexError unwritable(const QString& why) { return {Case::unwritable, why}; }

    Case kind() const { return which; }
    const QString& text() const { return carried; }
    QString description() const;
    const char* what() const noexcept override { return sentence.constData(); }

    bool operator==(const MediaIndexError& other) const { return which == other.which && carried == other.carried; }

private:
    Case which;
    QString carried;
    QByteArray sentence;
};

QJsonValue toJson(const MediaProviderText& text);
QJsonValue toJson(const MediaPath& path);
QJsonValue toJson(const MediaLabel& label);
QJsonValue toJson(const IndexedMedia& item);

// Lenient readers: only a value that is not an object, or a missing identity (an item's "sha256",
// a path's "path", a label's "identifier"), throws JsonError; every other bad value takes its default.
MediaProviderText mediaProviderTextFromJson(const QJsonValue& v);
MediaPath mediaPathFromJson(const QJsonValue& v);
MediaLabel mediaLabelFromJson(const QJsonValue& v);
IndexedMedia indexedMediaFromJson(const QJsonValue& v);

// Lists whose elements that do not read are dropped; a value that is not a list is empty.
std::vector<MediaPath> mediaPathsFromJson(const QJsonValue& v);
std::vector<MediaSwatch> mediaSwatchesFromJson(const QJsonValue& v);
std::vector<MediaLabel> mediaLabelsFromJson(const QJsonValue& v);
std::vector<MediaProviderText> mediaProviderTextsFromJson(const QJsonValue& v);
// A list of texts; one element that is not text empties it.
QStringList mediaTextListFromJson(const QJsonValue& v);

size_t qHash(const MediaProviderText& text, size_t seed = 0);
size_t qHash(const MediaPath& path, size_t seed = 0);

}  // namespace lumora
