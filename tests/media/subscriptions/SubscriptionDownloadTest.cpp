/*
 * Drives whole downloads through a SubscriptionBrowser without a web engine or network. A rig
 * gives the browser one site, a media folder in a temporary directory, and a tab that hands out
 * fake downloads. Each test then plays the engine through the browser's delegate:
 * decideDestination names the staging path, the test writes a real file there, and didFinish or
 * didFail ends it. Background work runs in place, but filing reports back through the Qt event
 * queue, so a test must call settle() before it reads the outcome. The browser's clock and timers
 * move only when a test advances them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/sites/MediaSiteFetching.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionDownloadDelegate.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

namespace lumora {
namespace {

// A web-view download that the test drives: its cancel hands back resume data when told to.
struct FakeWebDownload : SubscriptionWebDownload {
    // What originalURL() reports. Without a value the record has no address to take a name from
    // and calls itself "Download".
    std::optional<QUrl> url;
    // Empty until cancelKeepingResumeData() stores the callback here. A test calls it to hand over
    // resume data at a moment of its choosing; calling it before a cancel would throw
    // std::bad_function_call.
    std::function<void(QByteArray)> cancelled;
    explicit FakeWebDownload(std::optional<QUrl> u) : url(std::move(u)) {}
    std::optional<QUrl> originalURL() const override { return url; }
    void cancelKeepingResumeData(std::function<void(QByteArray)> done) override { cancelled = std::move(done); }
    // Set by the plain cancel() alone, so a test can tell a download that was ended from one that
    // was only paused for resuming.
    bool ended = false;
    void cancel() override { ended = true; }
};

// Answers every site request with a 404, so descriptions fall back to the page facts.
struct NotFoundFetcher : MediaSiteFetching {
    void fetch(const MediaSiteRequest&, std::function<void(MediaSiteFetched)> done) override {
        // Calls back before fetch() returns, so a description built on this fetcher needs no timer
        // to run out.
        done({MediaSiteResponse::make(404, {}, {}), {}});
    }
};

// Never answers: a site that hangs.
struct SilentFetcher : MediaSiteFetching {
    // Lets a test show that the site really was asked before the wait was given up.
    int asked = 0;
    // The callback is dropped uncalled, which leaves the browser's own time-out as the only way
    // on.
    void fetch(const MediaSiteRequest&, std::function<void(MediaSiteFetched)>) override { ++asked; }
};

// A tab with no page behind it. Starting and resuming both call back before they return, so the
// fake download can be used on the very next line of a test.
struct DownloadTab : SubscriptionTab {
    MediaSite tabSite;
    std::optional<QUrl> committed;
    // Owns the fakes for the life of the tab, while the browser and the tests hold raw pointers to
    // them. Because each fake sits in its own unique_ptr, those pointers stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<FakeWebDownload>> made;
    std::vector<QByteArray> resumedFrom;
    std::function<void(std::optional<MediaPageInfo>)> pagePending;
    NotFoundFetcher notFound;
    SilentFetcher silent;
    // Read on every fetcher() call, so it has to be set before the browser first asks the site
    // about a download.
    bool hangs = false;
    explicit DownloadTab(MediaSite s) : tabSite(std::move(s)) {}
    const MediaSite& site() const override { return tabSite; }
    void start() override {}
    void stop() override {}
    void reloadAfterSignOut() override {}
    std::optional<QUrl> committedURL() const override { return committed; }
    std::optional<QUrl> currentURL() const override { return std::nullopt; }
    void startDownload(const QUrl& url, std::function<void(SubscriptionWebDownload*)> done) override {
        made.push_back(std::make_unique<FakeWebDownload>(url));
        done(made.back().get());
    }
    void resumeDownload(const QByteArray& data, std::function<void(SubscriptionWebDownload*)> done) override {
        resumedFrom.push_back(data);
        // A resumed download is a new object without an address. The browser therefore has to tie
        // the old record to this pointer; it can't recognise the download by its URL.
        made.push_back(std::make_unique<FakeWebDownload>(std::nullopt));
        done(made.back().get());
    }
    void pageInfo(std::function<void(std::optional<MediaPageInfo>)> done) override { done(std::nullopt); }
    // The cast gives both arms of the conditional a common type, the interface the two fetchers
    // share.
    MediaSiteFetching& fetcher() override { return hangs ? static_cast<MediaSiteFetching&>(silent) : notFound; }
};

// The tab's data store: downloads never touch it, but a tab is opened with one.
struct DownloadDataStore final : SubscriptionDataStore {
    void removeAllData(std::function<void()> done) override { done(); }
};

// The library callbacks capture this, so a rig must stay where it was built. The members they use
// are declared before the browser and so are destroyed after it; moving them below it would leave
// the browser's destructor with dead references.
struct DownloadRig {
    QTemporaryDir dir;
    QString media;
    ManualClock clock{1000};
    // Built on the clock above, so it has to be declared after it.
    ManualScheduler scheduler{clock};
    MemorySubscriptionSettings store;
    std::vector<SubscriptionLibrary::Folder> folders;
    std::vector<MediaDownloadFiling::Filed> filed;
    std::vector<QString> indexed;
    std::unique_ptr<SubscriptionBrowser> browser;
    // Null until the browser first opens the tab, and owned by the browser. A test that wants to
    // set up the tab before a download must open it with browser->tab() first.
    DownloadTab* tab = nullptr;

    explicit DownloadRig(MediaSite site = MediaSite::custom(QUrl("https://loops.test/"), QStringLiteral("Loops"))) {
        // The tests compare paths as text, and a temporary directory can lie behind a symbolic
        // link, so the resolved path is used. It is taken from the directory and "/Media" is added
        // afterwards, because canonicalFilePath() returns an empty string for a path that doesn't
        // exist yet.
        media = QFileInfo(dir.path()).canonicalFilePath() + "/Media";
        QDir().mkpath(media);
        folders = {{"Media", media}};
        SubscriptionLibrary lib;
        lib.appName = "Lumora test";
        // Copies the list at each call, so a test can empty it halfway through a download and the
        // browser sees the change.
        lib.folders = [this] { return folders; };
        // With no fallback, clearing the folders leaves a download nowhere to go unless a
        // destination was chosen.
        lib.fallback = [] { return std::nullopt; };
        // Notes the request and also makes the folder one of the media folders, so the browser
        // finds it in its next look at the list.
        lib.ensureIndexed = [this](const QString& f) { indexed.push_back(f); folders.push_back({"site", f}); };
        lib.filed = [this](const MediaDownloadFiling::Filed& f) { filed.push_back(f); };
        lib.screens = [] { return std::vector<MediaScreenTarget>{}; };
        browser = std::make_unique<SubscriptionBrowser>(
            lib, store, [](const MediaSite&) { return std::make_shared<DownloadDataStore>(); },
            [this](const MediaSite& s, SubscriptionDataStore&) {
                auto t = std::make_unique<DownloadTab>(s);
                // Taken while the unique_ptr still owns the tab; after the return the browser
                // does.
                tab = t.get();
                return t;
            },
            std::vector<MediaSite>{site});
        browser->runtime.clock = &clock;
        browser->runtime.scheduler = &scheduler;
        // Runs the work inside the caller, so no thread has to be joined. Only the result still
        // travels through the event queue.
        browser->runtime.inBackground = [](std::function<void()> work) { work(); };
    }

    // Starts a download from the first site and returns the newest record, which the browser keeps
    // at the front. Null means the browser refused, but only while the list was empty before:
    // otherwise the front is an older record.
    std::shared_ptr<SubscriptionDownload> start(const char* url) {
        auto& t = browser->tab(browser->sites()[0]);
        browser->startDownload(QUrl(url), t);
        return browser->downloads().empty() ? nullptr : browser->downloads().front();
    }
    // The fake made last, by a start or by a resume. At least one must have been made, since
    // back() of an empty vector is undefined.
    FakeWebDownload* web() { return tab->made.back().get(); }
    // Filing comes back to the main thread through the event queue.
    void settle() {
        // One event may queue the next, so a single pass might stop halfway through the chain.
        // Twenty passes let it run out without waiting on real time.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

// Plays the engine writing the downloaded bytes. QFile doesn't create directories, so for a
// staging path this relies on decideDestination having made the download's folder. The path is
// returned so that a call can be used inside an expression.
QString writeStaged(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The interval counts from the last progress taken, not the last one offered. After the one taken
// at 50.00, those at 50.15 and 50.19 are dropped, and the one at 50.25 passes although it comes
// only 0.06 s after a dropped one. Then 100 of 100 passes 0.01 s later, because received has
// reached the total. Totals of 0 and -1 both read as unknown.
TEST(SubscriptionDownloadRecord, ProgressIsTakenFiveTimesASecondButAlwaysAtTheEnd) {
    ManualClock clock(50);
    FakeWebDownload web(QUrl("https://loops.test/files/a.mp4"));
    SubscriptionDownload r(MediaSite::custom(QUrl("https://loops.test/")), &web, std::nullopt, clock);
    struct Step {
        // Seconds since the step before, not since the start.
        double after;
        qint64 received, total;
        qint64 shownReceived;
        std::optional<qint64> shownTotal;
    } steps[] = {
        {0, 10, 100, 10, 100},     // the first always passes
        {0.15, 20, 100, 10, 100},  // dropped
        {0.04, 30, 100, 10, 100},  // 0.19 s: dropped
        {0.06, 40, 100, 40, 100},  // 0.25 s
        {0.01, 100, 100, 100, 100},  // the end always passes
        {0.3, 120, 0, 120, std::nullopt},  // no known total
        {0.3, 130, -1, 130, std::nullopt},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.received);
        clock.advance(s.after);
        r.noteProgress(s.received, s.total);
        EXPECT_EQ(r.receivedBytes(), s.shownReceived);
        EXPECT_EQ(r.totalBytes(), s.shownTotal);
    }
}

// The name is the last part of the request's path, percent-decoded and without the query:
// "Sunrise%20Loop.mp4?token=1" becomes "Sunrise Loop.mp4".
TEST(SubscriptionDownloadRecord, NamedFromTheRequestAndToldOnlyOfChanges) {
    ManualClock clock;
    FakeWebDownload none(std::nullopt);
    SubscriptionDownload r(MediaSite::custom(QUrl("https://loops.test/")), &none, QUrl("https://loops.test/p"), clock);
    EXPECT_EQ(r.name(), "Download");
    EXPECT_EQ(r.context.suggestedFilename, "Download");
    EXPECT_EQ(r.context.pageURL, QUrl("https://loops.test/p"));
    int told = 0;
    QObject::connect(&r, &SubscriptionDownload::changed, [&] { ++told; });
    r.setName("Download");
    // A new record is already called "Download", is starting and has no problem, so these three
    // calls set what is there and must stay silent.
    r.setState({SubscriptionDownload::State::Kind::starting});
    r.setProblem(std::nullopt);
    EXPECT_EQ(told, 0);
    r.setState({SubscriptionDownload::State::Kind::downloading});
    r.setVariant(MediaVariant{"4K"});
    // Variants are compared by value, so an equal one built anew is no change. The count of 2 is
    // one for the state and one for the first variant.
    r.setVariant(MediaVariant{"4K"});
    EXPECT_EQ(told, 2);
    FakeWebDownload named(QUrl("https://loops.test/files/Sunrise%20Loop.mp4?token=1"));
    EXPECT_EQ(SubscriptionDownload(r.site, &named, std::nullopt, clock).name(), "Sunrise Loop.mp4");
}

// Covers both refusals that come before a record exists: no folder at all, and a chosen folder
// that has since gone. The caller gets no record, so the reason can only be read from the
// browser's notice.
TEST(SubscriptionDownloads, StartingWithoutAFolderSaysWhy) {
    DownloadRig rig;
    rig.folders.clear();
    EXPECT_EQ(rig.start("https://loops.test/a.mp4"), nullptr);
    EXPECT_EQ(rig.browser->notice(), QStringLiteral("Choose a folder for downloads first."));

    const QString away = rig.dir.filePath("away");
    QDir().mkpath(away);
    rig.browser->setDestination(away);
    // The folder has to exist when it is chosen and vanish afterwards, as it would with a disk
    // that was unplugged.
    QDir(away).removeRecursively();
    EXPECT_EQ(rig.start("https://loops.test/a.mp4"), nullptr);
    EXPECT_TRUE(rig.browser->notice()->endsWith("so they wait for it. Connect it, or choose another folder."));
}

TEST(SubscriptionDownloads, ADownloadIsStagedDescribedAndFiled) {
    DownloadRig rig;
    const auto r = rig.start("https://loops.test/files/sunrise.mp4");
    ASSERT_TRUE(r);
    // Records are found by their web download pointer, so registering a known pointer hands back
    // its record and adds none.
    EXPECT_EQ(rig.browser->registerDownload(rig.web(), *rig.tab), r);  // the same download twice: one record
    EXPECT_EQ(rig.browser->downloads().size(), 1u);
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::starting);

    // The response's filename replaces the name taken from the address, and its length of 6
    // matches the bytes of "frames" written below. The response's address is kept apart from the
    // requested one, so a delivery server doesn't displace the site's own address.
    const auto staging = rig.browser->delegate().decideDestination(
        rig.web(), {"Sunrise Loop.mp4", QStringLiteral("video/mp4"), QUrl("https://cdn.loops.test/x.mp4"), 6});
    ASSERT_TRUE(staging);
    EXPECT_TRUE(staging->startsWith(rig.media + "/.Velmar Downloads/"));
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::downloading);
    EXPECT_EQ(r->totalBytes(), 6);
    EXPECT_EQ(r->name(), "Sunrise Loop.mp4");
    EXPECT_EQ(r->context.downloadURL, QUrl("https://loops.test/files/sunrise.mp4"));
    EXPECT_EQ(r->context.responseURL, QUrl("https://cdn.loops.test/x.mp4"));
    EXPECT_EQ(r->standInNote(), std::nullopt);

    writeStaged(*staging, "frames");
    rig.browser->delegate().didFinish(rig.web());
    rig.settle();
    ASSERT_EQ(r->state().kind, SubscriptionDownload::State::Kind::finished) << r->problem().value_or("").toStdString();
    // No progress was ever reported here, so the count has to be filled in on the way to finished.
    EXPECT_EQ(r->receivedBytes(), 6);
    const auto& filed = *r->state().filed;
    EXPECT_TRUE(filed.media.startsWith(rig.media + "/Loops/"));
    // The name changes once more, to that of the file on disk, so the list shows what the media
    // folder holds.
    EXPECT_EQ(r->name(), QFileInfo(filed.media).fileName());
    EXPECT_TRUE(QFile::exists(filed.media + ".json"));
    EXPECT_FALSE(QFile::exists(*staging));
    EXPECT_EQ(rig.filed.size(), 1u);
    EXPECT_TRUE(rig.indexed.empty());  // inside the media folder already
    // Filing one download raises the revision by one, even though no folder was added.
    EXPECT_EQ(rig.browser->foldersRevision(), 1);
    EXPECT_EQ(r->details()->readBy, "page");
}

// The site never answers, so the description is still open when the file is complete. The record
// stays in filing at 1.5 s, inside the limit of 2, and at 2.5 s it is filed with the page facts
// alone.
TEST(SubscriptionDownloads, FilingWaitsForTheDescriptionUpToItsTimeOut) {
    DownloadRig rig(MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, QUrl("https://app.ziv.test/")));
    rig.browser->resolveTimeout = 2;
    // Opened by hand because start() opens the tab and starts the download in one go, which would
    // leave no moment to set hangs and the address.
    rig.browser->tab(rig.browser->sites()[0]);
    rig.tab->hangs = true;
    rig.tab->committed = QUrl("https://app.ziv.test/assets/0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto r = rig.start("https://app.ziv.test/assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/"
                             "7c9e6679-7425-40de-944b-e07fc1f90ae7/download");
    const auto staging = rig.browser->delegate().decideDestination(rig.web(), {"Wave.mp4", {}, {}, 1});
    writeStaged(*staging, "x");
    rig.browser->delegate().didFinish(rig.web());
    rig.settle();
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::filing);
    rig.scheduler.advance(1.5);
    rig.settle();
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::filing);
    rig.scheduler.advance(1);
    rig.settle();
    ASSERT_EQ(r->state().kind, SubscriptionDownload::State::Kind::finished);
    EXPECT_EQ(r->details()->readBy, "page");
    // Without this the test would also pass if the site had never been asked.
    EXPECT_GT(rig.tab->silent.asked, 0);
}

// The file goes to Own/Loops. That site folder, not the chosen folder above it, is handed to the
// library and remembered in the settings, so whatever else lies in Own stays out of the media
// folders.
TEST(SubscriptionDownloads, AFolderOutsideTheMediaFoldersTakesInItsSiteFolder) {
    DownloadRig rig;
    const QString own = QFileInfo(rig.dir.path()).canonicalFilePath() + "/Own";
    QDir().mkpath(own);
    rig.browser->setDestination(own);
    const auto r = rig.start("https://loops.test/a.mp4");
    writeStaged(*rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 1}), "x");
    rig.browser->delegate().didFinish(rig.web());
    rig.settle();
    ASSERT_TRUE(r->state().filed);
    EXPECT_EQ(rig.indexed, (std::vector<QString>{own + "/Loops"}));
    EXPECT_EQ(rig.store.load().addedFolders, (QStringList{own + "/Loops"}));
}

// A failed move must not cost the operator the finished download: the staged file stays, the
// problem says it was downloaded, and the library hears of no filed file.
TEST(SubscriptionDownloads, AMoveThatFailsLeavesTheStagedFile) {
    DownloadRig rig;
    const auto r = rig.start("https://loops.test/a.mp4");
    const auto staging = rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 1});
    writeStaged(*staging, "x");
    // A directory can't be made where a plain file already has the name, which forces the failure
    // without touching permissions.
    writeStaged(rig.media + "/Loops", "a file where the site folder goes");
    rig.browser->delegate().didFinish(rig.web());
    rig.settle();
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::failed);
    EXPECT_TRUE(r->problem()->startsWith(QStringLiteral("Downloaded, but it couldn’t be filed: ")));
    EXPECT_TRUE(QFile::exists(*staging));
    EXPECT_TRUE(rig.filed.empty());
}

TEST(SubscriptionDownloads, APickedVersionOutlivesTheDescription) {
    DownloadRig rig;
    auto& t = rig.browser->tab(rig.browser->sites()[0]);
    rig.browser->startDownload(QUrl("https://loops.test/files/sunrise-4k.mp4"), t, MediaVariant{"HD 1080p"});
    const auto r = rig.browser->downloads().front();
    EXPECT_EQ(r->variant(), MediaVariant{"HD 1080p"});
    // The filename speaks of 4K while the picked version is HD 1080p, so a version read from the
    // name would show up below. A length of -1 means unknown and leaves the record without a
    // total.
    const auto staging = rig.browser->delegate().decideDestination(rig.web(), {"sunrise 4K.mp4", {}, {}, -1});
    writeStaged(*staging, "x");
    rig.browser->delegate().didFinish(rig.web());
    rig.settle();
    ASSERT_TRUE(r->state().filed);
    EXPECT_EQ(r->variant(), MediaVariant{"HD 1080p"});
    EXPECT_EQ(r->details()->variant, MediaVariant{"HD 1080p"});
    EXPECT_EQ(r->totalBytes(), std::nullopt);
}

// Code -999 reads as a stop and gets its own sentence in place of the engine's; code 2 passes the
// engine's sentence through. After the operator's own cancel the same -999 changes nothing: the
// record stays cancelled, without a problem.
TEST(SubscriptionDownloads, FailuresEndInOneSentence) {
    struct Case {
        const char* name;
        int code;
        bool cancelFirst;
        SubscriptionDownload::State::Kind state;
        std::optional<QString> problem;
    } cases[] = {
        {"stopped", -999, false, SubscriptionDownload::State::Kind::failed, QStringLiteral("Stopped.")},
        {"network", 2, false, SubscriptionDownload::State::Kind::failed, QStringLiteral("The connection was cut.")},
        {"operator", -999, true, SubscriptionDownload::State::Kind::cancelled, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        const auto r = rig.start("https://loops.test/a.mp4");
        rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 100});
        if (c.cancelFirst) {
            r->cancel();
            EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::cancelled);
            // The resume data arrives after the state has already changed. The didFail below
            // brings none, and it must not wipe what was stored here.
            rig.web()->cancelled(QByteArray("resume-here"));
        }
        rig.browser->delegate().didFail(rig.web(), c.code, QStringLiteral("The connection was cut."), std::nullopt);
        EXPECT_EQ(r->state().kind, c.state);
        EXPECT_EQ(r->problem(), c.problem);
        EXPECT_EQ(r->resumeData.has_value(), c.cancelFirst);
        // A failed download is forgotten by its pointer, so a late event for it finds no record to
        // change.
        EXPECT_EQ(rig.browser->delegate().record(rig.web()), nullptr);
    }
}

TEST(SubscriptionDownloads, ResumingGoesOnInTheSameRecord) {
    DownloadRig rig;
    const auto r = rig.start("https://loops.test/a.mp4");
    rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 100});
    // The data handed over with the failure is what makes the record resumable. Resuming uses it
    // up, so a second resume needs a new failure or cancel first.
    rig.browser->delegate().didFail(rig.web(), 7, QStringLiteral("Cut."), QByteArray("data"));
    ASSERT_EQ(r->problem(), QStringLiteral("Cut."));
    rig.browser->resume(r);
    EXPECT_EQ(rig.tab->resumedFrom, (std::vector<QByteArray>{"data"}));
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::downloading);
    EXPECT_EQ(r->problem(), std::nullopt);
    EXPECT_EQ(r->resumeData, std::nullopt);
    // web() is now the fake made by the resume, so this shows that the record moved to the new
    // pointer.
    EXPECT_EQ(rig.browser->delegate().record(rig.web()), r);
    EXPECT_EQ(rig.browser->downloads().size(), 1u);
    rig.browser->resume(r);  // no resume data now: nothing
    EXPECT_EQ(rig.tab->resumedFrom.size(), 1u);
}

// The folder is there at the start and gone when the engine asks where to write. The engine gets
// no path, and the record and the browser's notice carry the same sentence.
TEST(SubscriptionDownloads, NoFolderWhenTheEngineAsksFailsTheRecord) {
    DownloadRig rig;
    const auto r = rig.start("https://loops.test/a.mp4");
    rig.folders.clear();
    EXPECT_EQ(rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 1}), std::nullopt);
    EXPECT_EQ(r->problem(), QStringLiteral("There’s no folder for downloads. Add a media folder, or choose one here."));
    EXPECT_EQ(rig.browser->notice(), r->problem());
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::failed);
}

// The address kept for the description follows a redirect only when it leads to a ZivEredida file.
// "/go" survives the hop to "/elsewhere", gives way to the asset address, and that one survives
// the hop to the signed address, which names neither asset nor file.
TEST(SubscriptionDownloads, RedirectsKeepTheFirstZivEredidaDownloadAddress) {
    DownloadRig rig;
    const auto r = rig.start("https://loops.test/go");
    const QUrl ziv("https://app.ziveredida.test/assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/"
                   "7c9e6679-7425-40de-944b-e07fc1f90ae7/download");
    rig.browser->delegate().willRedirect(rig.web(), QUrl("https://loops.test/elsewhere"));
    EXPECT_EQ(r->context.downloadURL, QUrl("https://loops.test/go"));
    rig.browser->delegate().willRedirect(rig.web(), ziv);
    EXPECT_EQ(r->context.downloadURL, ziv);
    rig.browser->delegate().willRedirect(rig.web(), QUrl("https://cdn.test/signed.mp4"));
    EXPECT_EQ(r->context.downloadURL, ziv);
}

TEST(SubscriptionDownloads, RemovingDeletesOnlyTheDownloadsOwnStagingFolder) {
    DownloadRig rig;
    const auto r = rig.start("https://loops.test/a.mp4");
    const auto staging = rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 100});
    writeStaged(*staging, "part");
    // The ".." puts this file beside the download's own folder, in the staging folder that
    // downloads share. Deleting one level too high would take it along.
    const QString neighbour = writeStaged(QDir::cleanPath(QFileInfo(*staging).absolutePath() + "/../keep.txt"), "keep");
    rig.browser->remove(r);
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::cancelled);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*staging).absolutePath()));
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_TRUE(rig.browser->downloads().empty());

    // A staging path that is not in a download's own folder loses the file alone.
    const QString elsewhere = rig.dir.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    // Built by hand without an engine download. Its staging path is then set outside its media
    // folder, a combination that decideDestination doesn't produce in these tests.
    SubscriptionDownload odd(rig.browser->sites()[0], nullptr, std::nullopt, rig.clock);
    odd.mediaFolder = rig.media;
    odd.stagingPath = writeStaged(elsewhere + "/partial.mp4", "x");
    writeStaged(elsewhere + "/other.mp4", "y");
    odd.removePartialFile();
    EXPECT_FALSE(QFile::exists(elsewhere + "/partial.mp4"));
    EXPECT_TRUE(QFile::exists(elsewhere + "/other.mp4"));
}

// Cancelling only pauses the engine's download, so that it can be resumed. Once the record is
// dropped nobody is left to resume or end it, so dropping it has to call the plain cancel().
TEST(SubscriptionDownloads, RemovingOrClearingACancelledDownloadEndsItInTheEngine) {
    const std::pair<const char*, std::function<void(SubscriptionBrowser&, const std::shared_ptr<SubscriptionDownload>&)>> ways[] = {
        {"remove", [](SubscriptionBrowser& b, const auto& r) { b.remove(r); }},
        {"clear finished", [](SubscriptionBrowser& b, const auto&) { b.clearFinished(); }},
    };
    for (const auto& [what, drop] : ways) {
        DownloadRig rig;
        const auto r = rig.start("https://loops.test/a.mp4");
        rig.browser->delegate().decideDestination(rig.web(), {"a.mp4", {}, {}, 100});
        r->cancel();  // paused in the engine, kept for resuming
        ASSERT_FALSE(rig.web()->ended) << what;
        drop(*rig.browser, r);
        EXPECT_TRUE(rig.web()->ended) << what;
        // The test still holds the record, and its raw pointer must be cleared because the
        // engine's object may go away first.
        EXPECT_EQ(r->download, nullptr) << what;
        EXPECT_TRUE(rig.browser->downloads().empty()) << what;
    }
}

// With an unknown length the space can't be judged beforehand, so it is checked on each progress
// that is taken. At first 5000 bytes are free against a reserve of 1000. The progress at 0.1 s is
// dropped, and with it the check; at 0.3 s the 900 free bytes are noticed and the download ends.
TEST(SubscriptionDownloads, AnEndlessDownloadStopsAtTheDisksReserve) {
    DownloadRig rig;
    qint64 free = 5000;
    // Captures the variable by reference, so that the later assignment changes what the browser
    // reads.
    rig.browser->runtime.freeBytes = [&](const QString&) { return free; };
    rig.browser->runtime.keepFree = 1000;
    const auto r = rig.start("https://loops.test/endless");
    const auto staging = rig.browser->delegate().decideDestination(rig.web(), {"endless.bin", {}, {}, -1});
    writeStaged(*staging, "part");
    rig.browser->delegate().progress(rig.web(), 3000, -1);
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::downloading);
    free = 900;
    rig.clock.advance(0.1);
    rig.browser->delegate().progress(rig.web(), 4000, -1);  // not taken: not checked yet
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::downloading);
    rig.clock.advance(0.2);
    rig.browser->delegate().progress(rig.web(), 4100, -1);
    EXPECT_TRUE(rig.web()->ended);
    EXPECT_EQ(r->state().kind, SubscriptionDownload::State::Kind::failed);
    EXPECT_EQ(r->problem(), QStringLiteral("Stopped: the disk that holds “Media” is nearly full (downloads leave 1000 bytes free there)."));
    // A move that fails keeps its complete file; here only a part exists, and it is deleted
    // together with its folder to give the space back.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*staging).absolutePath()));
    EXPECT_EQ(rig.browser->delegate().record(rig.web()), nullptr);
}

// New records go to the front, so the list reads c, b, a. With b failed and cleared, c and a
// remain in that order; both are still starting, which counts as active.
TEST(SubscriptionDownloads, ClearingKeepsTheActiveOnesInOrder) {
    DownloadRig rig;
    const auto a = rig.start("https://loops.test/a.mp4");
    const auto b = rig.start("https://loops.test/b.mp4");
    const auto c = rig.start("https://loops.test/c.mp4");
    b->setState({SubscriptionDownload::State::Kind::failed});
    rig.browser->clearFinished();
    ASSERT_EQ(rig.browser->downloads().size(), 2u);
    EXPECT_EQ(rig.browser->downloads()[0], c);
    EXPECT_EQ(rig.browser->downloads()[1], a);
}

}  // namespace
}  // namespace lumora
