#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "media/search/MediaFolders.h"
#include "media/sites/MediaVariant.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionUse.h"
#include "model/media/IndexedMedia.h"
#include "model/screens/ScreenLayout.h"
#include "store/StoreRecords.h"

namespace lumora {

class LumoraMediaSearch;
class ShowStore;

// What the subscription browser's host asks of the media search.
class SubscriptionHostSearch {
public:
    virtual ~SubscriptionHostSearch() = default;
    virtual std::vector<MediaFolder> folders() const = 0;
    virtual std::optional<QString> desktop() const = 0;
    virtual void addFolders(const QStringList& paths) = 0;
    virtual void removeFolder(const QString& id) = 0;
    virtual void reindex(const QStringList& folders) = 0;
    // `done` runs once no index run is going (at once when none is).
    virtual void whenIdle(std::function<void()> done) = 0;
    virtual void item(const QString& path, std::function<void(std::optional<IndexedMedia>)> done) = 0;
};

std::shared_ptr<SubscriptionHostSearch> subscriptionSearch(LumoraMediaSearch& search);

// The shapes downloads are fitted to: backdrop canvases first, then enabled outputs, each shape once.
std::vector<MediaScreenTarget> screenTargets(const std::vector<ScreenCanvas>& canvases,
                                             const std::vector<ScreenOutput>& outputs);

// The console's side of the subscription browser: the media folders, the screens, and putting a
// downloaded file on the first backdrop screen in Blind.
SubscriptionLibrary makeSubscriptionLibrary(ShowStore& store, std::shared_ptr<SubscriptionHostSearch> search);

void useAsBackdrop(ShowStore& store, std::shared_ptr<SubscriptionHostSearch> search, const QString& file,
                   const std::optional<QString>& pageTitle, std::function<void(SubscriptionUseOutcome)> done);

// What a look change came to, with "Set Live Now" when it has a live step, and "Undo".
SubscriptionUseOutcome lookChangeOutcome(ShowStore& store, const LookChange& change);

// The name the backdrop use's texts give the first backdrop screen.
QString backdropScreenName(const ShowStore& store);

}  // namespace lumora
