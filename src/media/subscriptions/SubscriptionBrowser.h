#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "media/sites/MediaDownloadFiling.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaVariant.h"
#include "media/subscriptions/SubscriptionDownload.h"
#include "media/subscriptions/SubscriptionSettings.h"
#include "media/subscriptions/SubscriptionUse.h"
#include "media/ziveredida/ZivEredidaPage.h"

namespace lumora {

class MediaSiteFetching;
class Scheduler;
class SubscriptionDownloadDelegate;
class SubscriptionHoldings;

// A folder compared by its path: standardised, links resolved, one trailing "/" dropped.
QString normalisedPath(const QString& path);

// The closures through which the browser reaches the rest of the console.
struct SubscriptionLibrary {
    struct Folder {
        QString name;
        QString path;
        bool operator==(const Folder&) const = default;
    };

    QString appName;
    std::function<std::vector<Folder>()> folders;
    std::function<std::optional<Folder>()> fallback;
    std::function<void(const QString&)> ensureIndexed;
    std::function<void(const QString&)> removeFolder;  // empty when folders cannot be removed
    std::function<void(const MediaDownloadFiling::Filed&)> filed;
    std::function<std::vector<MediaScreenTarget>()> screens;
    std::optional<SubscriptionUse> use;

    bool isInMediaFolders(const QString& folder) const;
    bool isMediaFolder(const QString& folder) const;
};

// A site's own website data: its cookies, storage and cache.
class SubscriptionDataStore {
public:
    virtual ~SubscriptionDataStore() = default;
    // Forgets everything the store holds; `done` runs on the main thread once it is gone.
    virtual void removeAllData(std::function<void()> done) = 0;
};

// The web tab of one site, as the browser drives it.
class SubscriptionTab {
public:
    virtual ~SubscriptionTab() = default;
    virtual const MediaSite& site() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void reloadAfterSignOut() = 0;
    virtual std::optional<QUrl> committedURL() const = 0;
    virtual std::optional<QUrl> currentURL() const = 0;
    // The web view's download of `url`, or one resumed from its data; `made` runs on the main thread.
    virtual void startDownload(const QUrl& url, std::function<void(SubscriptionWebDownload*)> made) = 0;
    virtual void resumeDownload(const QByteArray& data, std::function<void(SubscriptionWebDownload*)> made) = 0;
    // The facts of the page on show; none when the page script gives nothing.
    virtual void pageInfo(std::function<void(std::optional<MediaPageInfo>)> done) = 0;
    // Sends a site's requests from the page on show, with its sign-in.
    virtual MediaSiteFetching& fetcher() = 0;
    // The page address: the last committed one, else the one on show.
    virtual std::optional<QUrl> pageURL() const {
        const auto committed = committedURL();
        return committed ? committed : currentURL();
    }
    // The page object of the ZivEredida asset page on show, and why the last read took none.
    virtual std::optional<ZivEredidaPage> zivEredidaPage() const { return std::nullopt; }
    virtual std::optional<QString> pageDataNote() const { return std::nullopt; }
};

// What the browser's downloads run on: the clock of progress, timers, and the thread filing runs on.
struct SubscriptionRuntime {
    const UptimeClock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    std::function<void(std::function<void()>)> inBackground;
    // Free bytes of the disk holding a path; below `keepFree` a download stops rather than fill it.
    std::function<qint64(const QString&)> freeBytes;
    qint64 keepFree = qint64(2) << 30;
};

// The model behind the Subscriptions window: the sites, the one shown, their tabs and data stores,
// and the download folder. Main thread only.
class SubscriptionBrowser : public QObject {
    Q_OBJECT
public:
    using MakeDataStore = std::function<std::shared_ptr<SubscriptionDataStore>(const MediaSite&)>;
    using MakeTab = std::function<std::unique_ptr<SubscriptionTab>(const MediaSite&, SubscriptionDataStore&)>;

    struct DestinationNote {
        QString text;
        bool canNarrow = false;
        bool operator==(const DestinationNote&) const = default;
    };

    SubscriptionBrowser(SubscriptionLibrary library, SubscriptionSettingsStore& settingsStore,
                        MakeDataStore makeDataStore, MakeTab makeTab,
                        std::vector<MediaSite> builtIn = MediaSite::builtIn(), QObject* parent = nullptr);
    ~SubscriptionBrowser() override;

