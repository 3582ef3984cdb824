#pragma once

class QObject;
class QWidget;

namespace lumora::key_events {

// A key press reaches the application first at its top-level window (a QWindow) and only then the
// focused widget and its parents. The key monitor and recorder decide once, at that first delivery:
// the top-level widget a key event's receiver belongs to, or nothing for a receiver that is no window.
QWidget* windowWidgetOf(QObject* receiver);

// A window-modal dialog stands for a sheet.
bool isSheet(const QWidget* window);
bool hasSheetAttached(const QWidget* window);

}  // namespace lumora::key_events
