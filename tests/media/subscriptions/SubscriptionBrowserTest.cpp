/*
 * Drives a SubscriptionBrowser through fake tabs, data stores and settings, and checks its site
 * list, selection, saving, tab handling and sign-out. A test fills a BrowserRig, calls make() to
 * build the browser, acts on it, and then reads what the fakes recorded in the rig. Removal of
 * site data stays pending until the test calls finish(), so the order of sign-out steps can be
 * seen. The last two tests cover the path rules of SubscriptionLibrary and normalisedPath() on
 * real folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/sites/MediaSiteFetching.h"
#include "media/subscriptions/SubscriptionBrowser.h"

namespace lumora {
namespace {

// Holds each removal until the test lets it finish, as the web engine answers later.
struct FakeDataStore : SubscriptionDataStore {
    std::vector<std::function<void()>> pending;
    int removals = 0;
    void removeAllData(std::function<void()> done) override {
        ++removals;
        pending.push_back(std::move(done));
    }
    void finish() {
        // Moving the list out first means each callback runs once, and one that asks for another
        // removal doesn't change the list being walked; its request waits for the next finish().
        auto all = std::move(pending);
        for (auto& done : all) done();
    }
};

// Writes "start", "stop" and "reload" with the site's id to a log owned by the rig, so the order
// of calls can still be checked after the tab itself is gone. The log must outlive the tab.
struct FakeTab : SubscriptionTab {
    MediaSite tabSite;
    std::vector<std::string>* log;
    FakeTab(MediaSite s, std::vector<std::string>* l) : tabSite(std::move(s)), log(l) {}
    const MediaSite& site() const override { return tabSite; }
    void start() override { log->push_back("start " + tabSite.id.toStdString()); }
    void stop() override { log->push_back("stop " + tabSite.id.toStdString()); }
    void reloadAfterSignOut() override { log->push_back("reload " + tabSite.id.toStdString()); }
    std::optional<QUrl> committedURL() const override { return std::nullopt; }
    std::optional<QUrl> currentURL() const override { return std::nullopt; }
    // Neither download call runs its callback, so nothing may wait for a download from this tab.
    void startDownload(const QUrl&, std::function<void(SubscriptionWebDownload*)>) override {}
    void resumeDownload(const QByteArray&, std::function<void(SubscriptionWebDownload*)>) override {}
    // Answers before returning, with no page information.
    void pageInfo(std::function<void(std::optional<MediaPageInfo>)> done) override { done(std::nullopt); }
    MediaSiteFetching& fetcher() override { return quiet; }
    // Each fetch fails at once: the callback runs inside fetch() with no answer and the text
    // "offline".
    struct Quiet : MediaSiteFetching {
        void fetch(const MediaSiteRequest&, std::function<void(MediaSiteFetched)> done) override { done({std::nullopt, "offline"}); }
    } quiet;
};

// Counts saves and still passes them on to the base class, so load() gives back what was saved
// last.
struct CountingStore : MemorySubscriptionSettings {
    using MemorySubscriptionSettings::MemorySubscriptionSettings;
    int saves = 0;
    void save(const SubscriptionSettings& s) override {
        ++saves;
        MemorySubscriptionSettings::save(s);
    }
};

// The order matters: the first site is the one selected when the saved selection is missing or
// unknown. The hosts are what typed addresses are compared with.
std::vector<MediaSite> testBuiltIn() {
    return {MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, QUrl("https://app.ziveredida.test/")),
            MediaSite::make("motionworship", "Motion Worship", MediaSite::Kind::motionWorship,
                            QUrl("https://www.motionworship.test/"))};
}

// Holds what the browser's callbacks read and write. They capture this rig's address, so it must
// not be copied or moved once make() has run. The browser is declared last and is therefore
// destroyed first, while the store, log and lists it refers to still exist.
struct BrowserRig {
    CountingStore store;
    std::vector<SubscriptionLibrary::Folder> folders;
    std::optional<SubscriptionLibrary::Folder> fallback;
    std::vector<QString> indexed;
    std::vector<QString> removed;
    bool canRemove = true;
    std::vector<MediaScreenTarget> screens;
    // Shared with the browser, so a test can still finish a removal after the browser has dropped
    // the site.
    std::map<QString, std::shared_ptr<FakeDataStore>> dataStores;
    std::vector<std::string> tabLog;
    std::unique_ptr<SubscriptionBrowser> browser;

    explicit BrowserRig(SubscriptionSettings saved = {}) : store(std::move(saved)) {}

    // The callbacks read the rig when they are called, so folders, fallback and screens may be
    // changed after make() and take effect at the next question.
    SubscriptionLibrary library() {
        SubscriptionLibrary lib;
        lib.appName = "Lumora test";
        lib.folders = [this] { return folders; };
        lib.fallback = [this] { return fallback; };
        lib.ensureIndexed = [this](const QString& f) {
            indexed.push_back(f);
            folders.push_back({QDir(f).dirName(), f});
        };
        // Without this the callback stays empty, which is how a library says it can't remove
        // folders. It is decided when the library is built, so canRemove must be set before
        // make().
        if (canRemove)
            lib.removeFolder = [this](const QString& f) {
                removed.push_back(f);
                // Both sides are normalised, so a folder is found even when it was listed with a
                // trailing slash or through a link.
                std::erase_if(folders, [&](const auto& x) { return normalisedPath(x.path) == normalisedPath(f); });
            };
        lib.filed = [](const MediaDownloadFiling::Filed&) {};
        lib.screens = [this] { return screens; };
        return lib;
    }

    // Calling this again replaces the browser over the same store, and references to the earlier
    // browser are then invalid.
    SubscriptionBrowser& make() {
        browser = std::make_unique<SubscriptionBrowser>(
            library(), store,
            [this](const MediaSite& s) {
                auto made = std::make_shared<FakeDataStore>();
                dataStores[s.id] = made;
                return made;
            },
            [this](const MediaSite& s, SubscriptionDataStore&) { return std::make_unique<FakeTab>(s, &tabLog); },
            testBuiltIn());
        return *browser;
    }
};

QStringList idsOf(const std::vector<MediaSite>& sites) {
    QStringList ids;
    for (const auto& s : sites) ids.append(s.id);
    return ids;
}

TEST(SubscriptionBrowserSites, StartFromTheSavedListAndSelection) {
    SubscriptionSettings saved;
    // The second saved site carries the id of a built-in one. The built-in wins in the list, while
    // the saved entry stays in the settings, hence three sites shown but two custom sites kept.
    saved.customSites = {MediaSite::custom(QUrl("https://loops.example/")),
                         MediaSite::make("motionworship", "Copy", MediaSite::Kind::custom, QUrl("https://copy.example/"))};
    // No site has this id, so the selection falls back to the first site.
    saved.selectedSiteID = "custom-gone.example";
    BrowserRig rig(saved);
    auto& b = rig.make();
    EXPECT_EQ(idsOf(b.sites()), (QStringList{"ziveredida", "motionworship", "custom-loops.example"}));
    EXPECT_EQ(b.selectedSiteID(), "ziveredida");
    EXPECT_EQ(b.settings().customSites.size(), 2u);
    // Building the browser writes nothing, even though the saved selection couldn't be used.
    EXPECT_EQ(rig.store.saves, 0);

    saved.selectedSiteID = "custom-loops.example";
    BrowserRig again(saved);
    EXPECT_EQ(again.make().selectedSite().id, "custom-loops.example");
}

TEST(SubscriptionBrowserSites, AddingASiteReadsTheTypedAddress) {
    struct Case {
        const char* typed;
        std::optional<QString> sentence;
        const char* selected;
    } cases[] = {
        {"  loops.example/videos \n", std::nullopt, "custom-loops.example"},
        {"http://www.Loops.example", std::nullopt, "custom-loops.example"},
        {"ftp://loops.example/", QStringLiteral("That doesn’t look like a web address."), "ziveredida"},
        {"https://", QStringLiteral("That doesn’t look like a web address."), "ziveredida"},
        {"file:///home/x", QStringLiteral("That doesn’t look like a web address."), "ziveredida"},
        {"www.motionworship.test", QStringLiteral("Motion Worship is in the list already."), "motionworship"},
        {"cdn.app.ziveredida.test/x", QStringLiteral("ZivEredida is in the list already."), "ziveredida"},
        {"https://www.app.ziveredida.test", QStringLiteral("ZivEredida is in the list already."), "ziveredida"},
        {"https://ziveredida.test", std::nullopt, "custom-ziveredida.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BrowserRig rig;
        // Selecting the site that is already selected saves nothing, so the selection goes away
        // and back to put "ziveredida" in the store. The refused addresses save nothing themselves
        // and would otherwise leave no selection there to compare.
        rig.make().setSelectedSiteID("motionworship");
        rig.browser->setSelectedSiteID("ziveredida");
        EXPECT_EQ(rig.browser->addSite("", c.typed), c.sentence);
        EXPECT_EQ(rig.browser->selectedSiteID(), c.selected);
        EXPECT_EQ(rig.store.load().selectedSiteID, QString(c.selected));
        EXPECT_EQ(rig.browser->settings().customSites.size(), c.sentence ? 0u : 1u);
    }
}

TEST(SubscriptionBrowserSites, TheSameAddressTwiceIsADuplicate) {
    BrowserRig rig;
    auto& b = rig.make();
    EXPECT_EQ(b.addSite("Loops", "loops.example"), std::nullopt);
    // Only the host decides, so another path on it is still a duplicate. The sentence uses the
    // name given when the site was added.
    EXPECT_EQ(b.addSite("", "https://loops.example/other"), QStringLiteral("Loops is in the list already."));
    EXPECT_EQ(b.sites().size(), 3u);
    EXPECT_EQ(rig.store.load().customSites.size(), 1u);
}

TEST(SubscriptionBrowserSites, RemovingStopsTheTabSignsOutAndSaves) {
    BrowserRig rig;
    auto& b = rig.make();
    ASSERT_EQ(b.addSite("", "loops.example"), std::nullopt);
    // Opens the tab, so that the removal below has one to stop.
    b.tab(b.selectedSite());
    // Adding the site has saved already, so later saves are measured from this count.
    const int saves = rig.store.saves;
    // A built-in site can't be removed and an unknown id is ignored; neither causes a save.
    b.removeSite("ziveredida");
    b.removeSite("nothing");
    EXPECT_EQ(rig.store.saves, saves);
    EXPECT_EQ(b.sites().size(), 3u);

    b.removeSite("custom-loops.example");
    EXPECT_EQ(idsOf(b.sites()), (QStringList{"ziveredida", "motionworship"}));
    // The removed site was the selected one, so the selection returns to the first site, and that
    // is saved too.
    EXPECT_EQ(b.selectedSiteID(), "ziveredida");
    EXPECT_EQ(rig.store.load().selectedSiteID, QStringLiteral("ziveredida"));
    EXPECT_TRUE(rig.store.load().customSites.empty());
    EXPECT_EQ(b.existingTab("custom-loops.example"), nullptr);
    EXPECT_EQ(rig.dataStores["custom-loops.example"]->removals, 1);
    // Finishing the removal after the tab has gone must not reload it: the log below ends with
    // "stop".
    rig.dataStores["custom-loops.example"]->finish();
    EXPECT_EQ(rig.tabLog, (std::vector<std::string>{"start custom-loops.example", "stop custom-loops.example"}));
}

TEST(SubscriptionBrowserSites, SelectingTheSelectedSiteSavesNothing) {
    BrowserRig rig;
    auto& b = rig.make();
    int told = 0;
    QObject::connect(&b, &SubscriptionBrowser::selectedSiteIDChanged, [&] { ++told; });
    // The value doesn't change, so there is neither a save nor a signal; the next selection gives
    // exactly one of each.
    b.setSelectedSiteID("ziveredida");
    EXPECT_EQ(rig.store.saves, 0);
    EXPECT_EQ(told, 0);
    b.setSelectedSiteID("motionworship");
    EXPECT_EQ(rig.store.saves, 1);
    EXPECT_EQ(told, 1);
}

TEST(SubscriptionBrowserSites, TabsAndStoresAreMadeOnceEach) {
    BrowserRig rig;
    auto& b = rig.make();
    // Asking for an existing tab only looks and never makes one; tab() makes and starts it on
    // first use.
    EXPECT_EQ(b.existingTab("ziveredida"), nullptr);
    SubscriptionTab& first = b.tab(b.sites()[0]);
    EXPECT_EQ(&b.tab(b.sites()[0]), &first);
    EXPECT_EQ(&b.dataStore(b.sites()[0]), rig.dataStores["ziveredida"].get());
    // Opening one site's tab makes no data store for the other site.
    EXPECT_EQ(rig.dataStores.size(), 1u);
    EXPECT_EQ(rig.tabLog, (std::vector<std::string>{"start ziveredida"}));
}

TEST(SubscriptionBrowserSites, SigningOutReloadsTheOpenTabOnlyWhenAsked) {
    BrowserRig rig;
    auto& b = rig.make();
    b.tab(b.sites()[0]);
    int done = 0;
    b.signOut(b.sites()[0], true, [&] { ++done; });
    EXPECT_EQ(done, 0);  // not before the data is gone
    // Runs the held removal, and only then do the reload and the caller's callback follow.
    rig.dataStores["ziveredida"]->finish();
    // The tab is still open, but with false it is left as it is; the callback runs all the same.
    b.signOut(b.sites()[0], false, [&] { ++done; });
    b.signOut(b.sites()[1], true, [&] { ++done; });  // no tab: nothing to reload
    // The first removal has already left the pending list, so this finishes only the second one.
    rig.dataStores["ziveredida"]->finish();
    rig.dataStores["motionworship"]->finish();
    EXPECT_EQ(done, 3);
    EXPECT_EQ(rig.tabLog, (std::vector<std::string>{"start ziveredida", "reload ziveredida"}));
}

TEST(SubscriptionBrowserSites, StoreIdentifiersAreNameBasedUuids) {
    // From Python: uuid.UUID(bytes=sha256(b"com.orvane.media-providers." + id)[:16] with version 5 bits).
    struct Case {
        const char* id;
        const char* uuid;
    } cases[] = {
        {"ziveredida", "{05e5a4c2-adc2-555a-84be-8c05a3aeacb8}"},
        {"motionworship", "{5f0073d2-b01f-5108-b818-a3cb8c97851d}"},
        {"custom-loops.example", "{dcc7a6cd-e64b-539a-bd07-4df4012f3689}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The written-out values pin the result: a change to the prefix, the hash or the way bits
        // are set would give each site a different identifier.
        EXPECT_EQ(SubscriptionBrowser::dataStoreIdentifier(c.id), QUuid(QString(c.uuid)));
        // Sha1 is Qt's name for version 5. It shows as the leading 5 of the third group, as in
        // 555a.
        EXPECT_EQ(SubscriptionBrowser::dataStoreIdentifier(c.id).version(), QUuid::Sha1);
    }
}

TEST(SubscriptionLibraryFolders, InsideMeansBelowAWholeFolderName) {
    QTemporaryDir dir;
    const QString media = dir.filePath("Media");
    QDir().mkpath(media + "/Loops");
    QDir().mkpath(dir.filePath("MediaExtra"));
    // A media folder counts as inside itself, and a trailing slash makes no difference. MediaExtra
    // begins with the same letters as Media but is a different folder, so comparing bare prefixes
    // would be wrong. The root contains every absolute path, though adding a separator to it would
    // give "//" and match none.
    struct Case {
        std::vector<QString> folders;
        QString asked;
        bool inside;
        bool itself;
    } cases[] = {
        {{media}, media, true, true},
        {{media + "/"}, media, true, true},
        {{media}, media + "/Loops", true, false},
        {{media}, dir.filePath("MediaExtra"), false, false},
        {{"/"}, dir.filePath("MediaExtra"), true, false},
        {{}, media, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        SubscriptionLibrary lib;
        // Captures the case by reference, which holds because the library lives no longer than
        // this turn of the loop.
        lib.folders = [&] {
            std::vector<SubscriptionLibrary::Folder> out;
            for (const auto& f : c.folders) out.push_back({"x", f});
            return out;
        };
        EXPECT_EQ(lib.isInMediaFolders(c.asked), c.inside);
        EXPECT_EQ(lib.isMediaFolder(c.asked), c.itself);
    }
}

TEST(SubscriptionLibraryFolders, PathsAreNormalisedThroughLinks) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("real"));
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("link")));
    // The scratch folder may itself be reached through a link, so the expected path is resolved
    // too.
    const QString real = QFileInfo(dir.filePath("real")).canonicalFilePath();
    EXPECT_EQ(normalisedPath(dir.filePath("link") + "/"), real);
    // The root keeps its slash, although a trailing slash is dropped elsewhere.
    EXPECT_EQ(normalisedPath("/"), "/");
    // A missing path can't be resolved on disk, so it is tidied as text: "a/.." cancels out and
    // the last slash goes.
    EXPECT_EQ(normalisedPath("/missing/a/../b/"), "/missing/b");
}

}  // namespace
}  // namespace lumora
