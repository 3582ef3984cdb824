#include <gtest/gtest.h>

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include "MediaTestFiles.h"
#include "SshShare.h"
#include "media/copies/LumoraHotMedia.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/show/MediaImportService.h"
#include "store/StoreHarness.h"

// The store, the real media index and the real local copies over a real share (sshfs of an sshd
// of the test's own), inside private mount and network namespaces (see CMakeLists.txt): a file
// found in the index is refused while its share is away, taken by reference once it is back, and
// followed to the newer version put on the share, live keeping the old one while it is on air.
namespace lumora {
namespace {

bool writePicture(const QString& path, QColor colour) {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

QString sha256Of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

// Waits for what the worker threads hand back through the event loop, within a bound.
bool settles(const std::function<bool()>& done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

// The store as the console wires it: the show's media service that imports and probes, the local
// copies on a clock that can be put ahead, and the media search over the share's folder.
struct ShareStore : test::StoreHarness {
    explicit ShareStore(const QString& shareFolder) {
        services.media = std::make_shared<MediaImportService>();
        open(path("show.json"));
        ShowFile show = store->show();
        ScreenCanvas main;
        main.id = "main";
        main.name = "Main";
        main.backdrop = true;
        show.screens.canvases = {main};
        store->setShow(std::move(show));

        LumoraHotMediaSetup setup;
        setup.clocks.now = [this] { return Date{Date::now().seconds + ahead.load()}; };
        hot = LumoraHotMedia::create(path("HotMedia"), MediaHotCache::Options(), {}, setup);
        store->setHotMedia(hot);

        search = std::make_shared<LumoraMediaSearch>(
            path("MediaIndex"),
            std::make_unique<MemoryMediaFolderSettings>(MediaFolderSettings{{{"folder-1", shareFolder, QFileInfo(shareFolder).fileName()}}}),
            std::make_shared<NoMediaEmbedder>(), nullptr, false, std::nullopt);
        store->setMediaSearch(search);
    }
    ~ShareStore() {
        search->stop();
        hot->cancelRefresh();
    }

    struct Outcome {
        std::optional<MediaItem> item;
        QString failure;
    };
    Outcome use(const IndexedMedia& found) {
        std::optional<Outcome> out;
        store->useFoundMedia(found, [&](std::optional<MediaItem> item, QString failure) { out = Outcome{item, failure}; });
        EXPECT_TRUE(settles([&] { return out.has_value(); }));
        return out.value_or(Outcome{});
    }
    // Every copy queued so far made (or given up).
    void drainCopies() {
        std::atomic<bool> done = false;
        hot->cache()->afterQueued([&] { done = true; });
        EXPECT_TRUE(settles([&] { return done.load(); }));
    }
    QString indexDatabase() const { return path("MediaIndex/MediaIndex.sqlite"); }

    std::atomic<double> ahead = 0;
    std::shared_ptr<LumoraHotMedia> hot;
    std::shared_ptr<LumoraMediaSearch> search;
};

Backdrop onMain(const QString& hash) {
    Backdrop b;
    b.canvas = "main";
    b.media = ScreenMedia::imageMedia(hash);
    return b;
}

class ShareMedia : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_FAIL() << "needs root in namespaces of its own (run through unshare, as ctest does)";
        ASSERT_EQ(mediatest::runProgram("findmnt", {"-n", "-o", "PROPAGATION", "/"}).out, "private");
        for (const char* tool : {"sqlite3"}) ASSERT_EQ(mediatest::runProgram("which", {tool}).status, 0) << tool << " is missing";
    }
};

}  // namespace

TEST_F(ShareMedia, AFoundShareFileIsTakenByReferenceAndFollowedToItsNewerVersion) {
    QTemporaryDir base;
    mediatest::SshShare ssh(base.path() + "/keys", base.path() + "/remote", base.path() + "/share");
    QDir().mkpath(ssh.remote + "/Stills");
    const QString onServer = ssh.remote + "/Stills/Cross.png";
    ASSERT_TRUE(writePicture(onServer, Qt::blue));
    const QString oldHash = sha256Of(onServer);
    const QString started = ssh.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QString folder = ssh.mountPoint + "/Stills", onShare = folder + "/Cross.png";

    ShareStore s(folder);
    s.search->start();
    ASSERT_TRUE(settles([&] { return !s.search->running() && s.search->itemCount() == 1; }));
    const std::optional<IndexedMedia> found = s.search->indexer()->store().item(oldHash);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->paths.size(), 1u);
    EXPECT_EQ(found->paths[0].path, onShare);
    EXPECT_EQ(s.search->foundLocality(*found), MediaLocality::remote);

