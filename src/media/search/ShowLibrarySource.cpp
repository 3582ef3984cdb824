/*
 * Keeps a copy of the show's media list behind a lock and turns it into index records on request.
 * update() replaces the folder and the list together; scan() copies both under the lock and then
 * works on its own copy, so slow disk lookups don't hold up update(). Entries without an ordinary
 * file on disk are left out of the result.
 */
#include "media/search/ShowLibrarySource.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "media/index/FolderMediaSource.h"

namespace lumora {

namespace {

// A root reached through a symbolic link still names the media folder.
QString resolvedLibraryPath(const QString& path) {
    const QString standard = standardMediaPath(path);
    // canonicalFilePath() is empty for a path that doesn't exist, so such a path is compared in
    // its standard form.
    const QString real = QFileInfo(standard).canonicalFilePath();
    return real.isEmpty() ? standard : real;
}

}  // namespace

std::optional<QString> ShowLibrarySource::folder() const {
    std::lock_guard guard(lock);
    return folderPath;
}

std::vector<ShowLibrarySource::Entry> ShowLibrarySource::entries() const {
    std::lock_guard guard(lock);
    return list;
}

void ShowLibrarySource::update(const std::optional<QString>& folder, const std::vector<MediaItem>& media) {
    std::vector<Entry> fresh;
    fresh.reserve(media.size());
    for (const MediaItem& item : media)
        fresh.push_back({item.fileName, item.name, item.kind == MediaItem::Kind::video ? IndexedMedia::Kind::video : IndexedMedia::Kind::still});
    std::lock_guard guard(lock);
    folderPath = folder;
    list = std::move(fresh);
}

MediaSourceScan ShowLibrarySource::scan(const std::optional<QStringList>& paths, const std::function<bool()>& isCancelled) const {
    std::optional<QString> root;
    std::vector<Entry> snapshot;
    {
        std::lock_guard guard(lock);
        root = folderPath;
        snapshot = list;
    }
    MediaSourceScan out;
    // With paths given, the scope starts empty and becomes the folder only if one of them concerns
    // it.
    if (paths) out.scope = QStringList{};
    if (!root) return out;
    const QString folder = resolvedLibraryPath(*root);
    if (paths) {
        bool concerns = false;
        for (const QString& p : *paths) {
            const QString s = resolvedLibraryPath(p);
            // Both directions count: a path inside the folder, such as one of its files, and a
            // path above it. Either one brings a scan of the whole folder.
            concerns = concerns || mediaPathLiesIn(s, folder) || mediaPathLiesIn(folder, s);
        }
        if (!concerns) return out;
        out.scope = QStringList{folder};
    }
    for (const Entry& e : snapshot) {
        if (isCancelled && isCancelled()) break;
        // A name that would lead out of the folder is no file of it.
        if (e.fileName.isEmpty() || e.fileName.contains(u'/') || e.fileName == u"." || e.fileName == u"..") continue;
        const QString path = folder + u'/' + e.fileName;
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        MediaSourceFile f;
        f.path = path;
        f.kind = e.kind;
        f.size = st.st_size;
        // Whole seconds plus the fraction: 10 s and 500,000,000 ns give 10.5.
        f.modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
        f.fileID = mediaFileID(st.st_dev, st.st_ino);
        f.provided = {MediaProviderText{QStringLiteral("library"), e.name, std::nullopt, {}, {}, std::nullopt}};
        out.files.push_back(std::move(f));
    }
    return out;
}

}  // namespace lumora
