// The subscription browser's web half on the real Qt WebEngine, offscreen, against a site of the
// test's own on loopback: sign-ins that last and stay private, sign-out, and downloads from start
// to filing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "dmx/UptimeClock.h"
#include "media/sites/MediaSignIn.h"
#include "media/sites/MediaSiteFetching.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/web/SubscriptionReveal.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/web/SubscriptionWebTab.h"
#include "sites/LoopbackSite.h"
#include "support/TestMain.h"
#include "support/WebPeer.h"

namespace lumora {
namespace {

// The world defaults to the page's own, which is where forms and local storage are driven from;
// checks on the console's scripts pass the application world.
QVariant webRun(QWebEnginePage* page, const QString& script, quint32 world = QWebEngineScript::MainWorld) {
    std::optional<QVariant> result;
    page->runJavaScript(script, world, [&](const QVariant& v) { result = v; });
    test::runEventsUntil([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

// Feeds the file to the hash as a stream. A file that cannot be opened gives an empty result,
// which never equals a 64-digit hash, so the comparison fails instead of passing by accident.
QByteArray webSha(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// A repeatable pattern, so a body can be compared without storing it as a fixture. With seed 1 the
// bytes start 1, 32, 63, and index 9 gives 280 & 0xff = 24. Different seeds start differently, so
// one file's bytes cannot pass for another's.
QByteArray webBytes(int size, char seed) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) b[i] = char((i * 31 + seed) & 0xff);
    return b;
}

// What the pages wrote to their console (the engine logs it under "js").
std::vector<QString>& pageConsole() {
    // Static because a Qt message handler is a plain function and can capture nothing; the handler
    // and the test meet here.
    static std::vector<QString> lines;
    return lines;
}
// An installed handler replaces Qt's own output, so every message is still printed here. The
// category can be null and is tested before it is compared.
void keepPageConsole(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "js") pageConsole().push_back(message);
    fprintf(stderr, "%s\n", qPrintable(message));
}

// The site sets this cookie and the sign-in rule looks for it, so both must take the name from
// here.
const QString signInCookie = QStringLiteral("lumora_session");
// 256 MiB, or 268,435,456 bytes. The widening comes before the shift, so the arithmetic is done in
// 64 bits.
constexpr qint64 endlessBound = qint64(256) << 20;

// Describes the loopback site to the browser. Being signed in is decided by the presence of the
// cookie, and `/signin` is where a signed-out user is sent.
MediaSite webLoopSite(const QUrl& base, MediaSite::Kind kind = MediaSite::Kind::custom) {
    // Each kind has a profile of its own.
    const QString id = kind == MediaSite::Kind::custom ? QStringLiteral("loop") : QStringLiteral("loop-") + MediaSite::kindText(kind);
    return MediaSite::make(id, QStringLiteral("Loop Site"), kind, base,
                           QStringList{QStringLiteral("127.0.0.1")},
                           MediaSignIn{base.resolved(QUrl(QStringLiteral("/signin"))), MediaSignIn::Sign::cookie(signInCookie)});
}

// The loopback site: a sign-in form that sets an HttpOnly session cookie, a start page that tells
// who is signed in, and downloads of every kind.
struct WebSiteRig {
    LoopbackSite site;
    // Kept after serving, so a test can hash what was sent against what was filed.
    std::map<QString, QByteArray> files;  // path -> body
    QTcpSocket* held = nullptr;           // the paused download's connection, until released
    // What `release` still has to send: the body of the held file after its first mebibyte.
    QByteArray heldRest;

    WebSiteRig() {
        files["/files/hostile"] = webBytes(300000, 1);
        files["/files/clip.mp4"] = webBytes(200000, 2);
        files["/files/octet"] = webBytes(150000, 3);
        files["/assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/7c9e6679-7425-40de-944b-e07fc1f90ae7/download"] =
            webBytes(120000, 4);
        files["/files/held"] = webBytes(4 << 20, 5);
        site.custom = [this](QTcpSocket* s, const QString& path) { answer(s, path); };
    }
    QUrl url(const QString& path) const { return site.url(path); }
    // Searches the request head stored for this path. `answer` calls it for the request in hand,
    // so that head must already be in `received` when the custom answer runs.
    bool signedIn(const QString& path) const {
        const auto it = site.received.find(path);
        return it != site.received.end() && it->second.contains((signInCookie + QStringLiteral("=ok")).toUtf8());
    }
    MediaSite mediaSite(MediaSite::Kind kind = MediaSite::Kind::custom) const { return webLoopSite(url("/"), kind); }
    // The exchange empties `heldRest`, so a second release sends nothing. Before the held path has
    // been asked for there is no socket and the call does nothing.
    void release() {
        if (held) held->write(std::exchange(heldRest, {}));
    }

private:
    // Picks the answer by exact path, then by the `/assets/` prefix, and falls through to a 404.
    // Ordinary answers go through `reply`. The cut, held and endless ones write their heads by
    // hand, because they need control over the announced length and over when the body stops.
    void answer(QTcpSocket* s, const QString& path) {
        const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
        if (path == "/") {
            // The same address gives two titles, and the tests read the title to learn whether the
            // cookie arrived.
            const bool in = signedIn(path);
            return LoopbackSite::reply(s, "200 OK", html,
                                       in ? "<html><head><title>Welcome back</title></head><body>in</body></html>"
                                          : "<html><head><title>Start</title></head><body>out</body></html>");
        }
        // The form has no method, so submitting it is a GET of `/signin/go` with `who=pastor` in
        // the query.
        if (path == "/signin")
            return LoopbackSite::reply(s, "200 OK", html,
                                       "<html><head><title>Sign in</title></head><body><form action=\"/signin/go\">"
                                       "<input name=\"who\" value=\"pastor\"></form></body></html>");
        // The cookie comes with the redirect, so the request for `/` that follows already carries
        // it. Max-Age makes it a persistent cookie; without that it would end with the browser's
        // session and the restart phase would find nobody signed in. HttpOnly keeps it from the
        // page's scripts.
        if (path == "/signin/go")
            return LoopbackSite::reply(s, "302 Found",
                                       "Location: /\r\nSet-Cookie: " + signInCookie.toUtf8() +
                                           "=ok; Path=/; HttpOnly; Max-Age=86400\r\n",
                                       {});
        // The body reports whether this request brought the cookie, and the extra header shows
        // whether response headers get back to the caller.
        if (path == "/api/me")
            return LoopbackSite::reply(s, "200 OK", "Content-Type: application/json\r\nX-Who: pastor\r\n",
                                       signedIn(path) ? "{\"in\":true}" : "{\"in\":false}");
        // Joined to a folder as it stands, this name would climb two levels up before naming the
        // file.
        if (path == "/files/hostile")
            return LoopbackSite::reply(s, "200 OK",
                                       "Content-Type: application/octet-stream\r\n"
                                       "Content-Disposition: attachment; filename=\"../../x.mov\"\r\n",
                                       files[path]);
        if (path == "/files/clip.mp4") return LoopbackSite::reply(s, "200 OK", "Content-Type: video/mp4\r\n", files[path]);
        // No file name is offered here, so the download has to be named from something else.
        if (path == "/files/octet")
            return LoopbackSite::reply(s, "200 OK", "Content-Type: application/octet-stream\r\n", files[path]);
        // Two hops before the real file, so the address first asked for differs from the one that
        // finally serves the bytes.
        if (path == "/files/redirect") return LoopbackSite::reply(s, "302 Found", "Location: /files/again\r\n", {});
        if (path == "/files/again")
            return LoopbackSite::reply(
                s, "302 Found",
                "Location: /assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/7c9e6679-7425-40de-944b-e07fc1f90ae7/download\r\n",
                {});
        if (path.startsWith("/assets/"))
            return LoopbackSite::reply(s, "200 OK",
                                       "Content-Type: application/zip-not\r\n"
                                       "Content-Disposition: attachment; filename=\"loop.mov\"\r\n",
                                       files[path]);
        if (path == "/files/cut") {
            // Promises a megabyte, sends a little, and hangs up; asked again, it is gone.
            if (site.count(path) > 1) return s->abort();
            // The announced length is what makes this a broken download: 4,000 of 1,000,000 bytes
            // arrive before the connection closes. Without a length the close would count as a
            // normal end.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 1000000\r\n"
                     "Content-Disposition: attachment; filename=\"cut.mov\"\r\n\r\n" + QByteArray(4000, 'c'));
            s->flush();
            return s->disconnectFromHost();
        }
        if (path == "/files/held") {
            const QByteArray& body = files[path];
            // Announces all 4 MiB but sends only the first, so the download stays unfinished until
            // `release` sends the other 3 MiB over this same connection. A second request for the
            // path would stop at the first mebibyte again.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nContent-Disposition: attachment; filename=\"held.mov\"\r\n\r\n" +
                     body.left(1 << 20));
            held = s;
            heldRest = body.mid(1 << 20);
            return;
        }
        // With no Content-Length, only the closing of the connection ends the body, so the browser
        // has no total to check against the free space beforehand.
        if (path == "/files/endless") {
            // Without end as far as the download knows; the test's own bound keeps a broken stop
            // from filling the machine's disk.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                     "Content-Disposition: attachment; filename=\"endless.mov\"\r\n\r\n");
            // Paced at about 50 MB/s: the engine tells of progress about once a second.
            auto sent = std::make_shared<qint64>(0);
            // The timer belongs to the socket and goes away with it, so no tick can reach a dead
            // connection.
            auto* pace = new QTimer(s);
            QObject::connect(pace, &QTimer::timeout, s, [s, sent] {
                if (*sent >= endlessBound) return s->disconnectFromHost();
                // Skips a tick while more than 1 MiB is waiting to be sent. A slow reader
                // therefore makes the site wait instead of filling its memory.
                if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > (1 << 20)) return;
                // 256 KiB every 5 ms is about 52 MB/s. At that pace the bound is reached after
                // 1,024 ticks, a little over five seconds at the earliest.
                s->write(QByteArray(1 << 18, 'e'));
                *sent += 1 << 18;
            });
            pace->start(5);
            return;
        }
        LoopbackSite::reply(s, "404 Not Found", html, "<html>none</html>");
    }
};

