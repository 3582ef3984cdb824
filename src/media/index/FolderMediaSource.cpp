/*
 * Finds the media files under a source's root folders, or only around the places reported as
 * changed, and returns them sorted by path along with the folders that could not be read. scan
 * turns roots or changes into tasks, leaves out those whose root is away, and runs the rest
 * through one FolderWalker. The walker remembers folders by real path and files by listed path
 * across all tasks, so overlapping tasks and looping links do not list anything twice. Links leave
 * the plain walk through follow, which sends folder targets back into it. A table of mounts, read
 * once per walker, tells network volumes from local ones.
 */
#include "media/index/FolderMediaSource.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QLoggingCategory>
#include <QStringDecoder>

#include "model/media/MountFacts.h"

Q_DECLARE_LOGGING_CATEGORY(lcMediaIndex)

namespace lumora {

namespace {

// realpath needs every part of the path to exist, so a missing file or a dangling link gives no
// value.
std::optional<QString> realPathOf(const QString& path) {
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer)) return std::nullopt;
    return QFile::decodeName(buffer);
}

// "/a/b" gives "/a", while "/a" and "/" both give "/", so climbing never yields an empty path.
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0) return QStringLiteral("/");
    return path.left(slash);
}

QString lastComponent(const QString& path) { return path.section(u'/', -1); }

