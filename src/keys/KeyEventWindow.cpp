/*
 * Finds the top-level widget behind a QWindow and tells whether a window is, or carries, a
 * window-modal dialog, by going through the application's top-level widgets.
 */
#include "keys/KeyEventWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace lumora::key_events {

QWidget* windowWidgetOf(QObject* receiver) {
    auto* window = qobject_cast<QWindow*>(receiver);
    if (!window) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

bool isSheet(const QWidget* window) { return window && window->windowModality() == Qt::WindowModal; }

bool hasSheetAttached(const QWidget* window) {
    if (!window) return false;
    // A dialog's parent may be a control inside the window, so the parent's window() is compared;
    // a hidden dialog doesn't count.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != window && widget->isVisible() && isSheet(widget) && widget->parentWidget() &&
            widget->parentWidget()->window() == window)
            return true;
    return false;
}

}  // namespace lumora::key_events
