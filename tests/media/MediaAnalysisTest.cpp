/*
 * Checks the media analysis against real files that ffmpeg, exiftool, heif-enc and Qt write into a
 * temporary folder at run time. The fixture makes its corpus once and records which tool-made
 * files succeeded; a test asks for such a file through need, then analyses the path from at.
 * Expected values come from ffprobe, from the sizes and lengths given to the generators, or from a
 * second decoding of the same frame. The plain tests make their own files or use pictures in
 * memory.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/clips/ClipFrameSource.h"
#include "media/index/MediaAnalysis.h"
#include "media/index/VideoDecoding.h"
#include "model/media/MediaSourceFile.h"

namespace lumora {
namespace {

using mediatest::ffmpeg;

// Asks ffprobe for one entry of the first video stream, printed as a bare value without its key.
// Frame rates come as a fraction, so 30000/1001 is divided to about 29.97, while a plain 160 is
// converted directly.
double ffprobeNumber(const QString& path, const QString& entry) {
    const auto ran = mediatest::runProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", entry, "-of",
                                                       "default=nw=1:nk=1", path});
    const QString text = ran.out.section('\n', 0, 0);
    if (text.contains('/')) return text.section('/', 0, 0).toDouble() / text.section('/', 1, 1).toDouble();
    return text.toDouble();
}

// A small corpus made once for the analysis tests.
class MediaAnalysisCorpus : public testing::Test {
protected:
    // The order matters: rotated.mp4 is copied from pal.mp4 and photo.heic is encoded from
    // photo.jpg, so each source has to exist first.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        const QString d = dir->path();
        // yuv420p needs even sides, which 160x90 and 64x64 have. A key frame comes at least every
        // 12 frames, so a seek can land between two of them and has to decode on from the earlier
        // one.
        const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "12"};
        struct Clip {
            const char* name;
            QStringList arguments;
        } clips[] = {
            {"pal.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=2"} + h264},
            {"ntsc.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30000/1001:duration=2"} + h264},
            {"fast.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=120:duration=1"} + h264},
            // Ends on its first frame: the last frame is the first one again.
            {"loop.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=2", "-filter_complex",
                                     "[0]split[a][b];[b]trim=end_frame=1,setpts=PTS-STARTPTS[f];[a][f]concat"} + h264},
            {"fade.mp4", QStringList{"-f", "lavfi", "-i", "color=c=orange:size=160x90:rate=25:duration=2", "-vf", "fade=in:0:50"} + h264},
            {"short.mp4", QStringList{"-f", "lavfi", "-i", "color=c=blue:size=64x64:rate=25:duration=0.4"} + h264},
            {"sound.mp4", {"-f", "lavfi", "-i", "sine=duration=1.5", "-c:a", "aac"}},
            {"sound.wav", {"-f", "lavfi", "-i", "sine=duration=1.25"}},
        };
        // The result is stored and not asserted, so one clip that fails to encode fails the tests
        // that need it and not the whole set-up.
        for (const Clip& c : clips) made[c.name] = ffmpeg(c.arguments + QStringList{d + "/" + c.name});
        // A display matrix is written when the stream is copied.
        made["rotated.mp4"] = ffmpeg({"-i", d + "/pal.mp4", "-c", "copy", "-metadata:s:v", "rotate=90", d + "/rotated.mp4"});
        // Red above and blue below in equal halves: the colour test counts on two colours whose
        // weights add up to about 1.
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(200, 40, 40));
        // The painter is a temporary that ends with this statement, so the painting is finished
        // before the picture is saved.
        QPainter(&photo).fillRect(0, 150, 400, 150, QColor(30, 60, 220));
        photo.save(d + "/photo.jpg", "JPEG", 90);
        // Orientation 6 stands for a quarter turn: the file stores 400x300 and is to be shown as
        // 300x400.
        made["turned.jpg"] = photo.save(d + "/turned.jpg", "JPEG", 90) &&
                             mediatest::runProgram("exiftool", {"-q", "-overwrite_original", "-Orientation=6", "-n", d + "/turned.jpg"}).status == 0;
        QImage clear(64, 64, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        clear.save(d + "/clear.png");
        // The PNG signature is right but no valid chunk follows, so knowing the format by its
        // first bytes is not enough to read it.
        mediatest::writeFile(d + "/broken.png", "\x89PNG\r\n\x1a\n garbage");
        mediatest::writeFile(d + "/text.mp4", "hello, not a video");
        made["photo.heic"] = mediatest::runProgram("heif-enc", {"-q", "50", d + "/photo.jpg", "-o", d + "/photo.heic"}).status == 0;
    }
    // Deleting the QTemporaryDir also removes the folder and the files in it.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static QString at(const char* name) { return dir->path() + "/" + name; }
    // Works only for names entered in made. Another name, such as photo.jpg or clear.png, reads as
    // false, since operator[] inserts a missing entry with that value.
    static void need(const char* name) { ASSERT_TRUE(made[name]) << name << " could not be made"; }

    static QTemporaryDir* dir;
    static std::map<std::string, bool> made;
};
QTemporaryDir* MediaAnalysisCorpus::dir = nullptr;
std::map<std::string, bool> MediaAnalysisCorpus::made;

TEST_F(MediaAnalysisCorpus, VideosAgreeWithFfprobe) {
    for (const char* name : {"pal.mp4", "ntsc.mp4", "fast.mp4", "loop.mp4", "fade.mp4"}) {
        SCOPED_TRACE(name);
        need(name);
        const MediaAnalysis a = MediaAnalysis::analyzeVideo(at(name), {});
        EXPECT_EQ(a.kind, IndexedMedia::Kind::video);
        EXPECT_EQ(a.width, qint64(ffprobeNumber(at(name), "stream=width")));
        EXPECT_EQ(a.height, qint64(ffprobeNumber(at(name), "stream=height")));
        // The tolerance is tight enough for ntsc.mp4: 30000/1001 rounded to 29.97 would be off by
        // 3e-5 and fail.
        EXPECT_NEAR(*a.frameRate, ffprobeNumber(at(name), "stream=avg_frame_rate"), 1e-6);
        EXPECT_NEAR(*a.duration, ffprobeNumber(at(name), "stream=duration"), 1e-6);
        EXPECT_EQ(a.frames.size(), 3u);
        ASSERT_TRUE(a.thumbnail);
        EXPECT_LE(std::max(a.thumbnail->width(), a.thumbnail->height()), 320);
        EXPECT_FALSE(a.colors.empty());
        // Motion needs a clip of at least half a second; the shortest here, fast.mp4, lasts one
        // second.
        EXPECT_TRUE(a.motion.has_value());
    }
}

// The frames are decoded in order of time, each from where the last stopped: each must be the
// frame a decoding that seeks to it alone gives.
TEST_F(MediaAnalysisCorpus, AClipsFramesAreThoseASeekToEachGives) {
    for (const char* name : {"pal.mp4", "ntsc.mp4", "fast.mp4", "loop.mp4"}) {
        SCOPED_TRACE(name);
        need(name);
        const MediaAnalysis a = MediaAnalysis::analyzeVideo(at(name), {});
        ASSERT_EQ(a.frames.size(), 3u);
        // These are the shares of the duration at which the analysis takes its three frames, so
        // both have to change together. A clip of two seconds gives 0.3, 1.0 and 1.7 seconds.
        const double shares[] = {0.15, 0.5, 0.85};
        for (size_t i = 0; i < 3; ++i) {
            // A new decoding for each frame carries no position over from the one before. It opens
            // at the analysis size because QImage equality compares size as well as pixels.
            video::Decoding alone(at(name), {});
            alone.openVideo(alone.videoStream(), MediaAnalysisOptions{}.analysisSize);
            const auto frame = alone.frameAt(shares[i] * *a.duration);
            ASSERT_TRUE(frame);
            EXPECT_TRUE(*frame == a.frames[i]) << "frame " << i;
        }
    }
}

TEST_F(MediaAnalysisCorpus, AClipEndingOnItsFirstFrameLoopsAFadeDoesNot) {
    need("loop.mp4");
    need("fade.mp4");
    need("pal.mp4");
    const MediaAnalysis loop = MediaAnalysis::analyzeVideo(at("loop.mp4"), {});
    EXPECT_TRUE(loop.loops);
    // The last frame shows the same picture as the first but is encoded separately, so the two
    // need not match exactly.
    EXPECT_NEAR(*loop.loopSimilarity, 1, 0.02);
    // The fade runs through all 50 frames, from black to almost full orange, so the two ends
    // differ widely.
    const MediaAnalysis fade = MediaAnalysis::analyzeVideo(at("fade.mp4"), {});
    EXPECT_FALSE(fade.loops);
    EXPECT_LT(*fade.loopSimilarity, 0.8);
    EXPECT_FALSE(MediaAnalysis::analyzeVideo(at("pal.mp4"), {}).loops);
    // Under half a second never loops, and has no motion.
    need("short.mp4");
    // 10 frames of unchanging blue have ends that look alike, so only the length of 0.4 seconds
    // rules out a loop.
    const MediaAnalysis brief = MediaAnalysis::analyzeVideo(at("short.mp4"), {});
    EXPECT_FALSE(brief.loops);
    EXPECT_EQ(brief.motion, std::nullopt);
}

// Width, height and frames have to follow the picture as shown and not as stored: 400x300 becomes
// 300x400, and 160x90 becomes 90x160.
TEST_F(MediaAnalysisCorpus, TurnedPicturesAndVideosSwapTheirSides) {
    need("turned.jpg");
    const MediaAnalysis picture = MediaAnalysis::analyzePicture(at("turned.jpg"), {});
    EXPECT_EQ(picture.width, 300);
    EXPECT_EQ(picture.height, 400);
    EXPECT_EQ(picture.frames.at(0).size(), QSize(300, 400));
    need("rotated.mp4");
    const MediaAnalysis video = MediaAnalysis::analyzeVideo(at("rotated.mp4"), {});
    EXPECT_EQ(video.width, 90);
    EXPECT_EQ(video.height, 160);
    EXPECT_EQ(video.frames.at(0).size(), QSize(90, 160));
}

TEST_F(MediaAnalysisCorpus, PicturesAndTheirColours) {
    const MediaAnalysis photo = MediaAnalysis::analyzePicture(at("photo.jpg"), {});
    EXPECT_EQ(photo.width, 400);
    EXPECT_EQ(photo.height, 300);
    ASSERT_EQ(photo.colors.size(), 2u);
    EXPECT_NEAR(photo.colors[0].weight + photo.colors[1].weight, 1, 0.05);
    // The photo fits the default analysis size of 512 and keeps its sides; the thumbnail is held
    // to 320, and 300 * 320 / 400 gives 240.
    EXPECT_EQ(photo.thumbnail->size(), QSize(320, 240));
    // The first value limits the thumbnail, the second the analysed frame. The thumbnail is no
    // larger than that frame, so asking for 1000 still gives 200x150.
    const MediaAnalysis small = MediaAnalysis::analyzePicture(at("photo.jpg"), {1000, 200, 5});
    EXPECT_EQ(small.frames.at(0).size(), QSize(200, 150));
    EXPECT_EQ(small.thumbnail->size(), QSize(200, 150));  // at most 320: the same picture

    // Transparent pixels are not sampled. With no samples left, the brightness is absent, which
    // differs from a black picture's 0.
    const MediaAnalysis clear = MediaAnalysis::analyzePicture(at("clear.png"), {});
    EXPECT_TRUE(clear.colors.empty());
    EXPECT_EQ(clear.brightness, std::nullopt);
    need("photo.heic");
    const MediaAnalysis heic = MediaAnalysis::analyzePicture(at("photo.heic"), {});
    EXPECT_EQ(heic.width, 400);
    EXPECT_EQ(heic.colors.size(), 2u);
}

TEST_F(MediaAnalysisCorpus, SoundsAndFilesThatAreNoMedia) {
    need("sound.mp4");
    // An mp4 that holds sound alone still goes through analyzeVideo, which reports it as audio and
    // leaves the width unset.
    const MediaAnalysis sound = MediaAnalysis::analyzeVideo(at("sound.mp4"), {});
    EXPECT_EQ(sound.kind, IndexedMedia::Kind::audio);
    EXPECT_NEAR(*sound.duration, 1.5, 0.05);
    EXPECT_EQ(sound.width, std::nullopt);
    need("sound.wav");
    EXPECT_NEAR(*MediaAnalysis::analyzeAudio(at("sound.wav")).duration, 1.25, 0.01);
    struct Case {
        const char* name;
        MediaIndexError error;
    } cases[] = {
        {"broken.png", MediaIndexError::unreadable(at("broken.png"))},
        {"text.mp4", MediaIndexError::unreadable(at("text.mp4"))},
        {"missing.png", MediaIndexError::unreadable(at("missing.png"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The kind is asked for by bare name, without the folder, so missing.png has one too
            // and the error comes from reading the file.
            MediaAnalysis::analyze(at(c.name), *mediaKindOfFile(c.name), {});
            ADD_FAILURE() << "analysed";
        } catch (const MediaIndexError& e) {
            EXPECT_EQ(e, c.error);
        }
    }
    // A readable file without a sound stream gives notMedia, while files that cannot be opened or
    // parsed give unreadable.
    try {
        MediaAnalysis::analyzeAudio(at("pal.mp4"));
        ADD_FAILURE() << "a video without sound is no sound";
    } catch (const MediaIndexError& e) {
        EXPECT_EQ(e, MediaIndexError::notMedia(at("pal.mp4")));
    }
    // mediaFileColors answers with an empty list for sound and also for a damaged picture, where
    // analyze throws.
    EXPECT_TRUE(mediaFileColors(at("sound.wav"), 5).empty());
    EXPECT_TRUE(mediaFileColors(at("broken.png"), 5).empty());
    EXPECT_EQ(mediaFileColors(at("photo.jpg"), 5).size(), 2u);
}

TEST_F(MediaAnalysisCorpus, PicturesBeyondTheLimitsAreRefusedBeforeDecoding) {
    const QString huge = dir->path() + "/huge.png";
    // A PNG header that claims 20000×20000: refused from its size alone.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=20000x16:duration=0.04", "-frames:v", "1", huge}));
    EXPECT_THROW(MediaAnalysis::analyzePicture(huge, {}), MediaIndexError);
}

// Pixels of a picture that are not the clip's red.
int notRed(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += !(qRed(p) > 200 && qGreen(p) < 50 && qBlue(p) < 50);
        }
    return count;
}

// Pictures whose rows are no multiple of the scaler's vector step: every pixel is converted, and
// none written past the end of the picture (run under AddressSanitizer).
TEST(MediaAnalysisOddSizes, VideosOfAnySizeDecodeWithinTheirPictures) {
    QTemporaryDir dir;
    // x264 takes odd sides in 4:4:4 only.
    struct Case {
        int width, height;
        const char* pixels;
        // The longer side is brought down to the limit and smaller pictures are not enlarged: at
        // 64, 90x160 becomes 36x64. No side falls to 0: 4097x9 at 64 would be 0.14 high and is
        // kept at 1.
        QSize analysed, clipped;  // at 512 for the index, at 64 for the clip editor
    } cases[] = {
        {1, 1, "yuv444p", {1, 1}, {1, 1}},
        {3, 5, "yuv444p", {3, 5}, {3, 5}},
        {2, 2, "yuv420p", {2, 2}, {2, 2}},
        {18, 8, "yuv420p", {18, 8}, {18, 8}},
        {90, 160, "yuv420p", {90, 160}, {36, 64}},
        {160, 90, "yuv420p", {160, 90}, {64, 36}},
        {96, 96, "yuv420p", {96, 96}, {64, 64}},
        {4097, 9, "yuv444p", {512, 1}, {64, 1}},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1x%2-%3").arg(c.width).arg(c.height).arg(c.pixels);
        SCOPED_TRACE(name.toStdString());
        const QString clip = dir.filePath(name + ".mp4");
        // lutrgb sets each channel to a constant, so the test pattern only supplies the size and
        // every pixel is red.
        const QString red = QStringLiteral("testsrc=size=%1x%2:rate=25:duration=1,lutrgb=r=255:g=0:b=0").arg(c.width).arg(c.height);
        // With -qp 0 x264 adds no visible loss, so a pixel of another colour points to the
        // decoding or the scaling.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", red, "-c:v", "libx264", "-qp", "0", "-pix_fmt", c.pixels, clip}));
        const MediaAnalysis a = MediaAnalysis::analyzeVideo(clip, {});
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        ASSERT_EQ(a.frames.size(), 3u);
        for (const QImage& frame : a.frames) {
            EXPECT_EQ(frame.size(), c.analysed);
            EXPECT_EQ(notRed(frame), 0);
        }
        ASSERT_TRUE(a.thumbnail);
        EXPECT_EQ(a.colors.size(), 1u);

        // ffmpegClipSource returns a callable that makes the source once it is given a predicate;
        // the source is opened before frames are asked for.
        const auto source = ffmpegClipSource(clip, 64)([] { return false; });
        ASSERT_TRUE(source->open());
        // At 25 frames a second these are frames 0, 13 and 24, the last one of the clip.
        for (const double t : {0.0, 0.52, 0.96}) {
            const std::optional<QImage> frame = source->frameAt(t);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->size(), c.clipped);
            EXPECT_EQ(notRed(*frame), 0);
        }
    }
}

TEST_F(MediaAnalysisCorpus, CameraSizedPicturesAreReadSmallAndReportTheirOwnSize) {
    // A 35 MP photo and a panorama are decoded at the analysis size only; a HEIC reports its own size,
    // not its analysis copy's.
    QImage shot(1600, 1200, QImage::Format_RGB32);
    // Saved before the table below is built, because building its entries runs the tools and
    // shot.heic is encoded from this file.
    shot.fill(QColor(40, 160, 60));
    ASSERT_TRUE(shot.save(dir->filePath("shot.jpg"), "JPEG", 90));
    struct Case {
        const char* name;
        bool made;
        qint64 width, height;
        // The long side becomes 512 and the other is rounded: 5000 * 512 / 7000 is 365.7, so 366,
        // and 8000 * 512 / 12000 is 341.3, so 341.
        QSize analysed;
    } cases[] = {
        {"camera.jpg", ffmpeg({"-f", "lavfi", "-i", "testsrc=size=7000x5000", "-frames:v", "1", at("camera.jpg")}), 7000, 5000, {512, 366}},
        {"panorama.jpg", ffmpeg({"-f", "lavfi", "-i", "testsrc=size=12000x8000", "-frames:v", "1", at("panorama.jpg")}), 12000, 8000, {512, 341}},
        {"shot.heic", mediatest::runProgram("heif-enc", {"-q", "50", dir->filePath("shot.jpg"), "-o", at("shot.heic")}).status == 0,
         1600, 1200, {512, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.made);
        const MediaAnalysis a = MediaAnalysis::analyzePicture(at(c.name), {});
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        EXPECT_EQ(a.frames.at(0).size(), c.analysed);
        EXPECT_FALSE(a.colors.empty());
    }
}

// Cancelling and running out of time throw different types, so a caller can tell a stop it asked
// for from a file that took too long.
TEST_F(MediaAnalysisCorpus, CancellingStopsAVideo) {
    need("pal.mp4");
    MediaAnalysisControl control;
    control.isCancelled = [] { return true; };
    EXPECT_THROW(MediaAnalysis::analyzeVideo(at("pal.mp4"), {}, control), MediaAnalysisCancelled);
    MediaAnalysisControl hurried;
    hurried.secondsPerFile = -1;  // out of time from the start
    EXPECT_THROW(MediaAnalysis::analyzeVideo(at("pal.mp4"), {}, hurried), MediaIndexError);
}

TEST(MediaAnalysisMeasures, SamplesDifferencesAndScaling) {
    QImage half(2, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(255, 0, 0, 255));
    half.setPixel(1, 0, qRgba(0, 0, 255, 100));
    const auto samples = MediaAnalysis::samplePixels(half.scaled(2, 2), 2);
    EXPECT_EQ(samples.size(), 2u);  // the faint column is left out
    // Having no samples on one side counts as a full difference, so an empty picture never passes
    // for a match.
    EXPECT_EQ(MediaAnalysis::difference({}, samples), 1.0);
    EXPECT_EQ(MediaAnalysis::difference(samples, samples), 0.0);
    // The second sample on the right has no partner. Counting it as equal would halve the result
    // to 0.5.
    EXPECT_DOUBLE_EQ(MediaAnalysis::difference({{0, 0, 0}}, {{1, 1, 1}, {0, 0, 0}}), 1.0);
    EXPECT_DOUBLE_EQ(*MediaAnalysis::brightnessOf({{1, 1, 1}}), 1.0);
    EXPECT_EQ(MediaAnalysis::brightnessOf({}), std::nullopt);
    QImage wide(1001, 3, QImage::Format_RGB32);
    wide.fill(Qt::white);
    // 3 * 500 / 1001 is just under 1.5, which rounds to 1.
    EXPECT_EQ(MediaAnalysis::scaledDown(wide, 500).size(), QSize(500, 1));
    // A limit above the longer side changes nothing, as pictures are only ever made smaller.
    EXPECT_EQ(MediaAnalysis::scaledDown(wide, 2000).size(), wide.size());
}

TEST(MediaAnalysisJpeg, WritesAndRefuses) {
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    MediaAnalysis::writeJPEG(image, dir.path() + "/a.jpg", 0.8);
    EXPECT_EQ(QImage(dir.path() + "/a.jpg").size(), QSize(8, 8));
    // Missing folders are not created; the error carries the path that was to be written.
    try {
        MediaAnalysis::writeJPEG(image, dir.path() + "/no/such/folder/a.jpg", 0.8);
        ADD_FAILURE() << "written";
    } catch (const MediaIndexError& e) {
        EXPECT_EQ(e, MediaIndexError::unreadable(dir.path() + "/no/such/folder/a.jpg"));
    }
}

// Also fixes the order of the fields, on which positional values such as {1000, 200, 5} in the
// picture test depend.
TEST(MediaAnalysisOptions, StartWithTheIndexSizes) {
    EXPECT_EQ(MediaAnalysisOptions{}, (MediaAnalysisOptions{320, 512, 5}));
}

}  // namespace
}  // namespace lumora
