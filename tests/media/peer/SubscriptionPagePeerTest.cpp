// The page scripts in real Chromium on a ZivEredida-like site of the test's own on loopback: what
// they are told, what they may ask for, and what the page's own scripts cannot reach.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "dmx/UptimeClock.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionHoldings.h"
#include "media/subscriptions/SubscriptionPageBridge.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/web/SubscriptionWebTab.h"
#include "sites/LoopbackSite.h"
#include "support/TestMain.h"
#include "support/WebPeer.h"

namespace lumora::pagepeer {

// Turns the engine's callback into a plain return value: events are pumped until the callback has
// filled `result`. The optional tells "not answered yet" apart from a script that answered with an
// invalid QVariant. A wait that ends without an answer gives an invalid QVariant too.
QVariant run(QWebEnginePage* page, const QString& script, quint32 world) {
    std::optional<QVariant> result;
    page->runJavaScript(script, world, [&](const QVariant& v) { result = v; });
    test::runEventsUntil([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

// These ids appear in the page's JSON, the link addresses, the served paths and the message keys
// alike, so the test must take them from here and not spell them out again.
const QString packID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString itemA = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
const QString itemB = QStringLiteral("6fa459ea-ee8a-3ca4-894e-db77e160355e");
const QString fileA = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const QString fileB = QStringLiteral("9a7b3301-1c2b-4c6e-8d0f-2b3c4d5e6f70");

// Both the links in the page object and the answers of the site are built here, so a link that the
// page offers has an answer waiting.
QString downloadPath(const QString& asset, const QString& file) {
    return QStringLiteral("/assets/") + asset + QStringLiteral("/files/") + file + QStringLiteral("/download");
}

// One asset of the pack with a single file version. The download link is resolved against `base`,
// so it is absolute and carries the loopback site's port.
QJsonObject item(const QString& id, const QString& name, const QString& file, const QUrl& base) {
    return {{"uuid", id},
            {"name", name},
            {"fileVersions", QJsonArray{QJsonObject{{"uuid", file},
                                                    {"name", "4K"},
                                                    {"resolution", "3840x2160"},
                                                    {"codec", "H.264"},
                                                    {"links", QJsonObject{{"download", base.resolved(QUrl(downloadPath(id, file))).toString()}}}}}}};
}

// A pack page with its page object, links to its items, and a same-site frame whose script tries
// to reach the console.
struct PageSite {
    LoopbackSite site;
    PageSite() {
        // The pack's name holds markup on purpose. The test later looks for the literal `<i>` in
        // the panel's text, which would be gone if the name had been inserted as HTML.
        QJsonObject pack{{"uuid", packID}, {"name", "Easter <i>Loops</i>"}, {"isPack", true},
                         {"contents", QJsonArray{item(itemA, "Dawn", fileA, site.url("/")), item(itemB, "Dusk", fileB, site.url("/"))}}};
        const QJsonObject page{{"component", "Assets/Show"}, {"url", "/assets/" + packID}, {"props", QJsonObject{{"asset", pack}}}};
        // The JSON sits inside a double-quoted attribute. Escaping turns its quotes into entities,
        // without which the first quote of the JSON would end `data-page`.
        QString data = QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact)).toHtmlEscaped();
        const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
        // Only the first link has the id "a", which lets the test look for the held mark on the
        // item it downloaded and on no other.
        site.answers["/assets/" + packID] = {
            "200 OK", html,
            ("<html><head><title>Easter Loops</title></head><body><div id=\"app\" data-page=\"" + data +
             "\"><a id=\"a\" href=\"/assets/" + itemA + "\">Dawn</a> <a href=\"/assets/" + itemB +
             "\">Dusk</a></div><iframe src=\"/frame\"></iframe></body></html>")
                .toUtf8()};
        // The frame leaves what it saw as a string on its own window. It has the page's origin, so
        // the parent's script may read it through `contentWindow`.
        site.answers["/frame"] = {"200 OK", html,
                                  "<html><body><script>window.frameTried = typeof window.webkit + typeof qt;"
                                  "</script></body></html>"};
        for (const auto& [asset, file] : {std::pair{itemA, fileA}, std::pair{itemB, fileB}})
            site.answers[downloadPath(asset, file)] = {
                "200 OK", "Content-Type: video/mp4\r\nContent-Disposition: attachment; filename=\"" + asset.toUtf8() + ".mp4\"\r\n",
                QByteArray(50000, 'v')};
    }
};

// The browser is declared after the folder, clock, settings and dialogs it works with, so it is
// destroyed before them. Moving it further up would leave it with dead references while it shuts
// down.
struct PageRig {
    QTemporaryDir dir;
    QString media;
    SystemUptimeClock clock;
    MemorySubscriptionSettings settings;
    std::vector<QString> used;
    // The views' dialogs: the pack alert is answered yes, and counted. They and `used` outlive the
    // browser, whose downloads may still be ending as it goes.
    struct Dialogs : SubscriptionPageDialogs {
        std::vector<QString> asked;
        void alert(const QString&) override {}
        bool confirm(const QString&) override { return false; }
        QStringList chooseFiles(bool, bool) override { return {}; }
        bool confirmDownload(const QString& title, const QString&) override {
            asked.push_back(title);
            return true;
        }
    } dialogs;
    std::unique_ptr<SubscriptionBrowser> browser;
    // Borrowed: the browser owns the tab. It is null until the constructor's last statement makes
    // the tab factory run.
    SubscriptionWebTab* tab = nullptr;

    explicit PageRig(const QUrl& base) {
        // canonicalFilePath gives an empty string for a path that does not exist, so the existing
        // temporary folder is resolved first and "/Media" is added afterwards.
        media = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Media");
        QDir().mkpath(media);
        SubscriptionLibrary lib;
        lib.appName = QStringLiteral("Lumora 1.0");
        lib.folders = [this] { return std::vector<SubscriptionLibrary::Folder>{{QStringLiteral("Media"), media}}; };
        lib.fallback = [] { return std::nullopt; };
        lib.ensureIndexed = [](const QString&) {};
        lib.filed = [](const MediaDownloadFiling::Filed&) {};
        lib.screens = [] { return std::vector<MediaScreenTarget>{}; };
        SubscriptionUse use;
        use.pageTitle = QStringLiteral("Use as backdrop");
        use.accepts = [](const QString&) { return true; };
        // Records the file and calls `done` before returning, so a use has succeeded as soon as it
        // is asked for.
        use.use = [this](const QString& file, const std::optional<QString>&, std::function<void(SubscriptionUseOutcome)> done) {
            used.push_back(file);
            SubscriptionUseOutcome o;
            o.ok = true;
            o.message = QStringLiteral("On the backdrop in Blind.");
            done(o);
        };
        lib.use = use;
        const MediaSite site = MediaSite::make(QStringLiteral("ziveredida"), QStringLiteral("ZivEredida"),
                                               MediaSite::Kind::zivEredida, base, QStringList{QStringLiteral("127.0.0.1")});
        // The tab factory reads `browser.get()`, which stays null until this assignment is
        // complete. The tab is therefore requested below, as a separate step.
        browser = std::make_unique<SubscriptionBrowser>(
            lib, settings,
            [this](const MediaSite& s) { return std::make_shared<SubscriptionWebProfile>(s.id, dir.filePath("profiles")); },
            [this](const MediaSite& s, SubscriptionDataStore& store) {
                // The cast holds because the profile factory above makes nothing but
                // SubscriptionWebProfile stores.
                auto t = std::make_unique<SubscriptionWebTab>(s, static_cast<SubscriptionWebProfile&>(store), browser.get(), clock);
                t->dialogs = &dialogs;
                tab = t.get();
                return t;
            },
            std::vector<MediaSite>{site});
        browser->resolveTimeout = 3;
        browser->tab(browser->sites()[0]);
    }
    // The main world shares its globals with the page's scripts. The application world used by
    // `ours` has globals of its own but sees the same document.
    QVariant main(const QString& script) { return run(tab->page(), script, QWebEngineScript::MainWorld); }
    QVariant ours(const QString& script) { return run(tab->page(), script, QWebEngineScript::ApplicationWorld); }
    // Sends a message as the console's page script would, as JSON text inside a JavaScript string
    // literal. QJsonDocument cannot write a bare string, so the text is wrapped in an array and
    // the brackets are cut off: ["{\"type\":\"use\"}"] becomes "{\"type\":\"use\"}". The closing
    // `1` gives the script a plain value to return.
    void post(const QJsonObject& message) {
        ours(QStringLiteral("window.webkit.messageHandlers.orvaneMedia.postMessage(") +
             QJsonDocument(QJsonArray{QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))})
                 .toJson(QJsonDocument::Compact)
                 .mid(1)
                 .chopped(1) +
             QStringLiteral("); 1"));
    }
    size_t received(const QString& type) const {
        const auto& r = tab->bridge()->received;
        return size_t(std::count_if(r.begin(), r.end(), [&](const auto& m) { return m.type == type; }));
    }
};

