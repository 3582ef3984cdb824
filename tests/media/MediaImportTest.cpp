/*
 * Runs the media import on real files and judges the result with outside tools: ffprobe for sizes
 * and durations, sha256sum and cmp for the copies, cropdetect for the black bars. The files are
 * made once for the fixture, some sound and some deliberately broken, while each test imports into
 * a fresh temporary folder. The imports are tried directly, from two threads at once, and through
 * the store with its event loop. The last two tests need no corpus: they feed painted frames to
 * the black bar scan, where the exact edge and threshold can be set.
 */
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/show/BlackBars.h"
#include "media/show/MediaImport.h"
#include "media/show/MediaImportService.h"
#include "store/StoreHarness.h"

namespace lumora {
namespace {

using mediatest::ffmpeg;
using mediatest::runProgram;

// Asks for bare values without keys or section wrappers and keeps the first line. Where the file
// has no such entry the text is empty, which toInt() turns into 0.
QString probeEntry(const QString& path, const QString& entry) {
    return runProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", entry, "-of",
                                  "default=nw=1:nk=1", path})
        .out.section('\n', 0, 0);
}

// The tool prints the hash, then spaces and the path, so the text before the first space is the
// hash.
QString sha256sum(const QString& path) { return runProgram("sha256sum", {path}).out.section(' ', 0, 0); }

// cmp exits with 0 only when the files are identical; a missing file gives another status and so
// counts as different.
bool sameBytes(const QString& a, const QString& b) { return runProgram("cmp", {"-s", a, b}).status == 0; }

