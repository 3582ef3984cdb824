/*
 * Turns the JSON sidecars lying beside downloaded media files into holdings and answers which of
 * them belong to a key such as "asset:…" or "slug:…". Sidecars come from a folder walk or from one
 * finished download, and both routes go through fromSidecar, which gives nothing for a file it
 * can't use. The resulting list goes into add, which keeps one holding per media file and rebuilds
 * the index. That index stores positions in the list, so a change to the list has to be followed
 * by a rebuild. Lookups normalize the key first, and summaries condense the matches into counts,
 * variants, title and date.
 */
#include "media/sites/MediaLibraryHoldings.h"

#include <algorithm>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MotionWorship.h"
#include "model/json/Json.h"

namespace lumora {

namespace {

// The limit is inclusive: a sidecar of exactly this many bytes is still read.
constexpr qint64 maxSidecarBytes = 262144;

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// lstat looks at the entry itself, so a link to a regular file gives false, as does a path that
// can't be examined.
bool isRegularFile(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A sidecar's bytes, when it is a regular file of at most the limit; never through a link.
std::optional<QByteArray> sidecarBytes(const QString& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link; links among the
    // folders above it are still followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<QByteArray> out;
    // Type and size are taken from the open descriptor, not the path, so they describe the very
    // file that is read next even if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxSidecarBytes) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        // read may deliver less than was asked for, so it is repeated until the buffer is full.
        // End of file or an error ends the loop early.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n <= 0) break;
            got += n;
        }
        // A file that shrank after fstat leaves a gap in the uninitialized buffer, so a short read
        // counts as no result. Bytes appended after fstat are not read.
        if (got == bytes.size()) out = bytes;
    }
    ::close(fd);
    return out;
}

// Gives the lower-cased slug of a source address, or none when the address yields no id or no
// slug. A slug that is just a number is refused if it fits 64 bits: "12345" gives none, while a
// run of 30 digits is kept as text.
std::optional<QString> slugOf(const std::optional<QUrl>& source) {
    const auto reference = MotionWorship::postID(source);
    if (!reference || !reference->id || !reference->slug || reference->slug->isEmpty()) return std::nullopt;
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (number.match(*reference->slug).hasMatch()) {
        bool fits = false;
        reference->slug->toLongLong(&fits);
        if (fits) return std::nullopt;
    }
    return reference->slug->toLower();
}

// Reads one folder and calls itself for its subfolders. The first call has level 1, so depth 1
// reads just the starting folder and depth 2 adds its direct subfolders. A folder that can't be
// opened is skipped without ending the scan.
void walk(const QString& folder, int level, int depth, std::set<QString>& seen, std::vector<MediaLibraryHolding>& out) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;
    std::vector<std::pair<QString, bool>> entries;  // name, is a folder
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        const QString name = QFile::decodeName(e->d_name);
        unsigned char type = e->d_type;
        // Some file systems don't report the entry type, so it is looked up without following
        // links. Whatever is neither folder nor regular file becomes DT_LNK, which neither branch
        // below accepts.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
            entries.emplace_back(name, true);
        else if (type == DT_REG)
            entries.emplace_back(name, false);
    }
    ::closedir(dir);
    // The entries were collected and the folder closed before descending, so the recursion holds
    // no more than one folder open at a time.
    for (const auto& [name, isFolder] : entries) {
        const QString path = folder + QLatin1Char('/') + name;
        if (isFolder) {
            if (level < depth) walk(path, level + 1, depth, seen, out);
            continue;
        }
        if (!name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) continue;
        const QString standard = QDir::cleanPath(path);
        // The path is recorded before the sidecar is read, so overlapping starting folders neither
        // add a holding twice nor retry an unusable sidecar.
        if (!seen.insert(standard).second) continue;
        if (auto holding = MediaLibraryHolding::fromSidecar(standard)) out.push_back(std::move(*holding));
    }
}

}  // namespace

