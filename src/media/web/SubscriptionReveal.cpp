/*
 * Chooses what to show for a download: nothing until it is finished and filed, then its unpacked
 * files, or else the media file.
 */
#include "media/web/SubscriptionReveal.h"

#include "media/subscriptions/SubscriptionDownload.h"

namespace lumora {

QStringList subscriptionRevealFiles(const SubscriptionDownload& download) {
    const auto& state = download.state();
    if (state.kind != SubscriptionDownload::State::Kind::finished || !state.filed) return {};
    if (!state.filed->unpacked.isEmpty()) return state.filed->unpacked;
    return {state.filed->media};
}

}  // namespace lumora
