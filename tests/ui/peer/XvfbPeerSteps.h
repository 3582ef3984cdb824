#pragma once

// The steps the real-desktop peer programs share: checks that count their failures, and the
// pointer, keys and screenshots through the X server, so the console takes them as a person's.

#include <functional>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace lumora::xvfbpeer {

inline int failures = 0;

// A step that fails ends the scenario where later steps build on it (`if (!check(...)) return;`).
inline bool check(bool ok, const QString& what) {
    if (ok) {
        qInfo().noquote() << "ok:" << what;
    } else {
        ++failures;
        qCritical().noquote() << "FAIL:" << what;
    }
    return ok;
}

// Every step waits for what it needs within a bound, the events running meanwhile.
inline bool waitFor(const std::function<bool()>& ready, int ms) { return QTest::qWaitFor(ready, ms); }

inline bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

inline void activate(QWidget* window) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
}

inline void clickAt(QPoint global) {
    QCoreApplication::processEvents();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// Scrolled into view first where the widget lies in a scroll area, as a person scrolls to it.
inline void clickOn(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(widget, 20, 20);
    QCoreApplication::processEvents();
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

// The whole X screen, once every window has drawn what it holds now, into LUMORA_PEER_SHOTS when
// the script asks for pictures.
inline void screenshot(const QString& name) {
    const QString folder = QString::fromLocal8Bit(qgetenv("LUMORA_PEER_SHOTS"));
    if (folder.isEmpty()) return;
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->repaint();
    QGuiApplication::sync();
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QDir(folder).filePath(name)});
}

template <class T>
T* visibleWidget() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

}  // namespace lumora::xvfbpeer
