// The Subscriptions window's views: their texts as tables, and the window itself offscreen on the
// real web engine against a site of the test's own on loopback (its own network namespace).
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "dmx/UptimeClock.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionPageLogic.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/web/SubscriptionWebTab.h"
#include "sites/LoopbackSite.h"
#include "support/TestMain.h"
#include "support/WebPeer.h"
#include "ui/subscriptions/SubscriptionAddSiteSheet.h"
#include "ui/subscriptions/SubscriptionBrowserView.h"
#include "ui/subscriptions/SubscriptionDownloadsButton.h"
#include "ui/subscriptions/SubscriptionDownloadsPanel.h"
#include "ui/subscriptions/SubscriptionViewTexts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"

namespace lumora::subviews {

// An empty variable counts the same as an unset one: the pictures then go under the test's sandbox
// folder. Otherwise they go to the folder the variable names.
QString pictures() {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return QDir(test::sandboxFolder()).filePath("pictures");
    return kept;
}

// Draws the widget as it is now and writes it as a PNG, making the folder first. The result of the
// save is not checked, so a picture that can't be written fails no test. Names come without the
// extension, and a name used twice overwrites the earlier picture.
void snapshot(QWidget* w, const QString& name) {
    QDir().mkpath(pictures());
    w->grab().save(QDir(pictures()).filePath(name + ".png"));
}

// These two ids tie the site's paths to the pages the tests open, so the site and the tests have
// to use the same constants.
const QString assetID = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
const QString packID = "0f8fad5b-d9cb-469f-a165-70867728950e";

// One entry of an asset's version list. The link is resolved against the site's base, so it is
// absolute and leads back to the loopback site. The name joins resolution and codec with a space,
// while the buttons the tests look for use a comma, as in "3840x2160, H.264".
QJsonObject fileVersion(const QUrl& base, const QString& asset, const QString& uuid, const QString& res, const QString& codec) {
    return {{"uuid", uuid},
            {"name", res + " " + codec},
            {"resolution", res},
            {"codec", codec},
            {"links", QJsonObject{{"download", base.resolved(QUrl("/assets/" + asset + "/files/" + uuid + "/download")).toString()}}}};
}

// Builds a page that carries its data as JSON in an attribute. Escaping turns the JSON's quotes
// into entities, so they can't end the double-quoted attribute, and the HTML parser turns them
// back before a script reads it. The title and the heading are escaped too, so a name such as
// "Dawn <b>Light</b>" arrives as literal text.
QByteArray pageHTML(const QJsonObject& asset, const QString& url) {
    const QJsonObject page{{"component", "Assets/Show"}, {"url", url}, {"props", QJsonObject{{"asset", asset}}}};
    return ("<html><head><title>" + asset["name"].toString().toHtmlEscaped() + "</title></head><body style='background:#222;color:#ddd'>"
            "<div id='app' data-page=\"" + QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact)).toHtmlEscaped() +
            "\"><h1>" + asset["name"].toString().toHtmlEscaped() + "</h1></div></body></html>").toUtf8();
}

// A ZivEredida-like site: an asset with three versions, a pack of three items.
struct ViewSite {
    // Declared first and already running when the constructor body asks for its URL; the links in
    // the pages need that base.
    LoopbackSite site;
    ViewSite() {
        const QUrl base = site.url("/");
        const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
        site.answers["/"] = {"200 OK", html, "<html><head><title>Start</title></head><body>start</body></html>"};
        // The name holds markup on purpose: a view that treated it as rich text would show a bold
        // word in place of the tags. The versions are listed with HD first, so a view that merely
        // kept the site's order would put the wrong one at the head.
        QJsonObject asset{{"uuid", assetID}, {"name", "Dawn <b>Light</b>"}, {"can", QJsonObject{{"download", true}}},
                          {"fileVersions", QJsonArray{fileVersion(base, assetID, "f1000000-0000-0000-0000-000000000001", "1920x1080", "H.264"),
                                                      fileVersion(base, assetID, "f1000000-0000-0000-0000-000000000002", "3840x2160", "H.264"),
                                                      fileVersion(base, assetID, "f1000000-0000-0000-0000-000000000003", "3840x2160", "H.265")}}};
        site.answers["/assets/" + assetID] = {"200 OK", html, pageHTML(asset, "/assets/" + assetID)};
        QJsonArray items;
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            // For i = 2 this gives a2000000-0000-0000-0000-000000000002, and the file below
            // becomes f2000000-0000-0000-0000-0000000000a2. The "a" near the end keeps item 1's
            // file apart from the single asset's first version, which also starts with f1000000.
            const QString id = "a" + n + "000000-0000-0000-0000-00000000000" + n;
            items.append(QJsonObject{{"uuid", id}, {"name", QString("Loop %1").arg(i)},
                                     {"fileVersions", QJsonArray{fileVersion(base, id, "f" + n + "000000-0000-0000-0000-0000000000a" + n, "3840x2160", "H.264")}}});
        }
        // The pack has no versions of its own; they sit in its items, one each, so a choice for
        // the whole pack comes to three files.
        QJsonObject pack{{"uuid", packID}, {"name", "Easter Loops"}, {"isPack", true}, {"contents", items}};
        site.answers["/assets/" + packID] = {"200 OK", html, pageHTML(pack, "/assets/" + packID)};
    }
};

// A whole window over a throwaway media folder. Members are destroyed in reverse order, so the
// view goes before the browser it refers to, the browser before its settings and clock, and the
// folder on disk last. Several callbacks capture this, so a rig has to stay where it was built.
struct ViewRig {
    QTemporaryDir dir;
    QString media;
    SystemUptimeClock clock;
    MemorySubscriptionSettings settings;
    std::unique_ptr<SubscriptionBrowser> browser;
    std::unique_ptr<SubscriptionBrowserView> view;
    std::vector<std::pair<QString, QString>> confirmed;

