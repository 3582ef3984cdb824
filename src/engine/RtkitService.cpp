/*
 * Asks RealtimeKit over the system bus to schedule a thread as realtime, and reports whether it
 * replied without an error.
 */
#include <QDBusConnection>
#include <QDBusMessage>

#include "engine/RealtimePriority.h"

namespace lumora {

bool RtkitService::makeThreadRealtime(uint64_t thread, int priority) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.RealtimeKit1"),
                                                       QStringLiteral("/org/freedesktop/RealtimeKit1"),
                                                       QStringLiteral("org.freedesktop.RealtimeKit1"),
                                                       QStringLiteral("MakeThreadRealtime"));
    // The casts set the D-Bus argument types: unsigned 64-bit, then unsigned 32-bit.
    call << qulonglong(thread) << uint(priority);
    // Holds the caller for up to 1000 ms; a timeout yields an error message, so false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

RtkitService& RtkitService::shared() {
    static RtkitService service;
    return service;
}

}  // namespace lumora
