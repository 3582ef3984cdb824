/*
 * Turns what a site said about a download into names and folders on disk, and moves the file there
 * under a name not yet in use. Titles, site names and suggested names pass through safeName before
 * they become part of a path. A download waits in its own UUID folder under the staging folder;
 * freePath then looks for an unused name, moveWithoutReplacing enforces that it is still unused,
 * and removeEmptyStaging clears up behind it. Nothing is remembered between calls, so the file
 * system alone decides which names are taken.
 */
#include "media/sites/MediaDownloadFiling.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/xattr.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUuid>

#include "media/sites/FolderTree.h"
#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaSiteText.h"

namespace lumora {

namespace {

// Positions after each user-perceived character of `text`.
std::vector<qsizetype> characterEnds(const QString& text) {
    // Positions count UTF-16 units, so an emoji stored as a surrogate pair moves the position by 2
    // but is one entry. Empty text gives an empty list, since toNextBoundary returns -1 at the
    // end.
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) ends.push_back(finder.position());
    return ends;
}

// The longest start of `text` of at most `characters` characters and `bytes` UTF-8 bytes.
QString leadingCharacters(const QString& text, qsizetype characters, qsizetype bytes) {
    const std::vector<qsizetype> ends = characterEnds(text);
    qsizetype cut = 0;
    for (qsizetype i = 0; i < qsizetype(ends.size()) && i < characters; ++i) {
        // The whole start is measured, so a cut never falls inside a character: "né" with 2 bytes
        // allowed stops at "n", because both together take 3. A zero or negative `characters`
        // gives an empty string.
        if (QStringView(text).left(ends[size_t(i)]).toUtf8().size() > bytes) break;
        cut = ends[size_t(i)];
    }
    return text.left(cut);
}

// Separator_Space takes in the no-break and ideographic spaces, which a test for ' ' would miss; a
// tab is a control character and needs its own test.
bool isSpaceOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isSpaceOrTab(text[start])) ++start;
    while (end > start && isSpaceOrTab(text[end - 1])) --end;
    return text.mid(start, end - start);
}

qsizetype characterCount(const QString& text) { return qsizetype(characterEnds(text).size()); }

bool existsAsAnything(const QString& path) {
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still occupies its name.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

struct StemAndExtension {
    QString stem;
    std::optional<QString> extension;
};

// "a.tar.gz" gives "a.tar" and "gz". No dot gives no extension, while a dot at the end gives an
// empty one, which lets freePath put the dot back.
StemAndExtension splitAtLastDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {name, std::nullopt};
    return {name.left(dot), name.mid(dot + 1)};
}

}  // namespace

const QString& MediaDownloadFiling::stagingFolderName() {
    // safeName strips leading dots, so a site's folder cannot end up with this name.
    static const QString name = QStringLiteral(".Velmar Downloads");
    return name;
}

QString MediaDownloadFiling::safeName(const QString& text, const QString& fallback, int limit) {
    // Entities are decoded before the replacements, so a reserved mark that was written as an
    // entity is replaced too.
    const QString decoded = MediaSiteText::decodeHTMLEntities(text);
    QString replaced;
    replaced.reserve(decoded.size());
    // Whole code points are needed for the category test: as UTF-16 units, characters beyond the
    // first plane would show up as surrogates.
    for (char32_t c : decoded.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format || c == U'"' || c == U'*' || c == U'<' ||
            c == U'>' || c == U'?' || c == U'\\' || c == U'|')
            replaced.append(QLatin1Char(' '));
        else if (c == U'/' || c == U':')
            replaced.append(QLatin1Char('-'));
        else
            replaced.append(QString::fromUcs4(&c, 1));
    }
    QString name = replaced.simplified();
    // simplified() leaves the Unicode spaces that are not white space to Qt; fold every piece.
    name = name.split(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
                      Qt::SkipEmptyParts)
               .join(QLatin1Char(' '));
    // Slashes are dashes by now, so "../../etc" arrives as "..-..-etc" and leaves as "etc".
    // Dropping the dots also keeps the result from being hidden or from meaning the parent folder.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front() == QLatin1Char(' ') ||
                               name.front() == QLatin1Char('-')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' '))) name.chop(1);

    // Either limit can trigger the cut. With the default limits, 100 Japanese characters of 3
    // bytes each pass the 120 characters but fill 300 bytes, so they are cut to 80 characters, 240
    // of the 241 bytes.
    if (characterCount(name) > limit || name.toUtf8().size() > nameByteLimit) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        const qsizetype extensionLength = characterCount(extension);
        // The stem pays for the extension and its dot: with "mp4" and a limit of 120 it may keep
        // 116 characters and 237 bytes. A longer tail after the last dot is treated as ordinary
        // text and may be cut away.
        if (dot >= 0 && extensionLength >= 1 && extensionLength <= 7) {
            const QString stem = leadingCharacters(name.left(dot), limit - extensionLength - 1,
                                                   nameByteLimit - extension.toUtf8().size() - 1);
            name = trimSpacesAndTabs(stem) + QLatin1Char('.') + extension;
        } else {
            name = trimSpacesAndTabs(leadingCharacters(name, limit, nameByteLimit));
        }
    }
    // The fallback is returned as it is, without cleaning or cutting, so callers must pass one
    // that is already a valid name.
    return name.isEmpty() ? fallback : name;
}

