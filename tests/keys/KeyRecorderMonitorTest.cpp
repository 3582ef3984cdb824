/*
 * Drives the listener that hands a window's key presses to the editing state, using real widgets
 * and Qt events. A test starts a recording with begin, sends presses or window events, then
 * compares what the store, the editing state and the sink counters say. The recording window kept
 * in the store is shared state and has to agree with isListening. A press that raises a sink's
 * counter got past the listener.
 */
#include <gtest/gtest.h>

#include "KeysTestSupport.h"
#include "keys/KeyEditing.h"
#include "keys/KeyRecorderMonitor.h"

using namespace lumora;
using namespace lumora::keys_test;
using S = LumoraShortcut;

namespace {

// The settings pane's wiring: the recorder follows the editing state's target.
struct Recording : ConsoleKeys {
    // The ConsoleKeys base is built first, so the store exists when its pointer is taken here.
    // Members go in reverse order, so the recorder is destroyed before the windows and the editing
    // state it was attached to.
    KeyEditing editing{store.get()};
    TestWindow settingsWindow;
    TestWindow mainWindow;
    KeyRecorderMonitor recorder;

    Recording() {
        // Tests on this fixture don't call update themselves: begin and the end of a recording
        // reach the recorder through this signal.
        QObject::connect(&editing, &KeyEditing::targetChanged, &recorder, &KeyRecorderMonitor::update);
        recorder.attach(&editing, &settingsWindow.window);
    }
};

}  // namespace

TEST(KeyRecorderMonitor, ListensOnlyWhileRecording) {
    Recording r;
    EXPECT_FALSE(r.recorder.isListening());
    EXPECT_EQ(r.store->recordingWindow(), nullptr);
    r.editing.begin(id(S::tapTempo), std::nullopt);
    EXPECT_TRUE(r.recorder.isListening());
    EXPECT_EQ(r.store->recordingWindow(), &r.settingsWindow.window);

    // The key goes to the editing state, not the focused control.
    EXPECT_TRUE(pressKey(r.settingsWindow.window, Qt::Key_F5));
    EXPECT_EQ(r.settingsWindow.sink->presses, 0);
    // With std::nullopt as its second argument, begin makes the captured key an addition: F5 lands
    // behind the default Ctrl+T.
    EXPECT_EQ(r.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd), KeyCombo("f5")}));
    EXPECT_FALSE(r.recorder.isListening());
    EXPECT_EQ(r.store->recordingWindow(), nullptr);

    // Nothing recording: keys pass through.
    pressKey(r.settingsWindow.window, Qt::Key_F6);
    // Same window and sink as for F5, so the step from 0 to 1 shows that the listener has let go.
    EXPECT_EQ(r.settingsWindow.sink->presses, 1);
}

TEST(KeyRecorderMonitor, OtherWindowsKeepTheirKeys) {
    Recording r;
    r.editing.begin(id(S::tapTempo), std::nullopt);
    pressKey(r.mainWindow.window, Qt::Key_F5);
    EXPECT_EQ(r.mainWindow.sink->presses, 1);
    // A press in a window that isn't attached must not end the recording either.
    EXPECT_TRUE(r.editing.target());
}

TEST(KeyRecorderMonitor, KeysWithoutACombinationAreSwallowed) {
    Recording r;
    r.editing.begin(id(S::tapTempo), std::nullopt);
    // The true result with no press at the sink means the listener consumed the event. The target
    // stays, so Shift can be held first and the real key pressed after it.
    EXPECT_TRUE(pressKey(r.settingsWindow.window, Qt::Key_Shift, Qt::ShiftModifier));
    EXPECT_EQ(r.settingsWindow.sink->presses, 0);
    EXPECT_TRUE(r.editing.target());
}

TEST(KeyRecorderMonitor, EscEndsTheRecording) {
    Recording r;
    r.editing.begin(id(S::tapTempo), std::nullopt);
    pressKey(r.settingsWindow.window, Qt::Key_Escape);
    EXPECT_EQ(r.settingsWindow.sink->presses, 0);
    EXPECT_FALSE(r.editing.target());
    EXPECT_FALSE(r.recorder.isListening());
}

