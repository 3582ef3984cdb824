/*
 * Checks the demo media generator from two sides: the arithmetic behind the frames on its own,
 * then the files it writes, read back from disk. Videos go through probe(), which decodes every
 * frame with the FFmpeg libraries and boils the file down to a few comparable values, while
 * pictures are loaded with QImage. Pixels are compared through expectNear() with a tolerance. The
 * tests that write files do so in a temporary folder that is removed with them, and one video is
 * also shown to the external ffprobe program, which must be installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "media/DemoMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace lumora {
namespace {

// What a reader of the file finds in it.
struct Probe {
    QString codec;
    int width = 0;
    int height = 0;
    double fps = 0;
    double seconds = 0;
    int frames = 0;
    QRgb firstFramePixel = 0;  // column 0, middle row, of the first decoded frame
};

Probe probe(const QString& path) {
    Probe result;
    AVFormatContext* input = nullptr;
    // A failed open frees the context and leaves the pointer null, so nothing has to be closed
    // here. The caller gets a default Probe, whose empty codec and zero frames then fail the
    // expectations.
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return result;
    avformat_find_stream_info(input, nullptr);
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        AVStream* stream = input->streams[index];
        result.codec = avcodec_get_name(stream->codecpar->codec_id);
        result.width = stream->codecpar->width;
        result.height = stream->codecpar->height;
        result.fps = av_q2d(stream->avg_frame_rate);
        // The container's duration counts in units of AV_TIME_BASE, a millionth of a second:
        // 2000000 becomes 2.0. It is the length of the whole file, not of the video stream alone.
        result.seconds = input->duration / double(AV_TIME_BASE);

        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, stream->codecpar);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool first = true;
        // One packet may yield no frame or several, so this takes frames until the decoder has
        // none ready. It runs after each packet and once more after the flush; `first` lives
        // outside it, so only the very first frame is converted for its pixel.
        const auto take = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                if (first) {
                    first = false;
                    // The scaler writes whole vectors: into a frame of FFmpeg's own padding.
                    AVFrame* rgb = av_frame_alloc();
                    rgb->format = AV_PIX_FMT_BGRA;
                    rgb->width = frame->width;
                    rgb->height = frame->height;
                    if (av_frame_get_buffer(rgb, 0) == 0) {
                        SwsContext* scale = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                           frame->width, frame->height, AV_PIX_FMT_BGRA,
                                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
                        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize);
                        sws_freeContext(scale);
                        // Rows are linesize bytes apart, which may be more than four times the
                        // width because of padding. For a height of 64 this points at the start of
                        // row 32.
                        const uint8_t* p = rgb->data[0] + ptrdiff_t(frame->height / 2) * rgb->linesize[0];
                        // BGRA lies in memory as blue, green, red, alpha, so red is the third
                        // byte.
                        result.firstFramePixel = qRgb(p[2], p[1], p[0]);
                    }
                    av_frame_free(&rgb);
                }
                ++result.frames;
            }
        };
        while (av_read_frame(input, packet) >= 0) {
            // Packets of other streams aren't decoded, but they still have to be released below,
            // since each read puts a new reference into the same packet.
            if (packet->stream_index == index) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            take();
        }
        // A null packet tells the decoder that the input has ended. Without it, frames held back
        // for reordering would never come out and the count would be too low.
        avcodec_send_packet(codec, nullptr);
        take();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
    avformat_close_input(&input);
    return result;
}

QString readAll(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty string, so a missing sidecar shows up as a failed
    // comparison with its expected JSON.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Colour channels within what 4:2:0 video rounding moves them.
void expectNear(QRgb actual, int r, int g, int b, int within) {
    EXPECT_NEAR(qRed(actual), r, within);
    EXPECT_NEAR(qGreen(actual), g, within);
    EXPECT_NEAR(qBlue(actual), b, within);
}

TEST(DemoMedia, FrameCountsLevelsAndBytes) {
    struct Case {
        int fps;
        double seconds;
        int frames;
    };
    // The fractions show the rounding: 10 fps for 0.25 s is 2.5 and gives 3, 0.35 s is 3.5 and
    // gives 4. Lengths of 0.1 s and 0 s would come to one frame and none, but two is the least a
    // video gets.
    for (const Case& c : {Case{10, 2, 20}, Case{10, 3, 30}, Case{10, 0.1, 2}, Case{10, 0, 2}, Case{10, 0.25, 3},
                          Case{10, 0.35, 4}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DemoMedia::frameCount(c.fps, c.seconds), c.frames);
    }
    // Fade-up: a quarter at the first frame, 96.25 % at the last of twenty.
    EXPECT_DOUBLE_EQ(DemoMedia::columnLevel(7, 192, 0, false), 0.25);
    // Progress is the frame's index over the count, so the last of twenty stands at 0.95 and not
    // at 1: 0.25 + 0.75 * 0.95 = 0.9625.
    EXPECT_DOUBLE_EQ(DemoMedia::columnLevel(7, 192, 19.0 / 20, false), 0.9625);
    // The loop's wave has moved one period by the frame after the last, and spans two across the width.
    for (int x : {0, 31, 95, 191}) {
        EXPECT_NEAR(DemoMedia::columnLevel(x, 192, 0, true), DemoMedia::columnLevel(x, 192, 1, true), 1e-12);
        EXPECT_NEAR(DemoMedia::columnLevel(x, 192, 0, true), DemoMedia::columnLevel(x + 96, 192, 0, true), 1e-12);
    }
    // Products outside the range stop at the ends of a byte: 1.2 gives 255 and -0.4 gives 0. In
    // the last case 127.5 becomes 127.
    EXPECT_EQ(DemoMedia::levelByte(1.0, 1.2), 255);
    EXPECT_EQ(DemoMedia::levelByte(-0.5, 0.8), 0);
    EXPECT_EQ(DemoMedia::levelByte(0.5, 1.0), 127);  // fraction dropped
}

TEST(DemoMedia, WritesEveryPieceWithSidecarsForTaggedOnes) {
    QTemporaryDir temp;
    const QString folder = temp.filePath("made/demo");  // parents made too
    const QStringList written = DemoMedia::write(DemoMedia::pieces(), folder);

    QStringList names;
    for (const QString& path : written) names << QFileInfo(path).fileName();
    // Compared as a list, so the order in which write() reports its files counts as well as their
    // names.
    EXPECT_EQ(names, (QStringList{"Blue Waves Loop.mp4", "Ember Drift.mp4", "Gold Particles Loop.mp4",
                                  "Purple Haze Wide.png", "Red Sky Wide.png", "Ocean Photo.png", "Green Field.png",
                                  "Starfield.png", "Column Glow.png"}));
    const QDir dir(folder);
    // Three of the nine pieces have tags; the others must leave no JSON behind, not even an empty
    // one.
    EXPECT_EQ(dir.entryList({"*.json"}, QDir::Files, QDir::Name),
              (QStringList{"Blue Waves Loop.json", "Ember Drift.json", "Ocean Photo.json"}));
    EXPECT_EQ(readAll(dir.filePath("Blue Waves Loop.json")), R"({"tags":["water","calm"]})");
    EXPECT_EQ(readAll(dir.filePath("Ocean Photo.json")), R"({"tags":["sea"]})");

    struct Video {
        QString name;
        int frames;
        double seconds;
    };
    for (const Video& v : {Video{"Blue Waves Loop", 20, 2}, Video{"Ember Drift", 20, 2},
                           Video{"Gold Particles Loop", 30, 3}}) {
        SCOPED_TRACE(v.name.toStdString());
        const Probe p = probe(dir.filePath(v.name + ".mp4"));
        EXPECT_EQ(p.codec, "h264");
        EXPECT_EQ(p.width, 192);
        EXPECT_EQ(p.height, 64);
        EXPECT_DOUBLE_EQ(p.fps, 10);
        // Half a frame at 10 fps, so a length that is off by a whole frame, 0.1 s, still fails.
        EXPECT_NEAR(p.seconds, v.seconds, 0.05);
        EXPECT_EQ(p.frames, v.frames);
    }
    // A reader other than ours agrees.
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_name,width,height,r_frame_rate:format=duration", "-of", "compact=p=0:nk=1",
                              dir.filePath("Gold Particles Loop.mp4")});
    // The wait also returns false when the program couldn't be started, so a missing ffprobe ends
    // the test here with a clear message.
    ASSERT_TRUE(ffprobe.waitForFinished(20000)) << "ffprobe (package ffmpeg) didn't run";
    // ffprobe prints the stream's values and the file's duration on separate lines; simplified()
    // turns the line break into the single space seen here.
    EXPECT_EQ(QString::fromUtf8(ffprobe.readAllStandardOutput()).simplified(), "h264|192|64|10/1 3.000000");
    // Ember Drift starts at a quarter of (1.0, 0.45, 0.08).
    expectNear(probe(dir.filePath("Ember Drift.mp4")).firstFramePixel, 63, 28, 5, 8);

    struct Picture {
        QString name;
        int width;
        int height;
    };
    for (const Picture& p : {Picture{"Purple Haze Wide", 300, 100}, Picture{"Ocean Photo", 320, 180},
                             Picture{"Column Glow", 40, 240}}) {
        const QImage image(dir.filePath(p.name + ".png"));
        EXPECT_EQ(image.size(), QSize(p.width, p.height)) << p.name.toStdString();
    }
}

TEST(DemoMedia, PicturesRunTheGradientWithALighterBand) {
    QTemporaryDir temp;
    // With a single colour the gradient is flat, so any difference between rows can come only from
    // the band.
    const QString flat = DemoMedia::writePicture(temp.filePath("flat.png"), 100, 100, {{0.5, 0.25, 0.0}});
    const QImage one(flat);
    ASSERT_FALSE(one.isNull());
    expectNear(one.pixel(50, 5), 128, 64, 0, 1);
    expectNear(one.pixel(50, 95), 128, 64, 0, 1);
    // The band, 42 % to 58 %: (0.65, 0.35, 0.05) at 35 % over the colour.
    expectNear(one.pixel(50, 50), 0.65 * 255 * 0.35 + 128 * 0.65, 0.35 * 255 * 0.35 + 64 * 0.65, 0.05 * 255 * 0.35, 2);
    // In 100 rows the band's upper edge is at row 42, and these two rows lie on either side of it:
    // 41 still has the plain colour, 43 doesn't.
    EXPECT_EQ(one.pixel(50, 41), one.pixel(50, 5));
    EXPECT_NE(one.pixel(50, 43), one.pixel(50, 41));

    const QImage two(DemoMedia::writePicture(temp.filePath("two.png"), 10, 200, {{1, 0, 0}, {0, 0, 1}}));
    EXPECT_GT(qRed(two.pixel(5, 0)), 245);
    EXPECT_GT(qBlue(two.pixel(5, 199)), 245);
    EXPECT_LT(qRed(two.pixel(5, 199)), 10);
}

TEST(DemoMedia, ReplacesWhatIsAtTheTargetAndFailsLoudly) {
    QTemporaryDir temp;
    const QString video = temp.filePath("clip.mp4");
    const QString picture = temp.filePath("still.png");
    for (const QString& path : {video, picture}) {
        QFile junk(path);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        // The old content is neither a video nor a picture, so reading the results back properly
        // shows that it was replaced.
        junk.write(QByteArray(100000, 'x'));
    }
    DemoMedia::writeVideo(video, 64, 32, 10, false, 0.1, {0, 1, 0});
    // At 10 fps, 0.1 s is a single frame, which the minimum raises to two.
    EXPECT_EQ(probe(video).frames, 2);
    DemoMedia::writePicture(picture, 8, 8, {{0, 1, 0}});
    EXPECT_EQ(QImage(picture).size(), QSize(8, 8));

    // Unlike write(), which makes its folder and the parents, these two expect the folder to be
    // there and throw when it isn't.
    EXPECT_THROW(DemoMedia::writeVideo(temp.filePath("none/clip.mp4"), 64, 32, 10, false, 1, {}), DemoMedia::Failure);
    EXPECT_THROW(DemoMedia::writePicture(temp.filePath("none/still.png"), 8, 8, {{1, 1, 1}}), DemoMedia::Failure);
    // A folder that can't be made: a file stands where it would go. Nothing is written.
    EXPECT_THROW(DemoMedia::write(DemoMedia::pieces(), video + "/inside"), std::runtime_error);
}

}  // namespace
}  // namespace lumora
