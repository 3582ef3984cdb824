#pragma once

#include <QString>

namespace lumora {

class SubscriptionBrowser;

// What the download-folder menu and setting say, worked out from the browser each time they are
// drawn.
namespace SubscriptionViewTexts {

QString folderMenuTitle(const SubscriptionBrowser& browser);
QString folderMenuHelp(const SubscriptionBrowser& browser);
QString filingSentence(const SubscriptionBrowser& browser);
QString placeText(const SubscriptionBrowser& browser);
bool folderMenuWarns(const SubscriptionBrowser& browser);

}  // namespace SubscriptionViewTexts

}  // namespace lumora
