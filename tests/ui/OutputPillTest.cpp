/*
 * Drives a real OutputPill with clicks, refreshes and new states, and checks what it passes to its
 * callbacks and what its faces say. The rig stands in for the top bar: it gives the pill a state
 * with one universe route, then records settings writes and questions in two lists. A click goes
 * from the switch, through the question when output is paused, to a recorded write, so the lists
 * tell how far it got. The rig doesn't feed a write back into the pill; a test that needs another
 * state calls setState itself.
 */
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
        // Both callbacks hold this rig's address. That stays valid because a rig with a widget as
        // a member can't be copied or moved.
        pill.setOutputSettings = [this](const OutputSettings& o) { written.push_back(o); };
        pill.confirm = [this](const QString& title, const QString& message) {
            asked.push_back(title + "|" + message);
            return answer;
        };
        // No parent layout sizes the pill here, so it takes its own hint; a click at a position
        // needs a switch with some area.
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
    // The setter receives whole settings, so a click must change the enabled flag and carry the
    // routes along; a write without them would lose the show's universes.
    EXPECT_EQ(rig.written[0].universes, rig.pill.state().output.universes);
}

TEST(OutputPill, ClickWhilePausedAsksFirst) {
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        // A new rig for each answer starts both lists empty, so the counts below belong to one
        // click.
        PillRig rig(false);
        rig.answer = answer;
        rig.pill.switchButton()->click();
        ASSERT_EQ(rig.asked.size(), 1u);
        EXPECT_TRUE(rig.asked[0].startsWith("Start sending DMX?|"));
        // The comma closes the number: without it, a message about universe 30 would match as
        // well.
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
    // Conflict names are put into a rich text tooltip, so the markup in this one must come out
    // escaped.
    s.status.conflicts = {"Desk <b>2</b>"};
    ArtNet::Node node;
    node.shortName = "Node";
    node.ip = "10.0.0.5";
    // The same node twice still reads as "2 nodes": entries are counted, not distinct nodes.
    s.status.nodes = {node, node};
    rig.pill.setState(s);
    rig.pill.show();
    EXPECT_FALSE(rig.pill.switchButton()->isEnabled());
    // Qt ignores click() on a disabled button, so neither a question nor a write follows.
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
    // Children of a hidden widget are never visible, so without this the two checks below would
    // pass whatever the pill did.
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
    // The count takes in setSource as well as the one refresh. The first read gives 40 packets and
    // the second 80, and the tooltip must show the later figure.
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(rig.pill.switchButton()->toolTip().contains("80 packets sent. Click to pause output."));
}

// The switch is as wide as its widest face for the show's protocols, whether output is paused,
// sending or failing; only another protocol changes it.
TEST(OutputPill, TheSwitchKeepsItsWidthAsOutputPausesSendsOrFails) {
    PillRig rig(false);
    rig.pill.show();
    // Takes the larger of the hint and the set minimum, so the width counts whichever way the
    // switch reserves it.
    const auto width = [&] { return rig.pill.switchButton()->minimumSizeHint().expandedTo(rig.pill.switchButton()->minimumSize()).width(); };
    const auto faceWidth = [](const QString& text) {
        return StatusPillDrawing::size({StatusLevel::ok, text, QString("dot.radiowaves.right")}).width();
    };
    struct Case {
        const char* what;
        bool artNet, sacn;
        const char* widest;
    } cases[] = {
        {"Art-Net", true, false, "Sending Art-Net"},
        {"Art-Net and sACN", true, true, "Sending Art-Net + sACN"},
        {"sACN", false, true, "Sending sACN"},
        {"nothing", false, false, "Sending nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputPill::State s = rig.pill.state();
        s.output.universes.front().artNet = c.artNet;
        s.output.universes.front().sacn = c.sacn;
        std::vector<int> widths;
        // Paused, sending and failing, in that order.
        for (const auto& [enabled, error] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
            s.output.enabled = enabled;
            s.status.lastError = error ? std::optional<QString>("Network is unreachable") : std::nullopt;
            rig.pill.setState(s);
            widths.push_back(width());
        }
        // The three widths must be equal, while the checks below only set a lower bound, as the
        // switch may reserve room for a wider face.
        EXPECT_EQ(widths, std::vector<int>(3, widths.front()));
        EXPECT_GE(widths.front(), faceWidth(c.widest));
        EXPECT_GE(widths.front(), faceWidth("Output paused"));
    }
}