// ffmpeg's own finding of the picture inside the black bars: width, height, x, y.
std::optional<QRect> cropdetect(const QString& path) {
    // ffmpeg logs to standard error, hence the 2>&1 that brings the crop lines into the captured
    // output. The limits after cropdetect are darkness 24, rounding to 2 pixels and no reset, so
    // the found area only grows as frames go by.
    const auto ran = runProgram("sh", {"-c", "ffmpeg -hide_banner -i '" + path + "' -vf cropdetect=24:2:0 -f null - 2>&1"});
    const auto matches = QRegularExpression("crop=(\\d+):(\\d+):(\\d+):(\\d+)").globalMatch(ran.out);
    std::optional<QRect> last;
    for (auto it = matches; it.hasNext();) {
        const auto m = it.next();
        // The log gives width, height, x, y while QRect takes x, y, width, height. Later lines
        // overwrite earlier ones, because the last covers the whole clip.
        last = QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    return last;
}

// A JPEG whose EXIF says the camera was turned a quarter (orientation 6), its segment written
// byte by byte after the start-of-image marker.
QByteArray jpegTurnedAQuarter(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    const QByteArray plain = buffer.data();
    // The length counts itself but not the marker: 2 + 6 + 8 + 2 + 12 + 4 = 34, or 0x22. A change
    // to the segment must change this number too, or a reader looks for the next marker in the
    // wrong place.
    const char exif[] = {
        '\xFF', '\xE1', 0x00, 0x22,                  // APP1, length 34
        'E', 'x', 'i', 'f', 0x00, 0x00,              // Exif header
        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // big-endian TIFF, first IFD at 8
        0x00, 0x01,                                  // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00,  // Orientation = 6
        0x00, 0x00, 0x00, 0x00,                      // no next IFD
    };
    // The first two bytes are the start-of-image marker, and the segment goes right behind it. The
    // size is passed explicitly because the segment contains zero bytes.
    return plain.left(2) + QByteArray(exif, sizeof exif) + plain.mid(2);
}

// Turns the first video track a quarter by writing its tkhd matrix (Debian's ffmpeg writes none).
bool turnAQuarter(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    const qsizetype tkhd = bytes.indexOf("tkhd");
    // indexOf finds the box type, which follows a four-byte size, so a hit below 4 (or -1 for
    // none) is no box. The version byte comes right after the type; version 1 has wider times and
    // duration, which would move the matrix.
    if (tkhd < 4 || bytes[tkhd + 4] != 0) return false;  // version 0 only
    // Back over the size to the start of the box, then 48 bytes on: 8 of header, 4 of version and
    // flags, 20 of times, track number and duration, 16 of reserved space, layer, group and
    // volume.
    const qsizetype matrix = tkhd - 4 + 48;
    // Nine big-endian 32-bit numbers in rows of three: 0, 1, 0, then -1, 0, 0, then 0, 0, 1. The
    // first two columns are 16.16 fixed point, so 1 is 00 01 00 00 and -1 is FF FF 00 00; the last
    // column is 2.30, so its 1 is 40 00 00 00.
    const char turned[36] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, '\xFF', '\xFF', 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0};
    // Replaces 36 bytes with 36, so nothing in the file moves and the offsets in its index stay
    // right.
    bytes.replace(matrix, 36, QByteArray(turned, 36));
    // readAll() left the position at the end; without going back the write would append a second
    // copy.
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

// The corpus is costly to encode, so it lives in statics shared by the tests, which must treat it
// as read-only. `media` is an ordinary member and gives each test its own target folder. `made`
// notes which files could be produced, so a missing encoder is reported by file name instead of
// showing up as a puzzling import failure.
class MediaImportCorpus : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        const QString d = dir->path();
        const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25"};
        made["wide.mp4"] = ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x800:rate=25:duration=3", "-vf",
                                              "scroll=horizontal=0.02,pad=1920:1080:0:140:black"} + h264 + QStringList{d + "/wide.mp4"});
        // Bars at the sides this time: 960 columns placed at column 160 of 1280 leave 160 on each
        // side.
        made["small.mov"] = ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=960x720:rate=25:duration=3", "-vf",
                                               "scroll=vertical=0.03,pad=1280:720:160:0:black"} + h264 + QStringList{d + "/small.mov"});
        // The odd size needs 4:4:4 colour, since 4:2:0 halves the colour planes and H.264 encoding
        // then wants even dimensions.
        made["odd.mp4"] = ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10:duration=2", "-vf",
                                  "format=yuv444p,scale=321:241", "-c:v", "libx264", "-preset", "ultrafast", d + "/odd.mp4"});
        // Frame n is grey n·8: the thumbnail's grey tells which frame it was taken from.
        made["ramp.mp4"] = ffmpeg({"-f", "lavfi", "-i", "color=c=black:size=64x64:rate=10:duration=3", "-vf",
                                   "geq=lum='64+N*8':cb=128:cr=128", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0",
                                   "-pix_fmt", "yuv420p", d + "/ramp.mp4"});
        // The matrix is written only after a successful encode, and both steps must succeed for
        // the file to count as made.
        made["turned.mp4"] = ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x32:rate=10:duration=1", "-c:v", "libx264",
                                     "-preset", "ultrafast", "-pix_fmt", "yuv420p", d + "/turned.mp4"}) &&
                             turnAQuarter(d + "/turned.mp4");
        made["sound.mp4"] = ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", d + "/sound.mp4"});
        // Copies the streams of odd.mp4, so it must come after that file is made. The faststart
        // flag moves the index ahead of the picture data.
        made["indexfront.mp4"] = ffmpeg({"-i", d + "/odd.mp4", "-c", "copy", "-movflags", "+faststart", d + "/indexfront.mp4"});
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::red);
        made["photo.png"] = photo.save(d + "/photo.png");
        made["photo.heic"] = made["photo.png"] && runProgram("heif-enc", {"-o", d + "/photo.heic", d + "/photo.png"}).status == 0;
        // Stored as 40 by 20; with the orientation honoured it is shown as 20 by 40.
        made["turned.jpg"] = mediatest::writeFile(d + "/turned.jpg", jpegTurnedAQuarter(40, 20));
        mediatest::writeFile(d + "/empty.mp4", {});
        mediatest::writeFile(d + "/notes.png", "these are words, not a picture\n");
        // Contents and extension disagree here and in the next line: a PNG named as a video, and a
        // video named as a JPEG.
        QFile::copy(d + "/photo.png", d + "/picture.mp4");
        QFile::copy(d + "/odd.mp4", d + "/clip.jpg");
        // Cut short: the index at the end is lost, or the data after the index at the front.
        QFile odd(d + "/odd.mp4");
        odd.open(QIODevice::ReadOnly);
        const QByteArray bytes = odd.readAll();
        // By default the index is written last, so the first half of the file has none.
        mediatest::writeFile(d + "/cutend.mp4", bytes.left(bytes.size() / 2));
        QFile front(d + "/indexfront.mp4");
        front.open(QIODevice::ReadOnly);
        const QByteArray frontBytes = front.readAll();
        const qsizetype mdat = frontBytes.indexOf("mdat");
        // Keeps the whole index, the four letters of "mdat" and 12 bytes behind them: the clip's
        // description can be read, but its frames are gone.
        mediatest::writeFile(d + "/cutfront.mp4", frontBytes.left(mdat > 0 ? mdat + 16 : 0));
    }
    // Deleting the QTemporaryDir removes the files from disk. The statics are reset so that a
    // repeated run in the same process starts afresh.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
        made.clear();
    }
    // A fatal failure in SetUp keeps the test body from running on an incomplete corpus.
    void SetUp() override {
        for (const auto& [name, ok] : made)
            if (!ok) GTEST_FAIL() << "the corpus file " << name.toStdString() << " could not be made";
    }
    static QString source(const QString& name) { return dir->path() + "/" + name; }
    // Only names the folder; nothing here creates it, and the refusal test depends on that.
    QString folder() const { return media.path() + "/Media"; }
    // Hidden files are listed so that a leftover temporary file can't escape notice. Subfolders
    // are not, so Thumbnails doesn't count, and a folder that doesn't exist gives an empty list.
    QStringList mediaFiles() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir media;
    static inline QTemporaryDir* dir = nullptr;
    static inline std::map<QString, bool> made;
};