    explicit ViewRig(const QUrl& base, std::optional<SubscriptionUse> use = std::nullopt,
                     std::optional<MediaSignIn> signIn = std::nullopt) {
        // The canonical path has symbolic links resolved. A temporary folder can be reached
        // through a link, and texts and paths compared later would then differ for the same place.
        media = QFileInfo(dir.path()).canonicalFilePath() + "/Media";
        QDir().mkpath(media);
        SubscriptionLibrary lib;
        lib.appName = "Lumora 1.0";
        // Asked anew at each call, it names the one media folder, which the constructor has
        // already created on disk.
        lib.folders = [this] { return std::vector<SubscriptionLibrary::Folder>{{"Media", media}}; };
        lib.fallback = [] { return std::nullopt; };
        lib.ensureIndexed = [](const QString&) {};
        lib.filed = [](const MediaDownloadFiling::Filed&) {};
        // A single 1920x1080 screen, so the fit texts and the suggested version have a known 16:9
        // target.
        lib.screens = [] { return std::vector<MediaScreenTarget>{{"main", "Main Screen", {1920, 1080}}}; };
        lib.use = std::move(use);
        const MediaSite zive =
            MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, base, QStringList{"127.0.0.1"}, signIn);
        QUrl other = base;
        other.setPath("/other");
        const MediaSite second = MediaSite::make("motionworship", "Motion Worship", MediaSite::Kind::motionWorship, other,
                                                 QStringList{"localhost"});
        // The first factory makes the store and the second makes the tab on it. The downcast to
        // SubscriptionWebProfile holds because the first factory makes nothing else; changing the
        // type there means changing it here too.
        browser = std::make_unique<SubscriptionBrowser>(
            lib, settings, [](const MediaSite& s) { return std::make_shared<SubscriptionWebProfile>(s.id, std::nullopt); },
            [this](const MediaSite& s, SubscriptionDataStore& store) {
                // browser.get() is read when a tab is made, not when this lambda is written.
                // During the browser's own constructor the pointer would still be null, so tabs
                // have to be made after it has returned.
                return std::make_unique<SubscriptionWebTab>(s, static_cast<SubscriptionWebProfile&>(store), browser.get(), clock);
            },
            std::vector<MediaSite>{zive, second});
        // The view is given a way to ask for the current tab, not a tab, so the answer changes
        // with the selected site.
        view = std::make_unique<SubscriptionBrowserView>(
            *browser, [this]() -> SubscriptionWebTab& { return static_cast<SubscriptionWebTab&>(browser->tab(browser->selectedSite())); });
        // Stands in for the question dialog: it notes title and message and answers no. A test
        // that wants the action to go through replaces it.
        view->confirm = [this](const QString& t, const QString& m, const QString&) {
            confirmed.emplace_back(t, m);
            return false;
        };
        view->resize(1280, 820);
        // Shown for real, since the tests ask about visibility and focus, and a child of a hidden
        // window is never visible.
        view->show();
    }
    // The tab of the site selected at the moment of the call. A test that switches sites keeps the
    // reference from before, because a later call would give the other site's tab.
    SubscriptionWebTab& tab() { return static_cast<SubscriptionWebTab&>(browser->tab(browser->selectedSite())); }
    template <class T>
    T* find(const QString& text) const {
        for (T* w : view->findChildren<T*>())
            if (w->text() == text) return w;
        return nullptr;
    }
};

