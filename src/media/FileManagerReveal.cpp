#include "media/FileManagerReveal.h"

#include <QDBusMessage>
#include <QUrl>

namespace lumora {

bool revealInFileManager(const QStringList& files, QDBusConnection bus) {
    if (files.isEmpty() || !bus.isConnected()) return false;
    QStringList uris;
    for (const QString& f : files) uris << QUrl::fromLocalFile(f).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("/org/freedesktop/FileManager1"),
                                                      QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("ShowItems"));
    call << uris << QString();
    // Nobody waits on the file manager: the call goes, its answer is not read.
    return bus.send(call);
}

}  // namespace lumora
