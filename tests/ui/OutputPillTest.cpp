#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/StatusPill.h"

using namespace lumora;

namespace {

// The pill as the top bar would hold it, with the store's setter and the question recorded.
struct PillRig {
    OutputPill pill;
    std::vector<OutputSettings> written;
    std::vector<QString> asked;
    bool answer = true;

    explicit PillRig(bool enabled, bool locked = false) {
        OutputPill::State s;
        s.output.enabled = enabled;
        s.output.universes = {UniverseRoute(3)};
        s.locked = locked;
        pill.setState(s);
        pill.setOutputSettings = [this](const OutputSettings& o) { written.push_back(o); };
        pill.confirm = [this](const QString& title, const QString& message) {
            asked.push_back(title + "|" + message);
            return answer;
        };
        pill.resize(pill.sizeHint());
    }
};

}  // namespace

TEST(OutputPill, ClickWhileSendingPausesWithoutAsking) {
    PillRig rig(true);
    uitest::clickAt(rig.pill.switchButton(), {3, 3});
    EXPECT_TRUE(rig.asked.empty());
    ASSERT_EQ(rig.written.size(), 1u);
    EXPECT_FALSE(rig.written[0].enabled);
    EXPECT_EQ(rig.written[0].universes, rig.pill.state().output.universes);
}

TEST(OutputPill, ClickWhilePausedAsksFirst) {
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        PillRig rig(false);
        rig.answer = answer;
        rig.pill.switchButton()->click();
        ASSERT_EQ(rig.asked.size(), 1u);
        EXPECT_TRUE(rig.asked[0].startsWith("Start sending DMX?|"));
        EXPECT_TRUE(rig.asked[0].contains("driving universe 3,"));
        ASSERT_EQ(rig.written.size(), answer ? 1u : 0u);
        if (answer) {
            EXPECT_TRUE(rig.written[0].enabled);
        }
    }
}

TEST(OutputPill, LockedSwitchIsDisabledButTheOtherPillsStay) {
    PillRig rig(true, true);
    OutputPill::State s = rig.pill.state();
    s.status.conflicts = {"Desk <b>2</b>"};
    ArtNet::Node node;
    node.shortName = "Node";
    node.ip = "10.0.0.5";
    s.status.nodes = {node, node};
    rig.pill.setState(s);
    rig.pill.show();
    EXPECT_FALSE(rig.pill.switchButton()->isEnabled());
    rig.pill.switchButton()->click();
    EXPECT_TRUE(rig.written.empty());
    ASSERT_TRUE(rig.pill.conflictsPill()->isVisible());
    EXPECT_EQ(rig.pill.conflictsPill()->face().text, "1 other source");
    EXPECT_TRUE(rig.pill.conflictsPill()->toolTip().contains("Desk &lt;b&gt;2&lt;/b&gt;"));
    ASSERT_TRUE(rig.pill.nodesPill()->isVisible());
    EXPECT_EQ(rig.pill.nodesPill()->face().text, "2 nodes");
}

TEST(OutputPill, ExtraPillsOnlyWithSomethingToSay) {
    PillRig rig(true);
    rig.pill.show();
    EXPECT_FALSE(rig.pill.conflictsPill()->isVisible());
    EXPECT_FALSE(rig.pill.nodesPill()->isVisible());
    EXPECT_EQ(rig.pill.switchButton()->text(), "Sending Art-Net");
}

TEST(OutputPill, RefreshReadsTheSourceAgain) {
    PillRig rig(true);
    int reads = 0;
    rig.pill.setSource([&] {
        OutputPill::State s = rig.pill.state();
        s.status.packetsSent = ++reads * 40;
        return s;
    });
    rig.pill.refresh();
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(rig.pill.switchButton()->toolTip().contains("80 packets sent. Click to pause output."));
}
