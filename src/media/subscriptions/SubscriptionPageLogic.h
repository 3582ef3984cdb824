#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaLibraryHoldings.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaVariant.h"
#include "media/subscriptions/SubscriptionPageMessages.h"
#include "media/subscriptions/SubscriptionUse.h"
#include "media/ziveredida/ZivEredidaPage.h"

namespace lumora {

class SubscriptionDownload;

// How the console answers its page scripts: pure functions of the values handed in.
namespace SubscriptionPageLogic {

inline constexpr int maxKeysPerQuery = 500;
inline constexpr int maxKeyLength = 96;

// "asset:…", "pack:…", "file:…", "post:…" or "slug:…", trimmed and lower-cased; none when invalid.
std::optional<QString> normalizedKey(const QString& key);

SubscriptionPageOutbound holdingsMessage(const QStringList& keys, const MediaLibraryHoldings& holdings);

// The held file a "use" of the key takes: the newest under the key, else, for an asset key, the
// best item of the pack of the same id.
std::optional<MediaLibraryHolding> holdingToUse(const QString& key, const MediaLibraryHoldings& holdings,
                                                const std::optional<ZivEredidaPage>& page,
                                                const std::function<bool(const QString&)>& accepts);

SubscriptionPageOutbound usedMessage(const QString& key, const std::optional<SubscriptionUseOutcome>& outcome);

// The name without its version: "Lumora 2.1 beta" is "Lumora".
QString appName(const QString& name);

SubscriptionPageOutbound::Page summaryOf(const ZivEredidaAsset& asset, const QString& path, const QString& assetID,
                                         const MediaLibraryHoldings& holdings);
// The summary of the asset page on show; none unless the page object is the address's asset.
std::optional<SubscriptionPageOutbound::Page> pageSummary(const std::optional<ZivEredidaPage>& page,
                                                          const std::optional<QUrl>& url,
                                                          const MediaLibraryHoldings& holdings);

struct MissingItem {
    ZivEredidaAsset item;
    MediaVariant variant;
    bool operator==(const MissingItem&) const = default;
};
std::vector<MissingItem> missingItems(const ZivEredidaAsset& pack, const MediaLibraryHoldings& holdings);
std::optional<MissingItem> missingItem(const ZivEredidaAsset& item, const MediaLibraryHoldings& holdings);

// The version a page's "download" names, only when it is a file of the asset on show, on the site.
std::optional<MediaVariant> requestedVariant(const std::optional<QString>& asset, const std::optional<QString>& file,
                                             const std::optional<ZivEredidaPage>& page,
                                             const std::optional<QUrl>& pageURL, const MediaSite& site);

// One download as the page's progress list shows it.
SubscriptionPageOutbound::Progress progress(const SubscriptionDownload& download);
QString stateName(int kind);

// The first `count` characters as a reader counts them (a letter with its accents is one).
QString firstCharacters(const QString& text, qsizetype count);

// Why a read of a page object was not taken; none when it was.
std::optional<QString> noteForPageData(const std::optional<MediaPageInfo>& info,
                                       const std::optional<ZivEredidaPage>& page,
                                       const std::optional<QString>& assetID);
// Whether a page object read from the page may stand for the address's asset.
bool mayPublish(const std::optional<ZivEredidaPage>& page, const std::optional<QString>& assetID);

}  // namespace SubscriptionPageLogic

}  // namespace lumora