std::optional<QString> MediaDownloadFiling::fileExtension(const std::optional<QString>& mimeType) {
    if (!mimeType) return std::nullopt;
    // Parameters are dropped before the exact comparison: "Video/MP4; codecs=avc1" becomes
    // "video/mp4" and gives "mp4". A type outside the table gives nothing, and fileName then
    // leaves the name without an extension.
    const QString type = mimeType->toLower().section(QLatin1Char(';'), 0, 0);
    static const std::pair<const char*, const char*> table[] = {
        {"video/mp4", "mp4"},        {"video/quicktime", "mov"}, {"video/x-m4v", "m4v"},
        {"image/jpeg", "jpg"},       {"image/png", "png"},       {"image/webp", "webp"},
        {"image/gif", "gif"},        {"audio/mpeg", "mp3"},      {"audio/mp4", "m4a"},
        {"audio/x-m4a", "m4a"},      {"audio/wav", "wav"},       {"audio/x-wav", "wav"},
        {"application/zip", "zip"},  {"application/x-zip-compressed", "zip"},
        {"application/pdf", "pdf"},
    };
    for (const auto& [mime, extension] : table)
        if (type == QLatin1String(mime)) return QString::fromLatin1(extension);
    return std::nullopt;
}

QString MediaDownloadFiling::fileName(const QString& suggested, const std::optional<QString>& mimeType,
                                      const MediaDownloadDetails* details) {
    // With an empty fallback, a suggestion that cleans to nothing reaches the generic-name branch
    // below and takes the title instead.
    const QString safe = safeName(suggested, QString());
    StemAndExtension parts = splitAtLastDot(safe);
    const qsizetype extensionLength = parts.extension ? characterCount(*parts.extension) : 0;
    // A dot in running text is not an extension: "Mr. Smith" splits into "Mr" and " Smith", the
    // space rejects it, and the whole name becomes the stem with the extension taken from the MIME
    // type.
    if (!parts.extension || extensionLength < 1 || extensionLength > 6 || parts.extension->contains(QLatin1Char(' ')))
        parts = {safe, fileExtension(mimeType)};

    static const QStringList generic{QStringLiteral("download"), QStringLiteral("file"), QStringLiteral("attachment"),
                                     QStringLiteral("untitled")};
    // Many downloads would share these stems, so the title, or else the pack, names the file.
    // "download.mp4" with the title "Forest Walk" and the variant detail "4K" becomes "Forest Walk
    // (4K).mp4".
    if (parts.stem.isEmpty() || generic.contains(parts.stem.toLower())) {
        const QString fallback = QStringLiteral("Download");
        QString title = fallback;
        if (details && details->title)
            title = *details->title;
        else if (details && details->pack)
            title = *details->pack;
        parts.stem = safeName(title, fallback);
        if (details && details->variant) {
            const QString detail = details->variant->detail();
            if (!detail.isEmpty()) parts.stem += QStringLiteral(" (") + safeName(detail, fallback) + QLatin1Char(')');
        }
    }
    const QString name = parts.extension ? parts.stem + QLatin1Char('.') + parts.extension->toLower() : parts.stem;
    // Joining the parts can exceed the limits again, so the full name is cut once more. An
    // extension of up to 6 characters, as accepted above, is within the 7 that safeName preserves.
    return safeName(name, QStringLiteral("Download"));
}

QString MediaDownloadFiling::stagingPath(const QString& downloadFolder, const QString& suggested) {
    // The UUID folder keeps two downloads with the same suggested name apart. removeEmptyStaging
    // depends on this depth: it expects the staging folder to be the direct parent of the UUID
    // folder.
    return QDir(downloadFolder).filePath(stagingFolderName() + QLatin1Char('/') +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('/') +
                                         safeName(suggested, QStringLiteral("download")));
}

QString mediaSiteFolderName(const MediaSite& site) {
    return MediaDownloadFiling::safeName(site.name, QStringLiteral("Downloads"));
}

QString MediaDownloadFiling::siteFolder(const MediaSite& site, const QString& downloadFolder) {
    return QDir(downloadFolder).filePath(mediaSiteFolderName(site));
}

QString MediaDownloadFiling::destinationFolder(const MediaDownloadDetails& details, const MediaSite& site,
                                               const QString& downloadFolder) {
    const QString folder = siteFolder(site, downloadFolder);
    const auto title = details.folderTitle();
    if (!title) return folder;
    // A title that cleans to nothing, such as "...", falls back to the site's own folder name,
    // giving a folder of that name inside the site folder.
    return QDir(folder).filePath(safeName(*title, mediaSiteFolderName(site)));
}

QString MediaDownloadFiling::sidecarPath(const QString& file) { return file + QStringLiteral(".json"); }

bool MediaDownloadFiling::isTaken(const QString& file) {
    // A leftover sidecar blocks the name as well; otherwise a new file would be paired with, or
    // overwrite, the record of an older one.
    return existsAsAnything(file) || existsAsAnything(sidecarPath(file));
}