TEST(KeyRecorderMonitor, MenuShortcutsDontFireWhileRecording) {
    Recording r;
    r.editing.begin(id(S::tapTempo), std::nullopt);
    // Qt sends ShortcutOverride before it fires a shortcut. Accepting it makes Qt deliver an
    // ordinary key press instead, which the recorder can then catch.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_T, Qt::ControlModifier);
    // A new QKeyEvent starts out accepted. Clearing that first makes the check below prove that
    // the listener accepted it.
    override.ignore();
    EXPECT_TRUE(QApplication::sendEvent(r.settingsWindow.sink, &override));
    EXPECT_TRUE(override.isAccepted());
    QKeyEvent elsewhere(QEvent::ShortcutOverride, Qt::Key_T, Qt::ControlModifier);
    elsewhere.ignore();
    QApplication::sendEvent(r.mainWindow.sink, &elsewhere);
    EXPECT_FALSE(elsewhere.isAccepted());
}

TEST(KeyRecorderMonitor, LosingTheKeyboardOrClosingEndsTheRecording) {
    for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::Close}) {
        SCOPED_TRACE(type);
        Recording r;
        r.editing.begin(id(S::tapTempo), std::nullopt);
        r.editing.capture(KeyCombo("j"));  // refused: a note, still recording
        ASSERT_TRUE(r.editing.note());
        QEvent event(type);
        QApplication::sendEvent(&r.settingsWindow.window, &event);
        EXPECT_FALSE(r.editing.target());
        EXPECT_FALSE(r.editing.pending());
        // The target and the pending key are cleared, but the note on why J was refused outlives
        // the recording.
        EXPECT_TRUE(r.editing.note());
        EXPECT_FALSE(r.recorder.isListening());
        EXPECT_EQ(r.store->recordingWindow(), nullptr);
    }
}

TEST(KeyRecorderMonitor, ANewTargetKeepsOneListener) {
    Recording r;
    r.editing.begin(id(S::tapTempo), std::nullopt);
    // The second begin comes without ending the first, so the recorder sees a new target while it
    // is already listening.
    r.editing.begin(id(S::lock), std::nullopt);
    EXPECT_TRUE(r.recorder.isListening());
    pressKey(r.settingsWindow.window, Qt::Key_F5);
    EXPECT_EQ(r.store->keys(id(S::lock)), combos({KeyCombo("l", kShf | kCmd), KeyCombo("f5")}));
    // Still the lone default: the abandoned recording got nothing of the F5 press.
    EXPECT_EQ(r.store->keys(id(S::tapTempo)), combos({KeyCombo("t", kCmd)}));
}

TEST(KeyRecorderMonitor, AnotherRecordingWindowIsLeftAlone) {
    Recording r;
    r.editing.begin(id(S::tapTempo), std::nullopt);
    r.store->setRecordingWindow(&r.mainWindow.window);
    // stop may clear the store's recording window only if it is the recorder's own; here another
    // one has replaced it.
    r.recorder.stop();
    EXPECT_EQ(r.store->recordingWindow(), &r.mainWindow.window);
}

TEST(KeyRecorderMonitor, StartsOnceTheWindowIsKnown) {
    ConsoleKeys keys;
    KeyEditing editing(keys.store.get());
    KeyRecorderMonitor recorder;
    recorder.attach(&editing, nullptr);
    editing.begin(id(S::tapTempo), std::nullopt);
    // No signal is connected in this test, so update is called by hand. There is a target but no
    // window, and listening needs both.
    recorder.update();
    EXPECT_FALSE(recorder.isListening());
    TestWindow window;
    // The recording is already running, so attach has to start the listening by itself.
    recorder.attach(&editing, &window.window);
    EXPECT_TRUE(recorder.isListening());
    EXPECT_EQ(keys.store->recordingWindow(), &window.window);

    // Moving to another window moves the listening with it.
    TestWindow other;
    recorder.attach(&editing, &other.window);
    EXPECT_EQ(keys.store->recordingWindow(), &other.window);
    pressKey(window.window, Qt::Key_F5);
    // The press reaches the old window's sink, so the listener was taken off it.
    EXPECT_EQ(window.sink->presses, 1);
}