TEST_F(MediaImportCorpus, EveryFileIsHashedCopiedAndProbed) {
    struct Case {
        const char* file;
        MediaItem::Kind kind;
        qint64 width, height;
        bool video;
        bool bars;  // enough distinct frames to judge
    } cases[] = {
        {"wide.mp4", MediaItem::Kind::video, 1920, 1080, true, true},
        {"small.mov", MediaItem::Kind::video, 1280, 720, true, true},
        {"odd.mp4", MediaItem::Kind::video, 321, 241, true, true},
        {"turned.mp4", MediaItem::Kind::video, 32, 64, true, false},
        {"indexfront.mp4", MediaItem::Kind::video, 321, 241, true, true},
        {"photo.png", MediaItem::Kind::image, 40, 30, false, false},
        {"photo.heic", MediaItem::Kind::image, 40, 30, false, false},
        {"turned.jpg", MediaItem::Kind::image, 20, 40, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString from = source(c.file);
        const MediaItem item = MediaImport::importFile(from, folder());
        const QString copy = folder() + "/" + item.fileName;
        EXPECT_EQ(item.sha256, sha256sum(from));
        EXPECT_EQ(item.fileName, item.sha256 + "." + QFileInfo(from).suffix());
        EXPECT_EQ(item.name, QFileInfo(from).completeBaseName());
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_TRUE(sameBytes(from, copy));
        EXPECT_EQ(item.bytes, QFileInfo(from).size());
        EXPECT_EQ(item.width, c.width);
        EXPECT_EQ(item.height, c.height);
        if (c.video) {
            // ffprobe's own size, turned as the display matrix says.
            qint64 w = probeEntry(from, "stream=width").toLongLong(), h = probeEntry(from, "stream=height").toLongLong();
            // A quarter turn either way swaps the sides, a half turn doesn't. Files without a
            // rotation give 0 and keep their size: turned.mp4 goes from 64 by 32 to 32 by 64,
            // odd.mp4 stays at 321 by 241.
            if (probeEntry(from, "stream_side_data=rotation").toInt() % 180 != 0) std::swap(w, h);
            EXPECT_EQ(item.width, w);
            EXPECT_EQ(item.height, h);
        }
        const QString thumbnail = folder() + "/Thumbnails/" + item.sha256 + ".jpg";
        ASSERT_TRUE(QFileInfo::exists(thumbnail));
        const int tw = probeEntry(thumbnail, "stream=width").toInt(), th = probeEntry(thumbnail, "stream=height").toInt();
        EXPECT_LE(std::max(tw, th), 320);
        EXPECT_EQ(tw > th, c.width > c.height) << "the thumbnail is turned as the picture is shown";
        if (c.video) {
            ASSERT_TRUE(item.duration);
            EXPECT_NEAR(*item.duration, probeEntry(from, "format=duration").toDouble(), 0.05);
            // Bars that were looked for and not found are still a value, with zero edges; no value
            // means that no judgement could be made.
            EXPECT_EQ(item.bars.has_value(), c.bars);
            if (item.bars) EXPECT_EQ(item.bars->sha256, item.sha256);
        } else {
            EXPECT_FALSE(item.duration);
            EXPECT_FALSE(item.bars);
        }
    }
    const QStringList left = mediaFiles();
    EXPECT_EQ(left.filter(".part").size(), 0) << left.join(", ").toStdString();
}

TEST_F(MediaImportCorpus, BarsAgreeWithCropdetect) {
    for (const char* file : {"wide.mp4", "small.mov"}) {
        SCOPED_TRACE(file);
        const MediaItem item = MediaImport::importFile(source(file), folder());
        const std::optional<QRect> judged = cropdetect(source(file));
        ASSERT_TRUE(judged);
        ASSERT_TRUE(item.bars);
        const CropEdges& e = item.bars->edges;
        const double w = double(item.width), h = double(item.height);
        // Edges are fractions of the shown size, so they are multiplied back into pixels. For
        // wide.mp4 a top of 140/1080 gives 140 again, and the bottom is 1080 - 140 - 800 = 140.
        // The slack of 2 pixels matches cropdetect's rounding.
        EXPECT_NEAR(e.top * h, judged->y(), 2);
        EXPECT_NEAR(e.bottom * h, h - judged->y() - judged->height(), 2);
        EXPECT_NEAR(e.left * w, judged->x(), 2);
        EXPECT_NEAR(e.right * w, w - judged->x() - judged->width(), 2);
    }
    const MediaItem odd = MediaImport::importFile(source("odd.mp4"), folder());
    ASSERT_TRUE(odd.bars);
    EXPECT_EQ(odd.bars->edges, CropEdges{}) << "looked at, and nothing found";
}

TEST_F(MediaImportCorpus, TheThumbnailIsTakenAtATenthOfTheClip) {
    // 3 s at 10 frames a second: 0.3 s is frame 3, luma 88, grey 84 on the full range; its
    // neighbours are 9 apart.
    const MediaItem item = MediaImport::importFile(source("ramp.mp4"), folder());
    const QImage thumbnail(folder() + "/Thumbnails/" + item.sha256 + ".jpg");
    ASSERT_FALSE(thumbnail.isNull());
    // Limited-range luma 88 becomes (88 - 16) × 255 / 219, about 84. Neighbouring frames are about
    // 9 greys away, so a tolerance of 4 leaves room for JPEG loss and still tells frame 3 from
    // frames 2 and 4.
    EXPECT_NEAR(qGray(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2)), 84, 4);
}

