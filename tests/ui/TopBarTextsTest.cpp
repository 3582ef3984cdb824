/*
 * Checks the top bar's rules apart from its widgets: how fade times are worded and mapped to
 * slider travel, how the master level is written, which items a locked bar keeps, and what the
 * blackout and blind buttons say. The fade slider's two directions are inverse curves, seconds =
 * 30 × position², except that the way back also rounds to tenths and snaps very short times to
 * zero.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/kit/Palette.h"
#include "ui/main/TopBarTexts.h"

using namespace lumora;
using Item = TopBarTexts::Item;

TEST(LiveFade, TimeTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Only zero, negative and NaN times read "Snap"; 0.04 still reads "0.0 s". The format is
    // chosen before rounding, so 9.96 keeps its decimal as "10.0 s" while 10 reads "10 s". From 10
    // up the text is whole seconds, 12.5 giving 13, and it stops at 30.
    const Case cases[] = {{0, "Snap"},     {-1, "Snap"},   {std::nan(""), "Snap"}, {0.04, "0.0 s"}, {2.5, "2.5 s"},
                          {9.96, "10.0 s"}, {10, "10 s"},  {12.5, "13 s"},        {29.5, "30 s"},  {45, "30 s"},
                          {std::numeric_limits<double>::infinity(), "30 s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(LiveFade::timeText(c.seconds), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(LiveFade::symbolColor(0), Color::textSecondary());
    EXPECT_EQ(LiveFade::symbolColor(-3), Color::textSecondary());
    EXPECT_EQ(LiveFade::symbolColor(0.1), Color::accent());
}

TEST(LiveFade, SliderGivesShortTimesMostOfItsTravel) {
    struct Case {
        double seconds;
        double position;
    };
    // 7.5 s is a quarter of 30, and its root puts it at half travel. Times past 30 stay at 1.
    const Case cases[] = {{0, 0}, {-2, 0}, {std::nan(""), 0}, {30, 1}, {300, 1}, {7.5, 0.5}, {5, std::sqrt(5.0 / 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_DOUBLE_EQ(LiveFade::sliderPosition(c.seconds), c.position);
    }
    const double snapEdge = std::sqrt(0.05 / 30);
    struct Back {
        double position;
        double seconds;
    };
    // Just above the edge the curve gives barely over 0.05 s, which rounds to 0.1, so the shortest
    // fade after a snap is a tenth. Out of range or NaN positions give 0 at the low end.
    const Back back[] = {{0, 0},         {snapEdge - 1e-6, 0}, {snapEdge + 1e-6, 0.1}, {0.5, 7.5},
                         {1, 30},        {std::sqrt(0.2), 6},  {-0.5, 0},              {std::nan(""), 0}};
    for (const Back& b : back) {
        SCOPED_TRACE(b.position);
        EXPECT_DOUBLE_EQ(LiveFade::seconds(b.position), b.seconds);
    }
}

TEST(LiveFade, PresetsAreExactSeconds) {
    EXPECT_EQ(LiveFade::presets(), (std::vector<int>{0, 1, 2, 5, 10, 30}));
    QStringList titles;
    for (int s : LiveFade::presets()) titles << LiveFade::presetTitle(s);
    // Zero is called "Instant" among the presets but "Snap" in the time text.
    EXPECT_EQ(titles, (QStringList{"Instant", "1 s", "2 s", "5 s", "10 s", "30 s"}));
}

TEST(TopBarTexts, GrandMasterCutsTowardZero) {
    struct Case {
        double level;
        const char* text;
    };
    // Cutting makes 0.0049 read 0% and 0.999 read 99%. Levels outside 0 to 1 are clamped first,
    // and NaN counts as 0.
    for (const Case& c : {Case{0.999, "99%"}, Case{1, "100%"}, Case{0, "0%"}, Case{0.5, "50%"}, Case{0.0049, "0%"},
                          Case{1.7, "100%"}, Case{-0.2, "0%"}, Case{std::nan(""), "0%"}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(TopBarTexts::grandMasterText(c.level), c.text);
    }
}

TEST(TopBarTexts, LockLeavesOutWhatWouldChangeTheShow) {
    // This is the full order, with slots the bar may have no view for. Blackout, haze and the
    // output stay when locked.
    EXPECT_EQ(TopBarTexts::items(true), (std::vector<Item>{Item::title, Item::lockedNotice, Item::screens, Item::output,
                                                          Item::haze, Item::blackout, Item::lock}));
    const auto unlocked = TopBarTexts::items(false);
    EXPECT_EQ(unlocked, (std::vector<Item>{Item::title, Item::screens, Item::output, Item::house, Item::liveFade,
                                           Item::grandMaster, Item::blind, Item::haze, Item::blackout, Item::monitor,
                                           Item::fixtures, Item::lock, Item::settings}));
    EXPECT_EQ(TopBarTexts::lockTitle(true), "Unlock: back to changing things here");
}

TEST(TopBarTexts, BlackoutMenuAndHelp) {
    // The lock wins over a learned trigger: even its removal is not offered.
    EXPECT_TRUE(TopBarTexts::blackoutMenu(true, QString("Note 36")).isEmpty());
    EXPECT_EQ(TopBarTexts::blackoutMenu(false, std::nullopt), QStringList{"Learn MIDI Trigger"});
    EXPECT_EQ(TopBarTexts::blackoutMenu(false, QString("Note 36 ch 1")),
              (QStringList{"Learn MIDI Trigger", "Remove MIDI Trigger (Note 36 ch 1)"}));
    EXPECT_EQ(TopBarTexts::blackoutHelp(QString("Ctrl+B")), QString::fromUtf8("Ctrl+B · right-click to learn a MIDI button"));
    // Without a key the sentence stands alone, so it starts with a capital.
    EXPECT_EQ(TopBarTexts::blackoutHelp(std::nullopt), "Right-click to learn a MIDI button");
}

TEST(TopBarTexts, BlindLooks) {
    const auto on = TopBarTexts::blindLook(true);
    const auto off = TopBarTexts::blindLook(false);
    EXPECT_EQ(on.symbol, "eye.slash.fill");
    EXPECT_TRUE(on.bold && on.tinted);
    EXPECT_EQ(off.symbol, "eye.slash");
    EXPECT_FALSE(off.bold || off.tinted);
    EXPECT_EQ(off.help, "Work blind: change things without the lights changing, then apply or discard");
}
