/*
 * Passes parsed command lines to runInvocation and checks the exit status and the printed lines.
 * ToolTestNetwork supplies the environment, collects what is printed and can refuse a port, so
 * neither real sockets nor the user's data folder decide the result. Each case gets a fresh one,
 * which keeps its lines apart from those of the others.
 */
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
    // The data folder lies inside the test sandbox, so the expected path is the same for whoever
    // runs the test.
    EXPECT_TRUE(net.printed[0].endsWith("\nShow file: " + lumora::test::sandboxFolder() +
                                        "/xdg_data_home/com.orvane.lumora/show.json"))
        << net.printed[0].toStdString();
}

TEST(Entry, NetworkToolsThatRanEndWithZeroAndOnesThatCouldNotRunWithOne) {
    const QString usage = "usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]";
    const QString held = "can't open UDP 6454: another program is using UDP port 6454";
    // The status tells whether the tool could run, not whether it heard anything: an RDM request
    // with no reply ends with 0, while a held port or a refused argument ends with 1.
    struct Case {
        const char* what;
        Invocation invocation;
        bool portHeld;
        int status;
        QString first;
    } cases[] = {
        {"sniff, nothing heard", Sniff{1}, false, 0, "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 1 s…"},
        {"discover, no nodes", Discover{0}, false, 0, "ArtPoll on every network: …"},
        {"rdm, no reply", RdmCommand{"10.0.0.5", false, "7a70:1", "60", ""}, false, 0, "no reply"},
        {"sniff, port held", Sniff{1}, true, 1, "can't listen: another program is using UDP port 6454"},
        {"discover, port held", Discover{1}, true, 1, held},
        {"rdm, port held", RdmCommand{"10.0.0.5", false, "7a70:1", "60", ""}, true, 1, held},
        {"rdm, UID refused", RdmCommand{"10.0.0.5", false, "bad", "60", ""}, false, 1, usage},
        {"rdm, node refused", RdmCommand{"node.local", false, "7a70:1", "60", ""}, false, 1, "not an IPv4 address: node.local"},
        {"rdm, word refused", MissingOperand{usage}, false, 1, usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolTestNetwork net;
        // Opening the port then fails with this reason, which the tools append to their own
        // sentence.
        if (c.portHeld) net.refusedPorts[6454] = "another program is using UDP port 6454";
        EXPECT_EQ(runInvocation(c.invocation, net.env()), c.status);
        ASSERT_FALSE(net.printed.isEmpty());
        EXPECT_EQ(net.printed.front(), c.first);
    }
}
