#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "media/sites/MediaVariant.h"
#include "media/subscriptions/SubscriptionDownload.h"
#include "media/ziveredida/ZivEredidaPage.h"
#include "ui/subscriptions/folders/SubscriptionFolderTexts.h"

namespace lumora {

class SubscriptionBrowser;

// What the Subscriptions window says, worked out from the browser each time it is drawn.
namespace SubscriptionViewTexts {

struct Downloads {
    int running = 0;
    int listed = 0;
    std::optional<double> fraction;
    bool operator==(const Downloads&) const = default;
};
Downloads downloads(const std::vector<const SubscriptionDownload*>& list);
QString statusText(const Downloads& d);

std::optional<double> rowFraction(const SubscriptionDownload& d);
QString byteText(const SubscriptionDownload& d);
QString subtitle(const SubscriptionDownload& d);
bool canResume(const SubscriptionDownload& d);
// What the row says of a download in its state; empty for none.
QString stateLine(const SubscriptionDownload& d);
QString removeHelp(const SubscriptionDownload& d);

QString homeHelp(const MediaSite& site);
QString signOutHelp(const MediaSite& site);
QString signOutTitle(const MediaSite& site);
QString signOutMessage(const MediaSite& site);
QString removeSiteTitle(const MediaSite& site);

// The screens versions are fitted to; one 16:9 screen when the show has none.
std::vector<MediaScreenTarget> stripScreens(const std::vector<MediaScreenTarget>& screens);
// The asset's versions in the order the strip offers them: those that fit the first screen best
// first, then the rest in page order.
std::vector<MediaVariant> stripVariants(const ZivEredidaAsset& asset, const std::vector<MediaScreenTarget>& screens);
std::vector<MediaVariant> packVariants(const ZivEredidaAsset& pack, const std::vector<MediaScreenTarget>& screens);
std::vector<ZivEredidaFileVersion> packFiles(const ZivEredidaAsset& pack, const std::optional<QString>& text);
QString variantFitLines(const MediaVariant& variant, const std::vector<MediaScreenTarget>& screens);
QString variantHelp(const MediaVariant& variant, bool preferred, const std::vector<MediaScreenTarget>& screens);
QString stripHeader(const QString& assetName);
QString packRowText(const QString& name, qsizetype items);
QString packConfirmTitle(qsizetype files);
QString packConfirmMessage(const QString& assetName, const QString& text);
QString cannotDownloadText();

}  // namespace SubscriptionViewTexts

}  // namespace lumora