// Checks run from cheap to costly: name, bytes, JSON shape, then the media file on disk. The
// optional details that follow can't make the result fail; an unusable one is left out.
std::optional<MediaLibraryHolding> MediaLibraryHolding::fromSidecar(const QString& sidecar) {
    if (!sidecar.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) return std::nullopt;
    const auto bytes = sidecarBytes(sidecar);
    if (!bytes) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue provider = o.value(QLatin1String("provider"));
    // "readBy" just has to be present as text; its value isn't kept.
    if (!provider.isString() || !o.value(QLatin1String("readBy")).isString()) return std::nullopt;
    const QJsonValue fileName = o.value(QLatin1String("file"));
    if (!fileName.isString()) return std::nullopt;

    MediaLibraryHolding h;
    h.provider = trimmedSpacesAndTabs(provider.toString());
    if (h.provider.isEmpty()) return std::nullopt;
    const qsizetype slash = sidecar.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : sidecar.left(slash);
    // Dropping the five characters of ".json" leaves the media name: "clip.mp4.json" gives
    // "clip.mp4".
    const QString ownName = sidecar.mid(slash + 1).chopped(5);
    // The sidecar's own name is tried before the recorded "file", so a pair renamed together is
    // still found. The recorded name serves when the first leads to no regular file.
    for (const QString& candidate : {ownName, fileName.toString()}) {
        // A name that is no plain file name of this folder is never followed.
        if (candidate.isEmpty() || candidate.contains(QLatin1Char('/')) || candidate == QLatin1String(".") ||
            candidate == QLatin1String(".."))
            continue;
        const QString path = folder + QLatin1Char('/') + candidate;
        if (isRegularFile(path)) {
            h.file = path;
            break;
        }
    }
    if (h.file.isEmpty()) return std::nullopt;

    const QJsonObject ids = o.value(QLatin1String("ids")).toObject();
    // Ids become text so that they can form keys. Text is lower-cased to agree with normalizedKey,
    // true becomes "1", and 42 becomes "42"; 17 digits keep a double's exact value. Null, empty
    // text, lists and objects are skipped.
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        if (it.value().isString() && !it.value().toString().isEmpty())
            h.ids[it.key()] = it.value().toString().toLower();
        else if (it.value().isBool())
            h.ids[it.key()] = it.value().toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else if (it.value().isDouble())
            h.ids[it.key()] = QString::number(it.value().toDouble(), 'g', 17);
    }
    const QJsonValue variant = o.value(QLatin1String("variant"));
    if (variant.isObject()) {
        const QJsonObject v = variant.toObject();
        QStringList parts;
        // Resolution "4K" and codec "H.265" give "4K, H.265"; with one of them blank the other
        // stands alone. The variant's "name" is used when both are blank.
        for (const char* key : {"resolution", "codec"}) {
            const QString part = trimmedSpacesAndTabs(v.value(QLatin1String(key)).toString());
            if (!part.isEmpty()) parts.append(part);
        }
        if (!parts.isEmpty())
            h.variant = parts.join(QStringLiteral(", "));
        else if (const QString name = v.value(QLatin1String("name")).toString(); !name.isEmpty())
            h.variant = name;
    }
    h.downloadedAt = MediaDownloadSidecar::dateFromText(o.value(QLatin1String("downloadedAt")).toString());
    if (const QString title = o.value(QLatin1String("title")).toString(); !title.isEmpty()) h.title = title;
    if (const QJsonValue source = o.value(QLatin1String("source")); source.isString()) {
        // A source that doesn't parse strictly is dropped, which costs the holding its slug key
        // but not its place in the list.
        const QUrl url(source.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty()) h.source = url;
    }
    h.sidecar = sidecar;
    return h;
}

// Four id names are turned into keys; an id under another name stays in ids but can't be looked
// up. The id names must match in letter case, and the values are already lower-cased.
QStringList MediaLibraryHolding::keys() const {
    QStringList out;
    for (const char* name : {"asset", "file", "pack", "post"})
        if (auto it = ids.find(QLatin1String(name)); it != ids.end()) out.append(QLatin1String(name) + QLatin1Char(':') + it->second);
    if (auto slug = slugOf(source)) out.append(QStringLiteral("slug:") + *slug);
    return out;
}

QJsonValue toJson(const MediaHoldingSummary& s) {
    QJsonObject o{{QStringLiteral("count"), s.count},
                  {QStringLiteral("variants"), QJsonArray::fromStringList(s.variants)},
                  {QStringLiteral("items"), s.items}};
    if (s.title) o.insert(QStringLiteral("title"), *s.title);
    if (s.latest) o.insert(QStringLiteral("latest"), MediaDownloadSidecar::dateText(*s.latest));
    return o;
}

MediaHoldingSummary mediaHoldingSummaryFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaHoldingSummary s;
    // The upper bound is 2^53, up to which a double represents each whole number exactly.
    const auto whole = [](const QJsonValue& n) { return json::wholeNumber(json::toDouble(n), 0, qint64(1) << 53); };
    s.count = json::required(o, "count", whole);
    for (const QString& variant : json::required(o, "variants", [](const QJsonValue& list) { return json::list(list, json::toString); }))
        s.variants.append(variant);
    s.items = json::required(o, "items", whole);
    s.title = json::optional(o, "title", json::toString);
    s.latest = json::optional(o, "latest", [](const QJsonValue& d) {
        if (auto date = MediaDownloadSidecar::dateFromText(json::toString(d))) return *date;
        json::fail(QStringLiteral("should be a date"));
    });
    return s;
}

// Walks each existing root/name folder once. canonicalFilePath resolves links and gives an empty
// string for a missing path, so two names leading to the same folder count as one. The set of seen
// sidecars is shared by all walks, which covers a starting folder lying inside another.
std::vector<MediaLibraryHolding> MediaLibraryHoldings::scanFolder(const QStringList& roots, const QStringList& names, int depth) {
    std::vector<MediaLibraryHolding> out;
    std::set<QString> seenRoots, seenSidecars;
    for (const QString& root : roots) {
        for (const QString& name : names) {
            if (name.isEmpty()) continue;
            const QString resolved = QFileInfo(QDir(root).filePath(name)).canonicalFilePath();
            if (resolved.isEmpty() || !QFileInfo(resolved).isDir() || !seenRoots.insert(resolved).second) continue;
            walk(resolved, 1, depth, seenSidecars, out);
        }
    }
    return out;
}

