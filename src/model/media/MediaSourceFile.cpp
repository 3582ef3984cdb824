/*
 * Answers the questions a media scan raises about names and places: which files and folders to
 * pass over, what kind a file is, and whether a known path was within a scan's reach. Paths are
 * compared purely as text, with case counting and no links or ".." resolved, so callers must pass
 * them in one consistent form.
 */
#include "model/media/MediaSourceFile.h"

#include <QSet>

namespace lumora {

// The caller lowers the case and leaves out the dot: "part" is found, "PART" and ".part" aren't.
bool MediaSourceFile::isPartialSuffix(const QString& lowerExtension) {
    static const QSet<QString> suffixes{"tmp",      "temp",     "part",     "partial", "crdownload", "download", "opdownload",
                                        "filepart", "swp",      "aria2",    "!qb",     "dtapart",    "sb-tmp"};
    return suffixes.contains(lowerExtension);
}

// Matches the whole lower-case name of one folder, not a path or a part of the name.
bool MediaSourceFile::isSkippedFolder(const QString& lowerName) {
    static const QSet<QString> folders{"@eadir",    "#recycle",           "#snapshot",
                                       "$recycle.bin", "@recycle",        "@recently-snapshot",
                                       "system volume information", "lost+found", "@tmp",
                                       ".@__thumb"};
    return folders.contains(lowerName);
}

bool mediaPathLiesIn(const QString& path, const QString& folder) {
    QString f = folder;
    // The length test keeps the root "/" from becoming empty.
    if (f.size() > 1 && f.endsWith(u'/')) f.chop(1);
    if (f == QLatin1String("/")) return path.startsWith(u'/');
    if (path == f) return true;
    // The slash after the prefix is what keeps "/media/showreel" out of "/media/show".
    return path.size() > f.size() && path.startsWith(f) && path.at(f.size()) == u'/';
}

// An unreachable folder outweighs the scope, even when it lies inside a scoped one. A scope that
// is set but empty covers nothing, whereas no scope covers all the rest.
bool MediaSourceScan::covers(const QString& path) const {
    for (const QString& folder : unreachable)
        if (mediaPathLiesIn(path, folder)) return false;
    if (!scope) return true;
    for (const QString& folder : *scope)
        if (mediaPathLiesIn(path, folder)) return true;
    return false;
}

QString mediaFileExtension(const QString& fileName) {
    const QString name = fileName.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // ".mp4" has no extension by this rule, and "clip." gives an empty one too.
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

std::optional<IndexedMedia::Kind> mediaKindOfFile(const QString& fileName) {
    const QString extension = mediaFileExtension(fileName);
    if (extension.isEmpty()) return std::nullopt;
    return IndexedMedia::forExtension(extension);
}

size_t qHash(const MediaSourceFile& file, size_t seed) {
    // 0 and -0 are equal, so they hash alike.
    const double modified = file.modified == 0 ? 0.0 : file.modified;
    // Must stay in step with operator==, so that equal files hash alike. Hashing whether an
    // optional is set tells a missing target from an empty one.
    size_t h = qHashMulti(seed, file.path, file.target.has_value(), file.target.value_or(QString()), int(file.kind),
                          file.size, modified, file.fileID.has_value(), file.fileID.value_or(0), file.folders);
    // Each hash seeds the next, so order counts, as it does when vectors are compared.
    for (const MediaProviderText& t : file.provided) h = qHash(t, h);
    return h;
}

}  // namespace lumora