// A browser whose one site lives on the loopback site, its profiles under `root`.
struct WebBrowserRig {
    QString root;
    QString media;
    SystemUptimeClock clock;
    MemorySubscriptionSettings settings;
    // Declared after the settings and the clock, so it is destroyed before them.
    std::unique_ptr<SubscriptionBrowser> browser;
    // Both pointers are borrowed and are filled in by the factories below; they are null until
    // `open` has asked for the tab.
    SubscriptionWebProfile* profile = nullptr;
    SubscriptionWebTab* tab = nullptr;

    // Builds the browser but opens nothing. The callbacks keep `this`, so a rig must stay where it
    // was built.
    WebBrowserRig(const WebSiteRig& site, QString r, QString m, MediaSite::Kind kind = MediaSite::Kind::custom)
        : root(std::move(r)), media(std::move(m)) {
        SubscriptionLibrary lib;
        lib.appName = QStringLiteral("Lumora test");
        lib.folders = [this] { return std::vector<SubscriptionLibrary::Folder>{{QStringLiteral("Media"), media}}; };
        lib.fallback = [] { return std::nullopt; };
        lib.ensureIndexed = [](const QString&) {};
        lib.filed = [](const MediaDownloadFiling::Filed&) {};
        lib.screens = [] { return std::vector<MediaScreenTarget>{}; };
        browser = std::make_unique<SubscriptionBrowser>(
            lib, settings,
            [this](const MediaSite& s) {
                // The raw pointer is noted before the shared one is handed to the browser, which
                // keeps the profile alive.
                auto p = std::make_shared<SubscriptionWebProfile>(s.id, root);
                profile = p.get();
                return p;
            },
            [this](const MediaSite& s, SubscriptionDataStore& store) {
                auto t = std::make_unique<SubscriptionWebTab>(s, static_cast<SubscriptionWebProfile&>(store),
                                                              browser.get(), clock);
                tab = t.get();
                return t;
            },
            std::vector<MediaSite>{site.mediaSite(kind)});
    }
    // Asking the browser for the tab runs the tab factory, which sets `tab`, so the dereference is
    // valid only after that call.
    SubscriptionWebTab& open() {
        browser->tab(browser->sites()[0]);
        return *tab;
    }
    // A tab that has not begun its first load is not loading either. The check for an empty
    // address keeps that state from passing as settled.
    bool settled() const { return tab && !tab->isLoading() && tab->page() && !tab->page()->url().isEmpty(); }
};

