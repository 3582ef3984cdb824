/*
 * Runs the show's own media through the real indexer and search, next to an ordinary folder
 * source. Pictures are written to disk and listed in the library source, a scoped and then a full
 * run fill the database, and sentences are parsed into queries against it. The labeller and
 * embedder are stubs with fixed answers, so the results hang on names and sources alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/FolderMediaSource.h"
#include "media/index/MediaIndexer.h"
#include "media/search/NaturalMediaQuery.h"
#include "media/search/ShowLibrarySource.h"

namespace lumora {
namespace {

// Gives the same label and vector for whatever it is shown, so the pictures cannot be told apart
// by their looks.
class SkyLabeller : public MediaLabeller {
public:
    QString version() const override { return "sky-1"; }
    MediaVisualDescription describe(const std::vector<QImage>&) const override { return {{{"sky", 0.5}}, MediaVector{1, 0}}; }
};

// Words only: no meaning brings in a picture the sentence does not name.
class WordlessEmbedder : public MediaEmbedder {
public:
    MediaEmbeddingKind kind() const override { return MediaEmbeddingKind::wordAverage; }
    QString version() const override { return "none-1"; }
    std::optional<MediaVector> vector(const QString&) const override { return std::nullopt; }
};

// Writes the file and returns the show's entry for it, which carries a name of its own beside the
// file name. A failed save is reported with EXPECT because ASSERT cannot be used in a function
// that returns a value.
MediaItem showPicture(const QString& folder, const QString& fileName, const QString& name, QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(folder + "/" + fileName, "PNG"));
    MediaItem item;
    item.fileName = fileName;
    item.name = name;
    return item;
}

}  // namespace

TEST(ShowLibraryIndex, TheShowsOwnMediaAreFoundUnderTheirNames) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Show Media";
    QDir().mkpath(folder);
    const MediaItem sunrise = showPicture(folder, "a.png", "Sunrise over the lake", Qt::yellow);
    const MediaItem clouds = showPicture(folder, "b.png", "Clouds", Qt::white);
    const MediaItem gone = showPicture(folder, "c.png", "Gone sunrise", Qt::red);
    // The show still lists this item, as it would after somebody deleted the file. Its name also
    // contains "sunrise", so it would spoil the counts below if it were indexed.
    ASSERT_TRUE(QFile::remove(folder + "/c.png"));
    const QString link = dir.path() + "/link-to-media";
    ASSERT_TRUE(QFile::link(folder, link));
    // A folder source elsewhere with a picture of the same words.
    const QString elsewhere = dir.path() + "/Other";
    QDir().mkpath(elsewhere);
    showPicture(elsewhere, "sunrise.png", "", Qt::blue);

    auto library = std::make_shared<ShowLibrarySource>();
    // The library has to be given its folder and items before the first run, or that run would
    // find nothing to add.
    library->update(folder, {sunrise, clouds, gone});
    MediaIndexer indexer(dir.path() + "/MediaIndex",
                         MediaIndexer::Sources{library, std::make_shared<FolderMediaSource>("folder-1", std::nullopt, QStringList{elsewhere})},
                         std::make_shared<WordlessEmbedder>(), std::make_shared<SkyLabeller>(), MediaIndexOptions{2, {}}, true,
                         systemMediaFileOpener());
    // A run over the media folder reached through a symbolic link covers the show's files.
    const MediaIndexReport scoped = indexer.start(QStringList{link}).wait();
    // a.png and b.png are added. The missing c.png is neither added nor counted as a failure, and
    // the other folder lies outside the scope.
    EXPECT_EQ(scoped.added, 2);
    EXPECT_TRUE(scoped.failures.empty());
    // The run without a scope also takes in the other folder, which makes 2 + 1 = 3 rows.
    indexer.start().wait();
    EXPECT_EQ(mediatest::sqliteAnswer(dir.path() + "/MediaIndex/MediaIndex.sqlite", "SELECT count(*) FROM items"), "3");

    const std::map<QString, QString> sources{{"library", "This show"}, {"folder-1", "Other"}};
    const NaturalMediaQuery q = NaturalMediaQuery::parse("sunrise from this show", sources);
    // Checked before searching, because without the source filter the picture elsewhere would
    // match too.
    ASSERT_EQ(q.query.filters.sources, std::set<QString>{"library"});
    const std::vector<MediaSearchResult> found = indexer.search(q.query);
    ASSERT_EQ(found.size(), 1u);
    // The item is found and shown under its name in the show, though its file is just called
    // a.png.
    EXPECT_EQ(found[0].item.name, "Sunrise over the lake");
    const NaturalMediaQuery anywhere = NaturalMediaQuery::parse("sunrise", sources);
    // Without a source both match: one by its name in the show, the other by its file name,
    // sunrise.png.
    EXPECT_EQ(indexer.search(anywhere.query).size(), 2u);
}

}  // namespace lumora
