/*
 * Checks how measured screen colours are stored, aged and turned into a reading for one fixture's
 * point. Samples enter the buffer with a time, the live flag decides whether their age counts, and
 * the source weighs buffer, clock and layers to give one reading. An answer that the layers give
 * by themselves wins over a measurement. The clock is set by hand, so the hold limit can be met
 * exactly.
 */
#include "screens/ScreenSampleBuffer.h"

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "ScreenWall.h"
#include "screens/VistrelScreenColorSource.h"
#include "support/ManualClock.h"

using namespace lumora;
using namespace lumora::test;

namespace {

ScreenLayer wholeWallOf(ScreenMedia media) {
    ScreenLayer l;
    l.id = "lumora:wall:" + QString::number(int(media.kind));
    l.canvas = "wall";
    l.media = std::move(media);
    return l;
}

// A point in the wall's middle, a buffer, and the source over both on a hand-driven clock.
struct SampledWall {
    ScreenColorReading read(const std::vector<ScreenLayer>& layers) const { return source.reading(point, layers, layout, 0); }

    ScreenLayout layout = wallLayout();
    ScreenSamplePoint point{"fixture-1", "wall", 960, 540, 8};
    // An image sends the source to the buffer for its colour; a plain colour layer is answered
    // without it.
    std::vector<ScreenLayer> picture{wholeWallOf(ScreenMedia::imageMedia(QString(64, u'a')))};
    ManualClock clock{100};
    std::shared_ptr<ScreenSampleBuffer> buffer = std::make_shared<ScreenSampleBuffer>();
    // Members are initialised in the order declared, so buffer and clock must stay above the
    // source built from them.
    VistrelScreenColorSource source{buffer, clock, 1.5};
};

// Each channel is within 0 to 1 and alpha is 1, so clamping leaves this colour as it is.
constexpr ScreenColor measured{0.2, 0.4, 0.6, 1};

}  // namespace

TEST(ScreenSampleBuffer, AMeasurementIsUsedWhileLiveOrForHoldForSecondsAfter) {
    struct Case {
        const char* what;
        bool live;
        double storedAt;
        double liveEndsAt;  // when live measurements stop; 0: they don't
        double now;
        bool used;
    } cases[] = {
        {"live, stored 10 s ago", true, 90, 0, 100, true},
        {"not live, stored 1.5 s ago exactly", false, 98.5, 0, 100, true},
        {"not live, stored 1.6 s ago", false, 98.4, 0, 100, false},
        {"live ended 1.5 s ago, stored 10 s before that", true, 88.5, 98.5, 100, true},
        {"live ended 1.6 s ago", true, 88.4, 98.4, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampledWall w;
        w.buffer->setLive(c.live, 0);
        w.buffer->store({{"fixture-1", measured}}, c.storedAt);
        // Ending live moves the sample's stamp to that moment. Stored at 88.5 and ended at 98.5,
        // it is 1.5 s old at 100 and still used; ended at 98.4, it is 1.6 s old and dropped.
        if (c.liveEndsAt > 0) w.buffer->setLive(false, c.liveEndsAt);
        w.clock.set(c.now);
        EXPECT_EQ(w.read(w.picture), c.used ? ScreenColorReading::fromVistrel(measured) : ScreenColorReading::needsVistrel());
    }
}

TEST(ScreenSampleBuffer, GoingLiveStampsNothingAndNothingStoredNeedsTheScreensApp) {
    SampledWall w;
    EXPECT_EQ(w.read(w.picture), ScreenColorReading::needsVistrel());
    w.buffer->store({{"fixture-1", measured}}, 10);
    w.buffer->setLive(true, 99);
    EXPECT_EQ(w.buffer->sample("fixture-1")->second, 10);
    EXPECT_TRUE(w.buffer->live());
    w.buffer->setLive(false, 99);
    EXPECT_EQ(w.buffer->sample("fixture-1")->second, 99);
    w.buffer->setLive(false, 150);
    EXPECT_EQ(w.buffer->sample("fixture-1")->second, 99) << "already not live: no new stamp";
    EXPECT_FALSE(w.buffer->sample("fixture-2"));
}

TEST(ScreenSampleBuffer, AMeasuredColourIsClampedAndOpaque) {
    // NaN fails every ordered comparison, so a clamp made of plain comparisons could let it
    // through. Here it must read as 0, and alpha as 1 whatever was stored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ScreenColor stored;
        ScreenColor read;
    } cases[] = {
        {{1.2, -0.1, 0.5, 0.3}, {1, 0, 0.5, 1}},
        {{nan, 0.25, 2, nan}, {0, 0.25, 1, 1}},
    };
    for (const Case& c : cases) {
        SampledWall w;
        // Stored at the clock's own time, the sample has age 0 and is used although the buffer
        // isn't live.
        w.buffer->store({{"fixture-1", c.stored}}, 100);
        EXPECT_EQ(w.read(w.picture), ScreenColorReading::fromVistrel(c.read));
    }
}

TEST(ScreenSampleBuffer, TheConsolesOwnAnswerComesFirst) {
    SampledWall w;
    w.buffer->setLive(true, 100);
    // The measurement is live and fresh, so red or nothing below can only come from the layers.
    w.buffer->store({{"fixture-1", measured}}, 100);
    const ScreenColor red{1, 0, 0, 1};
    const auto own = w.read({wholeWallOf(ScreenMedia::colorMedia(red))});
    EXPECT_EQ(own.kind, ScreenColorReading::Kind::color);
    EXPECT_EQ(own.rgb(), (RGB{1, 0, 0}));
    EXPECT_EQ(w.read({}), ScreenColorReading::nothing()) << "nothing shown there, measurement or not";
}

TEST(ScreenSampleBuffer, TheLaterOfTwoSamplesWithOneIdInABatchIsKept) {
    ScreenSampleBuffer buffer;
    buffer.store({{"a", {1, 0, 0, 1}}, {"b", {0, 1, 0, 1}}, {"a", {0, 0, 1, 1}}}, 7);
    EXPECT_EQ(buffer.sample("a"), (std::pair<ScreenColor, double>{{0, 0, 1, 1}, 7}));
    EXPECT_EQ(buffer.sample("b"), (std::pair<ScreenColor, double>{{0, 1, 0, 1}, 7}));
}
