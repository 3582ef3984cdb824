/*
 * Pins down how a list of command-line words becomes one Invocation, a variant with an alternative
 * for each way the program can run. A first table feeds whole command lines through the parser and
 * compares the resulting variants, so both the chosen mode and its operands must match. Two
 * smaller tests cover what a space-split string cannot express well: a search passed as a
 * ready-made word list, and the number reader behind the sniff and discover durations.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "app/CommandLine.h"

using namespace lumora::CLI;

namespace {

// Splits on spaces and drops empty parts, so "" becomes an empty list and no word in the table can
// be empty or contain a space.
Invocation parse(const char* line) {
    return parseCommandLine(QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts));
}

}  // namespace

// Precedence, not position, decides between options: help beats sniff, then discover, rdm, import
// and elation. An rdm with fewer than four words after it is passed over, so a later check may
// still match; with four, they are taken by position, which is why "--import" can end up as the
// PID.
TEST(CommandLine, TestsTheOptionsInTheirOwnOrder) {
    struct Case {
        const char* line;
        Invocation expected;
    } cases[] = {
        {"", StartApplication{}},
        {"--demo", StartApplication{}},
        {"--sniff 5 --help", ShowUsage{}},
        {"--rdm 10.0.0.1 get 7ff0:1 60 -h", ShowUsage{}},
        {"--help --sniff", ShowUsage{}},
        {"--sniff", Sniff{10}},
        {"--discover 3 --sniff", Sniff{10}},
        {"--sniff --discover", Sniff{10}},
        {"--sniff abc", Sniff{10}},
        {"--sniff 2.5", Sniff{2.5}},
        {"--sniff 1e1", Sniff{10}},
        {"--sniff 5s", Sniff{10}},
        {"--sniff +4", Sniff{4}},
        {"--sniff -1", Sniff{-1}},
        {"--discover", Discover{3}},
        {"--discover 0.5", Discover{0.5}},
        {"--discover 0.5 --rdm 10.0.0.1 get 7ff0:1 60", Discover{0.5}},
        {"--rdm 10.0.0.1 GET 7ff0:1 0x60", RdmCommand{"10.0.0.1", false, "7ff0:1", "0x60", ""}},
        {"--rdm 10.0.0.1 Get 7ff0:1 0x60", RdmCommand{"10.0.0.1", false, "7ff0:1", "0x60", ""}},
        {"--rdm 10.0.0.1 set 7ff0:1 f0 0001", RdmCommand{"10.0.0.1", true, "7ff0:1", "f0", "0001"}},
        {"--rdm 10.0.0.1 SET 7ff0:1 f0 0001", RdmCommand{"10.0.0.1", true, "7ff0:1", "f0", "0001"}},
        {"--rdm 10.0.0.1 sEt 7ff0:1 f0 0001", RdmCommand{"10.0.0.1", true, "7ff0:1", "f0", "0001"}},
        // Any other word is refused rather than taken for a GET.
        {"--rdm 10.0.0.1 read 7ff0:1 60", MissingOperand{"usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]"}},
        {"--rdm 10.0.0.1 sets 7ff0:1 60", MissingOperand{"usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]"}},
        {"--rdm 10.0.0.1 7ff0:1 60 01", MissingOperand{"usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]"}},
        {"--rdm 10.0.0.1 get 7ff0:1", StartApplication{}},
        {"--import show.json --rdm 10.0.0.1 get 7ff0:1", Import{"show.json", QString("--rdm")}},
        {"--rdm 10.0.0.1 get 7ff0:1 --import show.json", RdmCommand{"10.0.0.1", false, "7ff0:1", "--import", "show.json"}},
        {"--import", MissingOperand{"--import needs a file"}},
        {"--import chart.pdf 12ch", Import{"chart.pdf", QString("12ch")}},
        {"--elation", MissingOperand{"--elation needs a search"}},
        {"--elation fuze wash", ElationSearch{"fuze wash"}},
        {"--elation --sniff", Sniff{10}},
        {"--import --elation x", Import{"--elation", QString("x")}},
        {"--snapshot --only scenes", Snapshot{QString("--only"), QString("scenes")}},
        {"--snapshot", Snapshot{std::nullopt, std::nullopt}},
        {"--only drawer --snapshot out", Snapshot{QString("out"), QString("drawer")}},
        {"--snapshot out --only", Snapshot{QString("out"), std::nullopt}},
        {"--only scenes", StartApplication{}},
        {"--Sniff", StartApplication{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse(c.line), c.expected);
    }
}

TEST(CommandLine, ElationQueryTakesEveryFollowingWordAsItIs) {
    // The leading "x" shows that words before the option are skipped. Once the search starts,
    // "--demo" is only text, and the words are joined again with single spaces.
    EXPECT_EQ(parseCommandLine({"x", "--elation", "Fuze", "--demo", "Wash"}), Invocation(ElationSearch{"Fuze --demo Wash"}));
}

TEST(CommandLine, SecondsReadOnlyWholeFiniteDecimalNumbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2.5", 2.5}, {"1e1", 10}, {"0", 0}, {"-3", -3}, {"+7", 7}, {".5", 0.5},
        {"", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"5s", std::nullopt}, {"abc", std::nullopt},
        {"+-1", std::nullopt}, {"++1", std::nullopt}, {"0x10", std::nullopt}, {"2,5", std::nullopt},
        // Not finite: the mode's default instead of a run that never ends or a meaningless whole number.
        {"inf", std::nullopt}, {"-inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty optional means the text was refused, which differs from a valid 0.
        EXPECT_EQ(readSeconds(c.text), c.value);
    }
    // A refused number falls back to each mode's own default, 3 for discover and 10 for sniff.
    EXPECT_EQ(parse("--discover inf"), Invocation(Discover{3}));
    EXPECT_EQ(parse("--sniff nan"), Invocation(Sniff{10}));
}
