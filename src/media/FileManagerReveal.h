#pragma once

#include <QDBusConnection>
#include <QStringList>

namespace lumora {

// Asks the desktop's file manager to show `files` selected in their folders; false when there is
// no desktop bus to ask on. The paths travel as file URLs in the call's arguments, never through
// a shell.
bool revealInFileManager(const QStringList& files, QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace lumora