TEST_F(MediaImportCorpus, BadFilesAreRefusedInASentenceAndLeaveNothing) {
    ::mkfifo(QFile::encodeName(media.path() + "/pipe.mp4").constData(), 0600);
    QDir().mkpath(media.path() + "/folder.mp4");
    mediatest::writeFile(media.path() + "/Song.mp3", "ID3");
    // These files lie beside the Media folder, not in it, so they don't show up among the
    // leftovers. gone.mp4 is never created.
    const auto at = [&](const char* name) { return media.path() + "/" + name; };
    struct Case {
        QString file;
        QString message;
        bool copies;  // hashed and copied before the refusal
    } cases[] = {
        {at("Song.mp3"), "“Song.mp3” isn't a picture or an MP4 or MOV video.", false},
        {at("pipe.mp4"), "“pipe.mp4” couldn't be imported: it isn't an ordinary file.", false},
        {at("folder.mp4"), "“folder.mp4” couldn't be imported: it's a folder, not a file.", false},
        {at("gone.mp4"), "“gone.mp4” couldn't be imported: the file isn't there any more.", false},
        {source("sound.mp4"), "“sound.mp4” has no picture in it.", true},
        {source("empty.mp4"), "“empty.mp4” couldn't be imported: it isn't a readable MP4 or MOV video.", true},
        {source("picture.mp4"), "“picture.mp4” couldn't be imported: it isn't a readable MP4 or MOV video.", true},
        {source("cutend.mp4"), "“cutend.mp4” couldn't be imported: it isn't a readable MP4 or MOV video.", true},
        {source("cutfront.mp4"), "“cutfront.mp4” couldn't be imported: its pictures can't be decoded.", true},
        // Opens, but its streams cannot be read (this once left FFmpeg's context behind).
        {QStringLiteral(LUMORA_TEST_DATA "/media/no-stream-info.mp4"),
         "“no-stream-info.mp4” couldn't be imported: it isn't a readable MP4 or MOV video.", true},
        {source("clip.jpg"), "“clip.jpg” couldn't be read as a picture.", true},
        {source("notes.png"), "“notes.png” couldn't be read as a picture.", true},
    };
    // The order of the cases matters: the folder is shared by the whole loop, so those that must
    // not create it come before those that copy first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            MediaImport::importFile(c.file, folder());
            // Not a fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "imported";
        } catch (const MediaImport::Failure& f) {
            EXPECT_EQ(f.message, c.message);
        }
        // Refused files must leave neither the finished copy nor a partial one, hidden or not.
        EXPECT_TRUE(mediaFiles().isEmpty()) << mediaFiles().join(", ").toStdString();
        if (!c.copies) EXPECT_FALSE(QFileInfo::exists(folder())) << "nothing is made for a file that is refused at once";
    }
}

