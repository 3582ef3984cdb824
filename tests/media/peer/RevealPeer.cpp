// Asks the file manager to show the file named on the command line, over the session bus of
// the script that runs it, then waits for the bus to have taken the call.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include "media/FileManagerReveal.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const bool sent = lumora::revealInFileManager({QString::fromLocal8Bit(argv[1])});
    // A call answered by the bus itself comes after ours, so ours has left when it returns.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    return sent ? 0 : 1;
}
