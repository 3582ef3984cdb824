/*
 * Checks how the browser's record of files already held is gathered, refreshed and told to
 * listeners. The tests put media files with JSON sidecars on disk and ask SubscriptionHoldings to
 * walk the folders. The rig queues each walk, so a test can look at the state while one is under
 * way; runWalks() then runs the queue and lets the results come back through the Qt event queue.
 * Whether a walk is due depends on a manual clock that starts at 100.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionHoldings.h"
#include "support/ManualClock.h"

namespace lumora {
namespace {

// The sidecar's name is the whole media name plus ".json", so Loop.mp4 goes with Loop.mp4.json.
// Both files are closed when the function returns, which makes them readable for a walk started
// next.
void putHeld(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    QFile media(folder + "/" + name);
    media.open(QIODevice::WriteOnly);
    media.write("x");
    QFile sidecar(folder + "/" + name + ".json");
    sidecar.open(QIODevice::WriteOnly);
    sidecar.write(QJsonDocument(QJsonObject{{"provider", "ZivEredida"}, {"readBy", "page"}, {"file", name}}).toJson());
}

// Walks wait in a queue until the test lets them run.
struct HoldingsRig {
    QTemporaryDir dir;
    QString media = QFileInfo(dir.path()).canonicalFilePath() + "/Media";
    ManualClock clock{100};
    MemorySubscriptionSettings store;
    std::vector<SubscriptionLibrary::Folder> folders{{"Media", media}};
    std::vector<std::function<void()>> walks;
    std::unique_ptr<SubscriptionBrowser> browser;
    int told = 0;

    HoldingsRig() {
        QDir().mkpath(media);
        SubscriptionLibrary lib;
        lib.folders = [this] { return folders; };
        lib.fallback = [] { return std::nullopt; };
        lib.ensureIndexed = [](const QString&) {};
        lib.screens = [] { return std::vector<MediaScreenTarget>{}; };
        // The store and tab factories return null, which is enough as long as no test here opens a
        // tab.
        browser = std::make_unique<SubscriptionBrowser>(
            lib, store, [](const MediaSite&) -> std::shared_ptr<SubscriptionDataStore> { return nullptr; },
            [](const MediaSite&, SubscriptionDataStore&) -> std::unique_ptr<SubscriptionTab> { return nullptr; },
            std::vector<MediaSite>{
                MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, QUrl("https://z.test/")),
                MediaSite::make("motionworship", "Motion/Worship", MediaSite::Kind::motionWorship, QUrl("https://m.test/")),
                MediaSite::make("twin", "Motion:Worship", MediaSite::Kind::motionWorship, QUrl("https://t.test/")),
                MediaSite::custom(QUrl("https://loops.test/"))});
        browser->runtime.clock = &clock;
        browser->runtime.inBackground = [this](std::function<void()> work) { walks.push_back(std::move(work)); };
        holdings().listeners[this] = [this] { ++told; };
    }
    SubscriptionHoldings& holdings() { return browser->holdings(); }
    void runWalks() {
        // The queue is emptied before the walks run. A walk requested by one of them lands in the
        // new queue and waits for the next call, and the loop isn't disturbed by a growing vector.
        for (auto& w : std::exchange(walks, {})) w();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

// The custom site adds no subfolder, so four sites give three. "Motion/Worship" and
// "Motion:Worship" come out as the same folder name, and both entries stay in the list.
TEST(SubscriptionHoldings, RootsAreTheMediaAndDownloadFoldersOnceAndTheBuiltInSitesFolders) {
    HoldingsRig rig;
    const QString own = QFileInfo(rig.dir.path()).canonicalFilePath() + "/Own";
    QDir().mkpath(own);
    rig.browser->setDestination(own);
    const auto roots = rig.holdings().scanRoots();
    EXPECT_EQ(roots.folders, (QStringList{rig.media, own}));
    ASSERT_EQ(roots.subfolders.size(), 3);
    EXPECT_EQ(roots.subfolders[0], "ZivEredida");
    EXPECT_EQ(roots.subfolders[1], roots.subfolders[2]);  // two names that make the same safe name
}

TEST(SubscriptionHoldings, WalksAreTakenAndToldOnlyWhenTheyChangeSomething) {
    HoldingsRig rig;
    auto& h = rig.holdings();
    h.refreshIfStale();
    EXPECT_TRUE(h.isScanning());
    h.refreshIfStale();  // one walk at a time
    EXPECT_EQ(rig.walks.size(), 1u);
    rig.runWalks();
    EXPECT_EQ(rig.told, 1);  // the first walk tells, even of nothing
    EXPECT_TRUE(h.current.isEmpty());

    struct Step {
        // Seconds since the step before. Results go stale at 60 s: the first walk was at 100, so
        // 159 is too early and 160 walks; counted from there, 190 is too early and 220 walks.
        double after;
        bool walks;
    } steps[] = {{59, false}, {1, true}, {30, false}, {30, true}};
    putHeld(rig.media + "/ZivEredida/Pack", "Loop.mp4");
    int walked = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.after);
        rig.clock.advance(s.after);
        h.refreshIfStale();
        EXPECT_EQ(rig.walks.size(), s.walks ? 1u : 0u);
        if (s.walks) ++walked;
        rig.runWalks();
    }
    EXPECT_EQ(h.current.all.size(), 1u);
    EXPECT_EQ(rig.told, 2);  // the second walk found the same holding again
}

// The walk doesn't visit Loops, so its result lacks the new file. Replacing the holdings with that
// result would lose the file; it has to be merged with what was recorded meanwhile.
TEST(SubscriptionHoldings, AFileFiledDuringAWalkSurvivesItsResult) {
    HoldingsRig rig;
    auto& h = rig.holdings();
    h.refresh();
    putHeld(rig.media + "/Loops", "New.mp4");
    MediaDownloadFiling::Filed filed;
    filed.media = rig.media + "/Loops/New.mp4";
    filed.sidecar = filed.media + ".json";
    filed.folder = rig.media + "/Loops";
    h.record(filed);
    EXPECT_EQ(h.current.all.size(), 1u);
    EXPECT_EQ(rig.told, 1);
    rig.runWalks();  // the walk looks into the built-in sites' folders only
    EXPECT_EQ(h.current.all.size(), 1u);

    MediaDownloadFiling::Filed nothing;
    // There is no such file and no sidecar, so there is nothing to add and listeners aren't told.
    nothing.media = rig.media + "/missing.mp4";
    const int before = rig.told;
    h.record(nothing);
    EXPECT_EQ(rig.told, before);
}

// The second call joins the walk already queued instead of adding one, and both callbacks wait for
// its result.
TEST(SubscriptionHoldings, RefreshWaitsForTheWalkUnderWay) {
    HoldingsRig rig;
    auto& h = rig.holdings();
    int done = 0;
    h.refresh([&] { ++done; });
    h.refresh([&] { ++done; });
    EXPECT_EQ(rig.walks.size(), 1u);
    EXPECT_EQ(done, 0);
    rig.runWalks();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(h.scannedAt, 100);
}

}  // namespace
}  // namespace lumora