// The fields are the number running, the number in the list and the fraction done. A percentage is
// cut, not rounded: 0.875 is 87.5 and reads 87%, and 0.004 reads 0%. Without a fraction the
// brackets are left out, and with nothing running the list's length is told instead.
TEST(SubscriptionViewTexts, DownloadsStatusAndFraction) {
    using T = SubscriptionViewTexts::Downloads;
    struct Case {
        T d;
        const char* text;
    };
    for (const Case& c : {Case{{0, 0, {}}, "Downloads"}, Case{{0, 4, {}}, "Downloads: 4 in the list"},
                          Case{{1, 1, 0.004}, "Downloading 1 file (0%)"}, Case{{2, 2, 0.875}, "Downloading 2 files (87%)"},
                          Case{{2, 2, {}}, "Downloading 2 files"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SubscriptionViewTexts::statusText(c.d), c.text);
    }
}

TEST(SubscriptionViewTexts, SiteAndPackTexts) {
    MediaSite plain = MediaSite::custom(QUrl("https://loops.test/"), QString("Loops"));
    EXPECT_EQ(SubscriptionViewTexts::homeHelp(plain), "Loops’s start page");
    // A site that has a sign-in page gets the longer help text, as its home button can lead to
    // either page.
    EXPECT_EQ(SubscriptionViewTexts::homeHelp(MediaSite::zivEredida()),
              MediaSite::zivEredida().name + "’s start page, or its sign-in page while you’re signed out");
    EXPECT_EQ(SubscriptionViewTexts::signOutTitle(plain), "Sign out of Loops?");
    EXPECT_EQ(SubscriptionViewTexts::removeSiteTitle(plain), "Remove “Loops”");
    EXPECT_EQ(SubscriptionViewTexts::packRowText("Lent", 1), "Pack “Lent”: 1 item");
    EXPECT_EQ(SubscriptionViewTexts::packRowText("Lent", 3), "Pack “Lent”: 3 items");
    EXPECT_EQ(SubscriptionViewTexts::packConfirmTitle(1), "Download 1 files?");
    // With no screens known, the texts fall back to one assumed 1920x1080 screen, so the list is
    // never empty and front() is valid here.
    EXPECT_EQ(SubscriptionViewTexts::stripScreens({}).front(), (MediaScreenTarget{"16x9", "16:9 screen", {1920, 1080}}));
    // The resolution here is words, not width by height, and the help text still has to end with
    // the advice about the crop.
    const MediaVariant wide{"Double Wide", QString("Double Wide"), QString("H.264"), {}, {}, false};
    EXPECT_TRUE(SubscriptionViewTexts::variantHelp(wide, false, SubscriptionViewTexts::stripScreens({}))
                    .endsWith("\nA crop of the 16:9 original: the 4K scaled to fill shows the same picture, sharper."));
    // The second argument marks the suggested version. Its sentence comes first, then a line for
    // the screen; 3840x2160 and 1920x1080 are both 16:9.
    const MediaVariant uhd{"4K", QString("3840x2160"), QString("H.264"), {}, {}, false};
    EXPECT_TRUE(SubscriptionViewTexts::variantHelp(uhd, true, SubscriptionViewTexts::stripScreens({}))
                    .startsWith("Suggested: one file for every screen, scaled to fill.\n16:9 screen (16:9): "));
    // A version without a resolution can't be compared with a screen, so it gets an empty text
    // rather than a guess.
    const MediaVariant unsized{"Master", std::nullopt, std::nullopt, {}, {}, false};
    EXPECT_EQ(SubscriptionViewTexts::variantFitLines(unsized, SubscriptionViewTexts::stripScreens({})), "");
}

TEST(SubscriptionViewTexts, FolderTextsFollowTheDownloadFolder) {
    QTemporaryDir dir;
    const QString media = QFileInfo(dir.path()).canonicalFilePath() + "/Media";
    QDir().mkpath(media);
    std::vector<SubscriptionLibrary::Folder> folders;
    MemorySubscriptionSettings settings;
    SubscriptionLibrary lib;
    // Captures the list by reference, so the test can add and remove media folders under a browser
    // that is already running.
    lib.folders = [&] { return folders; };
    lib.fallback = [] { return std::nullopt; };
    lib.ensureIndexed = [](const QString&) {};
    // Both factories give null: these texts come from the library and the settings, with no page
    // or store behind them.
    SubscriptionBrowser browser(lib, settings, [](const MediaSite&) { return nullptr; },
                                [](const MediaSite&, SubscriptionDataStore&) { return nullptr; });
    EXPECT_EQ(SubscriptionViewTexts::folderMenuTitle(browser), "Choose where downloads go");
    EXPECT_EQ(SubscriptionViewTexts::placeText(browser), "Nowhere yet: choose a folder");
    EXPECT_TRUE(SubscriptionViewTexts::folderMenuHelp(browser).startsWith(
        "There's no folder for downloads yet: choose one. Each provider’s folder in it becomes a media folder."));
    EXPECT_TRUE(SubscriptionViewTexts::filingSentence(browser).contains("the folder for downloads (choose one)"));

    // With no destination chosen, the first media folder is used, and the place text says that
    // this is why.
    folders = {{"Media", media}};
    EXPECT_EQ(SubscriptionViewTexts::folderMenuTitle(browser), "Into Media");
    EXPECT_EQ(SubscriptionViewTexts::placeText(browser), media + " (the first media folder)");
    EXPECT_TRUE(SubscriptionViewTexts::folderMenuHelp(browser).contains("It’s in the media folders, so they're indexed."));

    const QString share = QFileInfo(dir.path()).canonicalFilePath() + "/Share";
    QDir().mkpath(share);
    browser.setDestination(share);
    // The folder exists while it is set as the destination and is removed afterwards, which looks
    // the same as a share that has gone away. The choice is kept, and downloads go to Media in the
    // meantime.
    QDir(share).removeRecursively();
    EXPECT_EQ(SubscriptionViewTexts::folderMenuTitle(browser), "Into Media (“Share” is away)");
    EXPECT_EQ(SubscriptionViewTexts::placeText(browser), media + " (while “Share” is away)");
    EXPECT_TRUE(SubscriptionViewTexts::folderMenuWarns(browser));
    // Now the chosen folder is away and there is no media folder to take its place. The title says
    // what is missing, and the place text still gives the chosen path.
    folders.clear();
    EXPECT_EQ(SubscriptionViewTexts::folderMenuTitle(browser), "“Share” isn’t there");
    EXPECT_EQ(SubscriptionViewTexts::placeText(browser), share);
}

TEST(SubscriptionViews, WindowShowsTheAssetsVersionsAndKeepsEachSitesPage) {
    ViewSite site;
    ViewRig rig(site.site.url("/"));
    // Held for the whole test: after the switch to the other site, rig.tab() would give a
    // different tab.
    SubscriptionWebTab& zive = rig.tab();
    // The start page has to be finished before the asset is opened; it also becomes the history
    // entry that canGoBack relies on later.
    ASSERT_TRUE(test::runEventsUntil([&] { return zive.url() && !zive.isLoading(); }));
    zive.open(site.site.url("/assets/" + assetID).toString());
    // Two things have to arrive, the data read out of the page and the button the window makes
    // from it, so the wait is for both.
    ASSERT_TRUE(test::runEventsUntil([&] { return zive.zivEredidaPage().has_value() && rig.find<QPushButton>("3840x2160, H.264"); }));
    // Best fit for the screen first: the 4K H.264 before HD; the H.265 last.
    QStringList order;
    for (QPushButton* b : rig.view->findChildren<QPushButton*>())
        if (b->text().contains(", H.26")) order.append(b->text());
    EXPECT_EQ(order.first(), "3840x2160, H.264");
    EXPECT_TRUE(rig.find<QLabel>("Download “Dawn <b>Light</b>”:")) << "the asset's name shows as written";
    // A Qt label guesses its format by default and would render tags found in a site's text. Each
    // label with a text therefore has to be set to plain text, not just the one with the asset's
    // name.
    for (QLabel* l : rig.view->findChildren<QLabel*>())
        if (!l->text().isEmpty()) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    // The title reaches the view separately from the page's data, so it gets its own wait. Its
    // tags are literal here because the page escaped them.
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.view->shownView()->title() == "Dawn <b>Light</b>"; }));
    // A loaded page isn't necessarily painted yet; the pause gives the web engine time to draw
    // before the picture is taken.
    QTest::qWait(300);
    snapshot(rig.view.get(), "subscriptions-asset");

    // A typed address stays while the field has the focus, and the page's comes back after.
    rig.view->activateWindow();
    rig.view->addressField()->setFocus();
    rig.view->addressField()->setText("typed");
    zive.open(site.site.url("/").toString());
    ASSERT_TRUE(test::runEventsUntil([&] { return zive.url() == site.site.url("/") && !zive.isLoading(); }));
    // The platform may refuse the focus, offscreen above all. The typed text is protected just
    // while the field has the focus, so the check applies in that case alone.
    if (rig.view->addressField()->hasFocus()) EXPECT_EQ(rig.view->addressField()->text(), "typed");
    rig.view->addressField()->clearFocus();
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.view->addressField()->text() == site.site.url("/").toString(); }));

    // Another site and back: the first site's page view and its history are as they were.
    QWebEngineView* first = rig.view->shownView();
    rig.browser->setSelectedSiteID("motionworship");
    EXPECT_NE(rig.view->shownView(), first);
    rig.browser->setSelectedSiteID("ziveredida");
    EXPECT_EQ(rig.view->shownView(), first);
    EXPECT_TRUE(zive.canGoBack());
    EXPECT_EQ(rig.view->addressField()->text(), site.site.url("/").toString());

    // A pack page: the pack row and its menu; choosing a version asks first.
    zive.open(site.site.url("/assets/" + packID).toString());
    // The row's text is made from the pack's name and item count, so its appearance shows that the
    // pack's data has been read.
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.find<QLabel>("Pack “Easter Loops”: 3 items"); }));
    const auto summary = SubscriptionPageLogic::pageSummary(zive.zivEredidaPage(), zive.pageURL(), {});
    ASSERT_TRUE(summary && summary->missing);
    EXPECT_EQ(summary->missing->count, 3) << "nothing of the pack is held";
    QToolButton* all = rig.find<QToolButton>("Download All As…");
    ASSERT_TRUE(all && all->menu());
    ASSERT_FALSE(all->menu()->actions().isEmpty());
    // All three items have the same single version, so it suits the whole pack and heads the menu
    // as the suggestion.
    EXPECT_EQ(all->menu()->actions()[0]->text(), "3840x2160, H.264 (suggested: suits every screen)");
    // The rig's confirm answers no. The question must have been asked once, naming three files for
    // three items, and no download may have been started.
    all->menu()->actions()[0]->trigger();
    ASSERT_EQ(rig.confirmed.size(), 1u);
    EXPECT_EQ(rig.confirmed[0].first, "Download 3 files?");
    EXPECT_TRUE(rig.browser->downloads().empty());
    QTest::qWait(300);
    snapshot(rig.view.get(), "subscriptions-pack");

    // The notice shows until dismissed.
    rig.browser->setNotice(QString("Choose a folder for downloads first."));
    // Taken before the checks below, so that there is a picture to look at when one of them fails.
    snapshot(rig.view.get(), "subscriptions-notice");
    ASSERT_TRUE(rig.find<QLabel>("Choose a folder for downloads first."));
    // The label is also found while hidden, so being there and being visible are two separate
    // checks.
    EXPECT_TRUE(rig.find<QLabel>("Choose a folder for downloads first.")->isVisible());
}

