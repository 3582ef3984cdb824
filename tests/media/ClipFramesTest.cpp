/*
 * Drives ClipFrames first with a fake decoder, then with real clips checked against ffmpeg. A
 * request made on the test thread is served by a worker that calls frameAt on the source, and the
 * result comes back through the Qt event loop, so tests wait with delivered, which keeps that loop
 * turning. FakeClip is the state both threads share: its permits can stop the worker inside a
 * frame, and its asked list shows which times were requested. Times asked for a picture or a small
 * frame sit 0.0005 s past the frame time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/clips/ClipFrames.h"
#include "media/index/MediaAnalysis.h"
#include "support/Eventually.h"

namespace lumora {
namespace {

// What the fake decoder was asked, and a gate the test opens a frame at a time.
struct FakeClip {
    // Guards the fields that the worker and the test touch at the same time. The grid is the
    // exception: open reads it without the lock, so it has to be set before a ClipFrames is made.
    std::mutex mutex;
    std::condition_variable changed;
    // Frames of 0.04 s over 12 s make 300 frames, and the twelve strip pictures fall one second
    // apart.
    std::optional<FrameGrid> grid = FrameGrid(0.04, 12);
    std::vector<double> asked;
    int permits = 1 << 30;
    // Matched by exact double equality, so a test has to give the very time that will be asked,
    // 5.0005 and not 5.0.
    std::set<double> failing;
    int waiting = 0;

    void hold() {
        std::lock_guard guard(mutex);
        permits = 0;
    }
    void allow(int n) {
        std::lock_guard guard(mutex);
        permits += n;
        changed.notify_all();
    }
    std::vector<double> askedSoFar() {
        std::lock_guard guard(mutex);
        return asked;
    }
    bool isWaiting() {
        std::lock_guard guard(mutex);
        return waiting > 0;
    }
};

class FakeSource : public ClipFrameSource {
public:
    FakeSource(std::shared_ptr<FakeClip> clip, ClipCancelled cancelled) : clip(std::move(clip)), cancelled(std::move(cancelled)) {}
    std::optional<FrameGrid> open() override { return clip->grid; }
    std::optional<QImage> frameAt(double t) override {
        std::unique_lock lock(clip->mutex);
        // Noted before the gate and before a failure, so held, cancelled and failed requests
        // appear in the list too.
        clip->asked.push_back(t);
        clip->changed.notify_all();
        ++clip->waiting;
        // Polls the cancel check as a real decoder does between frames.
        while (clip->permits == 0) {
            if (cancelled()) {
                // Counted down before the throw, or isWaiting would stay true after a cancelled
                // frame.
                --clip->waiting;
                throw MediaAnalysisCancelled();
            }
            // Waiting gives the mutex up, which is what lets allow and isWaiting run meanwhile.
            // The 2 ms limit brings the cancel check round again even when nobody notifies.
            clip->changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        --clip->waiting;
        --clip->permits;
        if (clip->failing.count(t)) return std::nullopt;
        QImage image(320, 180, QImage::Format_RGBA8888);
        image.fill(QColor::fromRgbF(0, 0, std::clamp(t / 12, 0.0, 1.0)));
        return image;
    }

private:
    std::shared_ptr<FakeClip> clip;
    ClipCancelled cancelled;
};

ClipSourceMaker fakeMaker(const std::shared_ptr<FakeClip>& clip) {
    // The maker and its sources share ownership of the clip, so the fake lasts as long as the
    // worker needs it, and the test can still read it after the ClipFrames is gone.
    return [clip](const ClipCancelled& cancelled) { return std::make_unique<FakeSource>(clip, cancelled); };
}

template <class Done>
bool delivered(Done done) {
    // Results are handed over on this thread's event loop, so waiting without processEvents would
    // not see them. Checks of the worker's own state, such as isWaiting, can use eventually alone.
    return test::eventually([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

bool askedFor(FakeClip& clip, double t) {
    const auto asked = clip.askedSoFar();
    return std::any_of(asked.begin(), asked.end(), [&](double a) { return std::abs(a - t) < 1e-9; });
}

TEST(ClipFrames, ShowsTheFirstFrameThenPublishesTheStripOnceAtItsTimes) {
    auto clip = std::make_shared<FakeClip>();
    ClipFrames frames(fakeMaker(clip), "/clips/walk.mp4");
    int strips = 0;
    QObject::connect(&frames, &ClipFrames::stripChanged, [&] { ++strips; });
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    EXPECT_EQ(strips, 1);
    EXPECT_EQ(frames.pictureTime(), 0.0);
    EXPECT_EQ(frames.grid(), FrameGrid(0.04, 12));
    const auto asked = clip->askedSoFar();
    // One first picture plus twelve strip frames, taken from the middle of each twelfth: (i + 0.5)
    // * 12 / 12 s.
    ASSERT_EQ(asked.size(), 13u);
    EXPECT_DOUBLE_EQ(asked[0], 0.0005) << "the first picture goes ahead of the strip";
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(asked[i + 1], i + 0.5) << i;
    EXPECT_LE(frames.strip()[0].width(), ClipFrames::smallSide);
}

TEST(ClipFrames, TimesAskedWhileAFrameIsMadeFoldIntoTheLatest) {
    auto clip = std::make_shared<FakeClip>();
    ClipFrames frames(fakeMaker(clip), "/clips/walk.mp4");
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    clip->hold();
    frames.showPicture(1.0);
    // The worker has to be inside the frame for 1.0 before the next calls, or 1.0 could itself be
    // replaced by a later time.
    ASSERT_TRUE(test::eventually([&] { return clip->isWaiting(); }));
    frames.showPicture(2.0);
    frames.showPicture(3.0);
    // One permit for 1.0 and one for 3.0. A request for 2.0 in between would use up the second,
    // and 3.0 would stay stuck at the gate.
    clip->allow(2);
    ASSERT_TRUE(delivered([&] { return frames.pictureTime() == 3.0; }));
    const auto asked = clip->askedSoFar();
    EXPECT_EQ(std::vector<double>(asked.end() - 2, asked.end()), (std::vector<double>{1.0005, 3.0005}));

    // The time on show already: no request.
    const size_t before = clip->askedSoFar().size();
    frames.showPicture(3.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clip->askedSoFar().size(), before);
}

TEST(ClipFrames, AFailedFrameKeepsThePictureAndMovesTheTime) {
    auto clip = std::make_shared<FakeClip>();
    clip->failing = {5.0005};
    ClipFrames frames(fakeMaker(clip), "/clips/walk.mp4");
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    // The cache key changes with the image, so an equal key later shows that the failed frame left
    // the picture alone although the time moved on.
    const qint64 shown = frames.picture().cacheKey();
    frames.showPicture(5.0);
    ASSERT_TRUE(delivered([&] { return frames.pictureTime() == 5.0; }));
    EXPECT_EQ(frames.picture().cacheKey(), shown);
}

TEST(ClipFrames, SmallFramesAreAskedOnceAtTheirLimitedStarts) {
    auto clip = std::make_shared<FakeClip>();
    ClipFrames frames(fakeMaker(clip), "/clips/walk.mp4");
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    clip->hold();
    // The first call returns null and asks for the frame; the second finds it pending and must not
    // ask again. Frame 7 starts at 7 * 0.04 = 0.28, so the time counted below is 0.2805.
    EXPECT_TRUE(frames.thumbnail(7).isNull());
    EXPECT_TRUE(frames.thumbnail(7).isNull());
    clip->allow(1);
    ASSERT_TRUE(delivered([&] { return !frames.thumbnail(7).isNull(); }));
    const auto asked = clip->askedSoFar();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](double t) { return std::abs(t - 0.2805) < 1e-9; }), 1);

    // Below the first frame: its start; past the last: the end of the last frame (N = 300).
    struct Case { qint64 index; double time; };
    // Index 400 is held to 300, which gives 300 * 0.04 + 0.0005 = 12.0005, and -5 is held to 0.
    for (const Case c : {Case{-5, 0.0005}, Case{0, 0.0005}, Case{299, 11.9605}, Case{400, 12.0005}}) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(ClipFrames::thumbnailTime(*frames.grid(), c.index), c.time, 1e-9);
    }
    clip->allow(1);
    frames.thumbnail(-5);
    ASSERT_TRUE(delivered([&] { return !frames.thumbnail(-5).isNull(); })) << "stored under the index as asked";
}

TEST(ClipFrames, AFailedSmallFrameIsAskedAgainLater) {
    auto clip = std::make_shared<FakeClip>();
    clip->failing = {0.4005};
    ClipFrames frames(fakeMaker(clip), "/clips/walk.mp4");
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    frames.thumbnail(10);
    ASSERT_TRUE(delivered([&] { return askedFor(*clip, 0.4005); }));
    QCoreApplication::processEvents();
    // A call made while the first request is pending adds nothing, so the loop keeps calling until
    // the failure has come back and a second request goes out. A failure remembered as a finished
    // frame would leave the count at one.
    ASSERT_TRUE(delivered([&] {
        frames.thumbnail(10);
        const auto asked = clip->askedSoFar();
        return std::count(asked.begin(), asked.end(), 0.4005) >= 2;
    }));
}

TEST(ClipFrames, SmallFramesStayWithinTheirBudgetDroppingTheLeastRecentlyUsed) {
    auto clip = std::make_shared<FakeClip>();
    ClipFrames frames(fakeMaker(clip), "/clips/walk.mp4");
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    const qint64 perFrame = QImage(240, 135, QImage::Format_RGBA8888).sizeInBytes();
    const qint64 room = ClipFrames::thumbnailBudget / perFrame;
    // Runs to room inclusive, so one frame more than fits is stored. Touching 0 after each new
    // frame makes 1 the oldest by the time space runs out.
    for (qint64 i = 0; i <= room; ++i) {
        frames.thumbnail(i);
        ASSERT_TRUE(delivered([&] { return !frames.thumbnail(i).isNull(); })) << i;
        if (i > 0) frames.thumbnail(0);  // the first stays in use
    }
    EXPECT_FALSE(frames.thumbnail(0).isNull());
    EXPECT_TRUE(frames.thumbnail(1).isNull()) << "the least recently used went";
}

TEST(ClipFrames, ClosingWhileAFrameIsMadeStopsTheWorker) {
    auto clip = std::make_shared<FakeClip>();
    auto frames = std::make_unique<ClipFrames>(fakeMaker(clip), "/clips/walk.mp4");
    ASSERT_TRUE(delivered([&] { return frames->strip().size() == 12; }));
    clip->hold();
    frames->showPicture(4.0);
    ASSERT_TRUE(test::eventually([&] { return clip->isWaiting(); }));
    // No permit has been given yet, so cancelling is the one way out of frameAt. With allow placed
    // first, the frame could simply finish and the cancel check would go untested.
    frames.reset();
    clip->allow(5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(clip->isWaiting());
}

TEST(ClipFrames, SaysWhatCannotBeShown) {
    auto clip = std::make_shared<FakeClip>();
    clip->grid.reset();
    ClipFrames frames(fakeMaker(clip), "/clips/clip.txt");
    ASSERT_TRUE(delivered([&] { return frames.problem().has_value(); }));
    EXPECT_EQ(*frames.problem(), QStringLiteral("“clip.txt” can’t be read as a video here."));
    EXPECT_FALSE(frames.grid());
    EXPECT_TRUE(frames.strip().isEmpty());
    EXPECT_TRUE(frames.picture().isNull());

    // The caller owns what the factories return. A still has no clip behind it, so later requests
    // for a time or a small frame change nothing.
    std::unique_ptr<ClipFrames> still(ClipFrames::still(QImage(), QStringLiteral("/p/a.png")));
    EXPECT_EQ(still->problem(), QStringLiteral("The picture can’t be read here."));
    EXPECT_EQ(still->pictureTime(), 0.0);
    still->showPicture(2);
    EXPECT_TRUE(still->thumbnail(3).isNull());
    EXPECT_EQ(still->pictureTime(), 0.0);

    std::unique_ptr<ClipFrames> only(ClipFrames::withProblem(QStringLiteral("Gone.")));
    EXPECT_EQ(only->problem(), QStringLiteral("Gone."));
    EXPECT_FALSE(only->path());
}

TEST(ClipFrames, TheSettersTellOnlyOfChanges) {
    std::unique_ptr<ClipFrames> frames(ClipFrames::withProblem(QStringLiteral("x")));
    int told = 0;
    QObject::connect(frames.get(), &ClipFrames::pictureTimeChanged, [&] { ++told; });
    QObject::connect(frames.get(), &ClipFrames::pictureChanged, [&] { ++told; });
    QObject::connect(frames.get(), &ClipFrames::gridChanged, [&] { ++told; });
    const QImage image(4, 4, QImage::Format_RGBA8888);
    frames->setPictureTime(1.5);
    frames->setPictureTime(1.5);
    frames->setPicture(image);
    frames->setPicture(image);
    frames->setGrid(FrameGrid(0.04, 2));
    frames->setGrid(FrameGrid(0.04, 2));
    // Six calls, with each value given twice: one signal for the first and none for the repeat.
    EXPECT_EQ(told, 3);
}

// Real clips made by ffmpeg: frame n shows n % 25 in its left half and n / 25 in its right half,
// in grey steps of 8, keyframes every second and B-frames between.
class ClipFramesOnRealClips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        clip = folder->filePath("count.mp4");
        made = mediatest::ffmpeg({"-f", "lavfi", "-i",
                                  "nullsrc=s=64x48:r=25:d=10,format=yuv420p,"
                                  "geq=lum='if(lt(X,W/2),16+8*mod(N,25),16+8*floor(N/25))':cb=128:cr=128",
                                  "-c:v", "libx264", "-qp", "0", "-g", "25", "-bf", "2", "-pix_fmt", "yuv420p", clip});
    }
    static void TearDownTestSuite() { delete folder; }

    // The frame number a picture shows.
    static int frameShown(const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        // Video luma spans 219 levels that become 255 in RGB, so a step of 8 grows to about 9.3.
        // Frame 88 is 3 * 25 + 13: its halves read about 121 and 28, which divide back to 13 and
        // 3.
        const double step = 8 * 255.0 / 219;
        const int ones = int(std::lround(qRed(rgb.pixel(rgb.width() / 4, rgb.height() / 2)) / step));
        const int tens = int(std::lround(qRed(rgb.pixel(3 * rgb.width() / 4, rgb.height() / 2)) / step));
        return tens * 25 + ones;
    }

    // ffmpeg's accurate-seek frame at a frame's start, as grey bytes.
    static QByteArray ffmpegFrame(double start) {
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-ss", QString::number(start, 'f', 6), "-i", clip, "-frames:v", "1", "-f",
                           "rawvideo", "-pix_fmt", "gray", "-"});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString clip;
    static inline bool made = false;
};

TEST_F(ClipFramesOnRealClips, ExactFramesMatchFfmpegAcrossKeyframes) {
    ASSERT_TRUE(made) << "ffmpeg couldn't make the clip";
    ClipFrames frames(clip);
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    // Forward by one, across a keyframe, backwards, a hair before a boundary, the last frame.
    for (const double t : {0.0, 0.04, 0.96, 1.0, 1.04, 3.52, 3.5399, 2.0, 0.999, 7.4, 9.96, 5.0}) {
        SCOPED_TRACE(t);
        frames.showPicture(t);
        ASSERT_TRUE(delivered([&] { return frames.pictureTime() == t; }));
        // The small addition keeps a product that rounding left just under a whole number from
        // falling to the frame before. 3.5399 gives 88.4975 and so still belongs to frame 88.
        const int expected = int(std::floor(t * 25 + 1e-6));
        EXPECT_EQ(frameShown(frames.picture()), expected);
        const QByteArray judge = ffmpegFrame(expected / 25.0);
        ASSERT_EQ(judge.size(), 64 * 48);
        const QImage grey = frames.picture().convertToFormat(QImage::Format_Grayscale8);
        // Column 16 of row 24 is the middle of the left half. Two levels of play allow for
        // rounding and stay well below the 8 that separate neighbouring frames.
        EXPECT_NEAR(qGray(grey.pixel(16, 24)), uchar(judge[24 * 64 + 16]), 2);
        EXPECT_NEAR(qGray(grey.pixel(48, 24)), uchar(judge[24 * 64 + 48]), 2);
    }
}

TEST_F(ClipFramesOnRealClips, TheStripShowsTheFramesAtItsTimes) {
    ASSERT_TRUE(made);
    ClipFrames frames(clip);
    ASSERT_TRUE(delivered([&] { return frames.strip().size() == 12; }));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The times are the middles of twelve equal parts of 10 s: the first is about 0.417 s,
        // frame 10, and the last about 9.583 s, frame 239.
        EXPECT_EQ(frameShown(frames.strip()[i]), int(std::floor((i + 0.5) * 10 / 12 * 25)));
    }
    EXPECT_EQ(frames.grid(), FrameGrid(0.04, 10));
}

TEST_F(ClipFramesOnRealClips, AFileThatIsNoVideoSaysSo) {
    const QString path = folder->filePath("clip.txt");
    ASSERT_TRUE(mediatest::writeFile(path, "just words\n"));
    ClipFrames frames(path);
    ASSERT_TRUE(delivered([&] { return frames.problem().has_value(); }));
    EXPECT_EQ(*frames.problem(), QStringLiteral("“clip.txt” can’t be read as a video here."));
    EXPECT_TRUE(frames.strip().isEmpty());
}

}  // namespace
}  // namespace lumora
