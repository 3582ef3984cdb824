/*
 * Drives the state behind the trim and crop editor without any window: a test sets the playhead,
 * trim or crop, then reads the times, labels and result that follow. Times are in seconds, but a
 * FrameGrid ties them to frames, and until the grid is set seeking, stepping and setting an end
 * are refused. A trim's end is exclusive, so it lies on the start of the frame after the last one
 * played. result() gathers the changes at the end and leaves out a trim or crop that has no
 * effect.
 */
#include <gtest/gtest.h>

#include "ui/media/ClipEditState.h"

namespace lumora {
namespace {

// A 10 s clip at 25 frames a second, 1920 × 1080, as the editor sees it once its grid is read.
ClipEditState tenSecondsAt25(const std::optional<ScreenVideoTrim>& trim = std::nullopt) {
    ClipEditState s({QStringLiteral("Sunrise"), true, 1920, 1080}, trim, std::nullopt);
    // Frames of 0.04 s over 10 s give 250 frames, numbered 0 to 249, the last starting at 9.96 s.
    // The constructor doesn't take the grid, so it is set afterwards.
    s.grid = FrameGrid(0.04, 10);
    return s;
}

// Uses the same grid as the state, so expected times carry the same rounding. Frame 50 starts at 2
// s.
double frameTime(qint64 i) { return FrameGrid(0.04, 10).frameStart(i); }

TEST(ClipEditState, OpensOnTheStoredTrimOrTheWholeFile) {
    const ClipEditState fresh({QStringLiteral("Sunrise"), true, 1920, 1080}, std::nullopt, std::nullopt);
    EXPECT_EQ(fresh.trim, ScreenVideoTrim{});
    EXPECT_EQ(fresh.crop, CropEdges{});
    EXPECT_EQ(fresh.mode, ClipEditMode::trim);
    // Nothing is trimmed yet, so there is no whole file to go back to; the stored trim below makes
    // it possible.
    EXPECT_FALSE(fresh.canPlayWholeFile());

    const ClipEditState stored({QStringLiteral("Sunrise"), true, 1920, 1080}, ScreenVideoTrim{2, 4, 0, 0},
                               CropEdges{0, 0.1, 0, 0.1});
    EXPECT_EQ(stored.playhead, 2) << "the playhead starts on the trim's start";
    EXPECT_TRUE(stored.canPlayWholeFile());

    // The false marks a picture. It has nothing to trim, so it opens in crop mode and its title
    // leaves out trimming.
    const ClipEditState picture({QStringLiteral("Cross"), false, 800, 600}, std::nullopt, std::nullopt);
    EXPECT_EQ(picture.mode, ClipEditMode::crop);
    EXPECT_EQ(picture.title(), QStringLiteral("Crop “Cross”"));
    EXPECT_EQ(fresh.title(), QStringLiteral("Trim and Crop “Sunrise”"));
}

TEST(ClipEditState, StepsAndSeeksLandOnFrameStartsWithinTheClip) {
    struct Case {
        const char* what;
        qint64 from;
        int step;
        qint64 lands;
    };
    const Case cases[] = {
        {"on a frame", 10, 1, 11},
        {"back a frame", 10, -1, 9},
        {"back from the first frame stays", 0, -1, 0},
        {"on from the last frame stays", 249, 1, 249},
        {"on onto the last frame", 248, 1, 249},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipEditState s = tenSecondsAt25();
        s.playhead = frameTime(c.from);
        // stepTime only works out where a step would land and leaves the playhead where it is.
        const std::optional<double> t = s.stepTime(c.step);
        ASSERT_TRUE(t);
        EXPECT_NEAR(*t, frameTime(c.lands), 1e-9);
    }

    ClipEditState s = tenSecondsAt25();
    // 1.03 s lies 25.75 frames in, so the seek lands on frame 25 at 1.0 s. Times outside the clip
    // go to its first or last frame, and NaN goes to the start.
    EXPECT_NEAR(*s.seekTime(1.03), 1.0, 1e-9) << "a seek snaps back to the frame's start";
    EXPECT_NEAR(*s.seekTime(99), frameTime(249), 1e-9);
    EXPECT_EQ(*s.seekTime(-3), 0);
    EXPECT_EQ(*s.seekTime(std::nan("")), 0);
    // 3.01 s falls in frame 75, so one step on is frame 76. Counting from the playhead, still at
    // 0, would give frame 1.
    s.playing = 3.01;
    EXPECT_NEAR(*s.stepTime(1), frameTime(76), 1e-9) << "a step while playing moves from the loop's frame";

    // No grid is set, as while a clip is still being read.
    const ClipEditState loading({QStringLiteral("Sunrise"), true, 0, 0}, std::nullopt, std::nullopt);
    EXPECT_FALSE(loading.seekTime(1));
    EXPECT_FALSE(loading.stepTime(1));
    EXPECT_FALSE(loading.canSetStart());
    EXPECT_FALSE(loading.canSetEnd());
}

TEST(ClipEditState, FrameLineAndLastFrame) {
    ClipEditState s = tenSecondsAt25();
    // The line counts from 1 while shownFrame() counts from 0, so index 249 reads as frame 250.
    // The timecode ends in the frame within the second: 9 × 25 + 24 = 249.
    EXPECT_EQ(s.frameLine(), QStringLiteral("min:sec:frame · frame 1 of 250"));
    s.playhead = *s.lastFrameTime();
    EXPECT_EQ(s.shownFrame(), 249);
    EXPECT_EQ(s.grid->timecodeOfFrameAt(s.shownTime()), QStringLiteral("0:09:24"));
    EXPECT_EQ(s.frameLine(), QStringLiteral("min:sec:frame · frame 250 of 250"));

    // Frame 100 starts at 4.0 s and is not part of the trim, so the last frame is 99.
    s.trim.end = 4.0;
    EXPECT_NEAR(*s.lastFrameTime(), frameTime(99), 1e-9) << "the last frame of the part, not of the file";
}

TEST(ClipEditState, SetStartAndEndKeepTwoFramesAndPlayToTheEndFromTheLast) {
    ClipEditState s = tenSecondsAt25();
    s.playhead = frameTime(50);
    s.setStart();
    s.playhead = frameTime(99);
    // With frame 99 shown, the end is put at 100 × 0.04 = 4.0 s, so frame 99 itself still plays.
    s.setEnd();
    EXPECT_NEAR(s.trim.start, 2.0, 1e-9);
    ASSERT_TRUE(s.trim.end);
    EXPECT_NEAR(*s.trim.end, 4.0, 1e-9) << "the end is the start of the frame after the last";
    EXPECT_EQ(s.grid->timecode(s.firstFrame()), QStringLiteral("0:02:00"));
    EXPECT_EQ(s.grid->timecode(s.lastFrame()), QStringLiteral("0:03:24"));
    EXPECT_NEAR(s.partLength(), 2.0, 1e-9);

    struct Case {
        const char* what;
        qint64 shown;
        bool start;
        bool end;
    };
    // The part is frames 50 to 99. A start on 99 or an end on 50 would leave a single frame, and a
    // start after the part or an end before it would turn it round, so those are refused.
    const Case cases[] = {
        {"on the part's first frame", 50, true, false},
        {"inside the part", 70, true, true},
        {"on the part's last frame", 99, false, true},
        {"before the part", 10, true, false},
        {"after the part", 150, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.playhead = frameTime(c.shown);
        EXPECT_EQ(s.canSetStart(), c.start);
        EXPECT_EQ(s.canSetEnd(), c.end);
    }

    // Frame 249 would put the end at 10 s, the file's own end, and that is stored as no end at
    // all. The fade of 1 is there to show that going back to the whole file clears only start and
    // end.
    ClipEditState whole = tenSecondsAt25(ScreenVideoTrim{2, 4, 1, 0});
    whole.playhead = frameTime(249);
    whole.setEnd();
    EXPECT_FALSE(whole.trim.end) << "ending on the file's last frame plays to its end";
    whole.playWholeFile();
    EXPECT_EQ(whole.trim, (ScreenVideoTrim{0, std::nullopt, 1, 0})) << "the fades stay";
    EXPECT_EQ(whole.playhead, frameTime(249)) << "the playhead does not move";
}

TEST(ClipEditState, SaveHandsOverOnlyWhatChangesThePlayingAndAKeptPicture) {
    struct Case {
        const char* what;
        bool video;
        ScreenVideoTrim trim;
        CropEdges crop;
        qint64 width;
        ClipEditResult expected;
    };
    // Empty braces expect nothing to be handed over. 0.10002 × 1080 = 108.02 rounds to 108 pixels,
    // a share of 0.1. Two shares of 0.5 would take off everything, so both shrink to 0.45 and a
    // tenth is left. With no size there are no pixels to round to, and the shares pass unchanged.
    const Case cases[] = {
        {"a video left as it was", true, {}, {}, 1920, {}},
        {"a fade alone is a trim", true, {0, std::nullopt, 1, 0}, {}, 1920,
         {ScreenVideoTrim{0, std::nullopt, 1, 0}, std::nullopt, false}},
        {"a picture has no trim", false, {2, 4, 0, 0}, {}, 1920, {}},
        {"a crop onto whole pixels", true, {}, {0, 0.10002, 0, 0.1}, 1920,
         {std::nullopt, CropEdges{0, 0.1, 0, 0.1}, false}},
        {"a crop that would leave nothing keeps a tenth", true, {}, {0, 0.5, 0, 0.5}, 1920,
         {std::nullopt, CropEdges{0, 0.45, 0, 0.45}, false}},
        {"without a size the shares are kept", false, {}, {0.25, 0, 0.125, 0}, 0,
         {std::nullopt, CropEdges{0.25, 0, 0.125, 0}, false}},
        {"a crop of nothing is none", true, {}, {0, 0, 0, 0}, 1920, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A width of 0 also sets the height to 0, which stands for an unknown size. No grid is
        // set, so result() has to work before the frames are read.
        ClipEditState s({QStringLiteral("x"), c.video, c.width, c.width ? 1080 : 0}, c.trim, c.crop);
        EXPECT_EQ(s.result(), c.expected);
    }
    ClipEditState dismissed = tenSecondsAt25();
    dismissed.setAside = true;
    EXPECT_TRUE(dismissed.result().setAside);
}

TEST(ClipEditState, DetailsAndWhatIsLeft) {
    ClipEditState s = tenSecondsAt25();
    // The rate comes from the grid, 1 / 0.04 = 25, and the length is written as a timecode.
    EXPECT_EQ(s.details(std::nullopt), QStringLiteral("1920×1080 · 25 fps · 0:10:00"));
    // With neither size nor grid, the message passed in is the whole line.
    ClipEditState unread({QStringLiteral("clip.txt"), true, 0, 0}, std::nullopt, std::nullopt);
    EXPECT_EQ(unread.details(QStringLiteral("“clip.txt” can’t be read as a video here.")),
              QStringLiteral("“clip.txt” can’t be read as a video here."));

    const QString screens =
        QStringLiteral("Each screen fits what’s left, so a letterboxed video cropped to its picture fills a wide screen.");
    const QString drag = QStringLiteral("Drag an edge of the picture, or type how much to take off.");
    struct Case {
        qint64 width, height;
        CropEdges crop;
        QString line;
    };
    // The second and fourth shares come off the height: 1080 × 0.8 = 864, and 1920 / 864 is 2.22.
    // Without a width, or when the crop leaves nothing, the line explains how to crop instead. The
    // tenth that result() keeps is not applied here.
    const Case cases[] = {
        {1920, 1080, {0, 0.1, 0, 0.1}, QStringLiteral("What’s left: 1920×864 (2.22:1). ") + screens},
        {1920, 1080, {}, QStringLiteral("What’s left: 1920×1080 (1.78:1). ") + screens},
        {0, 1080, {0, 0.1, 0, 0.1}, drag},
        {1920, 1080, {0, 0.5, 0, 0.5}, drag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ClipEditState crop({QStringLiteral("x"), false, c.width, c.height}, std::nullopt, c.crop);
        EXPECT_EQ(crop.whatsLeft(), c.line);
    }
}

}  // namespace
}  // namespace lumora