    const std::vector<MediaSite>& sites() const { return siteList; }
    const QString& selectedSiteID() const { return selectedID; }
    void setSelectedSiteID(const QString& id);
    const MediaSite& selectedSite() const;
    const std::optional<QString>& notice() const { return noticeText; }
    void setNotice(const std::optional<QString>& text);
    int foldersRevision() const { return revision; }
    const SubscriptionSettings& settings() const { return working; }
    const SubscriptionLibrary& library() const { return lib; }
    QString homeFolder;

    SubscriptionTab& tab(const MediaSite& site);
    SubscriptionTab* existingTab(const QString& siteID) const;
    SubscriptionDataStore& dataStore(const MediaSite& site);
    static QUuid dataStoreIdentifier(const QString& siteID);

    // None on success, else the sentence to show.
    std::optional<QString> addSite(const QString& name, const QString& typed);
    void removeSite(const QString& siteID);
    // `done` runs once the site's data is gone (and its tab, with `reload`, is back at its first page).
    void signOut(const MediaSite& site, bool reload, std::function<void()> done = {});

    std::vector<SubscriptionLibrary::Folder> folderChoices() const;
    std::optional<SubscriptionLibrary::Folder> destinationFolder() const;
    bool destinationIsAway() const;
    bool destinationIsInUse() const;
    std::optional<QString> destinationNote() const;
    std::optional<QString> awayNote(const MediaSite& site) const;
    std::optional<DestinationNote> searchScopeNote() const;
    static bool isBroadFolder(const QString& folder, const QString& home);
    void setDestination(const QString& folder);
    void clearDestination();
    void narrowSearch();
    void takeInSiteFolder(const QString& siteFolder);

    // Downloads, newest first.
    const std::vector<std::shared_ptr<SubscriptionDownload>>& downloads() const { return downloadList; }
    void startDownload(const QUrl& url, SubscriptionTab& tab, std::optional<MediaVariant> variant = std::nullopt);
    std::shared_ptr<SubscriptionDownload> registerDownload(SubscriptionWebDownload* download, SubscriptionTab& tab);
    void resume(const std::shared_ptr<SubscriptionDownload>& record);
    void remove(const std::shared_ptr<SubscriptionDownload>& record);
    void clearFinished();
    SubscriptionDownloadDelegate& delegate();
    SubscriptionHoldings& holdings();
    // Describes a download with its site's own client, else from the page facts; never fails.
    void details(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
                 std::function<void(MediaDownloadDetails)> done);
    void didFile(const MediaDownloadFiling::Filed& filed, const MediaSite& site, const QString& folder);

    // Using downloaded files, one use or action at a time per file.
    QStringList usableFiles(const SubscriptionDownload& download) const;
    bool isUsing(const QString& file) const;
    std::optional<SubscriptionUseOutcome> useOutcome(const QString& file) const;
    void use(const QString& file, const std::optional<QString>& title,
             std::function<void(std::optional<SubscriptionUseOutcome>)> done);
    void runAction(const QString& actionID, const QString& file,
                   std::function<void(std::optional<SubscriptionUseOutcome>)> done);
    void clearUseOutcome(const QString& file);
    const std::map<QString, SubscriptionUseOutcome>& useOutcomes() const { return outcomes; }
    const QSet<QString>& usingFiles() const { return using_; }

    SubscriptionRuntime runtime;
    double resolveTimeout = 20;
    double stagingMaxAge = 172800;

    // Which screens a version fills without being enlarged by more than 5 %.
    std::optional<QString> variantLabel(const std::optional<MediaVariant>& variant) const;

signals:
    void sitesChanged();
    void selectedSiteIDChanged();
    void noticeChanged();
    void foldersRevisionChanged();
    void downloadsChanged();
    void useOutcomesChanged();
    void usingFilesChanged();

private:
    void save();
    void raiseFoldersRevision();
    void takeInSiteFolders(const QString& folder);

    SubscriptionLibrary lib;
    SubscriptionSettingsStore& settingsStore;
    SubscriptionSettings working;
    MakeDataStore makeDataStore;
    MakeTab makeTab;
    std::vector<MediaSite> siteList;
    QString selectedID;
    std::optional<QString> noticeText;
    int revision = 0;
    std::map<QString, std::unique_ptr<SubscriptionTab>> tabs;
    std::map<QString, std::shared_ptr<SubscriptionDataStore>> stores;
    std::vector<std::shared_ptr<SubscriptionDownload>> downloadList;
    std::unique_ptr<SubscriptionDownloadDelegate> downloadDelegate;
    std::unique_ptr<Scheduler> ownScheduler;
    std::unique_ptr<SubscriptionHoldings> holdingsCache;
    std::map<QString, SubscriptionUseOutcome> outcomes;
    QSet<QString> using_;
};

}  // namespace lumora