struct SubscriptionWebPeer : ::testing::Test {
    // Inside the program's sandbox, which goes after the web engine has shut down: the engine
    // still writes a profile's files a moment after the profile is gone.
    QDir home;
    QString root;
    QString media;
    WebSiteRig site;

    void SetUp() override {
        // Named after the running test, so no test finds another's profiles or media.
        home.setPath(QDir(test::sandboxFolder()).filePath(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        QDir().mkpath(home.path());
        root = home.filePath(QStringLiteral("data/subscriptions"));
        // Resolved only after the folder has been made, since a missing path has no canonical
        // form.
        media = QFileInfo(home.path()).canonicalFilePath() + QStringLiteral("/Media");
        QDir().mkpath(media);
    }
    // Every folder under the profiles 0700, every file 0600.
    void expectPrivate() const {
        struct stat st {};
        // The root itself is checked apart, because the iterator below gives only what lies inside
        // it.
        ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Hidden and System must be asked for: by default the listing leaves out dot files and
        // special entries, whose modes would then go unchecked.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            // lstat looks at a link itself and not at its target. Links are then skipped, as their
            // own mode is normally 0777 on Linux and says nothing about access.
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            if (S_ISLNK(st.st_mode)) continue;
            if (S_ISDIR(st.st_mode)) {
                EXPECT_EQ(st.st_mode & 0777, 0700u) << path.toStdString();
            } else {
                ++files;
                EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
            }
        }
        // Without this an empty folder would pass, as the loop would have had nothing to check.
        EXPECT_GT(files, 0) << "the profile kept nothing on disk";
    }
};

// One run of the console in a process of its own, as a restart needs: `phase` against the site at
// `base`, with its profiles under `root`. Exits 0 when every check held.
int webPhase(const QString& phase, const QUrl& base, const QString& root, const QString& media) {
    // The site itself runs in the parent process. Between phases only the files under `root` and
    // the site's own records carry over, which is what makes this a true restart.
    const MediaSite loop = webLoopSite(base);
    const auto at = [&](const char* path) { return base.resolved(QUrl(QString::fromUtf8(path))); };
    MemorySubscriptionSettings settings;
    SystemUptimeClock clock;
    SubscriptionWebProfile* profile = nullptr;
    SubscriptionWebTab* tab = nullptr;
    SubscriptionLibrary lib;
    // Only the folders are given, as no phase downloads anything.
    lib.folders = [&] { return std::vector<SubscriptionLibrary::Folder>{{QStringLiteral("Media"), media}}; };
    std::unique_ptr<SubscriptionBrowser> browser;
    // Declared empty first, because the tab factory captures the variable and reads it when the
    // tab is asked for, after this assignment.
    browser = std::make_unique<SubscriptionBrowser>(
        lib, settings,
        [&](const MediaSite& s) {
            auto p = std::make_shared<SubscriptionWebProfile>(s.id, root);
            profile = p.get();
            return p;
        },
        [&](const MediaSite& s, SubscriptionDataStore& store) {
            auto t = std::make_unique<SubscriptionWebTab>(s, static_cast<SubscriptionWebProfile&>(store), browser.get(), clock);
            tab = t.get();
            return t;
        },
        std::vector<MediaSite>{loop});
    browser->tab(loop);
    int failures = 0;
    // Counts a failure and goes on, so a single run reports each check that failed. It describes
    // the tab in its message, so it may be used only once the tab exists.
    const auto check = [&](bool ok, const char* what) {
        if (!ok) {
            ++failures;
            fprintf(stderr, "%s: %s (at %s, titled \"%s\")\n", qPrintable(phase), what,
                    qPrintable(tab->url().value_or(QUrl()).toString()), qPrintable(tab->title()));
        }
        return ok;
    };
    // Waits for the address and for the end of loading together, since the address alone can
    // change before the page is there to be scripted.
    const auto shows = [&](const char* path) {
        return test::runEventsUntil([&] { return tab->url() == at(path) && !tab->isLoading(); });
    };
    const auto token = [&] { return webRun(tab->page(), QStringLiteral("localStorage.getItem('token')")); };
    // The phases build on one another through the profile folder: this one leaves a cookie and a
    // token, "restart" finds both and then signs out, and "after" checks that they stayed gone.
    if (phase == "signin") {
        // Nobody is signed in: the start page says so and the sign-in page opens.
        check(shows("/signin"), "the sign-in page opens");
        check(tab->signInState() == MediaSignInState::signedOut, "signed out");
        webRun(tab->page(), QStringLiteral("document.forms[0].submit()"));
        check(test::runEventsUntil([&] { return tab->title() == QStringLiteral("Welcome back") && !tab->isLoading(); }),
              "the form signs in");
        // Waited for separately, because the profile can learn of the cookie later than the page
        // shows its title.
        check(test::runEventsUntil([&] { return !profile->cookies().empty(); }), "the profile holds the cookie");
        webRun(tab->page(), QStringLiteral("localStorage.setItem('token', 'kept'); 1"));
        // While the profile is open, too, nothing of it is readable by anyone else.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            // The engine is still running and may delete a file between the listing and this call,
            // so a failed lstat is passed over. `expectPrivate` can be stricter, as it runs after
            // the process has ended.
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            if (st.st_mode & 077) fprintf(stderr, "open profile: %s is %o\n", qPrintable(path), unsigned(st.st_mode & 0777));
            // Asks only that group and others have no access: 0640 & 077 is 040 and fails, while
            // 0600 and 0700 both give 0.
            check((st.st_mode & 077) == 0, "every file of the open profile is this user's alone");
        }
    } else if (phase == "restart") {
        check(test::runEventsUntil([&] { return tab->title() == QStringLiteral("Welcome back") && !tab->isLoading(); }),
              "opens the start page signed in");
        // No form was submitted in this process, so the signed-in state can come only from what
        // the last one left on disk.
        check(tab->signInState() == MediaSignInState::signedIn && tab->url() == at("/"), "signed in by its cookie");
        check(tab->progress() == 1.0 && !tab->problem() && !tab->canGoForward(), "the page state of a loaded page");
        check(token().toString() == QStringLiteral("kept"), "local storage kept");
        bool out = false;
        browser->signOut(loop, true, [&] { out = true; });
        // Sign-out reports back through its callback. The `&&` starts the wait for the sign-in
        // page only once that has come.
        check(test::runEventsUntil([&] { return out; }) && shows("/signin"), "signing out opens the sign-in page");
        check(tab->signInState() == MediaSignInState::signedOut, "signed out");
        check(profile->cookies().empty(), "no cookie left");
        check(token().isNull(), "no local storage left");
        // Asks the site itself: the browser's own view could say signed out while the old cookie
        // was still being sent.
        tab->open(at("/").toString());
        check(test::runEventsUntil([&] { return tab->title() == QStringLiteral("Start") && !tab->isLoading(); }),
              "the site sees nobody signed in");
    } else if (phase == "after") {
        check(shows("/signin"), "still signed out after a restart");
        check(token().isNull(), "no local storage came back");
        // A place that cannot be reached says so, until the next page loads.
        tab->open(QStringLiteral("http://127.0.0.1:1/"));
        check(test::runEventsUntil([&] { return tab->problem().has_value() && !tab->isLoading(); }), "an unreachable page shows a problem");
        tab->goHome();
        // The problem must be gone as soon as `goHome` returns, before the page has arrived; only
        // then is the page waited for.
        check(!tab->problem() && shows("/signin"), "going home clears the problem");
    } else {
        // An unknown phase gets a code of its own, apart from the 1 of failed checks.
        return 2;
    }
    return failures == 0 ? 0 : 1;
}

