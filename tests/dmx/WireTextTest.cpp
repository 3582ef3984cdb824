/*
 * Checks the text helpers for packets and lists: cutting to a byte limit, trimming, and ordering
 * names with numbers in them.
 */
#include <algorithm>

#include <QStringList>
#include <gtest/gtest.h>

#include "WireBytes.h"
#include "dmx/WireText.h"

using namespace lumora;

TEST(WireText, CutsUtf8AtCharacterBoundaries) {
    // The limit counts bytes: the euro sign takes three, so a limit of 5 holds one of two.
    struct Case { QString text; qsizetype limit; QByteArray cut; } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {QStringLiteral("a\u00E9"), 2, "a"},
        {QStringLiteral("a\u00E9"), 3, "a\xC3\xA9"},
        {QStringLiteral("\u20AC\u20AC"), 5, "\xE2\x82\xAC"},
        {QStringLiteral("\U0001F56F"), 3, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wire::utf8Prefix(c.text, c.limit), c.cut) << c.text.toStdString();
}

TEST(WireText, TrimsSpacesAndTabsButNotLineBreaks) {
    // The no-break and ideographic spaces go too.
    EXPECT_EQ(wire::trimSpacesAndTabs(QStringLiteral(" \t\u00A0x y\u3000\t")), "x y");
    EXPECT_EQ(wire::trimSpacesAndTabs("\nx\r"), "\nx\r");
}

TEST(WireText, OrdersDigitRunsByValue) {
    QStringList ips{"10.0.0.10", "10.0.0.9", "2.0.0.10", "10.0.0.09", "2.0.0.9", "10.0.1.1"};
    std::sort(ips.begin(), ips.end(), wire::naturalLess);
    // 9 and 09 are equal in value, so the shorter comes first.
    EXPECT_EQ(ips, (QStringList{"2.0.0.9", "2.0.0.10", "10.0.0.9", "10.0.0.09", "10.0.0.10", "10.0.1.1"}));
    // std::sort needs equal texts to compare as not less.
    EXPECT_FALSE(wire::naturalLess("a", "a"));
    EXPECT_TRUE(wire::naturalLess("a", "ab"));
}
