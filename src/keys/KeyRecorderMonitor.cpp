/*
 * Listens for a key press only while the editing state has a target and a window is known, and
 * hands the press to that state. Starting registers the window with the store as the recording
 * one, and stopping takes that back, so the two must stay paired. The window being listened in is
 * remembered apart from the attached one, which lets an update notice a change and restart. Losing
 * the window's activation or closing it cancels the recording.
 */
#include "keys/KeyRecorderMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "keys/KeyCombo.h"
#include "keys/KeyEditing.h"
#include "keys/KeyEventWindow.h"
#include "keys/KeyShortcutStore.h"

namespace lumora {

KeyRecorderMonitor::KeyRecorderMonitor(QObject* parent) : QObject(parent) {}

KeyRecorderMonitor::~KeyRecorderMonitor() { stop(); }

void KeyRecorderMonitor::attach(KeyEditing* editing_, QWidget* window_) {
    // Stopped while the old pointers are still held: stop() reaches the store through editing, and
    // would otherwise leave the old window marked as recording.
    if (window != window_ || editing != editing_ || !editing) stop();
    editing = editing_;
    window = window_;
    update();
}

void KeyRecorderMonitor::update() {
    if (!editing || !editing->target() || !window) {
        stop();
        return;
    }
    if (listening && listeningIn == window) return;
    stop();
    if (!qApp) return;
    listeningIn = window;
    if (KeyShortcutStore* store = editing->store()) store->setRecordingWindow(window);
    qApp->installEventFilter(this);
    listening = true;
}

void KeyRecorderMonitor::stop() {
    if (listening && qApp) qApp->removeEventFilter(this);
    listening = false;
    // Clears the mark only if it still names this monitor's window, so another recorder's mark
    // survives.
    if (listeningIn && editing && editing->store() && editing->store()->recordingWindow() == listeningIn)
        editing->store()->setRecordingWindow(nullptr);
    listeningIn = nullptr;
}

void KeyRecorderMonitor::cancelRecording() {
    if (editing) editing->cancel();
    stop();
}

bool KeyRecorderMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (!listening) return false;
    switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::Close:
        if (watched == window.data()) cancelRecording();
        // The window still gets the event; it is only watched here.
        return false;
    case QEvent::ShortcutOverride: {
        // Claimed so that a menu's shortcut doesn't fire; the key press then comes to the window.
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool ours = editing && editing->target() && window && widget && widget->window() == window;
        if (ours) event->accept();
        return ours;
    }
    case QEvent::KeyPress: {
        QWidget* eventWindow = key_events::windowWidgetOf(watched);
        if (!eventWindow) return false;
        const bool ours = editing && editing->target() && window && eventWindow == window;
        if (!ours) return false;
        // A press that yields no combination is swallowed as well, and recording goes on with the
        // next one.
        if (const auto combo = KeyCombo::fromEvent(event)) editing->capture(*combo);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace lumora