QString MediaDownloadFiling::freePath(const QString& file) {
    if (!isTaken(file)) return file;
    const QFileInfo info(file);
    const StemAndExtension parts = splitAtLastDot(info.fileName());
    const QDir folder = info.dir();
    const auto named = [&](const QString& suffix) {
        QString name = parts.stem + QLatin1Char(' ') + suffix;
        if (parts.extension) name += QLatin1Char('.') + *parts.extension;
        return folder.filePath(name);
    };
    // Counting starts at 2 because the plain name stands for the first: "clip.mp4", then "clip
    // 2.mp4". Nothing is reserved here, so another process can still take the name before the
    // move, which then fails with EEXIST.
    for (int n = 2; n <= 9999; ++n) {
        const QString candidate = named(QString::number(n));
        if (!isTaken(candidate)) return candidate;
    }
    return named(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8));
}

QStringList MediaDownloadFiling::webSource(const std::vector<std::optional<QUrl>>& urls) {
    QStringList out;
    for (const auto& url : urls) {
        if (auto web = MediaDownloadSidecar::webURL(url)) {
            const QString text = web->toString(QUrl::FullyEncoded);
            // Repeats are compared after cleaning, so two addresses that differ only in their
            // query count as one. The order of the input is kept, because setWhereFroms tells page
            // and download address apart by position.
            if (!out.contains(text)) out.append(text);
        }
    }
    return out;
}

void MediaDownloadFiling::removeEmptyStaging(const QString& folder) {
    const QFileInfo info(folder);
    // Guards callers whose file did not come from staging: their folder is left alone even when it
    // is empty. The inner folder has to go first, since the staging folder is not empty while it
    // exists.
    if (info.dir().dirName() != stagingFolderName()) return;
    // rmdir removes only empty folders, and never follows a link.
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    ::rmdir(path.constData());
    ::rmdir(QFile::encodeName(info.dir().absolutePath()).constData());
}

void MediaDownloadFiling::moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    // The kernel tests the name and renames in one step, so no other process can slip in between.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return;
    // Only errors that mean the flag is unsupported go on to the other ways. EEXIST throws here,
    // and so does EXDEV: nothing is copied between file systems.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw std::system_error(errno, std::generic_category(), "couldn't move the download");
    // A share that cannot rename without replacing: a hard link fails on a taken name too.
    struct stat st;
    if (::lstat(source.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        // The new name is made before the old one is removed, so the file has a name at every
        // moment and a failed link leaves it where it was.
        if (::link(source.constData(), target.constData()) != 0)
            throw std::system_error(errno, std::generic_category(), "couldn't move the download");
        ::unlink(source.constData());
        return;
    }
    // Folders cannot be hard linked. The test is needed because a plain rename silently replaces
    // an empty folder at the target.
    if (existsAsAnything(to)) throw std::system_error(EEXIST, std::generic_category(), "couldn't move the download");
    if (::rename(source.constData(), target.constData()) != 0)
        throw std::system_error(errno, std::generic_category(), "couldn't move the download");
}

void MediaDownloadFiling::cleanStaging(const QString& downloadFolder, double maxAgeSeconds) {
    const QDir staging(QDir(downloadFolder).filePath(stagingFolderName()));
    if (!staging.exists()) return;
    const double cutoff = double(QDateTime::currentSecsSinceEpoch()) - maxAgeSeconds;
    // Hidden and System bring in dot files, sockets and broken links, which would otherwise stay
    // behind and keep the final rmdir from succeeding.
    for (const QString& name :
         staging.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString entry = staging.filePath(name);
        const QByteArray path = QFile::encodeName(entry);
        struct stat st;
        const bool known = ::lstat(path.constData(), &st) == 0;
        // The entry's own modification time counts, and one exactly at the cutoff stays. With a
        // maximum age of 3600, an entry changed 3599 seconds ago is kept and one changed 3601
        // seconds ago goes.
        if (known && double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9 >= cutoff) continue;
        // A link is removed itself, never what it points at.
        if (known && S_ISDIR(st.st_mode))
            FolderTree::remove(entry);
        else
            ::unlink(path.constData());
    }
    ::rmdir(QFile::encodeName(staging.absolutePath()).constData());
}

void setWhereFroms(const QString& file, const QStringList& sources) {
    if (sources.isEmpty()) return;
    const QByteArray path = QFile::encodeName(file);
    const auto set = [&](const char* name, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        if (::lsetxattr(path.constData(), name, bytes.constData(), size_t(bytes.size()), 0) == 0) return;
        // A file system without user attributes keeps no record; that is allowed.
        if (errno == ENOTSUP) return;
        throw std::runtime_error("couldn't record where the file came from");
    };
    // The first is the page the file was found on, the last the address it came from.
    set("user.xdg.origin.url", sources.last());
    // With a single source only the origin is written. That is also the outcome when page and
    // download address were the same after cleaning.
    if (sources.size() > 1) set("user.xdg.referrer.url", sources.first());
}

}  // namespace lumora