TEST_F(MediaImportCorpus, ACopyIsTrustedOnlyWhenWhole) {
    const QString from = source("odd.mp4");
    const QString hash = sha256sum(from);
    QDir().mkpath(folder());
    const QString copy = folder() + "/" + hash + ".mp4";
    // An earlier copy cut short under the hash's name.
    mediatest::writeFile(copy, "partial");
    const MediaItem item = MediaImport::importFile(from, folder());
    // The file already standing under the right name had the wrong contents, so the import must
    // have replaced it rather than trusted the name.
    EXPECT_TRUE(sameBytes(from, copy));
    EXPECT_EQ(item.bytes, QFileInfo(from).size());
    // The same bytes under another name copy nothing and keep the extension in lower case.
    QFile::copy(from, media.path() + "/Again.MP4");
    const MediaItem again = MediaImport::importFile(media.path() + "/Again.MP4", folder());
    EXPECT_EQ(again.sha256, item.sha256);
    // The suffix .MP4 must end up as .mp4, or the same bytes would be stored twice under two
    // names. Only the display name follows the new source.
    EXPECT_EQ(again.fileName, item.fileName);
    EXPECT_EQ(again.name, "Again");
    EXPECT_EQ(mediaFiles(), QStringList{item.fileName});
}

TEST_F(MediaImportCorpus, TwoImportsOfOneFileAtOnceLeaveOneFile) {
    const QString from = source("wide.mp4");
    std::optional<MediaItem> a, b;
    // Each thread writes its own optional and both are joined before either is read, so the test
    // itself needs no lock. Both imports aim at the same hashed file name.
    std::thread first([&] { a = MediaImport::importFile(from, folder()); });
    std::thread second([&] { b = MediaImport::importFile(from, folder()); });
    first.join();
    second.join();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->sha256, b->sha256);
    // One entry also means that neither thread left a temporary file behind.
    EXPECT_EQ(mediaFiles(), QStringList{a->fileName});
    EXPECT_TRUE(sameBytes(from, folder() + "/" + a->fileName));
}