// The length test keeps "/" itself from becoming empty.
QString withoutTrailingSlash(QString path) {
    if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

bool existsAsFolder(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// File systems of the kernel's own, never walked (a link to "/" must not walk /proc or /sys).
bool isPseudoFileSystem(const QString& type) {
    static const QSet<QString> pseudo{"proc",     "sysfs",     "devtmpfs", "cgroup",    "cgroup2",   "debugfs",
                                      "tracefs",  "securityfs", "pstore",  "bpf",       "configfs",  "devpts",
                                      "mqueue",   "selinuxfs", "efivarfs", "binfmt_misc", "hugetlbfs", "autofs",
                                      "fusectl",  "nsfs",      "rpc_pipefs", "sockfs",  "pipefs"};
    return pseudo.contains(type);
}

// The counterpart of isPseudoFileSystem by number, for when the mount table has no answer. Some
// types, devtmpfs among them, are only in the list of names, so isPseudo asks both. The unsigned
// cast keeps values such as 0xf97cff8c comparable where long has 32 bits.
bool isPseudoMagic(long magic) {
    switch (static_cast<unsigned long>(magic)) {
    case 0x9fa0:       // proc
    case 0x62656572:   // sysfs
    case 0x27e0eb:     // cgroup
    case 0x63677270:   // cgroup2
    case 0x64626720:   // debugfs
    case 0x74726163:   // tracefs
    case 0x73636673:   // securityfs
    case 0x6165676c:   // pstore
    case 0xcafe4a11:   // bpf
    case 0x62656570:   // configfs
    case 0x1cd1:       // devpts
    case 0x19800202:   // mqueue
    case 0xf97cff8c:   // selinuxfs
    case 0xde5e81e4:   // efivarfs
    case 0x42494e4d:   // binfmt_misc
    case 0x6e736673:   // nsfs
        return true;
    default:
        return false;
    }
}

struct Values {
    bool isDirectory = false;
    bool isRegular = false;
    bool isLink = false;
    qint64 size = 0;
    double modified = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

// Without followLinks a link is described as itself, which is how the walk notices it; with it,
// isLink stays false and the values are the target's.
std::optional<Values> valuesOf(const QString& path, bool followLinks) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if ((followLinks ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) return std::nullopt;
    Values v;
    v.isDirectory = S_ISDIR(st.st_mode);
    v.isRegular = S_ISREG(st.st_mode);
    v.isLink = S_ISLNK(st.st_mode);
    v.size = qint64(st.st_size);
    v.modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
    v.device = quint64(st.st_dev);
    v.inode = quint64(st.st_ino);
    return v;
}

struct Listing {
    // Tells a folder that could not be opened from an empty one.
    bool ok = false;
    QStringList names;  // listing order, hidden ones left out unless asked
};

Listing listFolder(const QString& folder, bool withHidden) {
    Listing out;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return out;
    out.ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
        if (!withHidden && raw[0] == '.') continue;
        // Made anew for each name, so an error in one name does not carry over to the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(QByteArrayView(raw));
        if (utf8.hasError()) {
            // Mangled into another name, it would point at another file, or at none.
            qCWarning(lcMediaIndex) << "skipped a name that is not UTF-8 in" << folder;
            continue;
        }
        out.names << name;
    }
    ::closedir(dir);
    return out;
}

// Keyed by the lowered name with the spelling on disk as the value, so a lookup need not know the
// case used.
std::shared_ptr<const MediaSiblings> siblingsOf(const QStringList& names) {
    auto siblings = std::make_shared<MediaSiblings>();
    for (const QString& n : names) siblings->emplace(n.toLower(), n);
    return siblings;
}

// Serves one scan: walk may be called many times, and files, unreadable and the sets of places
// already met build up over the calls. It holds the source and the cancel function by reference,
// so both must outlive it.
class FolderWalker {
public:
    FolderWalker(const FolderMediaSource& source, QStringList rootRealPaths, const std::function<bool()>& isCancelled)
        : source(source), rootRealPaths(std::move(rootRealPaths)), isCancelled(isCancelled), mounts(mountTypes()) {}

    // Depth-first in listing order, with a stack of its own: a tree hundreds of folders deep needs
    // no deep call stack.
    void walk(const QString& start, const QStringList& startFolders, int startDepth, bool startLocal) {
        struct Frame {
            QString folder;
            QStringList folders;
            int depth;
            bool local;
            QStringList entries;
            std::shared_ptr<const MediaSiblings> siblings;
            qsizetype next = 0;
        };
        std::vector<Frame> stack;
        const auto enter = [&](const QString& folder, const QStringList& folders, int depth, bool local) {
            if (isCancelled()) return;
            const auto real = realPathOf(folder);
            // Going by the real path is what ends a loop of links: a folder reached again under
            // another name resolves to the same path and is not entered. The path is recorded
            // before the listing, so an unreadable folder is reported once.
            if (!real || visited.count(*real)) return;
            visited.insert(*real);
            if (isPseudo(*real)) return;
            Listing listing = listFolder(folder, false);
            if (!listing.ok) {
                unreadable << standardMediaPath(folder);
                return;
            }
            Frame frame{folder, folders, depth, local, listing.names, siblingsOf(listing.names), 0};
            // The order decides more than looks: a folder that two links lead to is taken at the
            // first one met, and sorting keeps that choice independent of the order the file
            // system lists names in.
            std::sort(frame.entries.begin(), frame.entries.end());
            stack.push_back(std::move(frame));
        };
        enter(start, startFolders, startDepth, startLocal);
        while (!stack.empty()) {
            // Between entries too: one folder can hold tens of thousands of them.
            if (isCancelled()) return;
            Frame& frame = stack.back();
            if (frame.next >= frame.entries.size()) {
                stack.pop_back();
                continue;
            }
            // next moves on before anything is entered, so when the subfolder's frame is popped
            // this folder resumes at the following name.
            const QString name = frame.entries[frame.next++];
            if (name.startsWith(u'.') || name.startsWith(u'~') || name.endsWith(u'~')) continue;
            if (MediaSourceFile::isPartialSuffix(mediaFileExtension(name).toLower())) continue;
            // The root folder is handled apart, or its entries would begin with two slashes.
            const QString entry = frame.folder == QLatin1String("/") ? u'/' + name : frame.folder + u'/' + name;
            // lstat, so links show up as links. A file that went away after the listing is passed
            // over without a report.
            const auto values = valuesOf(entry, false);
            if (!values) continue;
            if (values->isLink) {
                // Copies: `frame` may move when `enter` pushes.
                const QStringList folders = frame.folders;
                const int depth = frame.depth;
                const bool local = frame.local;
                follow(entry, folders, depth, local, enter);
                continue;
            }
            if (values->isDirectory) {
                if (MediaSourceFile::isSkippedFolder(name.toLower())) continue;
                // The trail grows by the folder's name while depth stays as it is: depth counts
                // links followed, not folder levels.
                const QStringList folders = frame.folders + QStringList{name};
                const int depth = frame.depth;
                const bool local = frame.local;
                enter(entry, folders, depth, local);
                continue;
            }
            if (!values->isRegular) continue;
            const auto kind = mediaKindOfFile(name);
            if (!kind) continue;
            const QString path = standardMediaPath(entry);
            if (seenPaths.count(path)) continue;
            seenPaths.insert(path);
            MediaTextContext context{entry, frame.siblings, frame.folders, mediaFileTags(entry), frame.local};
            // The empty second value is the place of a link's target; follow fills it with the
            // real path.
            files.push_back({path, std::nullopt, *kind, values->size, values->modified,
                             mediaFileID(values->device, values->inode), frame.folders, ask(context)});
        }
    }

    template <class Enter>
    void follow(const QString& link, const QStringList& folders, int depth, bool local, Enter& enter) {
        // With a limit of 1, a link met at depth 0 is followed and its folder is walked at depth
        // 1, where further links, to files as well as folders, are ignored.
        if (!source.followsAliases() || depth >= source.maxAliasDepth()) return;
        const auto real = realPathOf(link);
        if (!real) return;
        const auto target = valuesOf(*real, true);
        if (!target) return;
        if (target->isDirectory) {
            // A folder inside a root belongs to that root's own walk. Entering it from here would
            // mark it visited, and its files would carry the link's folder trail instead of their
            // own.
            for (const QString& root : rootRealPaths)
                if (mediaPathLiesIn(*real, root)) return;
            // Files below keep their real paths, but the trail bears the link's name: with
            // /show/refs pointing to /mnt/plates, a file is listed as /mnt/plates/a.mov with the
            // trail refs. Locality is asked again because the link may lead to another volume.
            enter(*real, folders + QStringList{lastComponent(link)}, depth + 1, isLocal(*real, local));
            return;
        }
        if (!target->isRegular) return;
        // The target's name decides the kind, so a link without an extension still counts when it
        // points to a media file. The listed path is the link's.
        const auto kind = mediaKindOfFile(*real);
        if (!kind) return;
        const QString path = standardMediaPath(link);
        if (seenPaths.count(path)) return;
        seenPaths.insert(path);
        MediaTextContext context{*real, targetSiblings(parentOf(*real)), folders, mediaFileTags(*real), local};
        files.push_back({path, standardMediaPath(*real), *kind, target->size, target->modified,
                         mediaFileID(target->device, target->inode), folders, ask(context)});
    }

    // The names beside a link's target, listed once per folder however many links point into it.
    std::shared_ptr<const MediaSiblings> targetSiblings(const QString& folder) {
        const auto known = targetFolders.find(folder);
        if (known != targetFolders.end()) return known->second;
        const Listing names = listFolder(folder, true);
        // A folder that cannot be listed is remembered as null, so it is not tried again and the
        // context gets no siblings.
        auto siblings = names.ok ? siblingsOf(names.names) : nullptr;
        targetFolders.emplace(folder, siblings);
        return siblings;
    }

    std::vector<MediaProviderText> ask(const MediaTextContext& context) const {
        std::vector<MediaProviderText> out;
        for (const auto& provider : source.textProviders()) {
            auto t = provider->texts(context);
            if (!t) continue;
            // A provider may leave its name empty; its id then marks the text. Results keep the
            // order of the providers.
            if (t->provider.isEmpty()) t->provider = provider->id();
            out.push_back(std::move(*t));
        }
        return out;
    }

    // Whether the folder's volume is local; `fallback` when nothing says.
    bool isLocal(const QString& path, bool fallback) const {
        const auto type = typeOf(path);
        if (!type) return fallback;
        return !isNetworkFileSystem(*type);
    }

    // Looks the volume up by device number. No answer means the path cannot be read or its device
    // is not in the table; isLocal then uses its fallback and isPseudo says no.
    std::optional<QString> typeOf(const QString& path) const {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
        const auto found = mounts.find(quint64(st.st_dev));
        if (found == mounts.end()) return std::nullopt;
        return *found;
    }

    bool isPseudo(const QString& realPath) const {
        struct statfs fs {};
        if (::statfs(QFile::encodeName(realPath).constData(), &fs) == 0 && isPseudoMagic(long(fs.f_type))) return true;
        const auto type = typeOf(realPath);
        return type && isPseudoFileSystem(*type);
    }

    const FolderMediaSource& source;
    QStringList rootRealPaths;
    const std::function<bool()>& isCancelled;
    QHash<quint64, QString> mounts;
    std::set<QString> visited;
    std::vector<MediaSourceFile> files;
    // Paths as listed, not real ones: two links to one file are two entries here and both are
    // reported.
    std::set<QString> seenPaths;
    QStringList unreadable;
    std::map<QString, std::shared_ptr<const MediaSiblings>> targetFolders;
};

}  // namespace

// "~/clips" becomes a path in the home folder, while "~x/clips" is taken as a relative name. Dots
// and doubled slashes are tidied as text only; links are not resolved, so a root that is a link
// keeps its own name.
QString standardMediaPath(const QString& path) {
    QString p = path;
    if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/"))) p = QDir::homePath() + p.mid(1);
    if (!p.startsWith(u'/')) p = QDir::current().absoluteFilePath(p);
    return QDir::cleanPath(p);
}

// A plain XOR would give device 1 with inode 2 and device 2 with inode 1 the same ID, 3; mixing
// the device first makes such meetings unlikely. Within one device the mixed value is constant, so
// different inodes always get different IDs.
quint64 mediaFileID(quint64 device, quint64 inode) {
    // SplitMix64's finaliser spreads the device over all 64 bits before the inode is mixed in.
    quint64 z = device + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z ^ inode;
}

FolderMediaSource::Providers FolderMediaSource::defaultProviders() {
    return {std::make_shared<GenericSidecarReader>(), std::make_shared<FinderMetadataReader>(false)};
}

FolderMediaSource::FolderMediaSource(QString id, std::optional<QString> name, QStringList roots, Providers textProviders,
                                     bool followsAliases, int maxAliasDepth, QStringList mountPoints)
    : sourceID(std::move(id)),
      rootFolders(std::move(roots)),
      providers(std::move(textProviders)),
      follows(followsAliases),
      maxDepth(maxAliasDepth) {
    // Brought to the same form as the roots in scan, because isAway compares the two as text.
    for (const QString& m : mountPoints) mountRoots << standardMediaPath(m);
    if (name) sourceName = *name;
    else if (!rootFolders.isEmpty()) sourceName = lastComponent(withoutTrailingSlash(rootFolders.first()));
    else sourceName = sourceID;
}

// Changes can be reported by real path while the root is a link. With root /show pointing to
// /mnt/a/show, /mnt/a/show/x.mov becomes /show/x.mov, so it matches the paths a full scan lists. A
// path already inside or above a root is returned unchanged, as is one that fits no root.
QString FolderMediaSource::translateToRoot(const QString& path, const QStringList& rootPaths) {
    const QString m = withoutTrailingSlash(path);
    for (const QString& root : rootPaths) {
        const QString r = withoutTrailingSlash(root);
        if (mediaPathLiesIn(m, r) || mediaPathLiesIn(r, m)) return path;
    }
    for (const QString& root : rootPaths) {
        const auto real = realPathOf(root);
        if (!real || *real == root) continue;
        if (mediaPathLiesIn(m, *real)) return root + m.mid(real->size());
    }
    return path;
}

// No value means unknown: the path cannot be read or its device is not in the mount table. The
// table is read afresh on each call.
std::optional<bool> mediaVolumeIsLocal(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    const auto types = mountTypes();
    const auto found = types.find(quint64(st.st_dev));
    if (found == types.end()) return std::nullopt;
    return !isNetworkFileSystem(*found);
}

std::optional<bool> mediaFolderIsMountPoint(const QString& path) {
    const auto real = realPathOf(path);
    if (!real) return std::nullopt;
    // The parent of "/" is "/" again, so comparing devices would wrongly answer no.
    if (*real == QLatin1String("/")) return true;
    struct stat self {}, parent {};
    if (::stat(QFile::encodeName(*real).constData(), &self) != 0 || !S_ISDIR(self.st_mode)) return std::nullopt;
    if (::stat(QFile::encodeName(parentOf(*real)).constData(), &parent) != 0) return std::nullopt;
    // A folder on another device than its parent is where a volume is mounted. The real path is
    // used because a link's own parent says nothing about the target's.
    return self.st_dev != parent.st_dev;
}

// Without paths every root is walked and scope stays unset. With paths, scope lists the places the
// result speaks for; an empty list walks nothing and leaves an empty scope.
MediaSourceScan FolderMediaSource::scan(const std::optional<QStringList>& paths, const std::function<bool()>& isCancelled) const {
    QStringList rootPaths;
    for (const QString& root : rootFolders) rootPaths << standardMediaPath(root);
    struct Task {
        QString start;
        QString root;
    };
    std::vector<Task> tasks;
    MediaSourceScan result;
    // Decided before anything is walked: what an away root held is kept, whatever the changes say.
    std::map<QString, bool> awayRoots;
    const auto isAway = [&](const QString& root) {
        // The answer is kept per root, which also puts an away root into unreachable only once.
        const auto known = awayRoots.find(root);
        if (known != awayRoots.end()) return known->second;
        // Listing a folder takes read permission and looking at its entries takes search
        // permission, so a root lacking either counts as away.
        bool away = !existsAsFolder(root) || ::access(QFile::encodeName(root).constData(), R_OK | X_OK) != 0;
        // An unmounted share often leaves its empty folder behind, which would look like a root
        // with no files. Only a definite no makes the root away; an unknown answer does not.
        if (!away && mountRoots.contains(root)) away = mediaFolderIsMountPoint(root) == false;
        awayRoots.emplace(root, away);
        if (away) result.unreachable << root;
        return away;
    };
    if (!paths) {
        for (const QString& r : rootPaths) tasks.push_back({r, r});
    } else {
        result.scope = QStringList{};
        for (const QString& changed : *paths) {
            const QString m = translateToRoot(standardMediaPath(changed), rootPaths);
            // A change above a root touches all of it: "/vol" with roots /vol/a and /vol/b queues
            // both in full.
            for (const QString& r : rootPaths)
                if (mediaPathLiesIn(r, m) && r != m) {
                    result.scope->append(r);
                    tasks.push_back({r, r});
                }
            const auto root = std::find_if(rootPaths.begin(), rootPaths.end(), [&](const QString& r) { return mediaPathLiesIn(m, r); });
            if (root == rootPaths.end() || isAway(*root)) continue;
            // A place that is gone enters scope without a task, so the result covers it and shows
            // no files there.
            if (!pathExists(m)) {
                result.scope->append(m);
                continue;
            }
            // A changed file has its whole folder walked. The root is known to be a folder by now,
            // so a file lies below it and its parent cannot be outside the root.
            const QString start = existsAsFolder(m) ? m : parentOf(m);
            result.scope->append(start);
            tasks.push_back({start, *root});
        }
    }

    QStringList rootRealPaths;
    for (const QString& r : rootPaths)
        if (const auto real = realPathOf(r)) rootRealPaths << *real;
    FolderWalker walker(*this, rootRealPaths, isCancelled);
    for (const Task& task : tasks) {
        if (isAway(task.root)) continue;
        // A root whose volume type is unknown counts as local.
        const bool local = walker.isLocal(task.root, true);
        QStringList folders;
        // Rebuilds the trail a full walk would have at this point: root /show and start
        // /show/day1/cam give day1, cam.
        if (task.start != task.root) folders = task.start.mid(task.root.size()).split(u'/', Qt::SkipEmptyParts);
        walker.walk(task.start, folders, 0, local);
    }
    result.unreachable << walker.unreadable;
    result.files = std::move(walker.files);
    // Tasks and followed links add files in walking order, so the order by path is made here. A
    // cancelled scan also comes through here, with what it had found.
    std::sort(result.files.begin(), result.files.end(),
              [](const MediaSourceFile& a, const MediaSourceFile& b) { return a.path < b.path; });
    return result;
}

}  // namespace lumora
