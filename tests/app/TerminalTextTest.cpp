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
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard.toStdString());
        EXPECT_EQ(terminalSafe(c.heard), c.printed);
    }
}