// The single sidecar comes first, then the list. One named in both yields two equal holdings here,
// which add later reduces to one.
std::vector<MediaLibraryHolding> MediaLibraryHoldings::holdings(const MediaDownloadFiling::Filed& filed) {
    std::vector<MediaLibraryHolding> out;
    QStringList sidecars;
    if (filed.sidecar) sidecars.append(*filed.sidecar);
    sidecars += filed.sidecars;
    for (const QString& sidecar : sidecars)
        if (auto h = MediaLibraryHolding::fromSidecar(sidecar)) out.push_back(std::move(*h));
    return out;
}

// Files are compared by cleaned path. Within one batch the first holding of a file wins; against
// the existing list the new one wins. With a, b held, adding a again gives b, a.
void MediaLibraryHoldings::add(const std::vector<MediaLibraryHolding>& holdings) {
    if (holdings.empty()) return;
    std::set<QString> newFiles;
    std::vector<MediaLibraryHolding> fresh;
    for (const MediaLibraryHolding& h : holdings)
        if (newFiles.insert(QDir::cleanPath(h.file)).second) fresh.push_back(h);
    std::vector<MediaLibraryHolding> kept;
    // The survivors are moved out, so the old list is unusable until it is replaced below.
    for (MediaLibraryHolding& h : all)
        if (!newFiles.count(QDir::cleanPath(h.file))) kept.push_back(std::move(h));
    kept.insert(kept.end(), fresh.begin(), fresh.end());
    all = std::move(kept);
    rebuild();
}

// Erasing shifts the positions of later holdings, so the index is rebuilt whenever something was
// removed. The order of the rest is kept.
void MediaLibraryHoldings::removeAll(const std::function<bool(const MediaLibraryHolding&)>& predicate) {
    const auto before = all.size();
    all.erase(std::remove_if(all.begin(), all.end(), predicate), all.end());
    if (all.size() != before) rebuild();
}

// Positions are added in rising order, so a lookup returns holdings in list order.
void MediaLibraryHoldings::rebuild() {
    byKey.clear();
    for (size_t i = 0; i < all.size(); ++i)
        for (const QString& key : all[i].keys()) byKey[key].push_back(i);
}

// Trims and lower-cases a key: " Asset:AB12 " becomes "asset:ab12". Just the first colon divides
// name from value, so the value may contain more.
QString MediaLibraryHoldings::normalizedKey(const QString& key) {
    const QString trimmed = key.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0) return trimmed.toLower();
    return trimmed.left(colon).toLower() + QLatin1Char(':') + trimmed.mid(colon + 1).toLower();
}

std::vector<MediaLibraryHolding> MediaLibraryHoldings::holdings(const QString& key) const {
    std::vector<MediaLibraryHolding> out;
    const auto it = byKey.find(normalizedKey(key));
    if (it == byKey.end()) return out;
    for (size_t i : it->second) out.push_back(all[i]);
    return out;
}

// For an "asset:" key the same id is also looked up as a pack, and items counts the distinct other
// assets held from it. For "asset:p1", pack p1 holdings with assets a1, a2, a2 and p1 give 2;
// holdings without an asset id don't count.
std::optional<MediaHoldingSummary> MediaLibraryHoldings::summary(const QString& key) const {
    const QString k = normalizedKey(key);
    std::vector<MediaLibraryHolding> direct = holdings(k);
    qint64 items = 0;
    if (k.startsWith(QLatin1String("asset:"))) {
        const QString id = k.mid(6);
        std::set<QString> others;
        for (const MediaLibraryHolding& h : holdings(QStringLiteral("pack:") + id))
            if (auto it = h.ids.find(QStringLiteral("asset")); it != h.ids.end() && it->second != id) others.insert(it->second);
        items = qint64(others.size());
    }
    // A pack held just through its items still gets a summary, with count 0 and no title or date.
    if (items == 0 && direct.empty()) return std::nullopt;
    // Newest first. Undated holdings get a date far in the past and so sort last, and the stable
    // sort keeps list order among equal dates.
    std::stable_sort(direct.begin(), direct.end(), [](const MediaLibraryHolding& a, const MediaLibraryHolding& b) {
        return a.downloadedAt.value_or(Date{-1e300}) > b.downloadedAt.value_or(Date{-1e300});
    });
    MediaHoldingSummary s;
    s.count = qint64(direct.size());
    s.items = items;
    QStringList lower;
    for (const MediaLibraryHolding& h : direct) {
        // Since the newest comes first, its spelling survives: "4K" followed by an older "4k"
        // leaves "4K".
        if (!h.variant || lower.contains(h.variant->toLower())) continue;
        lower.append(h.variant->toLower());
        s.variants.append(*h.variant);
    }
    // The title is the newest holding's own, so it can be absent although an older one has a
    // title.
    if (!direct.empty()) {
        s.title = direct.front().title;
        s.latest = direct.front().downloadedAt;
    }
    return s;
}

}  // namespace lumora
