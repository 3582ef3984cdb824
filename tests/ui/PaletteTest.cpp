#include <gtest/gtest.h>

#include "ui/kit/Palette.h"
#include "ui/kit/QuietButton.h"
#include "ui/kit/StatusLevel.h"

using namespace lumora;

TEST(Palette, HexIgnoresHighBitsAndKeepsOpacity) {
    EXPECT_EQ(Color::fromHex(0x22D3EE), Color::accent());
    EXPECT_EQ(Color::fromHex(0xFF22D3EE), Color::accent());
    EXPECT_EQ(Color::fromHex(0), QColor(0, 0, 0));
    EXPECT_EQ(Color::fromHex(0x34D399, 0.16).alphaF(), Color::withOpacity(Color::ok(), 0.16).alphaF());
    EXPECT_EQ(Color::fromHex(0x34D399, 7).alpha(), 255);
}

TEST(Palette, EachLevelHasItsColour) {
    struct Case {
        StatusLevel level;
        QColor color;
    };
    for (const Case& c : {Case{StatusLevel::ok, QColor(0x34, 0xD3, 0x99)}, Case{StatusLevel::warning, QColor(0xFB, 0xBF, 0x24)},
                          Case{StatusLevel::alert, QColor(0xF8, 0x71, 0x71)}, Case{StatusLevel::idle, QColor(0x6B, 0x72, 0x80)}}) {
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(statusColor(c.level), c.color);
    }
}

TEST(QuietLook, DisabledIsHalfWhetherPressedOrNotAndTheRingFollowsFocusAlone) {
    struct Case {
        bool enabled, pressed, focused;
        QuietLook look;
    };
    const Case cases[] = {
        {true, false, false, {1.0, 0}},   {true, true, false, {0.75, 0}},   {false, false, false, {0.5, 0}},
        {false, true, false, {0.5, 0}},   {false, true, true, {0.5, 0.55}}, {true, true, true, {0.75, 0.55}},
        {true, false, true, {1.0, 0.55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.focused);
        EXPECT_EQ(quietLook(c.enabled, c.pressed, c.focused), c.look);
    }
}
