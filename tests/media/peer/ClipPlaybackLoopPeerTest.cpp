// The clip editor's loop on a real clip, played by Qt Multimedia's FFmpeg backend. A program of the
// plain build: the backend keeps the few bytes of codec options it opens each decoder with, which
// the leak checker of the sanitizer builds would fail.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QVideoSink>

#include "MediaTestFiles.h"
#include "dmx/UptimeClock.h"
#include "media/playback/ClipPlayback.h"

namespace lumora::cliploop {

TEST(ClipPlaybackOnARealClip, APartFromPointFourToOnePointTwoWrapsToItsStartTwice) {
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("count.mp4"));
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=3", "-c:v", "libx264",
                                   "-pix_fmt", "yuv420p", "-g", "25", clip}))
        << "ffmpeg is needed to make the clip";
    SystemUptimeClock clock;
    ClipPlayback playback(clip, false, 0.4, 1.2, clock);
    // The editor's player view takes the frames, given after the playback is made; here a sink of
    // our own does.
    QVideoSink sink;
    playback.player()->setVideoSink(&sink);
    std::vector<double> seen;
    int wraps = 0;
    QObject::connect(&playback, &ClipPlayback::positionChanged, [&] {
        const double now = playback.position();
        // Back from near the end to the start: one turn of the loop.
        if (!seen.empty() && seen.back() > 0.9 && now < 0.6) ++wraps;
        seen.push_back(now);
    });
    QElapsedTimer waited;
    waited.start();
    // A real event loop: the backend's work reaches the player through queued calls and timers.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (wraps >= 2 || waited.elapsed() > 15'000 || playback.player()->error() != QMediaPlayer::NoError) loop.quit();
    });
    check.start(20);
    loop.exec();
    EXPECT_EQ(playback.player()->error(), QMediaPlayer::NoError) << playback.player()->errorString().toStdString();
    EXPECT_GE(wraps, 2) << "positions seen: " << seen.size() << ", last " << (seen.empty() ? -1.0 : seen.back());
    for (double t : seen) {
        EXPECT_GE(t, 0.4) << "never before the part's start";
        EXPECT_LT(t, 1.2) << "never at or past its end";
    }
    playback.stop();
}

}  // namespace lumora::cliploop