TEST_F(SubscriptionWebPeer, SignInLastsAcrossRestartsKeptPrivateAndSignOutClearsIt) {
    for (const char* phase : {"signin", "restart", "after"}) {
        QProcess run;
        // Passes the child's error output through, so the names of its failed checks show up in
        // this test's log.
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program again. With the program's name the five arguments make six, the
        // count `main` looks for.
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--web-phase"), QString::fromUtf8(phase), site.url("/").toString(), root, media});
        // Events have to keep running here, because the site that the child talks to lives in this
        // process. A blocking wait for the child would leave its requests unanswered.
        ASSERT_TRUE(test::runEventsUntil([&] { return run.state() == QProcess::NotRunning; }, 90000)) << phase;
        // Checked apart from the exit code, which means nothing for a process that crashed.
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << phase;
        EXPECT_EQ(run.exitCode(), 0) << phase;
        expectPrivate();
        // Converted to std::string so that the text is compared; two char pointers would compare
        // their addresses.
        if (phase == std::string("signin")) EXPECT_TRUE(site.signedIn("/")) << "the site never saw the sign-in";
    }
}

// The built-in sites' pages also carry the console's page scripts: one web channel serves both.
TEST_F(SubscriptionWebPeer, SiteRequestsCarryTheSignInInThePageAndOnlyMatchingCookiesElsewhere) {
  // Each kind has a site id and so a profile of its own, which means every round starts signed out
  // and goes through the form again.
  for (const MediaSite::Kind kind : {MediaSite::Kind::custom, MediaSite::Kind::zivEredida, MediaSite::Kind::motionWorship}) {
    SCOPED_TRACE(MediaSite::kindText(kind).toStdString());
    WebBrowserRig rig(site, root, media, kind);
    SubscriptionWebTab& tab = rig.open();
    pageConsole().clear();
    // The handler counts for the whole process, so the earlier one is kept to be put back at the
    // end of the round.
    const QtMessageHandler before = qInstallMessageHandler(keepPageConsole);
    ASSERT_TRUE(test::runEventsUntil([&] { return tab.url() == site.url("/signin") && !tab.isLoading(); }));
    webRun(tab.page(), QStringLiteral("document.forms[0].submit()"));
    ASSERT_TRUE(test::runEventsUntil([&] { return tab.title() == QStringLiteral("Welcome back") && !tab.isLoading(); }));
    // Makes the callback-style fetch wait for its answer. The result is empty when no answer came,
    // and an answer without a response carries the failure's text, so both are checked before use.
    const auto fetch = [&](const MediaSiteRequest& request) {
        return awaitAnswer<MediaSiteFetched>([&](std::function<void(MediaSiteFetched)> done) { tab.fetcher().fetch(request, done); });
    };

    // The page's own origin: fetched inside the page, with its HttpOnly cookie. Outside text in the
    // address and headers stays data.
    const QString hostile = QStringLiteral("'); window.__pwned = 1; ('");
    QUrl inPage = site.url("/api/me");
    // The text closes a quoted string and a call, then sets a global. Pasted unescaped into a
    // script it would run, and `typeof window.__pwned` would be "number".
    inPage.setQuery(QStringLiteral("q=") + hostile);
    const auto own = fetch({inPage, {{QStringLiteral("X-Note"), hostile}}});
    ASSERT_TRUE(own && own->response) << (own ? own->failure.toStdString() : "no answer");
    EXPECT_EQ(own->response->status, 200);
    // The site sent `X-Who`; the fetched headers are looked up by their lower-case names.
    EXPECT_EQ(own->response->headers.at("x-who"), QStringLiteral("pastor"));
    EXPECT_EQ(own->response->body, QByteArray("{\"in\":true}"));
    // Copied now, because the next fetch asks for the same path and its head takes this one's
    // place.
    const QByteArray head = site.site.received["/api/me"];
    // The browser engine adds this header to a page's own requests, so it proves that the fetch
    // ran inside the page. Its absence below proves the other route.
    EXPECT_TRUE(head.contains("Sec-Fetch-Site: same-origin")) << head.toStdString();
    EXPECT_TRUE(head.contains("X-Note: " + hostile.toUtf8())) << head.toStdString();
    // Each world has its own globals, so the injected text could have run in one without showing
    // in the other.
    for (quint32 world : {quint32(QWebEngineScript::MainWorld), quint32(QWebEngineScript::ApplicationWorld)})
        EXPECT_EQ(webRun(tab.page(), QStringLiteral("typeof window.__pwned"), world).toString(), QStringLiteral("undefined"));

    // Another host of the same machine: over the network, without the cookie that is not its own,
    // with the page's user agent.
    QUrl other = site.url("/api/me");
    other.setHost(QStringLiteral("localhost"));
    const auto away = fetch({other, {}});
    ASSERT_TRUE(away && away->response) << (away ? away->failure.toStdString() : "no answer");
    EXPECT_EQ(away->response->body, QByteArray("{\"in\":false}"));
    const QByteArray awayHead = site.site.received["/api/me"];
    EXPECT_FALSE(awayHead.contains("Sec-Fetch-Site")) << awayHead.toStdString();
    EXPECT_FALSE(awayHead.toLower().contains("cookie:")) << awayHead.toStdString();
    EXPECT_TRUE(awayHead.contains("Version/18.0 Safari/605.1.15")) << awayHead.toStdString();
    EXPECT_EQ(webRun(tab.page(), QStringLiteral("typeof window.__lumoraFetcher"), QWebEngineScript::ApplicationWorld).toString(),
              QStringLiteral("object"));
    // The console is heard at all: an error of the console's own world reaches it.
    webRun(tab.page(), QStringLiteral("console.error('lumora probe'); 1"), QWebEngineScript::ApplicationWorld);
    // The log must be known to work before it is searched for errors. An empty log would satisfy
    // the last check just as well.
    test::runEventsUntil([] {
        return std::any_of(pageConsole().begin(), pageConsole().end(), [](const QString& m) { return m.contains("lumora probe"); });
    }, 5000);
    // Put back before the checks that follow, so their outcome cannot leave the handler installed.
    qInstallMessageHandler(before);
    EXPECT_TRUE(std::any_of(pageConsole().begin(), pageConsole().end(), [](const QString& m) { return m.contains("lumora probe"); }));
    // `execCallbacks` is where Qt's web channel script keeps the callbacks of pending calls. An
    // error naming it would point to two channels on one transport, each receiving the other's
    // answers.
    for (const QString& m : pageConsole()) EXPECT_FALSE(m.contains(QStringLiteral("execCallbacks"))) << m.toStdString();
    // Drops this round's request heads, so the next kind is judged by its own requests only.
    site.site.received.clear();
  }
}

