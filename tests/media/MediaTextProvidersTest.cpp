/*
 * Pins down how the media index gathers words about a file from its sidecars and its extended
 * attributes. A reader takes either raw bytes or a context (path, neighbouring files, Finder tags,
 * local-volume flag) and gives back one text record, or nothing when no usable field is left. The
 * sidecar cases go from parsing alone to lookup on disk, where a temporary folder and its sibling
 * map have to agree. The attribute cases write real attributes, by hand and through curl, and the
 * origins they store come back as the bare site name tested at the end.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/MediaTextProviders.h"

namespace lumora {
namespace {

using T = MediaProviderText;
// Wrapping the text in an optional lets the expected records tell a field that was read from one
// left as {}, which means absent.
std::optional<QString> s(const char* text) { return QString::fromUtf8(text); }

TEST(GenericSidecarReader, ReadsJsonSidecarsByTheKeyLists) {
    // A nullopt here means the whole record is missing, which differs from a record with empty
    // fields. A sidecar that holds just an origin counts as nothing: the "origin" case gives
    // nullopt, while the same kind of key beside a caption is kept.
    struct Case {
        const char* json;
        std::optional<T> text;
    } cases[] = {
        {R"({"title": null, "name": "Dawn"})", std::nullopt},
        {R"({"Name": "Dawn"})", T{"sidecar", s("Dawn"), {}, {}, {}, {}}},
        {R"({"info": {"title": "Inner"}, "name": "Top"})", T{"sidecar", s("Top"), {}, {}, {}, {}}},
        {R"({"collections": [], "categories": "Hymns", "tags": "x"})", T{"sidecar", {}, {}, {"x"}, {}, {}}},
        {R"({"tags": "Easter, worship;Easter| "})", T{"sidecar", {}, {}, {"Easter", "worship"}, {}, {}}},
        {R"({"tags": ["a, b", "c"]})", T{"sidecar", {}, {}, {"a, b", "c"}, {}, {}}},
        {R"({"tags": [{"name": "n"}, {"label": "l"}, 3, true]})", T{"sidecar", {}, {}, {"n", "l", "3", "1"}, {}, {}}},
        {R"({"origin": "https://example.com"})", std::nullopt},
        {R"({"caption": ["Sun", "rise"], "url": "https://WWW.Example.COM/x/y"})",
         T{"sidecar", {}, s("Sun rise"), {}, {}, s("example.com")}},
        {R"({"desc": "d", "source": "WWW.Site.Org"})", T{"sidecar", {}, s("d"), {}, {}, s("site.org")}},
        {R"({"desc": "d", "source": "not a site"})", T{"sidecar", {}, s("d"), {}, {}, {}}},
        {R"({"desc": "d", "link": "folder/file"})", T{"sidecar", {}, s("d"), {}, {}, {}}},
        {R"([{"title": "x"}])", std::nullopt},
        {R"({"title": "x")", std::nullopt},
        {R"({"meta": {"album": "Holy Week"}})", T{"sidecar", {}, {}, {}, {"Holy Week"}, {}}},
        // Only a text names a file: a number or a truth value is no title.
        {R"({"title": 5})", std::nullopt},
        {R"({"title": 5, "tags": "x"})", T{"sidecar", {}, {}, {"x"}, {}, {}}},
        {R"({"name": true, "desc": "d"})", T{"sidecar", {}, s("d"), {}, {}, {}}},
        {R"({"title": {"name": 7}, "desc": "d"})", T{"sidecar", {}, s("d"), {}, {}, {}}},
        {R"({"title": [5, "Dawn"]})", T{"sidecar", s("Dawn"), {}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(GenericSidecarReader::fromJson(c.json, "sidecar"), c.text);
    }
}

// Lines with a known key become fields and the other lines are joined with single spaces into the
// description. "Note:" is no known key, so that line stays in the body whole, without its carriage
// return.
TEST(GenericSidecarReader, ReadsPlainTextSidecars) {
    EXPECT_EQ(GenericSidecarReader::fromText("Title: Sunrise\ntags: a, b\nFilmed at dawn.\n\nNote: raw\r\n", "sidecar"),
              (T{"sidecar", s("Sunrise"), s("Filmed at dawn. Note: raw"), {"a", "b"}, {}, {}}));
    EXPECT_EQ(GenericSidecarReader::fromText("https://example.com/x\ncaption:\nalbum: A; B", "sidecar"),
              (T{"sidecar", {}, s("https://example.com/x "), {}, {"A", "B"}, {}}));  // an empty caption is still a body line
    // A lone E9 byte is not valid UTF-8, so the text has to be read again in the older encoding
    // instead of coming out with a replacement character.
    EXPECT_EQ(GenericSidecarReader::fromText("Caf\xe9", "sidecar").description, s("Café"));  // Latin-1
}

// Holds a temporary folder together with the sibling map through which the reader finds sidecars.
// A file on disk that is not in the map stands for one the folder listing did not report.
struct Folder {
    QTemporaryDir dir;
    std::map<QString, QString> siblings;
    // The key is the lower-case name and the value the spelling on disk, which is what lets
    // "CLIP.JSON" be found for "Clip.MP4". Two names that differ just in case share a key, and
    // emplace keeps the first.
    void add(const QString& name, const QByteArray& bytes) {
        mediatest::writeFile(dir.path() + "/" + name, bytes);
        siblings.emplace(name.toLower(), name);
    }
    // Copies the map, so a context does not see files added after it was made.
    MediaTextContext context(const QString& name) const {
        return {dir.path() + "/" + name, std::make_shared<const MediaSiblings>(siblings), {}, {}, true};
    }
};

TEST(GenericSidecarReader, FindsSidecarsByNameInAnyCaseWithinItsSize) {
    Folder f;
    f.add("Clip.MP4", "");
    f.add("CLIP.JSON", R"({"description": "A", "title": "From JSON"})");
    f.add("clip.mp4.txt", "Title: From text\nB");
    const GenericSidecarReader reader;
    // Both sidecars contribute: the title comes from the JSON although the text file has one too,
    // and the descriptions are joined, "A" and "B" giving "A B".
    EXPECT_EQ(reader.texts(f.context("Clip.MP4")), (T{"sidecar", s("From JSON"), s("A B"), {}, {}, {}}));

    Folder g;
    g.add("clip.mov", "");
    // An array is no sidecar object, so this file yields nothing and the reader must go on to
    // clip.mov.json instead of stopping at the first name it finds.
    g.add("clip.json", "[1]");
    g.add("clip.mov.json", R"({"title": "Second"})");
    EXPECT_EQ(reader.texts(g.context("clip.mov"))->title, s("Second"));

    Folder sized;
    // The size limit is inclusive. These 17 bytes are read with a limit of 17 and refused with 16.
    const QByteArray json = R"({"title": "Fits"})";
    sized.add("a.png", "");
    sized.add("a.json", json);
    EXPECT_EQ(GenericSidecarReader("sidecar", json.size()).texts(sized.context("a.png"))->title, s("Fits"));
    EXPECT_EQ(GenericSidecarReader("sidecar", json.size() - 1).texts(sized.context("a.png")), std::nullopt);
    EXPECT_EQ(reader.maxBytes(), 262144);
    EXPECT_EQ(reader.id(), "sidecar");
}

// Opening a FIFO for reading blocks until somebody writes to it, so a reader that opened it
// plainly would show up here as a hung test and not as a failed check.
TEST(GenericSidecarReader, AFifoSidecarIsNeverWaitedOn) {
    Folder f;
    f.add("a.png", "");
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.dir.path() + "/a.json").constData(), 0644), 0);
    // Entered by hand because add would write an ordinary file under that name.
    f.siblings.emplace("a.json", "a.json");
    EXPECT_EQ(GenericSidecarReader().texts(f.context("a.png")), std::nullopt);
}

TEST(FinderMetadataReader, TagsAlwaysAndAttributesOnLocalVolumes) {
    Folder f;
    f.add("a.png", "");
    const QByteArray path = QFile::encodeName(f.dir.path() + "/a.png");
    // The length leaves out the terminating zero byte: 2 spaces, 14 letters and inner spaces, a
    // space and a line feed make 18. The padding is there to be trimmed away.
    ASSERT_EQ(::setxattr(path.constData(), "user.xdg.comment", "  Filmed at dawn \n", 18, 0), 0);
    ASSERT_EQ(::setxattr(path.constData(), "user.xdg.origin.url", "https://www.example.org/p", 25, 0), 0);
    MediaTextContext c = f.context("a.png");
    c.finderTags = {"easter"};
    EXPECT_EQ(FinderMetadataReader().texts(c), (T{"finder", {}, s("Filmed at dawn"), {"easter"}, {}, s("example.org")}));
    // Off a local volume the attributes are left unread, while the tags still count because they
    // arrive in the context. Passing true to the constructor reads the attributes there as well.
    c.isLocalVolume = false;
    EXPECT_EQ(FinderMetadataReader().texts(c), (T{"finder", {}, {}, {"easter"}, {}, {}}));
    EXPECT_EQ(FinderMetadataReader(true).texts(c)->origin, s("example.org"));
    c.finderTags.clear();
    EXPECT_EQ(FinderMetadataReader().texts(c), std::nullopt);
    ::setxattr(path.constData(), "user.xdg.comment", "   ", 3, 0);
    ::removexattr(path.constData(), "user.xdg.origin.url");
    // Back on a local volume the attributes are read again, but a comment of blanks alone and no
    // origin must give no record at all.
    c.isLocalVolume = true;
    EXPECT_EQ(FinderMetadataReader().texts(c), std::nullopt);
}

TEST(MediaAttributes, ADownloadKeepsItsOriginFromCurl) {
    // curl --xattr writes user.xdg.origin.url as a browser does; a loopback server stands in for a site.
    QTemporaryDir dir;
    mediatest::writeFile(dir.path() + "/served.png", "png");
    QProcess server;
    server.setWorkingDirectory(dir.path());
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The -u switch
    // stops Python from buffering the line that names the port.
    server.start("python3", {"-u", "-m", "http.server", "--bind", "127.0.0.1", "0"});
    ASSERT_TRUE(server.waitForStarted());
    QString port;
    // Waits in steps of 100 ms, about ten seconds at most, and reads both output streams since the
    // port line may come on either.
    for (int i = 0; i < 100 && port.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        const QString said = QString::fromUtf8(server.readAllStandardOutput() + server.readAllStandardError());
        const auto m = QRegularExpression("port (\\d+)").match(said);
        if (m.hasMatch()) port = m.captured(1);
    }
    ASSERT_FALSE(port.isEmpty());
    const QString target = dir.path() + "/got.png";
    const auto ran = mediatest::runProgram("curl", {"-s", "--xattr", "-o", target, "http://127.0.0.1:" + port + "/served.png"});
    server.kill();
    server.waitForFinished();
    ASSERT_EQ(ran.status, 0);
    const auto text = FinderMetadataReader().texts({target, {}, {}, {}, true});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->origin, s("127.0.0.1"));
}

TEST(MediaSiteName, HostsWithoutWww) {
    EXPECT_EQ(mediaSiteName("https://WWW.Example.COM/a"), s("example.com"));
    EXPECT_EQ(mediaSiteName("WWW.Example.com"), s("example.com"));
    EXPECT_EQ(mediaSiteName("not a site"), std::nullopt);
    EXPECT_EQ(mediaSiteName("folder/file"), std::nullopt);
    EXPECT_EQ(mediaSiteName("file:///x"), std::nullopt);
    EXPECT_EQ(mediaSiteName("www."), std::nullopt);
}

}  // namespace
}  // namespace lumora
