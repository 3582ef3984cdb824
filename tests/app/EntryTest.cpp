#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "support/TestMain.h"
#include "ToolTestNetwork.h"
#include "app/Entry.h"

using namespace lumora;
using namespace lumora::CLI;
using lumora::test::ToolTestNetwork;

TEST(Entry, ToolsNotBuiltYetSaySoAndFail) {
    struct Case {
        Invocation invocation;
        const char* line;
        int status;
    } cases[] = {
        {StartApplication{}, "the windowed console is not available yet; lumora --help lists the tools", 1},
        {Import{"chart.pdf", std::nullopt}, "--import is not available yet", 1},
        {ElationSearch{"fuze"}, "--elation is not available yet", 1},
        {Snapshot{}, "--snapshot is not available yet", 1},
        {MissingOperand{"--import needs a file"}, "--import needs a file", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ToolTestNetwork net;
        EXPECT_EQ(runInvocation(c.invocation, net.env()), c.status);
        EXPECT_EQ(net.printed, QStringList{c.line});
    }
}

TEST(Entry, HelpPrintsTheUsageWithTheShowFileInTheUsersDataFolder) {
    ToolTestNetwork net;
    EXPECT_EQ(runInvocation(ShowUsage{}, net.env()), 0);
    ASSERT_EQ(net.printed.size(), 1u);
    EXPECT_TRUE(net.printed[0].startsWith("Lumora — lighting control over Art-Net and sACN.\n"));
    EXPECT_TRUE(net.printed[0].endsWith("\nShow file: " + lumora::test::sandboxFolder() +
                                        "/xdg_data_home/com.orvane.lumora/show.json"))
        << net.printed[0].toStdString();
}

TEST(Entry, NetworkToolsEndWithStatusZeroWhateverTheyReport) {
    ToolTestNetwork net;
    net.refusedPorts[6454] = "bind 6454: Address already in use";
    EXPECT_EQ(runInvocation(Sniff{1}, net.env()), 0);
    EXPECT_EQ(runInvocation(Discover{1}, net.env()), 0);
    EXPECT_EQ(runInvocation(RdmCommand{"10.0.0.5", false, "7a70:1", "60", ""}, net.env()), 0);
    EXPECT_EQ(runInvocation(RdmCommand{"10.0.0.5", false, "bad", "60", ""}, net.env()), 0);
    EXPECT_EQ(net.printed, (QStringList{"can't listen: bind 6454: Address already in use",
                                        "can't open UDP 6454: bind 6454: Address already in use",
                                        "can't open UDP 6454",
                                        "usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]"}));
}