TEST_F(SubscriptionWebPeer, EveryKindOfDownloadEndsFiledWithItsBytes) {
    WebBrowserRig rig(site, root, media);
    SubscriptionWebTab& tab = rig.open();
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.settled(); }));
    const QString siteFolder = QDir(media).filePath(QStringLiteral("Loop Site"));
    // `served` names the body whose bytes must arrive, which differs from `open` when there are
    // redirects. `downloadURL` is set only where the final address has to be recorded.
    struct Case {
        const char* what;
        const char* open;
        QString served;
        std::optional<QString> downloadURL;
    };
    const QString ziv = QStringLiteral(
        "/assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/7c9e6679-7425-40de-944b-e07fc1f90ae7/download");
    const Case cases[] = {
        {"attachment with a hostile name", "/files/hostile", "/files/hostile", std::nullopt},
        {"octet-stream", "/files/octet", "/files/octet", std::nullopt},
        {"redirects ending at a ZivEredida download address", "/files/redirect", ziv, site.url(ziv).toString()},
    };
    for (const Case& c : cases) {
        const size_t before = rig.browser->downloads().size();
        tab.open(site.url(QString::fromUtf8(c.open)).toString());
        ASSERT_TRUE(test::runEventsUntil([&] { return rig.browser->downloads().size() > before; })) << c.what;
        // New records come first in the list, so once the count has grown the front is the
        // download just started.
        const auto record = rig.browser->downloads().front();
        ASSERT_TRUE(test::runEventsUntil([&] { return !record->state().isActive(); })) << c.what;
        // Must stop the test on failure, since `filed` is dereferenced next and is there only for
        // a finished download.
        ASSERT_EQ(record->state().kind, SubscriptionDownload::State::Kind::finished)
            << c.what << ": " << record->problem().value_or(QString()).toStdString();
        const auto& filed = *record->state().filed;
        // The slash is part of the comparison, so a neighbouring folder such as "Loop Site 2"
        // would not be accepted.
        EXPECT_TRUE(filed.media.startsWith(siteFolder + QLatin1Char('/'))) << c.what << ": " << filed.media.toStdString();
        EXPECT_EQ(webSha(filed.media), QCryptographicHash::hash(site.files[c.served], QCryptographicHash::Sha256).toHex())
            << c.what;
        EXPECT_TRUE(filed.sidecar && QFile::exists(*filed.sidecar)) << c.what;
        if (c.downloadURL) EXPECT_EQ(record->context.downloadURL, QUrl(*c.downloadURL)) << c.what;
    }
    // Nothing was left in staging, and nothing landed outside the site's folder.
    const QDir staging(QDir(media).filePath(MediaDownloadFiling::stagingFolderName()));
    // A removed staging folder and an empty one are equally good.
    EXPECT_TRUE(!staging.exists() || staging.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Where "../../x.mov" could have landed: from the site's folder one step up is the media
    // folder, and two steps up is `home`.
    EXPECT_FALSE(QFile::exists(QDir(media).filePath("x.mov")));
    EXPECT_FALSE(QFile::exists(home.filePath("x.mov")));
}

