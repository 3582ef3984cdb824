/*
 * Checks the trim, sound and play records of screen videos. Reading corrects values out of range
 * and reports each correction; fitting then adapts a trim to the real duration, and the fade
 * factor is worked out from trim, time and duration.
 */
#include "model/screens/ScreenVideo.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

TEST(ScreenVideoTrim, ReadingClampsAndReports) {
    // The last number is how many keys had to be corrected. An end must lie at least 0.1 after the
    // start, so a start of 3 with an end of 2 becomes 3 to 3.1 and counts once.
    struct Case { const char* json; ScreenVideoTrim want; size_t reported; } cases[] = {
        {R"({"start": -2, "end": 0.05, "fadeIn": -1})", {0, 0.1, 0, 0}, 3},
        {R"({"start": 3, "end": 2})", {3, 3.1, 0, 0}, 1},
        {R"({"start": 1, "fadeOut": 2})", {1, std::nullopt, 0, 2}, 0},
        {R"({"start": "x", "end": "y"})", {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The reader is not handed this report, so it must exist before the read. A new one for
        // each case keeps the counts apart.
        json::ReadReport report;
        EXPECT_EQ(screenVideoTrimFromJson(test::jsonObject(c.json)), c.want);
        EXPECT_EQ(report.dropped().size(), c.reported);
    }
    EXPECT_THROW(screenVideoTrimFromJson(QJsonValue(3)), JsonError);
}

TEST(ScreenVideoTrim, FittedToADuration) {
    // With a duration of 10, a start in the last 0.1 returns to 0, and an end at or past the
    // duration, or too close to the start, is removed. A duration of 0 changes nothing.
    struct Case { ScreenVideoTrim trim; double duration; ScreenVideoTrim want; } cases[] = {
        {{9.95, std::nullopt, 0, 0}, 10, {0, std::nullopt, 0, 0}},
        {{9.5, std::nullopt, 1, 2}, 10, {9.5, std::nullopt, 1, 2}},
        {{0, 10, 0, 0}, 10, {0, std::nullopt, 0, 0}},
        {{0, 12, 0, 0}, 10, {0, std::nullopt, 0, 0}},
        {{2, 2.05, 0, 0}, 10, {2, std::nullopt, 0, 0}},
        {{2, 5, 0, 0}, 10, {2, 5, 0, 0}},
        {{9.95, 12, 0, 0}, 0, {9.95, 12, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trim.start);
        EXPECT_EQ(c.trim.fitted(c.duration), c.want);
    }
}

TEST(ScreenVideoTrim, FadeFactor) {
    const ScreenVideoTrim faded{0, std::nullopt, 2, 2};
    // With fades of 2 over a duration of 10, time 1 gives 1 / 2 and time 9 gives (10 - 9) / 2.
    struct Case { double t, want; } cases[] = {{0, 0}, {1, 0.5}, {5, 1}, {9, 0.5}, {10, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(faded.fade(c.t, 10), c.want) << c.t;
    EXPECT_EQ(ScreenVideoTrim{}.fade(3, 10), 1);
    // Without a duration there is no fading, even at a time inside the fade in.
    EXPECT_EQ(faded.fade(1, 0), 1);
}

TEST(ScreenVideoPlay, SoundLevelHeldToItsRangeAndOptionalKeysLeftOut) {
    // Levels are held between -60 and 0, and a missing one is 0.
    struct Case { const char* json; double level; } cases[] = {
        {R"({"level": -80})", -60}, {R"({"level": 3})", 0}, {R"({})", 0}, {R"({"level": -20})", -20}};
    for (const auto& c : cases) EXPECT_EQ(screenVideoSoundFromJson(test::jsonObject(c.json)).level, c.level) << c.json;

    EXPECT_EQ(toJson(ScreenVideoPlay{}).toObject().keys(), (QStringList{"paused", "token"}));
    EXPECT_EQ(toJson(ScreenVideoTrim{}).toObject().keys(), (QStringList{"fadeIn", "fadeOut", "start"}));
    const ScreenVideoPlay p{"tok", true, ScreenVideoSound{-6, true}};
    EXPECT_EQ(screenVideoPlayFromJson(toJson(p)), p);
}
