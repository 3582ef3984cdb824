#pragma once

#include <QDBusConnection>
#include <QStringList>

namespace lumora {

class SubscriptionDownload;

// The files a finished download shows in the file manager: those unpacked from its pack, else
// the filed file; none for a download that is not finished.
QStringList subscriptionRevealFiles(const SubscriptionDownload& download);

// Asks the desktop's file manager to show `files` selected in their folders; false when there is
// no desktop bus to ask on.
bool revealInFileManager(const QStringList& files, QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace lumora