// A ZivEredida-like site with a sign-in form that sets the session cookie.
struct SignInSite {
    LoopbackSite site;
    SignInSite() {
        // Answers by path, with a reply that can depend on the request's cookie, which the fixed
        // answers of the other site can't do. It captures this, so the struct has to stay in place
        // while the site runs.
        site.custom = [this](QTcpSocket* s, const QString& path) {
            const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
            const QByteArray dark = "<body style='background:#1c1f24;color:#ddd;font:20px sans-serif;padding:40px'>";
            // Signed in means that the request for this very path carried the cookie. The start
            // page then has a different title, and the titles are what the test waits for.
            const bool in = site.received[path].contains("session=ok");
            if (path == "/")
                return LoopbackSite::reply(s, "200 OK", html,
                                           in ? "<html><head><title>Welcome back</title></head>" + dark + "<h1>Welcome back, pastor</h1></body></html>"
                                              : "<html><head><title>Start</title></head>" + dark + "<h1>Start</h1></body></html>");
            // The form names no method, so submitting it sends a GET with the field in the query.
            // The field is filled in already, so a script can submit the form as it is.
            if (path == "/signin")
                return LoopbackSite::reply(s, "200 OK", html,
                                           "<html><head><title>Sign in</title></head>" + dark +
                                               "<h1>Sign in</h1><form action=\"/signin/go\"><input name=\"who\" value=\"pastor\">"
                                               "</form></body></html>");
            // Sets the cookie and sends the browser to the start page in one reply; the next
            // request carries the cookie and gets "Welcome back". HttpOnly hides it from the
            // page's own scripts, so the sign-in can't be read through document.cookie.
            if (path == "/signin/go")
                return LoopbackSite::reply(s, "302 Found", "Location: /\r\nSet-Cookie: session=ok; Path=/; HttpOnly; Max-Age=86400\r\n", {});
            LoopbackSite::reply(s, "404 Not Found", html, "<html>none</html>");
        };
    }
};

