/*
 * Checks the tempo panel from the outside: state goes in through setState, and what the user does
 * comes back through the commitTempo and tap callbacks. TempoRig sets up a panel running at 120.4
 * and records both. It never feeds a committed tempo back, so the panel goes on showing the
 * running one.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/scenes/TempoPanel.h"

using namespace lumora;

namespace {

struct TempoRig {
    TempoPanel panel;
    std::vector<double> committed;
    int taps = 0;

    TempoRig() {
        TempoPanel::State s;
        s.bpm = 120.4;
        s.beats = 9.1;
        s.source = BeatClock::Source::song;
        panel.setState(s);
        // The callbacks hold this, so a rig must stay where it was built and not be copied or
        // moved.
        panel.commitTempo = [this](double bpm) { committed.push_back(bpm); };
        panel.tap = [this] { ++taps; };
        panel.resize(300, 64);
        panel.show();
    }

    // The double click has to come first, as it opens the field and fills in the running tempo,
    // which setText then replaces. The key goes straight to the field, so the test does not depend
    // on which window has the focus.
    void type(const QString& text, int key) {
        uitest::doubleClickAt(panel.bpmLabel(), {4, 4});
        panel.bpmField()->setText(text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(panel.bpmField(), &press);
    }
};

}  // namespace

TEST(TempoPanel, ShowsTheRunningTempoAndItsClock) {
    TempoRig rig;
    EXPECT_EQ(rig.panel.bpmLabel()->text(), "120.4");
    EXPECT_EQ(rig.panel.sourceLabel()->text(), "Song");
    EXPECT_FALSE(rig.panel.isEditing());
    EXPECT_TRUE(rig.panel.tapButton()->toolTip().contains("Tap in time (a learned MIDI pad"));
}

TEST(TempoPanel, DoubleClickBeginsTypingWithTheRunningTempo) {
    TempoRig rig;
    uitest::doubleClickAt(rig.panel.bpmLabel(), {4, 4});
    EXPECT_TRUE(rig.panel.isEditing());
    EXPECT_TRUE(rig.panel.bpmField()->isVisible());
    EXPECT_FALSE(rig.panel.bpmLabel()->isVisible());
    EXPECT_EQ(rig.panel.bpmField()->text(), "120");
}

TEST(TempoPanel, ReturnCommitsOnlyATempoInRangeAndAlwaysEndsTyping) {
    // Both ends of the range count, so 30 and 300 are committed and 300.5 is not. A decimal comma
    // or an empty field commits nothing, and neither does Escape, though 90 is in range.
    struct Case {
        const char* text;
        int key;
        std::vector<double> committed;
    };
    const Case cases[] = {
        {"300", Qt::Key_Return, {300}}, {"30", Qt::Key_Enter, {30}},   {"300.5", Qt::Key_Return, {}},
        {"120,5", Qt::Key_Return, {}},  {"", Qt::Key_Return, {}},     {"90", Qt::Key_Escape, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempoRig rig;
        rig.type(c.text, c.key);
        EXPECT_EQ(rig.committed, c.committed);
        EXPECT_FALSE(rig.panel.isEditing());
        EXPECT_TRUE(rig.panel.bpmLabel()->isVisible());
    }
}

TEST(TempoPanel, EscapeThenDoubleClickFillsTheRunningTempoAgain) {
    TempoRig rig;
    rig.type("200", Qt::Key_Escape);
    // The abandoned 200 must not linger: the field starts again from 120.4, filled in as 120.
    uitest::doubleClickAt(rig.panel.bpmLabel(), {4, 4});
    EXPECT_EQ(rig.panel.bpmField()->text(), "120");
}

TEST(TempoPanel, TapAndItsMenu) {
    TempoRig rig;
    uitest::clickAt(rig.panel.tapButton(), {1, 1});  // the corner of the face's rectangle
    EXPECT_EQ(rig.taps, 1);
    EXPECT_EQ(rig.panel.tapMenuTitles(), QStringList{"Learn MIDI Trigger"});
    // Starting from the panel's present state changes only the two tap fields. The key shows up in
    // the tool tip, the MIDI trigger in the menu.
    TempoPanel::State s = rig.panel.state();
    s.tapTrigger = "Note 36 ch 10";
    s.tapKey = "T";
    rig.panel.setState(s);
    EXPECT_EQ(rig.panel.tapMenuTitles(), (QStringList{"Learn MIDI Trigger", "Remove MIDI Trigger (Note 36 ch 10)"}));
    EXPECT_TRUE(rig.panel.tapButton()->toolTip().contains("Tap in time (T, or a learned MIDI pad"));
}

TEST(TempoPanel, DisabledQuietButtonTakesNoClick) {
    TempoRig rig;
    rig.panel.tapButton()->setEnabled(false);
    uitest::clickAt(rig.panel.tapButton(), {10, 10});
    EXPECT_EQ(rig.taps, 0);
}