// The desktop's file manager as the bus shows it: it remembers what it was asked to show.
struct FakeFileManager : QDBusVirtualObject {
    std::vector<QStringList> shown;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false tells Qt that the call was not handled, and the caller then gets an
        // error reply.
        if (message.member() != QStringLiteral("ShowItems")) return false;
        shown.push_back(message.arguments().value(0).toStringList());
        // A virtual object has to send its replies itself; without this the caller would wait
        // until its call timed out.
        connection.send(message.createReply());
        return true;
    }
};

TEST_F(SubscriptionWebPeer, AFiledDownloadIsShownInTheFileManager) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus of the test's own";
    // A named connection separate from Qt's shared session connection plays the desktop's side of
    // the exchange.
    QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
    ASSERT_TRUE(desktop.isConnected());
    FakeFileManager manager;
    // Fails when another program already owns the name, so the test stops here rather than sending
    // requests to a real file manager.
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));

    WebBrowserRig rig(site, root, media);
    SubscriptionWebTab& tab = rig.open();
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.settled(); }));
    tab.open(site.url("/files/hostile").toString());
    ASSERT_TRUE(test::runEventsUntil([&] { return !rig.browser->downloads().empty() && !rig.browser->downloads().front()->state().isActive(); }));
    const auto record = rig.browser->downloads().front();
    ASSERT_EQ(record->state().kind, SubscriptionDownload::State::Kind::finished);
    const QStringList files = subscriptionRevealFiles(*record);
    // Only the media file is to be shown, although a sidecar is filed next to it.
    ASSERT_EQ(files, QStringList{record->state().filed->media});
    ASSERT_TRUE(revealInFileManager(files));
    ASSERT_TRUE(test::runEventsUntil([&] { return !manager.shown.empty(); }));
    // The file manager expects URIs and not paths, so the space in "Loop Site" arrives as %20.
    EXPECT_EQ(manager.shown.front(), QStringList{QUrl::fromLocalFile(record->state().filed->media).toString(QUrl::FullyEncoded)});
    desktop.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