TEST_F(MediaImportCorpus, TheStoreImportsThroughTheServiceOnceForTwoAsks) {
    test::StoreHarness h(media.path() + "/show.json");
    h.services.media = std::make_shared<MediaImportService>();
    h.open(media.path() + "/show.json");
    int finished = 0;
    QStringList problems;
    QEventLoop loop;
    // Shared by both requests: it gathers their problems and ends the loop on the second answer.
    const auto done = [&](std::vector<MediaItem>, QStringList p) {
        problems += p;
        if (++finished == 2) loop.quit();
    };
    h.store->importMedia({source("odd.mp4"), media.path() + "/Song.mp3"}, done);
    h.store->importMedia({source("odd.mp4")}, done);
    // The answers come back through the event loop, which a guard ends should they never come.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // quit() has no effect on a loop that isn't running yet. Had both answers already come, exec()
    // would sit there until the guard fires.
    if (finished < 2) loop.exec();
    ASSERT_EQ(finished, 2);
    EXPECT_EQ(problems, QStringList{"“Song.mp3” isn't a picture or an MP4 or MOV video."});
    // The file was asked for twice, yet the show must hold it once.
    ASSERT_EQ(h.store->show().media.size(), 1u);
    EXPECT_EQ(h.store->show().media[0].name, "odd");
    EXPECT_EQ(QDir(h.store->mediaFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{h.store->show().media[0].fileName});
}

TEST(BlackBarsScan, RowsColumnsAndFrames) {
    const int w = 1280, h = 720;
    std::vector<uint8_t> pixels(size_t(w) * h, 200);
    // Rows 0 to 89 are blackened here and rows 630 to 719 below, which makes 90 at each end.
    for (int y = 0; y < 90; ++y) std::fill_n(pixels.begin() + y * w, w, 0);
    for (int y = 630; y < h; ++y) std::fill_n(pixels.begin() + y * w, w, 0);
    const auto frame = BlackBars::Frame::scan(pixels.data(), qsizetype(pixels.size()), w, h);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->top, 90);
    EXPECT_EQ(frame->bottom, 90);
    EXPECT_EQ(frame->left, 0);
    EXPECT_EQ(frame->picture.size(), 576u);

    // Five bright specks in a row of 1280 keep it black; six do not.
    std::vector<uint8_t> specks = pixels;
    std::fill_n(specks.begin(), 5, 255);
    EXPECT_EQ(BlackBars::Frame::scan(specks.data(), qsizetype(specks.size()), w, h)->top, 90);
    // The sixth speck makes row 0 count as picture. The bar is measured from the outer edge
    // inwards, so the top drops from 90 to 0 although the rows beneath are still black.
    specks[5] = 255;
    EXPECT_EQ(BlackBars::Frame::scan(specks.data(), qsizetype(specks.size()), w, h)->top, 0);

    std::vector<uint8_t> dark(size_t(w) * h, 10);
    EXPECT_FALSE(BlackBars::Frame::scan(dark.data(), qsizetype(dark.size()), w, h)) << "a dark frame is no frame";
    std::vector<uint8_t> topHalf(size_t(w) * h, 200);
    // Blackens 361 of the 720 rows, yet the bar is reported as 359: it stops one short of half the
    // height.
    std::fill_n(topHalf.begin(), w * h / 2 + w, 0);
    EXPECT_EQ(BlackBars::Frame::scan(topHalf.data(), qsizetype(topHalf.size()), w, h)->top, h / 2 - 1);
    EXPECT_FALSE(BlackBars::Frame::scan(pixels.data(), 10, w, h)) << "too few bytes";
    EXPECT_FALSE(BlackBars::Frame::scan(pixels.data(), 4, 2, 2));

    // Three distinct frames with the bars give the crop; one frame without them sets the edge.
    auto withShade = [&](uint8_t shade, int bar) {
        std::vector<uint8_t> p(size_t(w) * h, shade);
        for (int y = 0; y < bar; ++y) {
            std::fill_n(p.begin() + y * w, w, 0);
            // Row h - 1 - y mirrors row y, so both bars have the same height.
            std::fill_n(p.begin() + (h - 1 - y) * w, w, 0);
        }
        return BlackBars::Frame::scan(p.data(), qsizetype(p.size()), w, h);
    };
    // The missing frame is passed over and the other three suffice: 90 of 720 rows is 0.125.
    const auto crop = BlackBars::combine({withShade(100, 90), withShade(150, 90), withShade(200, 90), std::nullopt});
    ASSERT_TRUE(crop);
    EXPECT_DOUBLE_EQ(crop->top, 0.125);
    EXPECT_DOUBLE_EQ(crop->bottom, 0.125);
    // The narrowest bar seen wins, so that no frame loses picture: 90, 90 and 40 rows give 40/720.
    EXPECT_DOUBLE_EQ(BlackBars::combine({withShade(100, 90), withShade(150, 90), withShade(200, 40)})->top, 40.0 / 720);
    // 6 of 720 rows is too thin to crop. The answer is a crop with zero edges, not a missing one.
    EXPECT_EQ(BlackBars::combine({withShade(100, 6), withShade(150, 6), withShade(200, 6)}), CropEdges{})
        << "a bar of 0.83 % is none";
    // Shades 100 and 101 are too close to count as different frames, so there is too little to
    // judge by and no crop is given.
    EXPECT_FALSE(BlackBars::combine({withShade(100, 90), withShade(100, 90), withShade(101, 90)}))
        << "one frame held still is one distinct frame";
}

