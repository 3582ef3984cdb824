// "Use as backdrop" from a site's own page, in real Chromium on a ZivEredida-like site of the test's
// own on loopback, through the console's own host: the held picture lands on the first backdrop
// screen, in Blind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "app/SubscriptionHost.h"
#include "dmx/UptimeClock.h"
#include "fixtures/FixtureLibrary.h"
#include "media/show/MediaImportService.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionHoldings.h"
#include "media/subscriptions/SubscriptionPageBridge.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/web/SubscriptionWebTab.h"
#include "model/show/SettingsStore.h"
#include "sites/LoopbackSite.h"
#include "store/ShowStore.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/TestMain.h"
#include "support/WebPeer.h"

namespace lumora::hostpage {

// These ids appear in the site's paths, in the page's data and in the messages the test posts, so
// all three must use the same values.
const QString assetID = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString fileID = QStringLiteral("5d2a9c4e-0b7f-4e57-8a3b-1c9e2f6d7a80");

// Makes a real PNG in memory, so that the import has a picture it can decode. Its 160x90 pixels
// are unrelated to the 1920x1080 the page states.
QByteArray pictureBytes() {
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 120));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An asset page with one picture to download.
struct PictureSite {
    LoopbackSite site;
    PictureSite() {
        // The same path is given to the page as the file's download link and used below as the key
        // of the site's answer; if they differed, the download would find nothing.
        const QString download = "/assets/" + assetID + "/files/" + fileID + "/download";
        const QJsonObject asset{{"uuid", assetID},
                                {"name", "Still Waters"},
                                {"can", QJsonObject{{"download", true}}},
                                {"fileVersions", QJsonArray{QJsonObject{{"uuid", fileID},
                                                                        {"name", "1920x1080 PNG"},
                                                                        {"resolution", "1920x1080"},
                                                                        {"links", QJsonObject{{"download", site.url(download).toString()}}}}}}};
        const QJsonObject page{{"component", "Assets/Show"}, {"url", "/assets/" + assetID}, {"props", QJsonObject{{"asset", asset}}}};
        // The JSON goes into a double-quoted attribute, so its own quotes must be escaped or the
        // first would end the attribute. The browser turns them back when it parses the page.
        const QString data = QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact)).toHtmlEscaped();
        site.answers["/assets/" + assetID] = {
            "200 OK", "Content-Type: text/html; charset=utf-8\r\n",
            ("<html><head><title>Still Waters</title></head><body><div id=\"app\" data-page=\"" + data +
             "\"><h1>Still Waters</h1></div></body></html>")
                .toUtf8()};
        // The attachment header makes the browser download the picture under the given name
        // instead of showing it.
        site.answers[download] = {"200 OK", "Content-Type: image/png\r\nContent-Disposition: attachment; filename=\"still-waters.png\"\r\n",
                                  pictureBytes()};
    }
};

// The media search as the host sees it: the test's media folder, nothing indexed yet.
struct FolderSearch : SubscriptionHostSearch {
    explicit FolderSearch(QString folder) : folder(std::move(folder)) {}
    QString folder;
    std::vector<MediaFolder> folders() const override {
        MediaFolder f;
        f.id = "media";
        f.name = "Media";
        f.path = folder;
        return {f};
    }
    std::optional<QString> desktop() const override { return std::nullopt; }
    void addFolders(const QStringList&) override {}
    void removeFolder(const QString&) override {}
    void reindex(const QStringList&) override {}
    // Calls back before returning, so a caller that waits for the index carries on at once.
    void whenIdle(std::function<void()> done) override { done(); }
    // Answers that the item is unknown, so the picture has to reach the show without help from the
    // index.
    void item(const QString&, std::function<void(std::optional<IndexedMedia>)> done) override { done(std::nullopt); }
};

// Wires a real store, browser and web tab around a temporary folder. Members are destroyed in
// reverse order, so the browser goes before the store, the store before the settings, clock and
// network it was given pointers to, and the folder last. The order of the declarations must
// therefore stay.
struct HostPageRig {
    QTemporaryDir dir;
    QString media;
    InMemorySettingsStore settings;
    ManualClock uptime{1000};
    SystemUptimeClock browserClock;
    FakeNetwork network;
    std::unique_ptr<ShowStore> store;
    MemorySubscriptionSettings subscriptionSettings;
    std::unique_ptr<SubscriptionBrowser> browser;
    // Not owned: the tab factory sets it and then hands the tab to the browser, so it is valid as
    // long as the browser keeps that tab.
    SubscriptionWebTab* tab = nullptr;

