/*
 * Scans real temporary trees and checks which files come back, in what order and under which
 * paths, and which places are reported as unreachable. Tree makes the files and links, source()
 * builds a scanner with common settings, and foundPaths() turns a result into short relative
 * paths. Every scan gets a callback that can cancel it, and an optional list of changed paths that
 * narrows it. Cases that need another user or a private mount run in a forked child, which sends
 * its findings back through a pipe as lines of text for the parent to compare.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <pwd.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/FolderMediaSource.h"

namespace lumora {
namespace {

// A tree of files made for one test, in a folder others may enter (for the test run as nobody).
struct Tree {
    QTemporaryDir dir;
    QString root;
    // Links in the temporary folder's own path are resolved first, so `root` contains none. It
    // sits one level down, which leaves room beside it for folders that are outside the root and
    // are still removed together with `dir`.
    Tree() : root(QFileInfo(dir.path()).canonicalFilePath() + "/root") {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        QDir().mkpath(root);
    }
    // Makes missing parent folders. One byte is enough for the many tests that look only at names
    // and places.
    QString file(const QString& relative, const QByteArray& bytes = "x") const {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        mediatest::writeFile(path, bytes);
        return path;
    }
    QString folder(const QString& relative) const {
        QDir().mkpath(root + "/" + relative);
        return root + "/" + relative;
    }
    // The target is stored as given and need not exist, so a dangling link can be made too. A
    // failed assertion here returns from this helper only, not from the test that called it.
    void link(const QString& target, const QString& relative) const {
        QDir().mkpath(QFileInfo(root + "/" + relative).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + "/" + relative).constData()), 0);
    }
};

const std::function<bool()> never = [] { return false; };

// The empty braces pass no text providers, so these scans are about finding files only. `follows`
// switches links on or off, and `depth` is how many links may lie one behind another.
FolderMediaSource source(const QStringList& roots, bool follows = true, int depth = 4) {
    return FolderMediaSource("folder-1", std::nullopt, roots, {}, follows, depth);
}

QStringList foundPaths(const MediaSourceScan& scan, const QString& under) {
    QStringList out;
    // A path outside `under` stays whole, so a stray file shows up in the comparison with its full
    // path. The scan's order is kept and is therefore tested as well.
    for (const MediaSourceFile& f : scan.files) out << QString(f.path).remove(under + "/");
    return out;
}

TEST(FolderMediaSource, KeepsFinishedMediaAndSkipsTheRest) {
    Tree t;
    // `recycle/l.png` is the counterexample: `#Recycle` is skipped, but an ordinary folder with a
    // similar name is not. The finished names and the skipped ones are mixed on purpose of
    // comparison in one tree.
    for (const char* name : {"a.mov", "B.jpg", "c.mp4.part", "d.mov.crdownload", "._e.mov", "~f.mov", "g.mov~", ".h.mov",
                             "notes.txt", "sub/deeper/i.m4a", "#Recycle/j.mov", "@eaDir/k.png", "recycle/l.png",
                             "clip.mp4.download/m.mov", "System Volume Information/n.mov"})
        t.file(name);
    const MediaSourceScan scan = source({t.root + "/"}).scan(std::nullopt, never);
    // The capital B comes before the small a, so the order follows character codes and not the
    // alphabet regardless of case.
    EXPECT_EQ(foundPaths(scan, t.root), (QStringList{"B.jpg", "a.mov", "recycle/l.png", "sub/deeper/i.m4a"}));
    // No scope means that everything was looked at, as opposed to a list of the places a change
    // led to.
    EXPECT_EQ(scan.scope, std::nullopt);
    EXPECT_TRUE(scan.unreachable.isEmpty());
    const MediaSourceFile& deep = scan.files[3];
    // `folders` holds the names between the root and the file, without the file's own name, so it
    // is empty for a file directly in the root.
    EXPECT_EQ(deep.folders, (QStringList{"sub", "deeper"}));
    // The file holds a single byte, so its kind can come only from its name.
    EXPECT_EQ(deep.kind, IndexedMedia::Kind::audio);
    EXPECT_TRUE(scan.files[0].folders.isEmpty());
    // The first source was given its root with a trailing slash, this one without; the two scans
    // must be equal in every field.
    EXPECT_EQ(source({t.root}).scan(std::nullopt, never), scan);
}

TEST(FolderMediaSource, FollowsLinksToFilesAndOutsideFoldersOnce) {
    Tree t;
    const QString outside = t.dir.path() + "/outside";
    QDir().mkpath(outside + "/inner");
    mediatest::writeFile(outside + "/far.mov", "far");
    mediatest::writeFile(outside + "/inner/farther.png", "far");
    t.file("direct.mov");
    t.link(outside + "/far.mov", "linked.mov");
    t.link(t.root + "/direct.mov", "again.mov");
    t.link(outside, "shows");
    // Two links to the same outside folder: its files must appear once, not once per link.
    t.link(outside, "shows twice");
    // `sub` is inside the root and is walked there anyway, so this link must add nothing.
    t.link(t.root + "/sub", "inside");
    t.file("sub/s.png");
    const MediaSourceScan scan = source({t.root}).scan(std::nullopt, never);
    QStringList paths;
    // A linked file keeps the path of the link and names the real file as its target. The arrow
    // puts both into one string for the comparison.
    for (const auto& f : scan.files) paths << f.path + (f.target ? " -> " + *f.target : QString());
    const QString d = t.dir.path();
    // far.mov appears twice by design: once as a file of the linked folder and once as the target
    // of linked.mov. Files behind a folder link carry their real path, not one through the link.
    EXPECT_EQ(paths, (QStringList{d + "/outside/far.mov", d + "/outside/inner/farther.png", t.root + "/again.mov -> " + t.root + "/direct.mov",
                                  t.root + "/direct.mov", t.root + "/linked.mov -> " + d + "/outside/far.mov", t.root + "/sub/s.png"}));
    // Although the path is the real one, the folder names start with the name of the link,
    // `shows`, and not with `outside`.
    EXPECT_EQ(scan.files[1].folders, (QStringList{"shows", "inner"}));
    const auto none = source({t.root}, false).scan(std::nullopt, never);
    // With following off, links to files disappear as well as links to folders, even again.mov,
    // whose target is inside the root.
    EXPECT_EQ(foundPaths(none, t.root), (QStringList{"direct.mov", "sub/s.png"}));
}

TEST(FolderMediaSource, LinkDepthLoopsAndALinkToTheRootOfTheSystem) {
    Tree t;
    const QString d = t.dir.path();
    // Five folders, each linking to the next.
    for (int i = 1; i <= 5; ++i) {
        QDir().mkpath(d + QString("/l%1").arg(i));
        mediatest::writeFile(d + QString("/l%1/f%1.png").arg(i), "x");
        if (i < 5) ::symlink(QFile::encodeName(d + QString("/l%1").arg(i + 1)).constData(), QFile::encodeName(d + QString("/l%1/next").arg(i)).constData());
    }
    // With the default depth of 4, this link uses up the first to reach l1, and three `next` links
    // lead on to l4.
    t.link(d + "/l1", "chain");
    t.link(t.root, "loop");           // inside the root: not followed
    t.link(d + "/l2", "shortcut");    // lists l2 once, the chain does not list it again
    t.link("/", "everything");        // walks the disk, never /proc or /sys
    t.link(d + "/missing", "dangling.png");
    bool stopped = false;
    int listings = 0;
    // A cancelled scan still returns what it had found by then, and the checks below rely on that.
    const MediaSourceScan scan = source({t.root}).scan(std::nullopt, [&] {
        // The whole disk is no test: stop after the first few hundred folders.
        stopped = ++listings > 400;
        return stopped;
    });
    QStringList chain;
    // The link to the root of the system may bring in files of this machine, so only those from l1
    // to l5 are collected here.
    for (const auto& f : scan.files)
        if (f.path.startsWith(d + "/l")) chain << QFileInfo(f.path).fileName();
    EXPECT_TRUE(chain.contains("f1.png"));
    EXPECT_TRUE(chain.contains("f4.png"));
    EXPECT_FALSE(chain.contains("f5.png"));  // behind a fifth link
    for (const auto& f : scan.files) {
        EXPECT_FALSE(f.path.startsWith("/proc/")) << f.path.toStdString();
        EXPECT_FALSE(f.path.startsWith("/sys/")) << f.path.toStdString();
    }
}

TEST(FolderMediaSource, AFifoNamedLikeAClipIsNoFile) {
    Tree t;
    // Opening a FIFO for reading waits until someone writes to it, so an entry like this has to be
    // told apart by its type, whatever its name says.
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.root + "/clip.mp4").constData(), 0644), 0);
    t.file("real.mp4");
    EXPECT_EQ(foundPaths(source({t.root}).scan(std::nullopt, never), t.root), QStringList{"real.mp4"});
}

TEST(FolderMediaSource, AThreeHundredDeepTreeAndANameThatIsNotUtf8) {
    Tree t;
    QString relative;
    // The limit of 4 in source() counts links, not plain folders, so a depth of 300 must still be
    // reached. At two characters a level the whole path stays well below the system's limit of
    // 4096 bytes.
    for (int i = 0; i < 300; ++i) relative += "d/";
    t.file(relative + "deep.png");
    // The byte 0xff never occurs in UTF-8, so this name can't pass through a QString and back. The
    // file is therefore made with open() on the raw bytes and not with the helper.
    const QByteArray bad = QFile::encodeName(t.root) + "/bad\xff.png";
    ::close(::open(bad.constData(), O_CREAT | O_WRONLY, 0644));
    t.file("good.png");
    const MediaSourceScan scan = source({t.root}).scan(std::nullopt, never);
    // The file with the bad name is left out without harming its neighbours. This must stop the
    // test on failure, because the next lines index into the list.
    ASSERT_EQ(scan.files.size(), 2u);
    EXPECT_EQ(scan.files[0].folders.size(), 300);
    EXPECT_EQ(QFileInfo(scan.files[1].path).fileName(), "good.png");
}

TEST(FolderMediaSource, ChangesScopeTheScan) {
    Tree t;
    t.file("a/one.png");
    t.file("a/inner/two.png");
    t.file("b/three.png");
    const auto src = source({t.root});
    // The cases in turn: a path that is gone is its own scope and yields nothing; a file widens to
    // its folder; a folder stands for itself; a parent of the root narrows to the root; a path
    // elsewhere gives an empty scope, which means nothing was looked at, not everything.
    struct Case {
        QString changed;
        QStringList scope;
        QStringList found;
    } cases[] = {
        {t.root + "/a/gone.png", {t.root + "/a/gone.png"}, {}},
        {t.root + "/a/one.png", {t.root + "/a"}, {"a/inner/two.png", "a/one.png"}},
        {t.root + "/b", {t.root + "/b"}, {"b/three.png"}},
        {t.dir.path(), {t.root}, {"a/inner/two.png", "a/one.png", "b/three.png"}},
        {"/elsewhere/x.png", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed.toStdString());
        const MediaSourceScan scan = src.scan(QStringList{c.changed}, never);
        EXPECT_EQ(scan.scope, c.scope);
        EXPECT_EQ(foundPaths(scan, t.root), c.found);
    }
}

TEST(FolderMediaSource, ARootThatIsALinkReportsItsOwnPaths) {
    Tree t;
    t.file("x.png");
    const QString alias = t.dir.path() + "/alias";
    ::symlink(QFile::encodeName(t.root).constData(), QFile::encodeName(alias).constData());
    const auto src = source({alias});
    // The root is given as a link, and paths are reported as seen through it, not by the place it
    // leads to.
    EXPECT_EQ(src.scan(std::nullopt, never).files[0].path, alias + "/x.png");
    EXPECT_EQ(FolderMediaSource::translateToRoot(t.root + "/x.png", {alias}), alias + "/x.png");
    // The change is reported under the real path, yet it must be recognised as belonging to the
    // root and come back as the alias.
    const MediaSourceScan changed = src.scan(QStringList{t.root + "/x.png"}, never);
    EXPECT_EQ(changed.scope, QStringList{alias});
    EXPECT_EQ(src.name(), "alias");
    // A source is named after its root's last folder; with no root to take a name from, its id
    // serves.
    EXPECT_EQ(FolderMediaSource("id", std::nullopt, {}).name(), "id");
}

TEST(FolderMediaSource, MissingRootsAndUnreadableFoldersAreUnreachable) {
    Tree t;
    t.file("open/a.png");
    t.file("closed/b.png");
    ::chmod(QFile::encodeName(t.root + "/closed").constData(), 0);
    const auto src = source({t.root, t.dir.path() + "/missing"});
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Giving up root can't be undone within a process, so the scan runs in a child and the test
    // run keeps its own rights.
    const pid_t child = ::fork();
    if (child == 0) {
        // As nobody, whom the folder's mode keeps out (root would read it anyway).
        const passwd* nobody = ::getpwnam("nobody");
        // The group has to change first, since after setuid() the process may no longer do it.
        // Leaving by _exit() skips the destructors, so the child doesn't delete the parent's tree.
        if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) _exit(2);
        const MediaSourceScan scan = src.scan(std::nullopt, never);
        QStringList lines = scan.unreachable;
        for (const auto& f : scan.files) lines << "file " + f.path;
        const QByteArray out = lines.join("\n").toUtf8();
        (void)::write(fds[1], out.constData(), size_t(out.size()));
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[4096];
    // The read ends when every write end is closed, which is why the parent closes its own above.
    // Waiting for the child comes afterwards, so a child facing a full pipe can't block both.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(QFile::encodeName(t.root + "/closed").constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The missing root and the closed folder are both reported, and the readable file is still
    // found: one bad place doesn't spoil the rest of the scan.
    EXPECT_EQ(QString::fromUtf8(answer).split("\n"),
              (QStringList{t.dir.path() + "/missing", t.root + "/closed", "file " + t.root + "/open/a.png"}));
}

TEST(FolderMediaSource, ARootThatIsGoneOrNoLongerAMountPointIsAwayInEveryScan) {
    Tree t;
    t.file("a.png");
    const QString gone = t.dir.path() + "/gone";
    struct Case {
        const char* name;
        QString root;
        // Folders remembered as mount points. `t.root` is a plain folder, so listing it here plays
        // an unmounted volume without needing a mount or root rights.
        QStringList mountPoints;
        // Without a value the scan covers everything; with one it follows the changed paths. A
        // root that is away must be noticed on both routes.
        std::optional<QStringList> changed;
        bool away;
    };
    const Case cases[] = {
        {"missing, everything", gone, {}, std::nullopt, true},
        {"missing, the root changed", gone, {}, QStringList{gone}, true},
        {"missing, a file inside changed", gone, {}, QStringList{gone + "/a.png"}, true},
        {"no longer a mount point, everything", t.root, {t.root}, std::nullopt, true},
        {"no longer a mount point, the root changed", t.root, {t.root}, QStringList{t.root}, true},
        {"no longer a mount point, a file inside changed", t.root, {t.root + "/"}, QStringList{t.root + "/a.png"}, true},
        {"never a mount point", t.root, {}, QStringList{t.root}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderMediaSource src("folder-1", std::nullopt, {c.root}, {}, true, 4, c.mountPoints);
        const MediaSourceScan scan = src.scan(c.changed, never);
        // The root is reported as a whole, even when the change named only a file inside it.
        EXPECT_EQ(scan.unreachable, c.away ? QStringList{c.root} : QStringList{});
        EXPECT_EQ(scan.files.size(), c.away ? 0u : 1u);
        // What the index knew there is kept.
        EXPECT_EQ(scan.covers(c.root + "/a.png"), !c.away);
    }
}

// Runs `body` in a child with a mount namespace of its own, so its mounts vanish with it; its
// lines, or none when this process may not make one.
std::optional<QStringList> inOwnMountNamespace(const std::function<QStringList()>& body) {
    int fds[2];
    // A line of text and not an empty result, so the caller's comparison fails; an empty result
    // would make it skip the test.
    if (::pipe(fds) != 0) return QStringList{"no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // A new namespace can start with its mounts shared, and then those made in the child would
        // spread to the parent; making everything private first prevents this. Exit code 77 stands
        // for not being allowed, apart from the other failures.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        // `body` runs in the child's copy of memory, so whatever it changes in captured variables
        // is lost. Its lines are all that gets back.
        const QByteArray out = body().join("\n").toUtf8();
        (void)!::write(fds[1], out.constData(), size_t(out.size()));
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringList{"the child failed"};
    return QString::fromUtf8(answer).split("\n");
}

TEST(FolderMediaSource, AnUnmountedVolumesEmptyFolderIsAwayNotEmpty) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace of its own with a tmpfs";
    Tree t;
    const QString usb = t.folder("usb");
    const auto lines = inOwnMountNamespace([&] {
        QStringList out;
        // Built before anything is mounted and used for all three scans, so the same source sees
        // the volume come and go.
        const FolderMediaSource remembered("folder-1", std::nullopt, {usb}, {}, true, 4, {usb});
        const auto scanned = [&](const QString& when, const std::optional<QStringList>& changed) {
            const MediaSourceScan scan = remembered.scan(changed, never);
            // The flag prints as 1 or 0, and the temporary path is shortened to `usb`, so the
            // lines are the same on each run.
            out << QStringLiteral("%1: %2 files, unreachable [%3], covers a.png %4")
                       .arg(when)
                       .arg(scan.files.size())
                       .arg(QString(scan.unreachable.join(",")).replace(usb, "usb"))
                       .arg(scan.covers(usb + "/a.png"));
        };
        const auto isMountPoint = [&] {
            const auto m = mediaFolderIsMountPoint(usb);
            return m ? QString::number(*m) : QStringLiteral("unknown");
        };
        if (::mount("lumora-usb", QFile::encodeName(usb).constData(), "tmpfs", 0, "size=1m") != 0) return QStringList{"no tmpfs"};
        // Written into the mounted volume, so unmounting takes it away and leaves the empty folder
        // underneath.
        mediatest::writeFile(usb + "/a.png", "x");
        out << "mounted, a mount point " + isMountPoint();
        scanned("mounted", std::nullopt);
        if (::umount(QFile::encodeName(usb).constData()) != 0) return QStringList{"no umount"};
        out << "unmounted, a mount point " + isMountPoint();
        // The folder exists and can be read, but has no files. It must count as away, or a.png
        // would look deleted.
        scanned("unmounted", std::nullopt);
        scanned("unmounted, changed", QStringList{usb});
        return out;
    });
    if (!lines) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(*lines, (QStringList{
                          "mounted, a mount point 1",
                          "mounted: 1 files, unreachable [], covers a.png 1",
                          "unmounted, a mount point 0",
                          "unmounted: 0 files, unreachable [usb], covers a.png 0",
                          "unmounted, changed: 0 files, unreachable [usb], covers a.png 0",
                      }));
}

// Asked about each file found; cancels the run at the given one.
class CancellingProvider final : public MediaTextProvider {
public:
    // Keeps a reference to the flag, which must therefore outlive the provider. `at` counts from
    // 1.
    CancellingProvider(std::atomic<bool>& cancelled, int at) : cancelled(cancelled), at(at) {}
    QString id() const override { return "cancel"; }
    std::optional<MediaProviderText> texts(const MediaTextContext& context) const override {
        // The method is const, which is why both counters are mutable. The flag is raised during
        // the call for file number `at`, so the scan learns of it only when it next asks.
        if (++asked == at) cancelled = true;
        // The sidecar is looked up under its lowercase name, and nothing is counted when no list
        // of neighbours is given.
        if (context.siblings) sidecarsSeen += int(context.siblings->count(QFileInfo(context.file).fileName().toLower() + ".json"));
        return std::nullopt;
    }
    std::atomic<bool>& cancelled;
    const int at;
    mutable int asked = 0;
    mutable int sidecarsSeen = 0;
};

TEST(FolderMediaSource, ACancelInTheMiddleOfABigFolderEndsTheWalkAtTheNextEntry) {
    Tree t;
    for (int i = 0; i < 300; ++i) {
        // Padded to three digits, so the order by name is also the order by number: p000 to p299.
        t.file(QStringLiteral("p%1.png").arg(i, 3, 10, QChar('0')));
        t.file(QStringLiteral("p%1.png.json").arg(i, 3, 10, QChar('0')), "{}");
    }
    // Lies in a later folder, to show that the cancel ends the whole walk and not just the big
    // folder.
    t.file("zz/later.png");
    std::atomic<bool> cancelled{false};
    const auto provider = std::make_shared<CancellingProvider>(cancelled, 40);
    const FolderMediaSource src("folder-1", std::nullopt, {t.root}, {provider});
    const MediaSourceScan scan = src.scan(std::nullopt, [&] { return cancelled.load(); });
    EXPECT_EQ(provider->asked, 40);
    // The file being handled when the cancel came is still kept. Counting starts at p000, so the
    // fortieth is p039.
    ASSERT_EQ(scan.files.size(), 40u);
    EXPECT_EQ(QFileInfo(scan.files.back().path).fileName(), "p039.png");
    // Every file of the folder is shown the same names beside it.
    EXPECT_EQ(provider->sidecarsSeen, 40);
}

TEST(FolderMediaSource, FilesCarryIdsTimesAndProvidedTexts) {
    Tree t;
    const QString clip = t.file("Clip.MP4", "12345");
    // The name differs from Clip.MP4 in case, so the sidecar has to be matched regardless of it.
    t.file("CLIP.JSON", R"({"title": "Sunrise", "tags": "a, b"})");
    ::setxattr(QFile::encodeName(clip).constData(), "user.xdg.tags", "easter,worship", 14, 0);
    // The first entry is the access time, left as it is; the second sets the modification time to
    // a known value with a fraction.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ::utimensat(AT_FDCWD, QFile::encodeName(clip).constData(), times, 0);
    // No provider list is given, so the built-in ones apply, and they supply the two texts checked
    // below.
    const FolderMediaSource src("folder-1", std::nullopt, {t.root});
    const MediaSourceScan scan = src.scan(std::nullopt, never);
    ASSERT_EQ(scan.files.size(), 1u);
    const MediaSourceFile& f = scan.files[0];
    EXPECT_EQ(f.size, 5);
    EXPECT_DOUBLE_EQ(f.modified, 1700000000.123456789);
    struct stat st {};
    ::stat(QFile::encodeName(clip).constData(), &st);
    EXPECT_EQ(f.fileID, mediaFileID(st.st_dev, st.st_ino));
    // Inode numbers are unique only within one device, so the same number on two devices must give
    // different ids.
    EXPECT_NE(mediaFileID(1, 5), mediaFileID(2, 5));
    ASSERT_EQ(f.provided.size(), 2u);
    // The providers answer in a fixed order, sidecar first. The spaces after the commas in its
    // tags are dropped.
    EXPECT_EQ(f.provided[0], (MediaProviderText{"sidecar", QStringLiteral("Sunrise"), std::nullopt, {"a", "b"}, {}, std::nullopt}));
    EXPECT_EQ(f.provided[1].provider, "finder");
    EXPECT_EQ(f.provided[1].tags, (QStringList{"easter", "worship"}));
}

}  // namespace
}  // namespace lumora
