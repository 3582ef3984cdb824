#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include "media/sites/MediaSite.h"
#include "media/subscriptions/SubscriptionPageMessages.h"

namespace lumora {

class SubscriptionBrowser;
class SubscriptionHoldings;
class SubscriptionTab;

// The two-way link between a site tab and the scripts the console puts into its pages: it checks
// and answers their messages, and keeps them told of the page, the site's downloads and what is
// held. Engine-free: the tab hands messages in and delivers what `deliver` gets. Main thread only.
class SubscriptionPageBridge : public QObject {
    Q_OBJECT
public:
    explicit SubscriptionPageBridge(MediaSite site, QObject* parent = nullptr);
    ~SubscriptionPageBridge() override;

    const MediaSite site;
    // The page script is in the tab's pages and their messages reach `didReceive`.
    bool isInstalled = false;
    bool allowsScriptedClicks = false;
    // Asks the operator before a pack download; none refuses.
    std::function<bool(const QString& title, const QString& text)> confirm;
    // Hands one outbound message's JSON text to the page on show.
    std::function<void(const QString& json)> deliver;

    std::deque<SubscriptionPageInbound> received;
    QStringList scriptErrors;

    void attach(SubscriptionTab* tab, SubscriptionBrowser* browser);
    void detach();
    bool isReady() const { return ready; }

    // A message from the page's own script world. `mainFrame` and `pageURL` are where it came
    // from; anything not a string, too long, unreadable or from elsewhere is dropped silently.
    void didReceive(const QVariant& body, bool mainFrame, const std::optional<QUrl>& pageURL);
    void receive(const SubscriptionPageInbound& message);
    // The tab's page object or address changed.
    void tabChanged();

    // The whole script for a site's pages; none for sites without one.
    static std::optional<QString> pageScript(const MediaSite& site);
    static std::optional<QString> scriptResource(const QString& name);

    static constexpr int maxReceived = 100;
    static constexpr int maxScriptErrors = 50;
    static constexpr int maxAsked = 5000;
    static constexpr int maxProgress = 50;
    static constexpr double pushDelay = 0.2;
    static constexpr double repeatWindow = 3;

    // Texts of the pack alert.
    static QString packTitle(qsizetype count, const QString& name);
    static QString packText(const QSet<QString>& labels, const QString& appName);
    // An address as the log may show it: no query, fragment or sign-in, no control characters.
    static QString loggableAddress(const QString& address);

private:
    void ready_();
    void query(const std::optional<QStringList>& keys);
    void download(const std::optional<QString>& asset, const std::optional<QString>& file);
    void downloadMissing(const std::optional<QString>& asset);
    void use(const std::optional<QString>& key);
    void useAction(const std::optional<QString>& key, const std::optional<QString>& action);
    bool mayStart(const QUrl& url);

    void push(const QString& json);
    void pushMessage(const SubscriptionPageOutbound& message);
    bool sendIfChanged(const SubscriptionPageOutbound& message);
    void sendPage();
    void sendProgress();
    void holdingsChanged();
    void follow();
    void changed();
    void schedulePush();
    void flush();
    void fileFinishedDownloads();
    double now() const;

    QPointer<SubscriptionBrowser> browser;
    // Apart from the browser: the cache goes first while a browser is being taken down.
    QPointer<SubscriptionHoldings> listenedTo;
    SubscriptionTab* tab = nullptr;
    bool ready = false;
    bool confirming = false;
    bool pushQueued = false;
    QStringList asked;
    QSet<QString> askedSet;
    std::map<QString, QString> lastSent;
    std::set<QUuid> finished;
    std::map<QString, double> recent;
    std::map<QString, QString> usedFiles;
};

}  // namespace lumora
