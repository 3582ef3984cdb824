#include <memory>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "StoreHarness.h"
#include "model/media/MediaThumbnail.h"
#include "support/Eventually.h"
#include "support/RecordingScreens.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// One letter per file gives hashes that are well formed, repeatable and different from each other.
QString foundHash(char c) {
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(1, c), QCryptographicHash::Sha256).toHex());
}

// Every path gets the same folder id, and only a video gets a duration, which the share test
// relies on.
IndexedMedia foundFile(char c, const QString& name, IndexedMedia::Kind kind, QStringList paths) {
    IndexedMedia f;
    f.sha256 = foundHash(c);
    f.name = name;
    f.kind = kind;
    for (const QString& p : paths) f.paths.push_back(MediaPath{p, "folder-1", std::nullopt, {}, {}});
    f.size = 12345;
    f.width = 1920;
    f.height = 1080;
    if (kind == IndexedMedia::Kind::video) f.duration = 42.5;
    return f;
}

// Imports answered from a table by file path; every path asked is noted.
class FoundImporter final : public ShowMediaService {
public:
    // The path is noted before the lookup, so failed imports count as asked too. The callback runs
    // before this returns, and a path with no entry gets the failure sentence.
    void importFile(const QString& source, const QString&, std::function<void(Imported)> done) override {
        asked << source;
        const auto found = answers.find(source);
        if (found == answers.end()) return done({std::nullopt, QStringLiteral("“%1” couldn't be read.").arg(QFileInfo(source).fileName())});
        done({found->second, {}});
    }
    QStringList asked;
    std::map<QString, MediaItem> answers;
};

// The importer goes into the services before the show is opened. Without copies, hot stays null
// and the store has no hot media service, so tests that set localities on hot must pass true.
struct FoundStore : StoreHarness {
    explicit FoundStore(bool copies) {
        services.media = importer;
        open(path("show.json"));
        if (copies) {
            hot = std::make_shared<HotMediaRecorder>();
            store->setHotMedia(hot);
        }
        store->setMediaSearch(search);
    }
    struct Outcome {
        std::optional<MediaItem> item;
        QString failure;
    };
    // Runs the call to its end: the localities come back through the event loop.
    Outcome use(const IndexedMedia& found, const std::function<void()>& meanwhile = {}) {
        // Stays empty until the callback has run, which tells an answer without an item from no
        // answer yet.
        std::optional<Outcome> out;
        store->useFoundMedia(found, [&](std::optional<MediaItem> item, QString failure) { out = Outcome{item, failure}; });
        // Runs after the request has gone out but before the event loop turns here, so a test can
        // change the show while the request is under way.
        if (meanwhile) meanwhile();
        EXPECT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return out.has_value();
        }));
        // If no answer came in time the check above has already failed, and an empty outcome lets
        // the test go on.
        return out.value_or(Outcome{});
    }
    // Puts a real file in the harness's folder, so that the path exists on disk. Its content is no
    // picture; the importer answers from its table without reading it.
    QString localFile(const QString& name) {
        const QString p = path(name);
        putFile(p, "bytes");
        return p;
    }
    std::shared_ptr<FoundImporter> importer = std::make_shared<FoundImporter>();
    std::shared_ptr<HotMediaRecorder> hot;
    std::shared_ptr<MediaSearchRecorder> search = std::make_shared<MediaSearchRecorder>();
};

// The hash is given apart from the found file, so a test can have the import return different
// content from what the index knew.
MediaItem importedAs(const IndexedMedia& f, const QString& name, const QString& hash) {
    MediaItem m;
    m.sha256 = hash;
    m.name = name;
    m.fileName = hash + ".jpg";
    (void)f;
    return m;
}

}  // namespace

