/*
 * Checks the words for a trim: trimSummary builds the whole phrase, and trimTimeText and
 * trimLengthText write a single time and a single length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/media/ClipTrimTexts.h"

// Inside the trim geometry's namespace: a using-directive would reach the other tests of a batch.
namespace lumora::cliptrim {
namespace {

// An empty duration means the length isn't known, so an open end reads "its end" and no length
// follows in brackets. An end past the file is still written as set, but the length counts only
// what exists: 5 to 90 in a 30 s file gives 25 s, and a start at 40 gives 0 s rather than less.
TEST(TrimSummary, SaysWhichPartPlaysAndItsFades) {
    struct Case { std::optional<ScreenVideoTrim> trim; std::optional<double> duration; const char* text; };
    const Case cases[] = {
        {std::nullopt, 12, "The whole file"},
        {ScreenVideoTrim{0, std::nullopt, 1, 0}, 60, "The whole file, fading in 1 s"},
        {ScreenVideoTrim{0, std::nullopt, 0, 0}, 60, "The whole file"},
        {ScreenVideoTrim{5, 20, 0, 0}, 60, "0:05.0 to 0:20.0 (15 s)"},
        {ScreenVideoTrim{5, std::nullopt, 0, 2}, std::nullopt, "0:05.0 to its end, out 2 s"},
        {ScreenVideoTrim{5, std::nullopt, 0.5, 1.5}, 125, "0:05.0 to 2:05.0 (2 min 0 s), fading in 0.5 s and out 1.5 s"},
        {ScreenVideoTrim{0, 20, 0, 0}, std::nullopt, "0:00.0 to 0:20.0"},
        {ScreenVideoTrim{5, 90, 0, 0}, 30, "0:05.0 to 1:30.0 (25 s)"},
        {ScreenVideoTrim{40, 90, 0, 0}, 30, "0:40.0 to 1:30.0 (0 s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimSummary(c.trim, c.duration), QString::fromUtf8(c.text));
    }
}

// Times round to tenths before they are split into minutes, so 59.96 becomes 1:00.0 and not
// 0:60.0. A length below a minute stays in seconds and reads "60.0 s". Negative times become 0,
// but lengths keep their sign.
TEST(TrimTexts, WriteTimesAndLengths) {
    struct Case { double seconds; const char* time; const char* length; };
    for (const Case c : {Case{65.25, "1:05.3", "1 min 5 s"}, Case{0, "0:00.0", "0 s"}, Case{-3, "0:00.0", "-3 s"},
                         Case{12.5, "0:12.5", "12.5 s"}, Case{12, "0:12.0", "12 s"}, Case{59.96, "1:00.0", "60.0 s"},
                         Case{3600, "60:00.0", "60 min 0 s"}, Case{NAN, "—", "—"}, Case{INFINITY, "—", "—"},
                         Case{1e300, "—", "—"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(trimTimeText(c.seconds), QString::fromUtf8(c.time));
        EXPECT_EQ(trimLengthText(c.seconds), QString::fromUtf8(c.length));
    }
}

}  // namespace
}  // namespace lumora::cliptrim
