/*
 * Links the script running in a site's page with the app. Messages from the page pass the checks
 * in didReceive and are dispatched by receive, which answers queries about holdings, starts
 * downloads or puts a held file to use. In the other direction, changes in the tab, the downloads
 * or the holdings become JSON messages that go through push, which drops them until the page has
 * reported ready. Bursts of changes are gathered into one delayed flush, and page and progress
 * messages are sent only when their text differs from the last one.
 */
#include "media/subscriptions/SubscriptionPageBridge.h"

#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "dmx/Scheduler.h"
#include "dmx/UptimeClock.h"
#include "dmx/WireText.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionHoldings.h"
#include "media/subscriptions/SubscriptionPageLogic.h"
#include "media/ziveredida/ZivEredida.h"

Q_LOGGING_CATEGORY(lcSubscriptionPage, "lumora.media-providers.page")
Q_LOGGING_CATEGORY(lcSubscriptionPageScript, "lumora.media-providers.page-script")

namespace lumora {

namespace {

QString logText(const QString& text) { return wire::printable(text); }

// The script wrapper in pageScript posts through window.webkit.messageHandlers under this name, so
// the web view's handler has to be registered under the same one.
const char* const handlerName = "orvaneMedia";

}  // namespace

SubscriptionPageBridge::SubscriptionPageBridge(MediaSite site, QObject* parent) : QObject(parent), site(std::move(site)) {}

// The listener is keyed by this object's address, so it has to be taken out before that address
// goes.
SubscriptionPageBridge::~SubscriptionPageBridge() { detach(); }

// The file is read outside the lock, so two threads may both read the same script; emplace then
// keeps the first copy. A failed read is not cached and is tried again on the next call.
std::optional<QString> SubscriptionPageBridge::scriptResource(const QString& name) {
    static std::mutex lock;
    static std::map<QString, QString> cache;
    {
        std::lock_guard guard(lock);
        if (auto it = cache.find(name); it != cache.end()) return it->second;
    }
    QFile file(QStringLiteral(":/pagescripts/") + name + QStringLiteral(".js"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    std::lock_guard guard(lock);
    cache.emplace(name, text);
    return text;
}

// Gives the whole script or none: a custom site has no script of its own, and a missing common or
// site part also yields nothing.
std::optional<QString> SubscriptionPageBridge::pageScript(const MediaSite& site) {
    QString own;
    switch (site.kind) {
    case MediaSite::Kind::zivEredida: own = QStringLiteral("media-page-ziveredida"); break;
    case MediaSite::Kind::motionWorship: own = QStringLiteral("media-page-motionworship"); break;
    case MediaSite::Kind::custom: return std::nullopt;
    }
    const std::optional<QString> common = scriptResource(QStringLiteral("media-page-common"));
    if (!common) return std::nullopt;
    const std::optional<QString> ownText = scriptResource(own);
    if (!ownText) return std::nullopt;
    QJsonArray hosts;
    for (const QString& h : site.hosts) hosts.append(h.toLower());
    const QJsonObject config{{QStringLiteral("hosts"), hosts}, {QStringLiteral("kind"), MediaSite::kindText(site.kind)}};
    const QString configText = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
    // Both parts share one function scope, so the site part can use what the common part declares,
    // and both see OV_SITE without adding names to the page. The JSON serves directly as a
    // JavaScript literal. Whatever throws while starting comes back as an error message and ends
    // up in receive; a syntax error would not, as the script then never runs.
    return QStringLiteral("(function () {\n'use strict';\nconst OV_SITE = ") + configText + QStringLiteral(";\ntry {\n") +
           *common + QLatin1Char('\n') + *ownText + QStringLiteral("\n} catch (e) {\n  try { window.webkit.messageHandlers.") +
           QLatin1String(handlerName) +
           QStringLiteral(".postMessage(JSON.stringify({ type: 'error', message: 'start: ' + ((e && e.message) || e) })); "
                          "} catch (_) {}\n}\n})();");
}

void SubscriptionPageBridge::attach(SubscriptionTab* t, SubscriptionBrowser* b) {
    tab = t;
    browser = b;
    // Without an installed script there is nobody to tell, so no listener or connection is made.
    if (!isInstalled || !browser) return;
    listenedTo = &browser->holdings();
    // Holdings call a copy of their listener list, so this can still run after the entry was
    // removed; the guarded pointer covers a bridge that is gone by then.
    listenedTo->listeners[this] = [self = QPointer<SubscriptionPageBridge>(this)] {
        if (self) self->holdingsChanged();
    };
    connect(browser, &SubscriptionBrowser::downloadsChanged, this, &SubscriptionPageBridge::changed, Qt::UniqueConnection);
    follow();
}

// With ready false, push drops everything until a page reports ready again.
void SubscriptionPageBridge::detach() {
    if (listenedTo) listenedTo->listeners.erase(this);
    ready = false;
}

// Takes only a string from the main frame of a page whose address belongs to this site; anything
// else, and text that does not parse as a message, is dropped without an answer.
void SubscriptionPageBridge::didReceive(const QVariant& body, bool mainFrame, const std::optional<QUrl>& pageURL) {
    if (!mainFrame || !tab) return;
    if (!site.matches(pageURL)) return;
    if (body.typeId() != QMetaType::QString) return;
    const std::optional<SubscriptionPageInbound> message = SubscriptionPageText::inbound(body.toString());
    if (!message) return;
    receive(*message);
}

// Each message goes into the bounded received list, oldest out first, even when there is no
// browser to act on it. A type not listed here has no further effect.
void SubscriptionPageBridge::receive(const SubscriptionPageInbound& m) {
    received.push_back(m);
    while (received.size() > size_t(maxReceived)) received.pop_front();
    if (!browser) return;
    if (m.type == QLatin1String("ready")) {
        ready_();
    } else if (m.type == QLatin1String("query")) {
        query(m.keys);
    } else if (m.type == QLatin1String("download")) {
        download(m.asset, m.file);
    } else if (m.type == QLatin1String("downloadMissing")) {
        downloadMissing(m.asset);
    } else if (m.type == QLatin1String("use")) {
        use(m.key);
    } else if (m.type == QLatin1String("useAction")) {
        useAction(m.key, m.action);
    } else if (m.type == QLatin1String("error")) {
        const QString text = SubscriptionPageLogic::firstCharacters(m.message.value_or(QStringLiteral("unknown")), 300);
        // The list keeps the first errors and ignores the rest once full; the log line is written
        // for each one.
        if (scriptErrors.size() < maxScriptErrors) scriptErrors.append(text);
        qCInfo(lcSubscriptionPage, "page script on %s: %s", qUtf8Printable(site.id), qUtf8Printable(logText(text)));
    } else if (m.type == QLatin1String("debug")) {
        qCInfo(lcSubscriptionPageScript, "%s %s %s", qUtf8Printable(site.id),
               qUtf8Printable(loggableAddress(m.url.value_or(QString()))),
               qUtf8Printable(logText(SubscriptionPageLogic::firstCharacters(m.message.value_or(QString()), 1500))));
    }
}

// Queries, fragments and user info can carry session data, so they stay out of the log:
// /item/5?sig=abc#top is logged as /item/5.
QString SubscriptionPageBridge::loggableAddress(const QString& address) {
    if (address.isEmpty()) return {};
    const QUrl url(address);
    if (!url.isValid()) return {};
    return logText(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString());
}

double SubscriptionPageBridge::now() const {
    return browser && browser->runtime.clock ? browser->runtime.clock->uptime() : 0;
}

// A ready means a freshly loaded page that knows nothing. The keys asked by the page before it are
// forgotten, and lastSent is emptied because the page and progress texts may equal those already
// sent and would otherwise be held back. ready is set first, as push needs it, and the config goes
// out ahead of the rest.
void SubscriptionPageBridge::ready_() {
    ready = true;
    asked.clear();
    askedSet.clear();
    lastSent.clear();
    const SubscriptionLibrary& lib = browser->library();
    SubscriptionPageOutbound config;
    config.type = QStringLiteral("config");
    config.config = SubscriptionPageOutbound::Config{SubscriptionPageLogic::appName(lib.appName),
                                                     MediaSite::kindText(site.kind), allowsScriptedClicks,
                                                     lib.use ? std::optional(lib.use->pageTitle) : std::nullopt};
    pushMessage(config);
    sendPage();
    sendProgress();
    if (browser) browser->holdings().refreshIfStale();
}

// Answers at once from the holdings in memory, then lets a stale picture be renewed. The keys are
// remembered so that holdingsChanged can answer them again when the renewed picture differs; the
// list keeps their order and the set keeps out duplicates.
void SubscriptionPageBridge::query(const std::optional<QStringList>& keys) {
    const SubscriptionPageOutbound answer =
        SubscriptionPageLogic::holdingsMessage(keys.value_or(QStringList()), browser->holdings().current);
    if (asked.size() < maxAsked)
        for (const QString& k : *answer.answered)
            if (!askedSet.contains(k)) {
                askedSet.insert(k);
                asked.append(k);
            }
    pushMessage(answer);
    if (browser) browser->holdings().refreshIfStale();
}

// Refuses an address started less than repeatWindow ago. Were the window 5, a start at 10 would
// block a repeat at 14 and allow one at 15. A refused call does not renew the time, while a
// granted one records it, so call this only right before starting.
bool SubscriptionPageBridge::mayStart(const QUrl& url) {
    const double t = now();
    for (auto it = recent.begin(); it != recent.end();)
        it = t - it->second >= repeatWindow ? recent.erase(it) : std::next(it);
    const QString key = url.toString(QUrl::FullyEncoded);
    if (recent.count(key)) return false;
    recent[key] = t;
    return true;
}

void SubscriptionPageBridge::download(const std::optional<QString>& asset, const std::optional<QString>& file) {
    if (!tab || !browser) return;
    // The page names an asset and a file but no address; the link comes from the variant found for
    // them in the tab's page data.
    const auto variant = SubscriptionPageLogic::requestedVariant(asset, file, tab->zivEredidaPage(), tab->pageURL(), site);
    if (!variant || !variant->downloadURL) {
        qCInfo(lcSubscriptionPage, "page asked for a file that isn't on the page; ignored");
        return;
    }
    if (!mayStart(*variant->downloadURL)) return;
    browser->startDownload(*variant->downloadURL, *tab, variant);
    schedulePush();
}

// A count of 1 gives “Download 1 item of …”, 3 gives “Download 3 items of …”.
QString SubscriptionPageBridge::packTitle(qsizetype count, const QString& name) {
    return QStringLiteral("Download ") + QString::number(count) + QStringLiteral(" item") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" of “") + name + QStringLiteral("”?");
}

QString SubscriptionPageBridge::packText(const QSet<QString>& labels, const QString& appName) {
    // A version is named only when the whole pack shares it; with two or more labels the text
    // speaks of each item's suggested version.
    const QString each = labels.size() == 1 ? *labels.begin() : QStringLiteral("its suggested version");
    return QStringLiteral("Each as ") + each + QStringLiteral(": one file suits every screen, scaled to fill. ") +
           QStringLiteral("They download side by side into ") + appName +
           QStringLiteral("’s media folder, in the pack’s folder, each with its description.");
}

void SubscriptionPageBridge::downloadMissing(const std::optional<QString>& asset) {
    // The alert runs a loop of its own: a page asking again meanwhile is not asked about twice.
    if (!tab || !browser || confirming) return;
    const std::optional<ZivEredidaPage> page = tab->zivEredidaPage();
    // The request has to name the asset in the tab's page data, whatever the letter case.
    if (!page || !page->asset || !asset || asset->toLower() != page->asset->uuid.toLower()) return;
    const std::optional<QUrl> pageURL = tab->pageURL();
    // Page data can belong to an earlier address than the one shown now. If the data is for asset
    // A and the tab already shows B, nothing is offered.
    const std::optional<QString> shown = ZivEredida::assetID(pageURL);
    if (!shown || *shown != page->asset->uuid.toLower()) return;
    const std::optional<QUrl> pageRoot = pageURL ? rootURL(*pageURL) : std::nullopt;
    std::vector<SubscriptionPageLogic::MissingItem> kept;
    for (auto& m : SubscriptionPageLogic::missingItems(*page->asset, browser->holdings().current)) {
        const QUrl& link = *m.variant.downloadURL;
        // Keeps links on the site's own hosts or under the same root as the page; items leading
        // elsewhere are left out of the count the operator is asked about.
        if (site.matches(link) || (pageRoot && rootURL(link) == pageRoot)) kept.push_back(std::move(m));
    }
    if (kept.empty()) return;
    QSet<QString> labels;
    for (const auto& m : kept) labels.insert(m.variant.detail());
    const QString title = packTitle(qsizetype(kept.size()), page->asset->name);
    const QString text = packText(labels, SubscriptionPageLogic::appName(browser->library().appName));
    if (!confirm) return;
    confirming = true;
    // While confirm waits, the tab or browser may close and take this bridge with it. The guarded
    // pointer is therefore tested before any member is touched, and tab and browser are tested
    // again after it.
    const QPointer<SubscriptionPageBridge> self(this);
    const bool agreed = confirm(title, text);
    if (!self) return;
    confirming = false;
    if (!agreed || !tab || !browser) return;
    // Two items with the same link start one download, as mayStart refuses the second.
    for (const auto& m : kept)
        if (mayStart(*m.variant.downloadURL)) browser->startDownload(*m.variant.downloadURL, *tab, m.variant);
    schedulePush();
}

// Answers in two steps under the same key: a message that the file is being got ready, then the
// outcome the browser reports. With no matching holding, a single failed outcome is sent instead.
void SubscriptionPageBridge::use(const std::optional<QString>& key) {
    if (!browser || !browser->library().use || !key) return;
    const std::optional<QString> k = SubscriptionPageLogic::normalizedKey(*key);
    if (!k) return;
    const SubscriptionUse& how = *browser->library().use;
    const auto holding = SubscriptionPageLogic::holdingToUse(*k, browser->holdings().current,
                                                             tab ? tab->zivEredidaPage() : std::nullopt, how.accepts);
    SubscriptionUseOutcome outcome;
    outcome.at = QDateTime::currentDateTimeUtc();
    if (!holding) {
        outcome.ok = false;
        outcome.message = QStringLiteral("There’s nothing of it here to use.");
        return pushMessage(SubscriptionPageLogic::usedMessage(*k, outcome));
    }
    // A file already in use gets no second start and no new message.
    if (browser->isUsing(holding->file)) return;
    // useAction finds its file here, so an action works only for a key that was put to use before.
    usedFiles[*k] = holding->file;
    outcome.ok = true;
    outcome.message = QStringLiteral("Getting “") + holding->title.value_or(QFileInfo(holding->file).fileName()) +
                      QStringLiteral("” ready…");
    // Sent before the browser is called, so an outcome that comes back at once cannot be overtaken
    // by this interim text.
    pushMessage(SubscriptionPageLogic::usedMessage(*k, outcome));
    browser->use(holding->file, holding->title,
                 [self = QPointer<SubscriptionPageBridge>(this), k = *k](std::optional<SubscriptionUseOutcome> o) {
                     if (self) self->pushMessage(SubscriptionPageLogic::usedMessage(k, o));
                 });
}

void SubscriptionPageBridge::useAction(const std::optional<QString>& key, const std::optional<QString>& action) {
    if (!browser || !key || !action) return;
    const std::optional<QString> k = SubscriptionPageLogic::normalizedKey(*key);
    if (!k) return;
    const auto it = usedFiles.find(*k);
    if (it == usedFiles.end()) return;
    browser->runAction(*action, it->second,
                       [self = QPointer<SubscriptionPageBridge>(this), k = *k](std::optional<SubscriptionUseOutcome> o) {
                           if (self) self->pushMessage(SubscriptionPageLogic::usedMessage(k, o));
                       });
}

// A message that cannot go out now is dropped, not queued; ready_ sends the full state when a page
// is there to take it.
void SubscriptionPageBridge::push(const QString& json) {
    if (!isInstalled || !ready || !tab || !deliver) return;
    deliver(json);
}

void SubscriptionPageBridge::pushMessage(const SubscriptionPageOutbound& message) {
    push(SubscriptionPageText::jsonText(message));
}

// Compares per message type, so a progress message does not make the page message count as
// changed. The first of a type meets an empty entry and goes through.
bool SubscriptionPageBridge::sendIfChanged(const SubscriptionPageOutbound& message) {
    const QString text = SubscriptionPageText::jsonText(message);
    auto& last = lastSent[message.type];
    if (last == text) return false;
    last = text;
    push(text);
    return true;
}

void SubscriptionPageBridge::sendPage() {
    if (!ready || !tab || !browser) return;
    const std::optional<QUrl> pageURL = tab->pageURL();
    SubscriptionPageOutbound m;
    m.type = QStringLiteral("page");
    const bool zive = site.kind == MediaSite::Kind::zivEredida;
    // Sites of another kind get a page message with no page in it; its text stays the same, so it
    // goes out once per ready.
    if (zive) m.page = SubscriptionPageLogic::pageSummary(tab->zivEredidaPage(), pageURL, browser->holdings().current);
    // The log lines below follow a real change only, and only on an address that names an asset,
    // which keeps repeated flushes from filling the log.
    if (!sendIfChanged(m) || !zive || !ZivEredida::assetID(pageURL)) return;
    QString note;
    if (!m.page) {
        note = QStringLiteral("no page data for ") + pageURL->path() + QStringLiteral(": ") +
               tab->pageDataNote().value_or(QStringLiteral("not read yet"));
    } else {
        const auto& p = *m.page;
        note = QStringLiteral("page data sent: ") + p.path;
        if (p.isPack) note += QStringLiteral(" (a pack of ") + QString::number(p.items.size()) + QLatin1Char(')');
        note += QStringLiteral(", files ") + QString::number(p.files.size()) + QStringLiteral(", suggested ") +
                (p.suggested ? p.suggested->label : QStringLiteral("none")) + QStringLiteral(", canDownload ") +
                (p.canDownload ? (*p.canDownload ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("unsaid"));
    }
    qCInfo(lcSubscriptionPageScript, "%s app %s", qUtf8Printable(site.id), qUtf8Printable(logText(note)));
}

void SubscriptionPageBridge::sendProgress() {
    if (!ready || !browser) return;
    SubscriptionPageOutbound m;
    m.type = QStringLiteral("progress");
    // The list is present even when empty, so the page learns that its last download is gone.
    m.downloads.emplace();
    for (const auto& d : browser->downloads()) {
        if (d->site.id != site.id) continue;
        m.downloads->push_back(SubscriptionPageLogic::progress(*d));
        if (m.downloads->size() >= size_t(maxProgress)) break;
    }
    sendIfChanged(m);
}

// The page is not asked to query again: the keys it asked about are answered anew in one message.
// The page summary is built from the holdings too, so it follows.
void SubscriptionPageBridge::holdingsChanged() {
    if (!ready || !browser) return;
    if (!asked.isEmpty()) pushMessage(SubscriptionPageLogic::holdingsMessage(asked, browser->holdings().current));
    sendPage();
}

// Runs after each change to pick up downloads that are new since the last time; the unique
// connection keeps those already followed from reporting twice.
void SubscriptionPageBridge::follow() {
    if (!browser) return;
    for (const auto& d : browser->downloads())
        if (d->site.id == site.id)
            connect(d.get(), &SubscriptionDownload::changed, this, &SubscriptionPageBridge::changed, Qt::UniqueConnection);
}

void SubscriptionPageBridge::tabChanged() {
    if (isInstalled && browser) changed();
}

// Finished downloads are recorded first, so the push that follows already counts them among the
// holdings.
void SubscriptionPageBridge::changed() {
    fileFinishedDownloads();
    schedulePush();
    follow();
}

// Twenty progress changes within pushDelay lead to one flush, which reads the state as it is by
// then.
void SubscriptionPageBridge::schedulePush() {
    if (pushQueued || !browser || !browser->runtime.scheduler) return;
    pushQueued = true;
    browser->runtime.scheduler->after(pushDelay, [self = QPointer<SubscriptionPageBridge>(this)] {
        if (self) self->flush();
    });
}

void SubscriptionPageBridge::flush() {
    // Cleared before sending, so a change that comes up during the sends can queue the next flush.
    pushQueued = false;
    sendPage();
    sendProgress();
}

void SubscriptionPageBridge::fileFinishedDownloads() {
    if (!browser) return;
    // Copied: recording tells listeners, which may change the list.
    const auto downloads = browser->downloads();
    for (const auto& d : downloads) {
        if (d->site.id != site.id || d->state().kind != SubscriptionDownloadState::Kind::finished || !d->state().filed)
            continue;
        // Each download is recorded once, though changed runs many times after it finished. The id
        // goes in before recording, so a listener that leads back here does not record it again.
        if (!finished.insert(d->id).second) continue;
        if (browser) browser->holdings().record(*d->state().filed);
    }
}

}  // namespace lumora
