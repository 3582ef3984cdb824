/*
 * Watches the whole application for key presses arriving at a top-level window and runs the
 * everywhere action the store finds for them. Presses that must stay with a dialog, a sheet or a
 * recording window are passed on before the store is asked. A press is used up only if the action
 * reports that it ran, or if it is a repeat the action ignores. The filter and the two functions
 * it calls are set by starting and dropped by stopping.
 */
#include "keys/KeyMonitor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "keys/KeyCombo.h"
#include "keys/KeyEventWindow.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"

namespace lumora {

// Casting a null focus gives null each time, so a window without a focused widget counts as not
// typing.
bool isEditableText(const QWidget* focus) {
    if (const auto* line = qobject_cast<const QLineEdit*>(focus)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(focus)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus)) return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus)) return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(focus)) return combo->isEditable();
    return false;
}

KeyMonitor::KeyMonitor(QObject* parent) : QObject(parent) {}

KeyMonitor::~KeyMonitor() { stop(); }

void KeyMonitor::start(KeyShortcutStore* store_, Perform perform_) {
    start(store_, std::move(perform_), lumora_shortcuts::ignoresAutoRepeat);
}

void KeyMonitor::start(KeyShortcutStore* store_, Perform perform_, IgnoresRepeat ignoresRepeat_) {
    if (installed || !qApp) return;
    store = store_;
    perform = std::move(perform_);
    ignoresRepeat = std::move(ignoresRepeat_);
    qApp->installEventFilter(this);
    installed = true;
}

void KeyMonitor::stop() {
    // qApp is null once the application is gone, and then there is no filter left to remove.
    if (installed && qApp) qApp->removeEventFilter(this);
    installed = false;
    perform = nullptr;
    ignoresRepeat = nullptr;
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !installed) return false;
    QWidget* window = key_events::windowWidgetOf(watched);
    if (!window || !store) return false;
    const auto combo = KeyCombo::fromEvent(event);
    if (!combo) return false;
    if (QApplication::activeModalWidget() || key_events::isSheet(window) || key_events::hasSheetAttached(window) ||
        (store->recordingWindow() && store->recordingWindow() == window))
        return false;
    // The window's own focus widget is asked, because the press is still at the window and hasn't
    // reached a control.
    const bool typing = isEditableText(window->focusWidget());
    const auto action = store->everywhereAction(*combo, typing);
    if (!action) return false;
    // A held toggle or tap would flip or tap at the key-repeat rate; the first press is the one meant.
    if (static_cast<QKeyEvent*>(event)->isAutoRepeat() && ignoresRepeat && ignoresRepeat(*action)) return true;
    // False, also when the action declines, lets the press go on to the focused control.
    return perform && perform(*action);
}

}  // namespace lumora