// Running a script is asynchronous, so this turns the event loop until the answer is in. The
// optional tells "no answer yet" from a script that gives no value, which answers with an invalid
// QVariant. If the wait ends without an answer, the caller gets an invalid QVariant too.
QVariant pageRun(QWebEnginePage* page, const QString& script) {
    std::optional<QVariant> result;
    page->runJavaScript(script, [&](const QVariant& v) { result = v; });
    test::runEventsUntil([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

// Signed out, signed in, signed out again from the toolbar, then off the network: the window always
// shows the tab's own page, Sign Out only while there is a sign-in, and its own page when the site
// can't be reached.
TEST(SubscriptionViews, SignInSignOutAndOfflineEachShowTheirPage) {
    SignInSite site;
    // The sign-in is recognised by a cookie named "session", the name the site sets after its form
    // is sent.
    ViewRig rig(site.site.url("/"), std::nullopt, MediaSignIn{site.site.url("/signin"), MediaSignIn::Sign::cookie("session")});
    SubscriptionWebTab& zive = rig.tab();
    QToolButton* signOut = rig.view->signOutControl();
    // Asks for three things together: loading is over, the window's view holds the tab's current
    // page, and the title is the expected one. The page is read anew on each pass, so this also
    // works when the tab has just been given another page.
    const auto shows = [&](const QString& title) {
        return test::runEventsUntil([&] {
            return !zive.isLoading() && rig.view->shownView() && rig.view->shownView()->page() == zive.page() &&
                   rig.view->shownView()->title() == title;
        });
    };
    ASSERT_TRUE(shows("Sign in"));
    EXPECT_EQ(zive.signInState(), MediaSignInState::signedOut);
    // isVisibleTo asks whether the button would show within the window, whatever the state of the
    // window itself.
    EXPECT_FALSE(signOut->isVisibleTo(rig.view.get())) << "nobody is signed in";
    QTest::qWait(300);
    snapshot(rig.view.get(), "subscriptions-signed-out");

    pageRun(zive.page(), "document.forms[0].submit()");
    ASSERT_TRUE(shows("Welcome back"));
    // The new title doesn't prove that the cookie has been noticed, so the button has a wait of
    // its own.
    ASSERT_TRUE(test::runEventsUntil([&] { return signOut->isVisibleTo(rig.view.get()); })) << "its cookie says so";
    QTest::qWait(300);
    snapshot(rig.view.get(), "subscriptions-signed-in");

    // Sign Out makes the tab a new page on a fresh store: the window shows that page at once.
    rig.view->confirm = [](const QString&, const QString&, const QString&) { return true; };
    // Kept for comparing addresses and nothing else: the old page may be gone once the tab has its
    // new one.
    QWebEnginePage* before = zive.page();
    QTest::mouseClick(signOut, Qt::LeftButton);
    ASSERT_TRUE(test::runEventsUntil([&] { return zive.page() != before; }));
    ASSERT_TRUE(shows("Sign in")) << "the window follows the tab onto its new page";
    EXPECT_EQ(rig.view->addressField()->text(), site.site.url("/signin").toString());
    EXPECT_FALSE(signOut->isVisibleTo(rig.view.get()));
    QTest::qWait(300);
    snapshot(rig.view.get(), "subscriptions-after-sign-out");

    // No network in this namespace: the site's own name can't be looked up.
    int loads = 0;
    // Connected to the page made by the sign-out. A connection made earlier would belong to the
    // replaced page and count nothing.
    QObject::connect(zive.page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    zive.open("https://app.ziveredida.example/");
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.view->unreachablePage()->isVisible(); }));
    EXPECT_TRUE(rig.find<QLabel>("Can't reach ZivEredida: this computer isn't online."));
    // The web engine's own error codes contain "ERR_", and no visible label may pass one on to the
    // user.
    for (QLabel* l : rig.view->findChildren<QLabel*>())
        EXPECT_FALSE(l->isVisible() && l->text().contains("ERR_")) << l->text().toStdString();
    QPushButton* again = rig.find<QPushButton>("Try Again");
    ASSERT_TRUE(again && again->isVisible());
    snapshot(rig.view.get(), "subscriptions-offline");
    const int tried = loads;
    QTest::mouseClick(again, Qt::LeftButton);
    // The offline page is already visible and nothing is loading before the click, so those two
    // conditions would be true at once. The higher load count is what shows that the button really
    // tried again.
    ASSERT_TRUE(test::runEventsUntil([&] { return loads > tried && !zive.isLoading() && rig.view->unreachablePage()->isVisible(); }));

    // Back on a page the site answers, its page shows again.
    zive.goHome();
    ASSERT_TRUE(shows("Sign in"));
    // The site's page coming back isn't enough; the window's offline page also has to be out of
    // the way.
    EXPECT_FALSE(rig.view->unreachablePage()->isVisible());
}

TEST(SubscriptionViews, AddSiteSheetAddsOrSaysWhy) {
    ViewSite site;
    ViewRig rig(site.site.url("/"));
    SubscriptionAddSiteSheet sheet(*rig.browser);
    sheet.show();
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // Blanks count as nothing typed, so the button stays off.
    sheet.addressField()->setText("   ");
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // Return in the address field tries all the same; the browser says what is wrong.
    QTest::keyClick(sheet.addressField(), Qt::Key_Return);
    EXPECT_EQ(sheet.problemLabel()->text(), "That doesn’t look like a web address.");
    EXPECT_TRUE(sheet.isVisible());
    // Typed without a scheme, the address is still understood. Its host belongs to the rig's
    // second site, so despite the different path it counts as a duplicate, and that site is
    // selected in place of a new one.
    sheet.addressField()->setText("localhost/x");
    sheet.tryAdd();
    EXPECT_EQ(sheet.problemLabel()->text(), "Motion Worship is in the list already.");
    EXPECT_EQ(rig.browser->selectedSiteID(), "motionworship");
    snapshot(&sheet, "subscriptions-add-site");
    // The name is stored as typed, tags included; showing it literally is the views' task.
    sheet.nameField()->setText("Sermon <i>Spice</i>");
    sheet.addressField()->setText("sermons.test");
    sheet.tryAdd();
    // Success closes the sheet, and the new site goes to the end of the list.
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(rig.browser->sites().back().name, "Sermon <i>Spice</i>");
}

TEST(SubscriptionViews, DownloadsPanelShowsNothingYetThenRows) {
    ViewSite site;
    ViewRig rig(site.site.url("/"));
    SubscriptionDownloadsPanel* panel = rig.view->downloadsPanel();
    // Fills the panel while it is still closed; its text is looked up first and its visibility
    // checked after opening.
    panel->refresh();
    QLabel* empty = nullptr;
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == "Nothing yet.") empty = l;
    ASSERT_TRUE(empty);
    rig.view->openDownloads();
    EXPECT_TRUE(empty->isVisible());
    snapshot(panel, "subscriptions-downloads-empty");
    panel->hide();
}