TEST(SubscriptionPagePeer, ThePageScriptTalksWithTheConsoleAndNothingElseDoes) {
    PageSite site;
    PageRig rig(site.site.url("/"));
    SubscriptionWebTab& tab = *rig.tab;
    tab.open(site.site.url("/assets/" + packID).toString());

    // "ready" is answered with config, page and progress: the panel names the app and the pack.
    ASSERT_TRUE(test::runEventsUntil([&] { return tab.bridge()->isReady() && tab.zivEredidaPage().has_value(); }));
    EXPECT_TRUE(tab.bridge()->isInstalled);
    // The panel may not exist yet while this polls; the `|| {}` makes that an empty text instead
    // of a script error.
    ASSERT_TRUE(test::runEventsUntil([&] {
        return rig.main(QStringLiteral("(document.getElementById('ov-media-panel') || {}).textContent || ''"))
            .toString()
            .contains(QStringLiteral("Easter <i>Loops</i>"));
    }));
    EXPECT_TRUE(rig.main(QStringLiteral("document.getElementById('ov-media-panel').textContent")).toString().startsWith("Lumora"));
    EXPECT_GE(rig.received("query"), 1u);

    // The page's own world and its frame see neither the channel nor the handler.
    EXPECT_EQ(rig.main(QStringLiteral("typeof window.webkit + typeof qt + typeof window.__orvaneMedia")).toString(),
              QStringLiteral("undefinedundefinedundefined"));
    EXPECT_EQ(rig.main(QStringLiteral("document.querySelector('iframe').contentWindow.frameTried")).toString(),
              QStringLiteral("undefinedundefined"));

    // A click that the page's own script makes on our button starts nothing.
    const size_t before = rig.browser->downloads().size();
    rig.main(QStringLiteral("for (const b of document.querySelectorAll('.ov-media-button')) b.click(); 1"));
    // The condition is never true, so this waits out its whole limit. That nothing happens cannot
    // be awaited, only given time to go wrong.
    test::runEventsUntil([] { return false; }, 300);
    EXPECT_EQ(rig.browser->downloads().size(), before);
    EXPECT_EQ(rig.received("downloadMissing"), 0u);

    // A download asked for by our script is filed, and the page hears it is held.
    rig.post({{"type", "download"}, {"asset", itemA}, {"file", fileA}});
    // The list is checked for being empty first, since the record appears some time after the
    // message was posted.
    ASSERT_TRUE(test::runEventsUntil([&] {
        return !rig.browser->downloads().empty() &&
               rig.browser->downloads().front()->state().kind == SubscriptionDownloadState::Kind::finished;
    }));
    rig.post({{"type", "query"}, {"keys", QJsonArray{"asset:" + itemA}}});
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.browser->holdings().current.summary("asset:" + itemA).has_value(); }));
    EXPECT_TRUE(test::runEventsUntil([&] { return rig.main(QStringLiteral("document.querySelectorAll('#a .ov-media-held').length")).toInt() == 1; }));

    // The pack's missing item is asked about once and downloaded.
    rig.post({{"type", "downloadMissing"}, {"asset", packID.toUpper()}});
    // The first item is already held, so one new record joins the earlier one and makes two. A
    // third would mean the held item was fetched again. The pack id was posted in upper case,
    // while the page has it in lower case, so matching must ignore case.
    ASSERT_TRUE(test::runEventsUntil([&] {
        const auto& d = rig.browser->downloads();
        return d.size() == 2 && std::all_of(d.begin(), d.end(), [](const auto& x) {
                   return x->state().kind == SubscriptionDownloadState::Kind::finished;
               });
    }));
    ASSERT_EQ(rig.dialogs.asked.size(), 1u);
    // The count of 1 shows that the held item was left out, and the title carries the pack's name
    // with its markup as plain text.
    EXPECT_EQ(rig.dialogs.asked[0], QStringLiteral("Download 1 item of “Easter <i>Loops</i>”?"));

    // "use" hands the held file to the application's use.
    rig.post({{"type", "use"}, {"key", "asset:" + itemA}});
    // The message names only a key, so the browser has to find the held file itself. The ending
    // matches the file name the site gave the download.
    ASSERT_TRUE(test::runEventsUntil([&] { return !rig.used.empty(); }));
    EXPECT_TRUE(rig.used[0].endsWith(".mp4"));
}

}  // namespace lumora::pagepeer
