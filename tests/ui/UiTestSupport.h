#pragma once

#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "model/show/ShowFile.h"

namespace lumora::uitest {

// Where a test's pictures go: the folder LUMORA_UI_SNAPSHOTS names, to look at them, else the
// test's own temporary folder.
inline QString keptPictures(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

// A left click at a point of the widget, as the pointer would make it.
inline void clickAt(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline void doubleClickAt(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
}

inline PatchedFixture patched(int number, const char* name, int universe, int address, const char* mode = "5ch") {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = number;
    f.name = name;
    f.profileID = "spot";
    f.mode = mode;
    f.universe = universe;
    f.address = address;
    return f;
}

// A small rig: a five-channel spot profile with an empty channel, and the fixtures and routes given.
inline ShowFile rigWith(std::vector<PatchedFixture> fixtures, std::vector<UniverseRoute> routes) {
    ShowFile show;
    FixtureProfile spot;
    spot.modes = {{"5ch", {QString("Dimmer"), QString("Red"), std::nullopt, QString("Blue"), QString("Strobe")}}};
    show.profiles["spot"] = spot;
    show.fixtures = std::move(fixtures);
    show.output.universes = std::move(routes);
    return show;
}

}  // namespace lumora::uitest
