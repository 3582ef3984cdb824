/*
 * Checks when a clip loop wraps and how ClipPlayback reports its position, without a real clip:
 * the tests emit the player's positionChanged signal themselves and move a manual clock by hand. A
 * position has to satisfy both the rate limit and the loop's bounds to be published as it is.
 * After stop, nothing more is published.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>

#include "media/playback/ClipPlayback.h"
#include "support/ManualClock.h"

namespace lumora {
namespace {

TEST(ClipLoop, WrapsHalfAMillisecondInsideEachEnd) {
    const ClipLoop loop{2, 5};
    // The start moves in to 2000.5 ms and rounds up to 2001, which lies inside the loop, so going
    // back there doesn't wrap again.
    EXPECT_EQ(loop.startMs(), 2001);
    struct Case { qint64 ms; bool wraps; };
    for (const Case c : {Case{1999, true}, Case{2000, false}, Case{2001, false}, Case{4999, false}, Case{5000, true},
                         Case{7000, true}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(loop.wrapsAt(c.ms), c.wraps);
    }
}

TEST(ClipPlayback, PublishesItsPositionAtMostThirtyTimesASecond) {
    ManualClock clock(100);
    ClipPlayback playback("/nowhere/clip.mp4", false, 2, 5, clock);
    EXPECT_EQ(playback.position(), 2.0) << "the start, before the player says anything";
    EXPECT_TRUE(playback.isMuted());
    int told = 0;
    QObject::connect(&playback, &ClipPlayback::positionChanged, [&] { ++told; });

    emit playback.player()->positionChanged(2500);
    EXPECT_EQ(playback.position(), 2.5);
    clock.advance(0.02);
    emit playback.player()->positionChanged(2520);
    EXPECT_EQ(playback.position(), 2.5) << "too soon";
    // 0.02 + 0.014 = 0.034 s since the last published position, just over 1/30 s = 0.0333.
    clock.advance(0.014);
    emit playback.player()->positionChanged(2534);
    EXPECT_EQ(playback.position(), 2.534);
    clock.advance(0.04);
    emit playback.player()->positionChanged(5000);
    EXPECT_EQ(playback.position(), 2.001) << "past the end: back to the start";
    EXPECT_EQ(told, 3);

    playback.stop();
    // A full second rules out the rate limit, so it is stop that holds the position.
    clock.advance(1);
    emit playback.player()->positionChanged(3000);
    EXPECT_EQ(playback.position(), 2.001) << "stopped for good";
    EXPECT_EQ(playback.player()->playbackState(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(playback.player()->source().isEmpty());
}

TEST(ClipPlayback, SoundIsHeardOnlyWhenAskedFor) {
    ManualClock clock;
    ClipPlayback playback("/nowhere/clip.mp4", true, 0, 1, clock);
    EXPECT_FALSE(playback.isMuted());
    playback.setMuted(true);
    EXPECT_TRUE(playback.isMuted());
}

TEST(ClipPlayback, ReleasingItStopsThePlayer) {
    ManualClock clock;
    auto playback = std::make_unique<ClipPlayback>("/nowhere/clip.mp4", false, 0, 1, clock);
    // Turns null when the player is deleted, which shows that the player goes together with its
    // playback.
    QPointer<QMediaPlayer> player = playback->player();
    int told = 0;
    QObject::connect(playback.get(), &ClipPlayback::positionChanged, [&] { ++told; });
    playback.reset();
    EXPECT_TRUE(player.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace lumora