// The sentences name the file and, if there is a path, the folder it was in. A failed import
// passes on the importer's own sentence, with the file's name instead of the index's.
TEST(FoundMedia, RefusalsAreWholeSentences) {
    struct Case {
        const char* name;
        IndexedMedia found;
        bool copies;
        const char* failure;
    };
    using K = IndexedMedia::Kind;
    const std::vector<Case> cases{
        {"a sound", foundFile('s', "Intro", K::audio, {"/music/intro.mp3"}), false,
         "“Intro” is sound: a screen takes a picture or a video."},
        {"an unmounted share", foundFile('w', "Walk", K::video, {"/nonexistent/Share/Clips/Walk.mp4"}), false,
         "“Walk” isn't where it was found (/nonexistent/Share/Clips). Its folder may be on a share that's away."},
        {"away for the local copies too", foundFile('w', "Walk", K::video, {"/nonexistent/Share/Clips/Walk.mp4"}), true,
         "“Walk” isn't where it was found (/nonexistent/Share/Clips). Its folder may be on a share that's away."},
        {"no paths", foundFile('n', "Nowhere", K::still, {}), false, "“Nowhere” isn't where it was found. Its folder may be on a share that's away."},
        {"the import fails", foundFile('f', "Broken", K::still, {"@local"}), false, "“broken.jpg” couldn't be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundStore s(c.copies);
        IndexedMedia found = c.found;
        // The harness's folder isn't known until the store is made, so "@local" marks where the
        // real path goes in.
        if (!found.paths.empty() && found.paths[0].path == "@local") found.paths[0].path = s.localFile("broken.jpg");
        const FoundStore::Outcome out = s.use(found);
        EXPECT_FALSE(out.item);
        EXPECT_EQ(out.failure, QString::fromUtf8(c.failure));
        EXPECT_TRUE(s.store->show().media.empty());
    }
}

// This file would be refused twice over, as a sound and as missing, so getting the item shows that
// the hash is looked up first. There is no wait for the event loop: the answer is there when the
// call returns.
TEST(FoundMedia, AHashTheShowHasGivesItsItemAtOnce) {
    FoundStore s(false);
    const IndexedMedia sound = foundFile('s', "Intro", IndexedMedia::Kind::audio, {"/nonexistent/a.mp3"});
    MediaItem mine = importedAs(sound, "Mine", sound.sha256);
    s.store->addMediaIfNew(mine);
    std::optional<MediaItem> answered;
    s.store->useFoundMedia(sound, [&](std::optional<MediaItem> item, QString) { answered = item; });
    EXPECT_EQ(answered, mine);
}

TEST(FoundMedia, AFileOnThisComputerIsCopiedAndTakesTheIndexName) {
    FoundStore s(true);
    IndexedMedia found = foundFile('p', "Sunrise over the lake", IndexedMedia::Kind::still, {});
    const QString file = s.localFile("IMG_0001.jpg");
    // The first path doesn't exist. The importer is asked for the second alone, so a missing place
    // is passed over without an import attempt.
    found.paths = {MediaPath{"/nonexistent/first.jpg", "f", std::nullopt, {}, {}}, MediaPath{file, "f", std::nullopt, {}, {}}};
    s.hot->localities[file] = MediaLocality::local;
    // The import returns the hash the index has, so the content is the same and the index's name
    // replaces "IMG_0001".
    s.importer->answers[file] = importedAs(found, "IMG_0001", found.sha256);
    const FoundStore::Outcome out = s.use(found);
    ASSERT_TRUE(out.item);
    EXPECT_EQ(out.item->name, "Sunrise over the lake");
    EXPECT_EQ(s.importer->asked, QStringList{file});
    EXPECT_EQ(s.store->mediaItem(found.sha256)->name, "Sunrise over the lake");
    EXPECT_TRUE(s.search->reindexed.isEmpty());
    EXPECT_EQ(s.store->hotState(found).kind, MediaHotState::Kind::onThisComputer);
}

TEST(FoundMedia, AnItemThatCameInMeanwhileKeepsItsName) {
    FoundStore s(false);
    IndexedMedia found = foundFile('p', "Index name", IndexedMedia::Kind::still, {});
    const QString file = s.localFile("p.jpg");
    found.paths = {MediaPath{file, "f", std::nullopt, {}, {}}};
    s.importer->answers[file] = importedAs(found, "p", found.sha256);
    // The item is added under its own name while the request is open. The import then brings the
    // same hash, and the name already in the show wins over the index's.
    const FoundStore::Outcome out = s.use(found, [&] { s.store->addMediaIfNew(importedAs(found, "Operator's name", found.sha256)); });
    ASSERT_TRUE(out.item);
    EXPECT_EQ(out.item->name, "Operator's name");
}

TEST(FoundMedia, AFileChangedSinceIndexedKeepsItsOwnNameAndIsIndexedAgain) {
    FoundStore s(false);
    IndexedMedia found = foundFile('p', "Index name", IndexedMedia::Kind::still, {});
    const QString file = s.localFile("p.jpg");
    found.paths = {MediaPath{file, "f", std::nullopt, {}, {}}};
    // The import returns hash q where the index had p. The index's name belonged to the old
    // content, so the item keeps "p", and the file's folder is handed back for indexing.
    s.importer->answers[file] = importedAs(found, "p", foundHash('q'));
    const FoundStore::Outcome out = s.use(found);
    ASSERT_TRUE(out.item);
    EXPECT_EQ(out.item->sha256, foundHash('q'));
    EXPECT_EQ(out.item->name, "p");
    EXPECT_EQ(s.search->reindexed, QStringList{s.folder.path()});
}

TEST(FoundMedia, ShareFilesAreTakenByReference) {
    struct Case {
        const char* name;
        IndexedMedia::Kind kind;
        const char* path;
        const char* fileEnd;
    };
    using K = IndexedMedia::Kind;
    // The ending is put in lower case and kept if it is plain and at most eight characters long:
    // "abcdefgh" stays, "abcdefghi" with nine does not. Otherwise a still gets .jpg and a video
    // .mp4.
    const std::vector<Case> cases{
        {"a video", K::video, "/mnt/share/Clips/Walk.MOV", ".mov"},
        {"a still without extension", K::still, "/mnt/share/Stills/Cross", ".jpg"},
        {"a video without extension", K::video, "/mnt/share/Clips/Walk", ".mp4"},
        {"an extension the show file would not keep", K::still, "/mnt/share/Stills/a.j~pg", ".jpg"},
        {"a long extension", K::still, "/mnt/share/Stills/a.abcdefghi", ".jpg"},
        {"eight letters", K::video, "/mnt/share/Clips/a.abcdefgh", ".abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundStore s(true);
        const QString path = QString::fromUtf8(c.path);
        IndexedMedia found = foundFile('v', "Walk", c.kind, {path});
        // Being remote is what makes the store refer to the file instead of importing it.
        s.hot->localities[path] = MediaLocality::remote;
        const QString indexThumb = s.localFile("index-thumb.jpg");
        s.search->thumbnails[found.sha256] = indexThumb;
        const FoundStore::Outcome out = s.use(found);
        ASSERT_TRUE(out.item) << out.failure.toStdString();
        EXPECT_TRUE(s.importer->asked.isEmpty()) << "not copied";
        EXPECT_EQ(out.item->fileName, found.sha256 + QString::fromUtf8(c.fileEnd));
        EXPECT_EQ(out.item->origin, QStringList{path});
        // Size, dimensions and duration match the index entry; the importer, which was not asked,
        // can't have supplied them.
        EXPECT_EQ(out.item->bytes, 12345);
        EXPECT_EQ(out.item->width, 1920);
        EXPECT_EQ(out.item->height, 1080);
        EXPECT_EQ(out.item->duration, c.kind == K::video ? std::optional(42.5) : std::nullopt);
        EXPECT_EQ(out.item->kind, c.kind == K::video ? MediaItem::Kind::video : MediaItem::Kind::image);
        EXPECT_EQ(out.item->added, Date::fromUnix(s.unixNow));
        // The show has a thumbnail of its own afterwards, with the index's picture as the one
        // provided for it.
        EXPECT_TRUE(QFileInfo::exists(s.store->thumbnailPath(found.sha256)));
    }
}

// The first path is given no locality and is left out of the origin; the two remote ones keep
// their order.
TEST(FoundMedia, OnlyRemotePlacesAreTheItemsOrigin) {
    FoundStore s(true);
    IndexedMedia found = foundFile('v', "Walk", IndexedMedia::Kind::video, {"/mnt/gone/Walk.mp4", "/mnt/a/Walk.mp4", "/mnt/b/Walk.mp4"});
    s.hot->localities["/mnt/a/Walk.mp4"] = MediaLocality::remote;
    s.hot->localities["/mnt/b/Walk.mp4"] = MediaLocality::remote;
    const FoundStore::Outcome out = s.use(found);
    ASSERT_TRUE(out.item);
    EXPECT_EQ(out.item->origin, (QStringList{"/mnt/a/Walk.mp4", "/mnt/b/Walk.mp4"}));
}

TEST(FoundMedia, AMalformedIndexHashNamesNoThumbnail) {
    FoundStore s(true);
    IndexedMedia found = foundFile('v', "Walk", IndexedMedia::Kind::video, {"/mnt/a/Walk.mp4"});
    found.sha256 = "../../escape";
    s.search->thumbnails[found.sha256] = s.localFile("index-thumb.jpg");
    // Called directly, without the locality lookup that use goes through. The hash holds path
    // separators, and no thumbnail is stored under it: even the Thumbnails folder isn't made.
    s.store->takeFromShare(found, {"/mnt/a/Walk.mp4"});
    EXPECT_FALSE(QFileInfo::exists(QDir(s.store->mediaFolder()).filePath("escape.jpg")));
    EXPECT_FALSE(QFileInfo::exists(QDir(s.store->mediaFolder()).filePath("Thumbnails")));
}

// With no hot media service, the state follows the locality the search gives for the hash: away
// reads as unavailable and remote as remoteOnly. The last file has no locality set and reads as on
// this computer.
TEST(FoundMedia, LocalCopyStateOfAFoundFile) {
    FoundStore s(false);
    const IndexedMedia away = foundFile('a', "Away", IndexedMedia::Kind::still, {"/nonexistent/a.jpg"});
    s.search->foundLocalities[away.sha256] = MediaLocality::away;
    EXPECT_EQ(s.store->hotState(away).kind, MediaHotState::Kind::unavailable);
    const IndexedMedia remote = foundFile('r', "Remote", IndexedMedia::Kind::still, {"/mnt/r.jpg"});
    s.search->foundLocalities[remote.sha256] = MediaLocality::remote;
    EXPECT_EQ(s.store->hotState(remote).kind, MediaHotState::Kind::remoteOnly);
    const IndexedMedia here = foundFile('h', "Here", IndexedMedia::Kind::still, {"/home/h.jpg"});
    EXPECT_EQ(s.store->hotState(here).kind, MediaHotState::Kind::onThisComputer);
}
