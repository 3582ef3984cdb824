#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "app/TerminalText.h"
#include "dmx/WireText.h"

using namespace lumora::CLI;

TEST(TerminalText, DropsEveryControlAndFormatCharacterAndKeepsTheRest) {
    struct Case {
        QString heard;
        QString printed;
    } cases[] = {
        {"Stage Left", "Stage Left"},
        {"Bühne · Links — 2", "Bühne · Links — 2"},
        {QString::fromUtf8("\x1b[2J\x1b]0;owned\x07"), "[2J]0;owned"},
        {QString("a\nb\rc\td"), "abcd"},
        {QString("x") + QChar(0x7F) + QChar(0x9B) + "31m", "x31m"},
        {QString("nul") + QChar(0) + "end", "nulend"},
        // Bidirectional controls: an override that makes "exe.txt" read as "txt.exe", isolates, marks.
        {QString::fromUtf8("a\u202Etxt.exe\u202C"), "atxt.exe"},
        {QString::fromUtf8("\u2066x\u2069\u200E\u200F\u061C"), "x"},
        {QString::fromUtf8("zero\u200Bwidth\uFEFF"), "zerowidth"},
        {QString::fromUtf8("line\u2028para\u2029end"), "lineparaend"},
        // A format character beyond the first plane goes whole, not half.
        {QString::fromUtf8("tag\U000E0041"), "tag"},
        {QString::fromUtf8("emoji \U0001F56F stays"), QString::fromUtf8("emoji \U0001F56F stays")},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard.toStdString());
        EXPECT_EQ(terminalSafe(c.heard), c.printed);
    }
}

// The terminal drops what the wire drops, and only more.
TEST(TerminalText, DropsWhatTheWireDrops) {
    QString every;
    for (char32_t c = 0; c < 0x3000; ++c)
        if (!QChar::isSurrogate(c)) every += QString::fromUcs4(&c, 1);
    const QString printed = terminalSafe(every);
    EXPECT_EQ(lumora::wire::printable(printed), printed);
    EXPECT_EQ(terminalSafe(lumora::wire::printable(every)), printed);
}