// A download that the test moves through its states.
struct HeldWebDownload : SubscriptionWebDownload {
    std::optional<QUrl> originalURL() const override { return QUrl("https://127.0.0.1/files/x"); }
    // Answers at once, within the call, and with data that isn't empty. A cancelled download
    // therefore has what it needs to be resumed as soon as cancel() returns.
    void cancelKeepingResumeData(std::function<void(QByteArray)> done) override { done("resume"); }
    void cancel() override {}
};

// Buttons that show just an icon have no text and are listed by their tooltip, so the tests can
// check both kinds in one list. The order is that of the row's children.
QStringList buttonTexts(QWidget* row) {
    QStringList out;
    for (QAbstractButton* b : row->findChildren<QAbstractButton*>()) out.append(b->text().isEmpty() ? b->toolTip() : b->text());
    return out;
}

TEST(SubscriptionViews, DownloadRowsFollowTheirState) {
    ViewSite site;
    ViewRig rig(site.site.url("/"));
    SubscriptionWebTab& tab = rig.tab();
    HeldWebDownload running, filing, finished, failed;
    const auto make = [&](HeldWebDownload& web, const QString& name) {
        auto d = rig.browser->registerDownload(&web, tab);
        d->setName(name);
        return d;
    };
    auto a = make(running, "Dawn.mov");
    a->setState({SubscriptionDownloadState::Kind::downloading, std::nullopt});
    a->setTotalBytes(1000000);
    a->setReceivedBytes(400000);
    a->setVariant(MediaVariant{"4K", QString("3840x2160"), QString("H.264"), {}, {}, false});
    auto b = make(filing, "Easter pack.ZIP");
    b->setState({SubscriptionDownloadState::Kind::filing, std::nullopt});
    auto c = make(finished, "Sunrise.mp4");
    // The finished state needs just the record of where the file went; nothing in this test writes
    // that file.
    c->setState(SubscriptionDownloadState::finished({rig.media + "/ZivEredida/Sunrise.mp4", std::nullopt, rig.media, {}, {}, std::nullopt}));
    auto d = make(failed, "Cut <b>off</b>.mov");
    d->setState({SubscriptionDownloadState::Kind::failed, std::nullopt});
    d->setProblem(QString("The connection to the site was lost before the download finished."));

    SubscriptionDownloadsPanel* panel = rig.view->downloadsPanel();
    panel->refresh();
    rig.view->openDownloads();
    QApplication::processEvents();
    EXPECT_EQ(buttonTexts(panel->row(*a)), QStringList{"Cancel"});
    EXPECT_TRUE(buttonTexts(panel->row(*b)).isEmpty()) << "no Cancel and no remove while filing";
    // A finished row's second button leaves the file alone, while the failed row's one says that
    // its partial file goes as well. The two tooltips must not be swapped.
    EXPECT_EQ(buttonTexts(panel->row(*c)), (QStringList{"Show in File Manager", "Take it out of the list (the file stays)"}));
    EXPECT_EQ(buttonTexts(panel->row(*d)), QStringList{"Take it out of the list (and its partial file)"});
    QStringList lines;
    for (QLabel* l : panel->row(*b)->findChildren<QLabel*>()) lines.append(l->text());
    EXPECT_TRUE(lines.contains("Unpacking it, each item with its description…"));
    lines.clear();
    for (QLabel* l : panel->row(*a)->findChildren<QLabel*>()) lines.append(l->text());
    // The 4K version on the rig's 1920x1080 screen: 3840/1920 and 2160/1080 are both 2, so it
    // fills the screen with nothing cut off.
    EXPECT_TRUE(lines.contains("Fills the Main Screen (16:9), scaled to fill")) << lines.join(" | ").toStdString();
    // Sizes are counted in thousands, not in 1024s: 400000 bytes read 400.0 kB and 1000000 read
    // 1.0 MB.
    EXPECT_TRUE(lines.contains("400.0 kB of 1.0 MB")) << lines.join(" | ").toStdString();
    snapshot(panel, "subscriptions-downloads");

    // More bytes arrive: the row says so without being asked.
    a->setReceivedBytes(600000);
    // There is no refresh() here on purpose, since the change itself has to reach the panel. The
    // row is looked up on each pass, as it may be missing or replaced while the panel updates.
    ASSERT_TRUE(test::runEventsUntil([&] {
        if (!panel->row(*a)) return false;
        for (QLabel* l : panel->row(*a)->findChildren<QLabel*>())
            if (l->text() == "600.0 kB of 1.0 MB") return true;
        return false;
    }, 2000));

    // Cancel keeps what resuming needs: the row then offers Resume.
    a->cancel();
    QApplication::processEvents();
    panel->refresh();
    EXPECT_TRUE(buttonTexts(panel->row(*a)).contains("Resume"));
    panel->hide();
}