    // Away: the share's computer is off.
    ssh.goAway();
    const ShareStore::Outcome away = s.use(*found);
    EXPECT_FALSE(away.item);
    EXPECT_EQ(away.failure, "“Cross” isn't where it was found (" + folder + "). Its folder may be on a share that's away.");
    EXPECT_TRUE(s.store->show().media.empty());

    // Back: taken by reference, with the index's thumbnail.
    const QString back = ssh.comeBack();
    ASSERT_TRUE(back.isEmpty()) << back.toStdString();
    const ShareStore::Outcome taken = s.use(*found);
    ASSERT_TRUE(taken.item) << taken.failure.toStdString();
    EXPECT_EQ(taken.item->origin, QStringList{onShare});
    EXPECT_EQ(taken.item->fileName, oldHash + ".png");
    EXPECT_EQ(taken.item->name, "Cross");
    EXPECT_FALSE(QFileInfo::exists(QDir(s.store->mediaFolder()).filePath(taken.item->fileName))) << "not copied into the show";
    const std::optional<QString> indexThumbnail = s.search->thumbnailFile(*found);
    ASSERT_TRUE(indexThumbnail);
    EXPECT_EQ(test::fileBytes(s.store->thumbnailPath(oldHash)), test::fileBytes(*indexThumbnail));
    s.tasks.advance(0.5);
    s.drainCopies();
    EXPECT_FALSE(s.hot->cache()->localURL(oldHash)) << "no copy of what nothing shows";

    // On air: the preload pass after it declares it wanted, and the local copies copy it.
    ASSERT_TRUE(s.store->setBackdrop(onMain(oldHash), {"main", std::nullopt}));
    s.tasks.advance(0.5);
    s.drainCopies();
    const std::optional<QString> copy = s.hot->cache()->localURL(oldHash);
    ASSERT_TRUE(copy);
    EXPECT_EQ(sha256Of(*copy), oldHash);

    // Replaced on the share: the show follows once the newer version has rested.
    ASSERT_TRUE(writePicture(onServer + ".new", Qt::red));
    ASSERT_TRUE(QFile::remove(onServer));
    ASSERT_TRUE(QFile::rename(onServer + ".new", onServer));
    const QString newHash = sha256Of(onServer);
    ASSERT_NE(newHash, oldHash);
    s.hot->cache()->refresh();
    s.drainCopies();
    EXPECT_FALSE(s.store->mediaItem(newHash)) << "followed before the newer version rested";
    s.ahead = 11;
    s.hot->cache()->refresh();
    s.drainCopies();
    const std::optional<MediaHotUpdate> update = s.hot->cache()->latestUpdate(oldHash);
    ASSERT_TRUE(update) << "the local copies took no newer version";
    EXPECT_EQ(update->newer, newHash);
    ASSERT_TRUE(settles([&] { return s.store->mediaItem(newHash).has_value() && s.store->heldMedia(oldHash) != nullptr; }));
    const MediaItem followed = *s.store->mediaItem(newHash);
    EXPECT_EQ(followed.name, "Cross");
    EXPECT_EQ(followed.origin, QStringList{onShare});
    EXPECT_EQ(followed.fileName, newHash + ".png");
    EXPECT_FALSE(s.store->mediaItem(oldHash));
    EXPECT_TRUE(QFileInfo::exists(s.store->thumbnailPath(newHash)));
    ASSERT_EQ(s.store->show().live.backdrops.size(), 1u);
    EXPECT_EQ(s.store->show().live.backdrops[0].media.asset, std::optional(oldHash)) << "live keeps the old one on air";
    EXPECT_EQ(s.store->mediaOrHeld(oldHash)->sha256, oldHash);
    // The index remembers the share file's new hash by its path, size and time.
    const QString sql = "SELECT sha256 FROM hash_cache WHERE path = '" + onShare + "'";
    EXPECT_TRUE(settles([&] { return mediatest::sqliteAnswer(s.indexDatabase(), sql) == newHash; }))
        << mediatest::sqliteAnswer(s.indexDatabase(), sql).toStdString();

    // Off air: the hold stays until the next preload pass, which gives it up.
    ASSERT_TRUE(s.store->setBackdrop(std::nullopt, {"main", std::nullopt}));
    EXPECT_TRUE(s.store->heldMedia(oldHash));
    s.tasks.advance(0.5);
    EXPECT_FALSE(s.store->heldMedia(oldHash));
    EXPECT_TRUE(s.store->show().heldMedia.empty());
    EXPECT_FALSE(s.store->mediaOrHeld(oldHash));
    EXPECT_EQ(s.store->mediaItem(newHash)->sha256, newHash);
}

}  // namespace lumora
