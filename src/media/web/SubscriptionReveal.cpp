#include "media/web/SubscriptionReveal.h"

#include <QDBusMessage>
#include <QUrl>

#include "media/subscriptions/SubscriptionDownload.h"

namespace lumora {

QStringList subscriptionRevealFiles(const SubscriptionDownload& download) {
    const auto& state = download.state();
    if (state.kind != SubscriptionDownload::State::Kind::finished || !state.filed) return {};
    if (!state.filed->unpacked.isEmpty()) return state.filed->unpacked;
    return {state.filed->media};
}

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