TEST(SubscriptionViews, TheRingAndBadgeFollowTheRunningDownloads) {
    using T = SubscriptionViewTexts::Downloads;
    struct Case {
        const char* what;
        T status;
        std::optional<double> arc;
        const char* badge;
    };
    // A fraction counts for nothing while no download runs, so 0.5 gives no arc. A tiny one is
    // raised to 0.02, so 0.004 still shows as a sliver. The badge starts at two downloads; for a
    // single one it stays empty.
    for (const Case& c : {Case{"nothing running", {0, 3, 0.5}, std::nullopt, ""},
                          Case{"a sliver at the start", {1, 1, 0.004}, 0.02, ""},
                          Case{"two under way", {2, 2, 0.875}, 0.875, "2"},
                          Case{"sizes unknown", {2, 2, {}}, std::nullopt, "2"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SubscriptionDownloadsButton::ringArc(c.status), c.arc);
        EXPECT_EQ(SubscriptionDownloadsButton::badgeText(c.status), c.badge);
    }
}

TEST(SubscriptionViews, AUseTurnsWhileItRunsAndItsFollowUpsSettle) {
    ViewSite site;
    // Holds the callback of the use under way, so the test decides when it ends and can look at
    // the row before that. It is declared before the rig, as are the list and the use, so the
    // references captured below outlive the window.
    std::function<void(SubscriptionUseOutcome)> finishUse;
    std::vector<std::pair<QString, std::optional<QString>>> used;
    SubscriptionUse use;
    use.title = [] { return QStringLiteral("Use as Backdrop"); };
    use.help = [] { return QStringLiteral("Put it on the first backdrop screen, in Blind"); };
    // Goes by the file's ending, so a finished .mp4 can be used and a .mov can't.
    use.accepts = [](const QString& f) { return f.endsWith(".mp4"); };
    use.use = [&](const QString& file, const std::optional<QString>& title, std::function<void(SubscriptionUseOutcome)> done) {
        used.emplace_back(file, title);
        finishUse = std::move(done);
    };
    ViewRig rig(site.site.url("/"), use);
    SubscriptionWebTab& tab = rig.tab();
    HeldWebDownload first, second, filing, finished, failed;
    const auto make = [&](HeldWebDownload& web, const QString& name) {
        auto d = rig.browser->registerDownload(&web, tab);
        d->setName(name);
        return d;
    };
    auto a = make(first, "Dawn.mov");
    a->setState({SubscriptionDownloadState::Kind::downloading, std::nullopt});
    a->setTotalBytes(100);
    a->setReceivedBytes(50);
    auto b = make(second, "Morning.mov");
    b->setState({SubscriptionDownloadState::Kind::downloading, std::nullopt});
    // Together with the first download this makes 350 of 400 bytes, or 0.875, shown as 87%.
    // Averaging the two fractions, 0.5 and 1, would give 75%, so the expected text proves that
    // bytes are summed.
    b->setTotalBytes(300);
    b->setReceivedBytes(300);
    auto f = make(filing, "Sunrise loops.zip");
    f->setState({SubscriptionDownloadState::Kind::filing, std::nullopt});
    const QString sunrise = rig.media + "/ZivEredida/Sunrise.mp4";
    auto c = make(finished, "Sunrise.mp4");
    c->setState(SubscriptionDownloadState::finished({sunrise, std::nullopt, rig.media, {}, {}, std::nullopt}));
    auto d = make(failed, "Cut off.mov");
    d->setState({SubscriptionDownloadState::Kind::failed, std::nullopt});
    d->setProblem(QString("The connection to the site was lost before the download finished."));
    rig.view->refresh();

    SubscriptionDownloadsButton* ring = rig.view->downloadsStatusButton();
    // Filing counts as running: two downloading and one filing make three. The finished and the
    // failed one are left out, and the filing one, which has no sizes, doesn't spoil the
    // percentage.
    EXPECT_EQ(ring->status().running, 3);
    EXPECT_EQ(SubscriptionDownloadsButton::badgeText(ring->status()), "3");
    EXPECT_EQ(ring->toolTip(), plainToolTip("Downloading 3 files (87%)"));
    snapshot(ring, "subscriptions-downloads-ring");

    SubscriptionDownloadsPanel* panel = rig.view->downloadsPanel();
    QDateTime clock = QDateTime::currentDateTimeUtc();
    // The panel reads the test's clock by reference, so assigning to it moves the panel's time
    // without any waiting.
    panel->now = [&] { return clock; };
    panel->refresh();
    rig.view->openDownloads();
    QApplication::processEvents();
    EXPECT_NE(panel->row(*f)->findChild<QWidget*>("filingSpinner"), nullptr);

    // Searches the finished row anew at each call, because a refresh may rebuild the row and leave
    // an older pointer behind. The cast at the end gives both returns the same type, which the
    // lambda needs.
    const auto useButton = [&] {
        for (QToolButton* t : panel->row(*c)->findChildren<QToolButton*>())
            if (t->text() == "Use as Backdrop") return t;
        return static_cast<QToolButton*>(nullptr);
    };
    ASSERT_TRUE(useButton());
    EXPECT_EQ(panel->row(*c)->findChild<QWidget*>("useSpinner"), nullptr);
    QTest::mouseClick(useButton(), Qt::LeftButton);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].first, sunrise);
    QApplication::processEvents();
    ASSERT_TRUE(useButton());
    // The use hasn't called back yet, so the button has to stay off and the spinner has to turn.
    EXPECT_FALSE(useButton()->isEnabled()) << "a second click waits for the first use";
    EXPECT_NE(panel->row(*c)->findChild<QWidget*>("useSpinner"), nullptr);
    snapshot(panel, "subscriptions-downloads-using");

    const QDateTime at = clock;
    // The outcome carries its own time, and the follow-ups' waiting period is measured from that,
    // not from the moment the panel is drawn.
    SubscriptionUseOutcome outcome{true, "On the first backdrop screen, in Blind: “Sunrise”", {}, at};
    outcome.actions.push_back({"live", "Set Live Now", QString("Show it on the screen now"), [](auto done) { done(std::nullopt); }});
    // Given no help text, to check that the tooltip then falls back to the title.
    outcome.actions.push_back({"undo", "Undo", std::nullopt, [](auto done) { done(std::nullopt); }});
    // Collects push buttons by text. The use button is a tool button, so it doesn't get mixed up
    // with the follow-ups.
    const auto followUps = [&] {
        std::map<QString, QPushButton*> out;
        for (QPushButton* p : panel->row(*c)->findChildren<QPushButton*>()) out[p->text()] = p;
        return out;
    };
    struct Moment {
        qint64 after;
        bool enabled;
    };
    // Set before the use is finished, so a redraw set off by the callback already sees a time
    // within the waiting period.
    clock = at.addMSecs(300);
    finishUse(outcome);
    // Tries both sides of the limit: at 799 ms the follow-ups are still off, at 800 ms they are
    // on.
    for (const Moment m : {Moment{300, false}, Moment{799, false}, Moment{800, true}}) {
        SCOPED_TRACE(m.after);
        clock = at.addMSecs(m.after);
        // The test's clock moves in jumps and sets off no redraw, so the panel has to be told to
        // look at it again.
        panel->refresh();
        auto buttons = followUps();
        ASSERT_TRUE(buttons.count("Set Live Now") && buttons.count("Undo"));
        EXPECT_EQ(buttons["Set Live Now"]->isEnabled(), m.enabled);
        EXPECT_EQ(buttons["Undo"]->isEnabled(), m.enabled);
        EXPECT_EQ(buttons["Undo"]->toolTip(), plainToolTip("Undo")) << "an action without help shows its title";
    }
    EXPECT_EQ(panel->row(*c)->findChild<QWidget*>("useSpinner"), nullptr);
    EXPECT_TRUE(useButton()->isEnabled());
    QApplication::processEvents();
    snapshot(panel, "subscriptions-downloads-outcome");
    panel->hide();
}

