#pragma once

#include <QStringList>

#include "media/FileManagerReveal.h"

namespace lumora {

class SubscriptionDownload;

// The files a finished download shows in the file manager: those unpacked from its pack, else
// the filed file; none for a download that is not finished.
QStringList subscriptionRevealFiles(const SubscriptionDownload& download);

}  // namespace lumora
