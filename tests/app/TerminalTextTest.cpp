#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "app/TerminalText.h"

using namespace lumora::CLI;

TEST(TerminalText, ReplacesEveryControlCharacterAndKeepsTheRest) {
    const QString fffd(QChar::ReplacementCharacter);
    struct Case {
        QString heard;
        QString printed;
    } cases[] = {
        {"Stage Left", "Stage Left"},
        {"Bühne · Links — 2", "Bühne · Links — 2"},
        {QString::fromUtf8("\x1b[2J\x1b]0;owned\x07"), fffd + "[2J" + fffd + "]0;owned" + fffd},
        {QString("a\nb\rc\td"), "a" + fffd + "b" + fffd + "c" + fffd + "d"},
        {QString("x") + QChar(0x7F) + QChar(0x9B) + "31m", "x" + fffd + fffd + "31m"},
        {QString("nul") + QChar(0) + "end", "nul" + fffd + "end"},
        // Bidirectional controls: an override that makes "exe.txt" read as "txt.exe", isolates, marks.
        {QString::fromUtf8("a\u202Etxt.exe\u202C"), "a" + fffd + "txt.exe" + fffd},
        {QString::fromUtf8("\u2066x\u2069\u200E\u200F\u061C"), fffd + "x" + fffd + fffd + fffd + fffd},
        {QString::fromUtf8("zero\u200Bwidth\uFEFF"), "zero" + fffd + "width" + fffd},
        {QString::fromUtf8("line\u2028para\u2029end"), "line" + fffd + "para" + fffd + "end"},
        // A format character beyond the first plane is one replacement, not two.
        {QString::fromUtf8("tag\U000E0041"), "tag" + fffd},
        {QString::fromUtf8("emoji \U0001F56F stays"), QString::fromUtf8("emoji \U0001F56F stays")},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard.toStdString());
        EXPECT_EQ(terminalSafe(c.heard), c.printed);
    }
}
