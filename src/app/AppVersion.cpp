/*
 * Reads the application's version at each call, so "1.2" set beforehand gives "Lumora 1.2".
 */
#include "app/AppVersion.h"

#include <QCoreApplication>

namespace lumora {

QString appVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Lumora") : QStringLiteral("Lumora ") + version;
}

}  // namespace lumora
