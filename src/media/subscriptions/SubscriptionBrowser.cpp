/*
 * Runs the download sites: their list and selection, a tab and a data store for each, the folder
 * downloads go to, and the downloads with the use made of their files. Settings live in working
 * and are written out when they change, and signals announce changes. A download goes from
 * startDownload through the tab to registerDownload; once it is filed, didFile brings its site
 * folder into the library. Folders are compared by normalisedPath, which also gives the keys for
 * files in use and their outcomes. Callbacks that may outlast the browser check a QPointer first.
 */
#include "media/subscriptions/SubscriptionBrowser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QThreadPool>

#include "dmx/Scheduler.h"
#include "dmx/UptimeClock.h"
#include "media/sites/MotionWorship.h"
#include "media/subscriptions/SubscriptionDownloadDelegate.h"
#include "media/subscriptions/SubscriptionHoldings.h"
#include "media/ziveredida/ZivEredida.h"

namespace lumora {

// Makes two spellings of one folder compare equal: "/a/b/../c/" becomes "/a/c", and a link becomes
// its target. A path that isn't there can't be resolved and keeps its cleaned form.
QString normalisedPath(const QString& path) {
    QString p = QDir::cleanPath(QUrl::fromLocalFile(path).toLocalFile());
    const QString resolved = QFileInfo(p).canonicalFilePath();
    if (!resolved.isEmpty()) p = resolved;
    // The length test leaves the root "/" as it is.
    if (p.size() >= 2 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

namespace {

// Works on the text alone and expects a cleaned path: "/a/b" gives "/a", "/a" gives "/", and the
// root is its own parent.
QString parentPath(const QString& path) {
    if (path == QLatin1String("/")) return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(const QString& path) {
    if (path == QLatin1String("/")) return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isDirectory(const QString& path) { return QFileInfo(path).isDir(); }

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

QString siteFolderIn(const QString& folder, const MediaSite& site) {
    return QDir(folder).filePath(mediaSiteFolderName(site));
}

// The path must be normalised by the caller; only the folders' side is normalised here.
bool inFolders(const std::vector<SubscriptionLibrary::Folder>& folders, const QString& path) {
    for (const auto& f : folders)
        if (normalisedPath(f.path) == path) return true;
    return false;
}

}  // namespace

bool SubscriptionLibrary::isInMediaFolders(const QString& folder) const {
    const QString p = normalisedPath(folder);
    for (const Folder& f : folders()) {
        const QString fp = normalisedPath(f.path);
        // The added slash keeps "/clips2" from counting as inside "/clips". The root is tested
        // apart, because with a slash added it would be "//", which no normalised path starts
        // with.
        if (fp == p || fp == QLatin1String("/") || p.startsWith(fp + QLatin1Char('/'))) return true;
    }
    return false;
}

// True only for a listed folder itself, where isInMediaFolders also takes the folders below it.
bool SubscriptionLibrary::isMediaFolder(const QString& folder) const {
    return inFolders(folders(), normalisedPath(folder));
}

SubscriptionBrowser::SubscriptionBrowser(SubscriptionLibrary library, SubscriptionSettingsStore& settingsStore,
                                         MakeDataStore makeDataStore, MakeTab makeTab,
                                         std::vector<MediaSite> builtIn, QObject* parent)
    : QObject(parent),
      homeFolder(QDir::homePath()),
      lib(std::move(library)),
      settingsStore(settingsStore),
      working(settingsStore.load()),
      makeDataStore(std::move(makeDataStore)),
      makeTab(std::move(makeTab)),
      siteList(std::move(builtIn)) {
    // Static, so the pointer kept in runtime stays valid for as long as a browser exists.
    static const SystemUptimeClock systemClock;
    ownScheduler = std::make_unique<QtScheduler>(this);
    runtime.clock = &systemClock;
    runtime.scheduler = ownScheduler.get();
    runtime.inBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    runtime.freeBytes = [](const QString& path) { return QStorageInfo(path).bytesAvailable(); };
    // A copy of the built-in sites, so that saved sites are checked against those alone while
    // siteList grows in the loop.
    const std::vector<MediaSite> given = siteList;
    for (const MediaSite& custom : working.customSites) {
        // A saved site with a built-in site's id is left out of the list but stays in the
        // settings.
        const bool shadowed = std::any_of(given.begin(), given.end(), [&](const MediaSite& b) { return b.id == custom.id; });
        if (!shadowed) siteList.push_back(custom);
    }
    const auto named = [&](const QString& id) {
        return std::any_of(siteList.begin(), siteList.end(), [&](const MediaSite& s) { return s.id == id; });
    };
    // The saved choice counts only if its site is still listed. The fallback isn't written to the
    // settings.
    if (working.selectedSiteID && named(*working.selectedSiteID))
        selectedID = *working.selectedSiteID;
    else
        selectedID = siteList.empty() ? MediaSite::zivEredida().id : siteList.front().id;
}

// Defined here, where SubscriptionDownloadDelegate and SubscriptionHoldings are complete types, as
// deleting them requires.
SubscriptionBrowser::~SubscriptionBrowser() = default;

void SubscriptionBrowser::save() { settingsStore.save(working); }

// The id isn't checked against the list; selectedSite falls back to the first site for one it
// doesn't find.
void SubscriptionBrowser::setSelectedSiteID(const QString& id) {
    if (id == selectedID) return;
    selectedID = id;
    working.selectedSiteID = id;
    save();
    emit selectedSiteIDChanged();
}

// The result normally refers into siteList, so don't hold it while sites are added or removed.
const MediaSite& SubscriptionBrowser::selectedSite() const {
    for (const MediaSite& s : siteList)
        if (s.id == selectedID) return s;
    return siteList.empty() ? MediaSite::zivEredida() : siteList.front();
}

void SubscriptionBrowser::setNotice(const std::optional<QString>& text) {
    if (text == noticeText) return;
    noticeText = text;
    emit noticeChanged();
}

SubscriptionTab& SubscriptionBrowser::tab(const MediaSite& site) {
    if (auto* existing = existingTab(site.id)) return *existing;
    auto made = makeTab(site, dataStore(site));
    SubscriptionTab& t = *made;
    // Put in the map before start runs, so that anything start sets off already finds the tab
    // through existingTab. The reference t is to the tab itself and survives the move.
    tabs[site.id] = std::move(made);
    t.start();
    return t;
}

// Never makes a tab, so callbacks can use it to see whether one is still open.
SubscriptionTab* SubscriptionBrowser::existingTab(const QString& siteID) const {
    const auto it = tabs.find(siteID);
    return it == tabs.end() ? nullptr : it->second.get();
}

// The tab and signOut get the same store for a site, so signing out empties the one the tab works
// with.
SubscriptionDataStore& SubscriptionBrowser::dataStore(const MediaSite& site) {
    auto& store = stores[site.id];
    if (!store) store = makeDataStore(site);
    return *store;
}

// Derived from the site's id by a hash instead of drawn at random, so a site gets the same
// identifier on every run. A change to the prefix would change all of them.
QUuid SubscriptionBrowser::dataStoreIdentifier(const QString& siteID) {
    QByteArray digest = QCryptographicHash::hash((QStringLiteral("com.orvane.media-providers.") + siteID).toUtf8(),
                                                 QCryptographicHash::Sha256)
                            .left(16);
    // These two bytes carry the UUID's version, 5, and its variant, as RFC 4122 lays down: 0xA7
    // becomes 0x57 in the first, and 0xFF becomes 0xBF in the second.
    digest[6] = char((quint8(digest[6]) & 0x0F) | 0x50);
    digest[8] = char((quint8(digest[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(digest);
}

// Returns nothing on success and otherwise a sentence for the user. A site that is listed already
// isn't added again but becomes the selected one.
std::optional<QString> SubscriptionBrowser::addSite(const QString& name, const QString& typed) {
    QString text = typed.trimmed();
    // Without a scheme QUrl would read the host as a path, so https is assumed.
    if (!text.contains(QLatin1String("://"))) text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        return QStringLiteral("That doesn’t look like a web address.");
    const MediaSite site = MediaSite::custom(url, name);
    const QString host = url.host().toLower();
    for (const MediaSite& listed : siteList) {
        bool same = listed.id == site.id;
        for (const QString& h : listed.hosts) {
            const QString lower = h.toLower();
            // A subdomain of a listed host counts as the same site; the dot in front keeps out a
            // host that merely ends in the same letters.
            same = same || host == lower || host.endsWith(QLatin1Char('.') + lower);
        }
        if (same) {
            // Built before the selection changes, because a slot on that signal could change
            // siteList, which listed refers into.
            const QString sentence = listed.name + QStringLiteral(" is in the list already.");
            setSelectedSiteID(listed.id);
            return sentence;
        }
    }
    siteList.push_back(site);
    working.customSites.push_back(site);
    // Announced before the selection moves, so that listeners have the new site in their list when
    // they hear it is selected.
    emit sitesChanged();
    selectedID = site.id;
    working.selectedSiteID = site.id;
    save();
    emit selectedSiteIDChanged();
    return std::nullopt;
}

// Only custom sites can be removed; an unknown or built-in id does nothing.
void SubscriptionBrowser::removeSite(const QString& siteID) {
    const auto found = std::find_if(siteList.begin(), siteList.end(), [&](const MediaSite& s) { return s.id == siteID; });
    if (found == siteList.end() || found->kind != MediaSite::Kind::custom) return;
    // Done while found still points into the list, which the erase below ends. The tab isn't
    // reloaded, as it is about to go.
    signOut(*found, false);
    if (auto it = tabs.find(siteID); it != tabs.end()) {
        it->second->stop();
        tabs.erase(it);
    }
    std::erase_if(siteList, [&](const MediaSite& s) { return s.id == siteID; });
    std::erase_if(working.customSites, [&](const MediaSite& s) { return s.id == siteID; });
    emit sitesChanged();
    if (selectedID == siteID) setSelectedSiteID(siteList.empty() ? MediaSite::zivEredida().id : siteList.front().id);
    // Needed even after the line above, which saves only if the removed site was the selected one.
    save();
}

// Clearing may end later, so the tab is looked up by its id then instead of being held from the
// start. The callback runs even if the browser is gone by that time.
void SubscriptionBrowser::signOut(const MediaSite& site, bool reload, std::function<void()> done) {
    const QString id = site.id;
    QPointer<SubscriptionBrowser> self(this);
    dataStore(site).removeAllData([self, id, reload, done = std::move(done)] {
        if (self && reload)
            if (auto* t = self->existingTab(id)) t->reloadAfterSignOut();
        if (done) done();
    });
}

// Folder choices and notes are worked out anew on each call, so this signal tells listeners to ask
// again.
void SubscriptionBrowser::raiseFoldersRevision() {
    ++revision;
    emit foldersRevisionChanged();
}

std::vector<SubscriptionLibrary::Folder> SubscriptionBrowser::folderChoices() const {
    const QSet<QString> added(working.addedFolders.begin(), working.addedFolders.end());
    std::vector<SubscriptionLibrary::Folder> result;
    for (const auto& folder : lib.folders()) {
        const QString p = normalisedPath(folder.path);
        if (added.contains(p)) {
            // A site folder the browser took in: offer the download folder that holds it.
            const QString parent = parentPath(QDir::cleanPath(folder.path));
            // Two site folders in one download folder have the same parent, which is offered once.
            if (inFolders(result, normalisedPath(parent))) continue;
            if (isDirectory(parent)) result.push_back({lastComponent(parent), parent});
            continue;
        }
        if (!inFolders(result, p)) result.push_back(folder);
    }
    // The fallback counts only when the library's folders have left nothing to offer.
    if (result.empty() && lib.fallback)
        if (auto f = lib.fallback()) result.push_back(*f);
    // A destination outside the library is offered while it exists. When it is away it is left out
    // here but stays in the settings, so it counts again on its return.
    if (working.destinationPath && !inFolders(result, normalisedPath(*working.destinationPath)) &&
        QFileInfo::exists(*working.destinationPath))
        result.push_back({lastComponent(*working.destinationPath), *working.destinationPath});
    return result;
}

// Gives the chosen folder while it is there and otherwise the first other choice that exists,
// without touching the setting: with "/mnt/show" chosen but away and "/clips" present, it gives
// "/clips" until the share is back. With nothing chosen it is the first of folderChoices.
std::optional<SubscriptionLibrary::Folder> SubscriptionBrowser::destinationFolder() const {
    const auto choices = folderChoices();
    if (!working.destinationPath) {
        if (choices.empty()) return std::nullopt;
        return choices.front();
    }
    const QString chosen = normalisedPath(*working.destinationPath);
    if (isDirectory(*working.destinationPath))
        for (const auto& f : choices)
            if (normalisedPath(f.path) == chosen) return f;
    for (const auto& f : choices)
        if (normalisedPath(f.path) != chosen && isDirectory(f.path)) return f;
    return std::nullopt;
}

bool SubscriptionBrowser::destinationIsAway() const {
    return working.destinationPath && !isDirectory(*working.destinationPath);
}

// False when nothing is chosen, and also while another folder stands in for one that is away.
bool SubscriptionBrowser::destinationIsInUse() const {
    if (!working.destinationPath) return false;
    const auto folder = destinationFolder();
    return folder && normalisedPath(folder->path) == normalisedPath(*working.destinationPath);
}

// Has text only while the chosen folder is away: that downloads wait if no other folder will do,
// or else which folder stands in. startDownload shows the first of these as its notice.
std::optional<QString> SubscriptionBrowser::destinationNote() const {
    if (!destinationIsAway()) return std::nullopt;
    const QString q = quoted(lastComponent(*working.destinationPath));
    const auto folder = destinationFolder();
    if (!folder)
        return q + QStringLiteral(" isn’t there now (a share that’s away?), and there’s no other folder for downloads, "
                                  "so they wait for it. Connect it, or choose another folder.");
    return q + QStringLiteral(" isn’t there now (a share that’s away?), so downloads go to ") + quoted(folder->name) +
           QStringLiteral(" ▸ ") + mediaSiteFolderName(selectedSite()) + QStringLiteral(". They’ll go back to ") + q +
           QStringLiteral(" when it’s back.");
}

// The same news for a download that has been filed. The site is passed in, as it needn't be the
// selected one.
std::optional<QString> SubscriptionBrowser::awayNote(const MediaSite& site) const {
    if (!destinationIsAway()) return std::nullopt;
    const auto folder = destinationFolder();
    if (!folder) return std::nullopt;
    const QString q = quoted(lastComponent(*working.destinationPath));
    return q + QStringLiteral(" isn’t there now, so this went to ") + quoted(folder->name) + QStringLiteral(" ▸ ") +
           mediaSiteFolderName(site) + QStringLiteral("; it’ll go back to ") + q + QStringLiteral(" when it’s back.");
}

namespace {

// The roots that removable disks and shares are mounted under on Linux.
bool isMountRootChild(const QString& parent) {
    // Disks sit directly in /mnt, but /media and /run/media have a folder for each user in
    // between: for "/media/user/DISK" the parent is "/media/user", and one step up is "/media".
    if (parent == QLatin1String("/mnt")) return true;
    const QString grand = parentPath(parent);
    return grand == QLatin1String("/media") || grand == QLatin1String("/run/media");
}

}  // namespace

// Tells whether a folder is likely to hold far more than downloads. With the home "/home/user",
// "/home/user/Videos" is broad, while a plain folder inside it isn't.
bool SubscriptionBrowser::isBroadFolder(const QString& folder, const QString& home) {
    const QString p = normalisedPath(folder);
    const QString h = normalisedPath(home);
    if (p == QLatin1String("/") || p == h || p == parentPath(h)) return true;
    if (isMountRootChild(parentPath(p))) return true;
    static const QSet<QString> homeNames{QStringLiteral("desktop"), QStringLiteral("documents"),
                                         QStringLiteral("downloads"), QStringLiteral("movies"),
                                         QStringLiteral("music"), QStringLiteral("pictures"),
                                         QStringLiteral("videos")};
    if (parentPath(p) == h && homeNames.contains(lastComponent(p).toLower())) return true;
    const QStorageInfo volume(p);
    // Catches volumes mounted in places the tests above don't know: the folder is then the root of
    // its own volume.
    return volume.isValid() && normalisedPath(volume.rootPath()) == p;
}

std::optional<SubscriptionBrowser::DestinationNote> SubscriptionBrowser::searchScopeNote() const {
    const auto folder = destinationFolder();
    if (!folder || !isBroadFolder(folder->path, homeFolder)) return std::nullopt;
    const QString d = quoted(lastComponent(normalisedPath(folder->path)));
    const QString n = mediaSiteFolderName(selectedSite());
    if (lib.isInMediaFolders(folder->path)) {
        // The flag in the note offers to narrow the search, and is set on the same conditions that
        // narrowSearch checks: the folder is itself a media folder and the library can remove
        // folders.
        const bool itself = lib.isMediaFolder(folder->path);
        return DestinationNote{QStringLiteral("All of ") + d + QStringLiteral(" is searched: it’s ") +
                                   (itself ? QStringLiteral("one of") : QStringLiteral("in")) +
                                   QStringLiteral(" the media folders. Downloads only need ") + d +
                                   QStringLiteral(" ▸ ") + n + QStringLiteral("."),
                               itself && bool(lib.removeFolder)};
    }
    return DestinationNote{QStringLiteral("Downloads go in ") + d + QStringLiteral(" ▸ ") + n +
                               QStringLiteral("; only that folder is searched, not the rest of ") + d +
                               QStringLiteral("."),
                           false};
}

// Site folders that don't exist yet are passed over; didFile takes them in after something has
// been filed there.
void SubscriptionBrowser::takeInSiteFolders(const QString& folder) {
    for (const MediaSite& site : siteList) {
        const QString siteFolder = siteFolderIn(folder, site);
        if (isDirectory(siteFolder)) takeInSiteFolder(siteFolder);
    }
}

// The folder itself isn't added to the library here, only the site folders already in it.
void SubscriptionBrowser::setDestination(const QString& folder) {
    working.destinationPath = normalisedPath(folder);
    save();
    takeInSiteFolders(folder);
    raiseFoldersRevision();
}

void SubscriptionBrowser::clearDestination() {
    working.destinationPath.reset();
    save();
    raiseFoldersRevision();
}

void SubscriptionBrowser::narrowSearch() {
    const auto folder = destinationFolder();
    if (!folder || !lib.isMediaFolder(folder->path) || !lib.removeFolder) return;
    // Fixed as the destination before the library drops it, since afterwards folderChoices may
    // list it for that reason alone.
    working.destinationPath = normalisedPath(folder->path);
    save();
    lib.removeFolder(folder->path);
    // Has to follow the removal: takeInSiteFolder does nothing for a folder that still lies inside
    // a media folder.
    takeInSiteFolders(folder->path);
    raiseFoldersRevision();
}

void SubscriptionBrowser::takeInSiteFolder(const QString& siteFolder) {
    if (lib.isInMediaFolders(siteFolder)) return;
    lib.ensureIndexed(siteFolder);
    const QString p = normalisedPath(siteFolder);
    // Noted as added by the browser only if the library now lists it. folderChoices goes by this
    // note to offer the parent instead, and a folder that was covered before never gets here.
    if (lib.isMediaFolder(siteFolder) && !working.addedFolders.contains(p)) {
        working.addedFolders.append(p);
        save();
    }
}

SubscriptionDownloadDelegate& SubscriptionBrowser::delegate() {
    if (!downloadDelegate) downloadDelegate = std::make_unique<SubscriptionDownloadDelegate>(*this);
    return *downloadDelegate;
}

SubscriptionHoldings& SubscriptionBrowser::holdings() {
    if (!holdingsCache) holdingsCache = std::make_unique<SubscriptionHoldings>(*this);
    return *holdingsCache;
}

void SubscriptionBrowser::startDownload(const QUrl& url, SubscriptionTab& tab, std::optional<MediaVariant> variant) {
    // Without a folder to file into, the download isn't started. The note explains a destination
    // that is away; otherwise the user is asked to choose one.
    if (!destinationFolder()) {
        setNotice(destinationNote().value_or(QStringLiteral("Choose a folder for downloads first.")));
        return;
    }
    QPointer<SubscriptionBrowser> self(this);
    SubscriptionTab* from = &tab;
    tab.startDownload(url, [self, from, variant](SubscriptionWebDownload* download) {
        if (!self || !download || self->existingTab(from->site().id) != from) return;
        const auto r = self->registerDownload(download, *from);
        // The record may have been there already with a variant of its own, which is kept.
        if (!r->variant()) r->setVariant(variant);
    });
}

std::shared_ptr<SubscriptionDownload> SubscriptionBrowser::registerDownload(SubscriptionWebDownload* download,
                                                                            SubscriptionTab& tab) {
    // A download the delegate knows keeps its record, so registering it twice adds no second
    // entry.
    if (auto known = delegate().record(download)) return known;
    const std::optional<QUrl> page = tab.committedURL() ? tab.committedURL() : tab.currentURL();
    auto r = std::make_shared<SubscriptionDownload>(tab.site(), download, page, *runtime.clock);
    delegate().add(download, r);
    // The newest download comes first.
    downloadList.insert(downloadList.begin(), r);
    emit downloadsChanged();
    // Staging is tidied when the list grows from empty to one, not for each further download.
    if (downloadList.size() == 1)
        if (auto folder = destinationFolder()) MediaDownloadFiling::cleanStaging(folder->path, stagingMaxAge);
    return r;
}

void SubscriptionBrowser::resume(const std::shared_ptr<SubscriptionDownload>& r) {
    if (!r->resumeData) return;
    // Without an open tab nothing happens, and the resume data is still there for a later try.
    SubscriptionTab* tab = existingTab(r->site.id);
    if (!tab) return;
    // Taken out of the record, so a second call finds none and the same data isn't resumed twice.
    const QByteArray data = *std::exchange(r->resumeData, std::nullopt);
    r->setState({SubscriptionDownload::State::Kind::downloading});
    r->setProblem(std::nullopt);
    QPointer<SubscriptionBrowser> self(this);
    tab->resumeDownload(data, [self, r](SubscriptionWebDownload* download) {
        if (!self || !download) return;
        // Resuming yields a download object to follow, so the existing record is pointed at it and
        // registered with the delegate; the list keeps its one entry.
        r->download = download;
        self->delegate().add(download, r);
    });
}

namespace {

// A cancelled download is only paused in the engine, for resuming: once its record goes, so does it.
void endPausedDownload(SubscriptionDownload& r) {
    if (r.state().isActive() || !r.download) return;
    // The record's pointer is cleared before the cancel, so whatever that sets off no longer finds
    // a download in it.
    std::exchange(r.download, nullptr)->cancel();
}

}  // namespace

void SubscriptionBrowser::remove(const std::shared_ptr<SubscriptionDownload>& r) {
    // Comes first because endPausedDownload passes over a record that is still active.
    if (r->state().isActive()) r->cancel();
    endPausedDownload(*r);
    r->removePartialFile();
    std::erase_if(downloadList, [&](const auto& x) { return x->id == r->id; });
    emit downloadsChanged();
}

// Whatever isn't active counts as finished, so a cancelled download that could be resumed goes
// too, along with its partial file.
void SubscriptionBrowser::clearFinished() {
    for (const auto& r : downloadList)
        if (!r->state().isActive()) {
            endPausedDownload(*r);
            r->removePartialFile();
        }
    std::erase_if(downloadList, [](const auto& x) { return !x->state().isActive(); });
    emit downloadsChanged();
}

void SubscriptionBrowser::details(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
                                  std::function<void(MediaDownloadDetails)> done) {
    // Holds copies of the context and the site, as the answer may come after the caller's are
    // gone. A lookup that finds nothing ends in the basic details, so done always gets some.
    auto orBasic = [context, site, done](std::optional<MediaDownloadDetails> d) {
        done(d ? *d : MediaDownloadResolver::basicDetails(context, site));
    };
    switch (site.kind) {
    case MediaSite::Kind::zivEredida:
        ZivEredida::downloadDetails(context, site, fetcher, *runtime.scheduler, 8, orBasic);
        return;
    case MediaSite::Kind::motionWorship:
        MotionWorship::details(context, site, fetcher, orBasic);
        return;
    case MediaSite::Kind::custom: break;
    }
    // Custom sites have no lookup of their own and are answered before this returns.
    done(MediaDownloadResolver::basicDetails(context, site));
}

void SubscriptionBrowser::didFile(const MediaDownloadFiling::Filed& filed, const MediaSite& site, const QString& folder) {
    // The folder passed in is the download folder, and the site's own is worked out from it. It is
    // taken in before the library is told of the file, so a listener finds the folder already
    // handled.
    takeInSiteFolder(siteFolderIn(folder, site));
    if (lib.filed) lib.filed(filed);
    raiseFoldersRevision();
}

QStringList SubscriptionBrowser::usableFiles(const SubscriptionDownload& download) const {
    if (!lib.use || !download.state().filed) return {};
    const auto& filed = *download.state().filed;
    // A pack offers its unpacked files, any other download its single media file.
    const QStringList files = filed.unpacked.isEmpty() ? QStringList{filed.media} : filed.unpacked;
    QStringList out;
    for (const QString& f : files)
        if (lib.use->accepts(f)) out.append(f);
    return out;
}

bool SubscriptionBrowser::isUsing(const QString& file) const { return using_.contains(normalisedPath(file)); }

std::optional<SubscriptionUseOutcome> SubscriptionBrowser::useOutcome(const QString& file) const {
    const auto it = outcomes.find(normalisedPath(file));
    if (it == outcomes.end()) return std::nullopt;
    return it->second;
}

void SubscriptionBrowser::use(const QString& file, const std::optional<QString>& title,
                              std::function<void(std::optional<SubscriptionUseOutcome>)> done) {
    if (!lib.use) return done(std::nullopt);
    // Fixed at the start: worked out again at the end, it could differ if the file or a link to it
    // had moved, and the entry would stay in using_.
    const QString key = normalisedPath(file);
    // A file already in use isn't sent again; the caller gets the last outcome at once, which may
    // be none.
    if (using_.contains(key)) return done(useOutcome(file));
    using_.insert(key);
    emit usingFilesChanged();
    QPointer<SubscriptionBrowser> self(this);
    lib.use->use(file, title, [self, key, done](SubscriptionUseOutcome outcome) {
        if (self) {
            self->using_.remove(key);
            emit self->usingFilesChanged();
            self->outcomes[key] = outcome;
            emit self->useOutcomesChanged();
        }
        // The caller is answered even when the browser is gone.
        done(std::move(outcome));
    });
}

void SubscriptionBrowser::runAction(const QString& actionID, const QString& file,
                                    std::function<void(std::optional<SubscriptionUseOutcome>)> done) {
    const QString key = normalisedPath(file);
    // A copy, so action, which points into it, stays valid during this call even if outcomes
    // changes.
    const auto current = useOutcome(file);
    // Actions belong to a file's last outcome, so without one, or while the file is in use,
    // nothing runs.
    if (using_.contains(key) || !current) return done(current);
    const auto action = std::find_if(current->actions.begin(), current->actions.end(),
                                     [&](const auto& a) { return a.id == actionID; });
    if (action == current->actions.end()) return done(current);
    using_.insert(key);
    emit usingFilesChanged();
    QPointer<SubscriptionBrowser> self(this);
    action->run([self, key, done](std::optional<SubscriptionUseOutcome> outcome) {
        if (self) {
            self->using_.remove(key);
            emit self->usingFilesChanged();
            // An action that ends without an outcome clears the file's entry, and with it the
            // actions on offer.
            if (outcome)
                self->outcomes[key] = *outcome;
            else
                self->outcomes.erase(key);
            emit self->useOutcomesChanged();
        }
        done(std::move(outcome));
    });
}

void SubscriptionBrowser::clearUseOutcome(const QString& file) {
    outcomes.erase(normalisedPath(file));
    emit useOutcomesChanged();
}

std::optional<QString> SubscriptionBrowser::variantLabel(const std::optional<MediaVariant>& variant) const {
    if (!variant) return std::nullopt;
    std::vector<MediaScreenTarget> screens = lib.screens ? lib.screens() : std::vector<MediaScreenTarget>{};
    // With no screens known, the label is worked out for one of 1920 by 1080.
    if (screens.empty()) screens.push_back({QStringLiteral("16x9"), QStringLiteral("16:9 screen"), {1920, 1080}});
    QStringList phrases;
    const auto size = variant->pixelSize();
    for (const MediaScreenTarget& screen : screens) {
        // An unknown or zero size can't be fitted, so such a pair is left out.
        if (!size || size->width < 1 || size->height < 1 || screen.size.width < 1 || screen.size.height < 1) continue;
        const auto fit = MediaVariantFit::fit(*variant, screen);
        // A little enlargement still counts as filling: a scale of 1.04 passes and 1.07 doesn't.
        // Screens that fail aren't named, and if all do there is no label.
        if (!fit || fit->scale > 1.05) continue;
        phrases.append(QStringLiteral("the ") + screen.name + QStringLiteral(" (") + screen.aspectText() + QStringLiteral(")"));
    }
    if (phrases.isEmpty()) return std::nullopt;
    QString joined = phrases.last();
    // Two phrases become "A and B", three become "A, B and C".
    if (phrases.size() > 1) joined = phrases.mid(0, phrases.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + joined;
    return QStringLiteral("fills ") + joined + QStringLiteral(", scaled to fill");
}

}  // namespace lumora
