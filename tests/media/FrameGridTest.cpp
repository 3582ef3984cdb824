/*
 * Checks how times in a clip map to numbered frames and back, and how frames and rates are written
 * as text. The first tests work on bare numbers, with rounding errors and unusable input among
 * them. The last one makes short clips with ffmpeg and loads the grid from those, so that tool
 * must be installed.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/FrameGrid.h"

namespace lumora {
namespace {

TEST(FrameGrid, CountsAndIndicesTolerateRounding) {
    // At 0.04 s a frame, 10 s hold frames 0 to 249. The end time itself belongs to the last frame,
    // which has none after it.
    const FrameGrid g(0.04, 10);
    EXPECT_EQ(g.frameCount(), 250);
    EXPECT_EQ(g.frameIndex(10.0), 249);
    EXPECT_EQ(g.lastFrameIndex(10.0), 249);
    EXPECT_EQ(g.frameAfter(249), std::nullopt);
    EXPECT_NEAR(*g.frameAfter(248), 9.96, 1e-12);
    // 0.03999999 / 0.04 is just short of 1 and counts as 1, so a start time with a rounding error
    // doesn't fall back a frame.
    EXPECT_EQ(g.frameIndex(0.03999999), 1);
    EXPECT_EQ(g.frameIndex(-3), 0);
    EXPECT_EQ(g.frameIndex(std::nan("")), 0);
    EXPECT_EQ(g.frame(0.05), (std::pair<qint64, double>{1, 0.04}));
    // 10.0002 s come to 250.005 frames, and the tiny rest is ignored; 10.004 s come to 250.1, and
    // that rest counts as one more frame.
    EXPECT_EQ(FrameGrid(0.04, 10.0002).frameCount(), 250);
    EXPECT_EQ(FrameGrid(0.04, 10.004).frameCount(), 251);
    EXPECT_EQ(FrameGrid(0.04, 0).frameCount(), 1);
    EXPECT_EQ(FrameGrid(0.04, 0).frameAfter(0), std::nullopt);
    // Frame 1000 would start at 40 s, so the start is held to the length.
    EXPECT_EQ(FrameGrid(0.04, 10).frameStart(1000), 10);
}

TEST(FrameGrid, BadNumbersTakeTheFallbacks) {
    for (const double d : {0.0, -1.0, std::nan(""), double(INFINITY)}) EXPECT_EQ(FrameGrid(d, 1).frameDuration(), 1.0 / 30);
    for (const double l : {-1.0, double(INFINITY), std::nan("")}) EXPECT_EQ(FrameGrid(0.04, l).length(), 0);
}

TEST(FrameGrid, TimecodesAndRates) {
    struct Case {
        double fps;
        double length;
        qint64 index;
        const char* timecode;
    } cases[] = {
        {25, 7200, 1512, "1:00:12"},      {25, 7200, 90000, "1:00:00:00"}, {120, 10, 125, "0:01:005"},
        {30000.0 / 1001, 60, 29, "0:00:29"}, {30000.0 / 1001, 60, 30, "0:01:00"}, {25, 10, 0, "0:00:00"},
    };
    // For example, frame 1512 at 25 fps is 60 s and 12 frames. At 120 fps the frame part needs
    // three digits, and at 29.97 fps a second of timecode holds 30 frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timecode);
        EXPECT_EQ(FrameGrid(1 / c.fps, c.length).timecode(c.index), c.timecode);
    }
    const FrameGrid g(0.04, 10);
    // At the very end the two differ: the time itself reads ten seconds, the frame shown there is
    // still the last one, 24 of second nine.
    EXPECT_EQ(g.timecodeAtTime(10.0), "0:10:00");
    EXPECT_EQ(g.timecodeOfFrameAt(10.0), "0:09:24");
    struct Rate {
        double fps;
        const char* text;
    } rates[] = {{25, "25 fps"}, {29.996, "30 fps"}, {30000.0 / 1001, "29.97 fps"}, {24000.0 / 1001, "23.976 fps"}, {12.5, "12.5 fps"}};
    // 29.996 is close enough to be shown as 30, while 29.97 and 23.976 keep their decimals.
    for (const Rate& r : rates) EXPECT_EQ(FrameGrid(1 / r.fps, 1).rateText(), r.text);
}

TEST(FrameGrid, LoadsTheGridOfRealFiles) {
    QTemporaryDir dir;
    const QString clip = dir.path() + "/clip.mp4", ntsc = dir.path() + "/ntsc.mp4", sound = dir.path() + "/sound.m4a";
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=2", "-pix_fmt", "yuv420p", clip}));
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=30000/1001:duration=1", "-pix_fmt", "yuv420p", ntsc}));
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", sound}));
    const auto grid = FrameGrid::load(clip);
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->frameDuration(), 0.04, 1e-9);
    EXPECT_NEAR(grid->length(), 2, 0.05);
    EXPECT_EQ(grid->frameCount(), 50);
    EXPECT_EQ(FrameGrid::load(ntsc)->rateText(), "29.97 fps");
    // Sound alone has no frames, so it gives no grid, just like a missing file.
    EXPECT_EQ(FrameGrid::load(sound), std::nullopt);
    EXPECT_EQ(FrameGrid::load(dir.path() + "/missing.mp4"), std::nullopt);
}

}  // namespace
}  // namespace lumora
