/*
 * Tests how files dropped on the patch view are sorted out before they are read. The local paths
 * are taken from the drop, each path's extension picks a route, and a size-capped read returns
 * either the bytes or a message for the user. Routing and key lookup work on the path text alone,
 * so those tests use paths that need not exist; the read test writes real files to a temporary
 * folder.
 */
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/patch/logic/DropRouting.h"

using namespace lumora;
using R = DropRouting::Route;

TEST(DropRouting, ExtensionsChooseTheReaderWhateverTheirCase) {
    // The last extension decides, so archive.json.zip is ignored in spite of the .json inside its
    // name.
    const std::pair<const char*, R> cases[] = {
        {"/a/Chart.pdf", R::chart},         {"/a/CHART.PDF", R::chart},
        {"/f/acme/spot-300.json", R::oflFixture}, {"/f/Spot.QXF", R::qlcFixture},
        {"/f/spot.qxf", R::qlcFixture},     {"/m/photo.JPG", R::media},
        {"/m/clip.mov", R::media},          {"/m/clip.mp4", R::media},
        {"/t/readme.txt", R::ignored},      {"/t/noextension", R::ignored},
        {"/t/archive.json.zip", R::ignored},
    };
    for (const auto& [path, route] : cases) EXPECT_EQ(DropRouting::route(path), route) << path;
}

TEST(DropRouting, TheOflReaderGetsItsKeysFromThePath) {
    // The folder directly above the file is the manufacturer and the file name without .json is
    // the fixture. A file moved out of its folder would therefore get a different manufacturer
    // key.
    EXPECT_EQ(DropRouting::manufacturerKey("/x/fixtures/acme/spot-300.json"), "acme");
    EXPECT_EQ(DropRouting::fixtureKey("/x/fixtures/acme/spot-300.json"), "spot-300");
    EXPECT_EQ(DropRouting::problem("/x/notes.json", "not an OFL fixture (expected a JSON object)"),
              "notes.json: not an OFL fixture (expected a JSON object)");
}

TEST(DropRouting, FilesAboveTheCapAreRefusedUnread) {
    QTemporaryDir dir;
    const QString small = dir.filePath("small.json");
    const QString big = dir.filePath("big.json");
    // One file exactly at the cap of 100 bytes and one a single byte over: the cap itself is still
    // allowed.
    for (const auto& [path, size] : {std::pair{small, 100}, std::pair{big, 101}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each QFile closes at the end of its loop pass, which flushes the bytes to disk before
        // readFile() looks at the size.
        f.write(QByteArray(size, 'x'));
    }
    const auto read = DropRouting::readFile(small, 100);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(read));
    EXPECT_EQ(std::get<QByteArray>(read).size(), 100);
    const auto refused = DropRouting::readFile(big, 100);
    // The variant holds text in place of bytes when reading fails, so a caller must check which
    // one it has before using it.
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_TRUE(std::get<QString>(refused).contains("too large"));
    const auto missing = DropRouting::readFile(dir.filePath("gone.json"));
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    // The wording comes from a failed open and may vary by system, so the test asks just for some
    // message.
    EXPECT_FALSE(std::get<QString>(missing).isEmpty());
}

TEST(DropRouting, ADropGivesItsLocalFilesInTheOrderDropped) {
    QMimeData three;
    three.setUrls({QUrl::fromLocalFile("/a/c.pdf"), QUrl::fromLocalFile("/a/a.json"), QUrl::fromLocalFile("/b/b.qxf")});
    EXPECT_EQ(DropRouting::droppedFiles(three), (QStringList{"/a/c.pdf", "/a/a.json", "/b/b.qxf"}));

    // What carries no file is passed over; the files around it still come.
    QMimeData mixed;
    // The web address ends in .pdf but is no local file, so it is skipped along with the mail
    // address.
    mixed.setUrls({QUrl("https://example.com/chart.pdf"), QUrl::fromLocalFile("/a/spot.json"), QUrl("mailto:x@y")});
    mixed.setText("a snippet of text");
    EXPECT_EQ(DropRouting::droppedFiles(mixed), QStringList{"/a/spot.json"});
    QMimeData text;
    // Text that looks like a path is still text: the files come from the URL list.
    text.setText("/a/not-a-file.pdf");
    EXPECT_TRUE(DropRouting::droppedFiles(text).isEmpty());
    EXPECT_TRUE(DropRouting::droppedFiles(QMimeData()).isEmpty());
}

TEST(DropRouting, TheFixtureChooserTakesChartsAndBothDefinitionsAtOnce) {
    const QStringList& types = DropRouting::fixtureImportTypes();
    ASSERT_EQ(types.size(), 4);
    // The combined filter comes first, so one pass through the chooser can mix charts and both
    // definition formats. Both letter cases are spelled out for file dialogs that match patterns
    // case-sensitively.
    EXPECT_EQ(types[0], "Fixture files (*.pdf *.PDF *.json *.JSON *.qxf *.QXF)");
    EXPECT_TRUE(types[1].contains("*.pdf"));
    EXPECT_TRUE(types[2].contains("*.json"));
    EXPECT_TRUE(types[3].contains("*.qxf"));
}