TEST(SubscriptionViews, FolderMenuNamesTheAwayShareAndTheFoldersOffered) {
    ViewSite site;
    ViewRig rig(site.site.url("/"));
    QToolButton* menuButton = nullptr;
    // Found by the text it has at the start. The pointer is kept because the text changes with the
    // destination, which is what the test goes on to check.
    for (QToolButton* b : rig.view->findChildren<QToolButton*>())
        if (b->text() == "Into Media") menuButton = b;
    ASSERT_TRUE(menuButton && menuButton->menu());
    const QString share = QFileInfo(rig.dir.path()).canonicalFilePath() + "/Share";
    QDir().mkpath(share);
    rig.browser->setDestination(share);
    QDir(share).removeRecursively();
    rig.view->refresh();
    EXPECT_EQ(menuButton->text(), "Into Media (“Share” is away)");
    // Emitted by hand, so the menu brings its entries up to date as it would on opening, and they
    // can be read without a popup on the screen.
    emit menuButton->menu()->aboutToShow();
    QStringList items;
    for (QAction* a : menuButton->menu()->actions()) items.append(a->text());
    // An assertion that ends the test, so the access to items[0] below never reads an empty list.
    ASSERT_GE(items.size(), 6);
    EXPECT_TRUE(items[0].startsWith("“Share” isn’t there now (a share that’s away?), so downloads go to “Media” ▸ ZivEredida."));
    EXPECT_TRUE(items.contains("Media"));
    EXPECT_TRUE(items.contains("Choose a Folder…"));
    EXPECT_TRUE(items.contains("Use the First Media Folder"));
    // popup() returns at once, whereas exec() would block the test until somebody closed the menu.
    menuButton->menu()->popup(rig.view->mapToGlobal(QPoint(900, 40)));
    QApplication::processEvents();
    snapshot(menuButton->menu(), "subscriptions-folder-menu");
    menuButton->menu()->hide();

    // Choosing a folder in the panel makes it the download folder.
    const QString other = QFileInfo(rig.dir.path()).canonicalFilePath() + "/Other";
    QDir().mkpath(other);
    // Takes the place of the folder dialog: it checks the message the user would read and answers
    // with the new folder.
    rig.view->chooseFolder = [&](const QString& message, const std::optional<QString>&) -> std::optional<QString> {
        EXPECT_TRUE(message.startsWith("Downloads go in this folder, by provider and pack."));
        return other;
    };
    for (QAction* a : menuButton->menu()->actions())
        if (a->text() == "Choose a Folder…") a->trigger();
    // The folder isn't one of the rig's media folders and is accepted all the same. It replaces
    // the missing share as the stored choice, so the button no longer mentions anything being
    // away.
    EXPECT_EQ(rig.browser->settings().destinationPath, other);
    rig.view->refresh();
    EXPECT_EQ(menuButton->text(), "Into Other");
}

}  // namespace lumora::subviews