TEST(BlackBarsScan, GreyCopiesAndSamplingMoments) {
    const std::vector<double> times = BlackBars::sampleTimes(9, 100);
    // These are the middles of nine equal slices of the span from 8 to 92: a slice is 84 / 9 =
    // 9.33 wide, so the first middle is 8 + 4.67 = 12.67 and the fifth is 50.
    const std::vector<double> want{12.67, 22, 31.33, 40.67, 50, 59.33, 68.67, 78, 87.33};
    ASSERT_EQ(times.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(times[i], want[i], 0.005);
    EXPECT_TRUE(BlackBars::sampleTimes(9, 0).empty());
    EXPECT_TRUE(BlackBars::sampleTimes(0, 10).empty());
    // NaN compares false with any number, so a plain test for zero or less would let it through.
    EXPECT_TRUE(BlackBars::sampleTimes(9, std::nan("")).empty());
    QImage big(3840, 2160, QImage::Format_RGB32);
    big.fill(Qt::white);
    // A large picture is scanned as a smaller copy, here a third of its size each way.
    EXPECT_EQ(BlackBars::Frame::scan(big)->width, 1280);
    EXPECT_EQ(BlackBars::Frame::scan(big)->height, 720);
    QImage small(640, 360, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    EXPECT_FALSE(BlackBars::Frame::scan(small)) << "transparent is black";
    // A file that can't be opened gives no value and throws nothing.
    EXPECT_FALSE(BlackBars::findInVideo("/nonexistent.mp4"));
}

}  // namespace
}  // namespace lumora