    explicit HostPageRig(const QUrl& base) {
        // Resolves symbolic links in the temporary path, so that it matches other resolved paths.
        // It is asked of the existing folder, with "/Media" added after, because canonicalFilePath
        // returns an empty string for a path that doesn't exist.
        media = QFileInfo(dir.path()).canonicalFilePath() + "/Media";
        QDir().mkpath(media);
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(dir.path() + "/Profiles");
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &uptime;
        env.network = &network;
        env.services.media = std::make_shared<MediaImportService>();
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
        // The show is copied out, given one screen for the picture to land on, and set back as a
        // whole.
        ShowFile show = store->show();
        ScreenCanvas main;
        main.id = "main";
        main.name = "Main Screen";
        show.screens.canvases.push_back(main);
        store->setShow(std::move(show));

        const MediaSite site = MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, base, QStringList{"127.0.0.1"});
        browser = std::make_unique<SubscriptionBrowser>(
            makeSubscriptionLibrary(*store, std::make_shared<FolderSearch>(media)), subscriptionSettings,
            [this](const MediaSite& s) { return std::make_shared<SubscriptionWebProfile>(s.id, dir.filePath("profiles")); },
            [this](const MediaSite& s, SubscriptionDataStore& data) {
                // The cast holds because the factory above makes a SubscriptionWebProfile for the
                // site; the two factories must be changed together.
                auto t = std::make_unique<SubscriptionWebTab>(s, static_cast<SubscriptionWebProfile&>(data), browser.get(), browserClock);
                tab = t.get();
                return t;
            },
            std::vector<MediaSite>{site});
        browser->resolveTimeout = 3;
        // Asks for the tab now, so that the factory has run and the tab pointer is set before a
        // test uses it.
        browser->tab(browser->sites()[0]);
    }
    // A message as our page script posts it, from our own world.
    void post(const QJsonObject& message) {
        const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        // Turns the JSON text into a quoted script string. The text is wrapped in a one-element
        // array, which escapes its quotes, and then the outer brackets are cut off: ["a"] becomes
        // "a".
        const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        // Runs in the application world, kept apart from the page's own scripts. The closing 1
        // gives the script a plain number as its result, whatever postMessage returns.
        tab->page()->runJavaScript("window.webkit.messageHandlers.orvaneMedia.postMessage(" + literal + "); 1",
                                   QWebEngineScript::ApplicationWorld);
    }
};

// Follows one picture through the whole path: open the page, download the file, ask what is held,
// then use it. Each step waits for the effect of the one before, because page, browser and host
// answer through the event loop.
TEST(SubscriptionHostPagePeer, UseFromThePagePutsTheHeldPictureOnTheBackdropInBlind) {
    PictureSite site;
    HostPageRig rig(site.site.url("/"));
    // Blind must be off at the start, or finding it on at the end would not show that the use
    // switched it on.
    ASSERT_FALSE(rig.store->blind());
    rig.tab->open(site.site.url("/assets/" + assetID).toString());
    // Both are needed before posting: the bridge to take the message and the page's data to know
    // the asset it names.
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.tab->bridge()->isReady() && rig.tab->zivEredidaPage().has_value(); }, 30000));

    rig.post({{"type", "download"}, {"asset", assetID}, {"file", fileID}});
    // Waits for the download to end in any way, not just to succeed, so a failure is reported with
    // its problem at once instead of after 30 seconds.
    ASSERT_TRUE(test::runEventsUntil([&] {
        const auto& d = rig.browser->downloads();
        return !d.empty() && !d.front()->state().isActive();
    }, 30000));
    ASSERT_EQ(rig.browser->downloads().front()->state().kind, SubscriptionDownloadState::Kind::finished)
        << rig.browser->downloads().front()->problem().value_or("no problem").toStdString();

    // The page asks to use what it holds: the console's own host brings it in and puts it on.
    rig.post({{"type", "query"}, {"keys", QJsonArray{"asset:" + assetID}}});
    // The use below names this key, so the test first waits until the holdings can describe it.
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.browser->holdings().current.summary("asset:" + assetID).has_value(); }, 30000));
    rig.post({{"type", "use"}, {"key", "asset:" + assetID}});
    // Any outcome ends the wait; whether it went well is checked after, with the outcome's message
    // shown on failure.
    ASSERT_TRUE(test::runEventsUntil([&] { return !rig.browser->useOutcomes().empty(); }, 30000));
    const SubscriptionUseOutcome outcome = rig.browser->useOutcomes().begin()->second;
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    ASSERT_EQ(rig.store->show().media.size(), 1u);
    EXPECT_EQ(rig.store->show().media[0].name, "Still Waters");
    EXPECT_TRUE(rig.store->blind());
    QStringList actions;
    for (const auto& a : outcome.actions) actions.append(a.id);
    // The comparison covers the order too: live comes before undo.
    EXPECT_EQ(actions, (QStringList{"live", "undo"}));
}

}  // namespace lumora::hostpage