TEST_F(SubscriptionWebPeer, CutPausedAndEndlessDownloads) {
    WebBrowserRig rig(site, root, media);
    SubscriptionWebTab& tab = rig.open();
    ASSERT_TRUE(test::runEventsUntil([&] { return rig.settled(); }));
    // Starts a download directly, without a navigation, and returns its record. It gives null when
    // none appears, because GoogleTest's ASSERT macros cannot be used in a lambda that returns a
    // value; the callers assert on the pointer.
    const auto next = [&](const char* path) -> std::shared_ptr<SubscriptionDownload> {
        const size_t before = rig.browser->downloads().size();
        rig.browser->startDownload(site.url(QString::fromUtf8(path)), tab);
        if (!test::runEventsUntil([&] { return rig.browser->downloads().size() > before; })) return nullptr;
        return rig.browser->downloads().front();
    };

    const auto cut = next("/files/cut");
    ASSERT_TRUE(cut);
    ASSERT_TRUE(test::runEventsUntil([&] { return !cut->state().isActive(); }));
    EXPECT_EQ(cut->state().kind, SubscriptionDownload::State::Kind::failed);
    EXPECT_EQ(cut->problem(), QStringLiteral("The connection to the site was lost before the download finished."));
    // Nothing is kept for resuming here, unlike the cancelled download below.
    EXPECT_FALSE(cut->resumeData);

    // Cancelled part-way, then resumed: it goes on and ends filed whole.
    const auto held = next("/files/held");
    ASSERT_TRUE(held);
    // Some bytes must have arrived for the cancel to be part-way. It cannot come too late either,
    // as the site stops after the first of four mebibytes.
    ASSERT_TRUE(test::runEventsUntil([&] { return held->receivedBytes() > 0; }));
    held->cancel();
    // No events run between the cancel and this check, so the state has to change within the call
    // itself.
    EXPECT_EQ(held->state().kind, SubscriptionDownload::State::Kind::cancelled);
    ASSERT_TRUE(held->resumeData);
    site.release();
    rig.browser->resume(held);
    ASSERT_TRUE(test::runEventsUntil([&] { return !held->state().isActive(); }));
    ASSERT_EQ(held->state().kind, SubscriptionDownload::State::Kind::finished) << held->problem().value_or("").toStdString();
    EXPECT_EQ(webSha(held->state().filed->media),
              QCryptographicHash::hash(site.files["/files/held"], QCryptographicHash::Sha256).toHex());

    // A download without end stops at the disk's reserve, its partial file gone.
    const qint64 disk = 96 << 20;
    // On a pretend disk of 96 MiB a reserve of 64 leaves 32 MiB for files, far below the 256 MiB
    // at which the site would hang up.
    rig.browser->runtime.keepFree = 64 << 20;
    // Free space is worked out from the files really in the folder, so it shrinks as the partial
    // file grows: 40 MiB on disk leaves 56 free, which is under the reserve. It never goes below
    // zero.
    rig.browser->runtime.freeBytes = [&](const QString& folder) {
        qint64 used = 0;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) used += QFileInfo(it.next()).size();
        return std::max<qint64>(0, disk - used);
    };
    const auto endless = next("/files/endless");
    ASSERT_TRUE(endless);
    ASSERT_TRUE(test::runEventsUntil([&] { return !endless->state().isActive(); }));
    EXPECT_EQ(endless->state().kind, SubscriptionDownload::State::Kind::failed);
    EXPECT_TRUE(endless->problem().value_or("").contains(QStringLiteral("nearly full"))) << endless->problem().value_or("").toStdString();
    // Shows that the browser stopped the download, and not the site on reaching its bound.
    EXPECT_LT(endless->receivedBytes(), endlessBound);
    // The record still names its staging file after the failure, which lets the next check look
    // for it on disk.
    ASSERT_TRUE(endless->stagingPath);
    EXPECT_FALSE(QFile::exists(*endless->stagingPath));
}

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
    // Declared before the application object, so the folder is removed only after the application
    // has been destroyed.
    QTemporaryDir sandbox;
    lumora::test::enterSandbox(sandbox.path());
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if it is set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    // Handled after the application exists, since a phase needs its event loop, and before
    // GoogleTest, since a child process runs one phase and no tests. The folders come from the
    // arguments, so the child works in its parent's sandbox and not in the one just made.
    if (argc == 6 && QByteArray(argv[1]) == "--web-phase")
        return lumora::webPhase(QString::fromUtf8(argv[2]), QUrl(QString::fromUtf8(argv[3])), QString::fromUtf8(argv[4]),
                                QString::fromUtf8(argv[5]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
