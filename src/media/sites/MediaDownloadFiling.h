#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace lumora {

struct MediaDownloadDetails;
struct MediaSite;

// Where downloads go and what they are called: D/<site>/<pack or title>/<name>, with the sidecar
// "<name>.json" beside each file, and D/.Velmar Downloads/<UUID>/<name> while they arrive.
struct MediaDownloadFiling {
    // The result of filing; paths are absolute.
    struct Filed {
        QString media;  // the file, or for an unpacked pack the folder its items went into
        std::optional<QString> sidecar;
        QString folder;
        QStringList unpacked;
        QStringList sidecars;
        std::optional<QString> note;
        bool operator==(const Filed&) const = default;
    };

    static constexpr int nameLimit = 120;  // user-perceived characters
    // A Linux name holds 255 bytes: a safe name leaves room for " " and 8 more characters of a free
    // name, and ".json".
    static constexpr int nameByteLimit = 255 - 9 - 5;
    static const QString& stagingFolderName();

    // One file or folder name: no separators, control or reserved marks, no leading dots; cut to
    // `limit` characters (and the byte limit) at a character boundary, keeping a short extension.
    static QString safeName(const QString& text, const QString& fallback, int limit = nameLimit);
    static std::optional<QString> fileExtension(const std::optional<QString>& mimeType);
    static QString fileName(const QString& suggested, const std::optional<QString>& mimeType,
                            const MediaDownloadDetails* details);
    static QString stagingPath(const QString& downloadFolder, const QString& suggested);
    static QString siteFolder(const MediaSite& site, const QString& downloadFolder);
    static QString destinationFolder(const MediaDownloadDetails& details, const MediaSite& site,
                                     const QString& downloadFolder);
    static QString sidecarPath(const QString& file);
    // A file, a link or a sidecar already stands at the name.
    static bool isTaken(const QString& file);
    // The name itself when free, else "stem 2.ext" … "stem 9999.ext", else a UUID's first 8 characters.
    static QString freePath(const QString& file);
    // The web addresses among `urls`, cleaned of query, fragment and user, repeats dropped.
    static QStringList webSource(const std::vector<std::optional<QUrl>>& urls);
    // Removes the staging folder that held a download, and the hidden folder when it is empty too.
    static void removeEmptyStaging(const QString& folder);
    // Moves a file or folder to a name that must be free: a taken name fails with EEXIST rather
    // than being replaced. Throws std::system_error.
    static void moveWithoutReplacing(const QString& from, const QString& to);
    // The staging folder's entries last modified before `maxAgeSeconds` ago are removed.
    static void cleanStaging(const QString& downloadFolder, double maxAgeSeconds);
};

QString mediaSiteFolderName(const MediaSite& site);


// Where a filed file came from, as Linux browsers record it: `user.xdg.referrer.url` holds the
// page and `user.xdg.origin.url` the download address. Throws std::runtime_error when the file
// system refuses; callers carry on without the record.
void setWhereFroms(const QString& file, const QStringList& sources);

}  // namespace lumora
