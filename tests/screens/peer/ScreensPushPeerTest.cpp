/*
 * Follows one show from edits in the store to the requests a screens app receives, with a real
 * VistrelLink in between. PushRoad joins the two: the store pushes looks and media lists to the
 * link, and the link asks the store for the file behind a hash when it has to upload. Two clocks
 * are at work: the store's tasks move only by tasks.advance(), while the link and the network need
 * the Qt event loop, run by pushWithin(). Each step therefore advances the store first and then
 * waits for the app's log to show the result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>

#include "FakeVistrel.h"
#include "screens/ScreensShowMedia.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "store/StoreHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Runs the event loop until the condition holds or the seconds are over, and returns how the
// condition stands at the end.
template <class Done>
bool pushWithin(double seconds, Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Both method and path must match exactly. The log's order is kept, so size() counts the requests
// so far and back() is the newest.
std::vector<QJsonObject> pushRequests(const FakeVistrel& app, const QString& method, const QString& path) {
    std::vector<QJsonObject> out;
    for (const auto& r : app.requests())
        if (r.value("method").toString() == method && r.value("path").toString() == path) out.push_back(r);
    return out;
}

// The media is made as an image; a caller that wants a clip changes its kind afterwards.
Backdrop pictureOn(const QString& canvas, const QString& hash) {
    Backdrop b;
    b.canvas = canvas;
    b.media = ScreenMedia::imageMedia(hash);
    return b;
}

// A store whose screens push reaches a real link talking to the fake screens app; the store's
// timers are moved by hand, the link's are real.
struct PushRoad : StoreHarness {
    explicit PushRoad(const FakeVistrel& app) {
        services.media = std::make_shared<ScreensShowMedia>();
        open(std::nullopt);
        VistrelLink::Services s;
        VistrelSettings settings = VistrelSettings::defaults();
        settings.startWithLumora = false;
        // Preloading is off so that the upload counted in the test comes from the take and not
        // from the show being opened.
        settings.preloadMedia = false;
        s.settingsStore = std::make_shared<MemoryVistrelSettings>(settings);
        s.tokens = std::make_shared<MemoryVistrelTokens>();
        s.tasks = &linkTasks;
        s.clock = &linkClock;
        s.hostName = QStringLiteral("Front of House");
        s.thisMacURL = app.url();
        link = std::make_shared<VistrelLink>(std::move(s));
        // The lookup runs when the link asks, so it sees the show as it is then. It also finds
        // held items, which are no longer in the show's media list. An unknown hash gives no file.
        link->setMedia([this](const QString& sha) -> std::optional<VistrelLink::MediaFile> {
            const std::optional<MediaItem> item = store->mediaOrHeld(sha);
            if (!item) return std::nullopt;
            return VistrelLink::MediaFile{store->fileURL(*item), item->name};
        });
    }
    // A picture file in the media folder, its item in the show.
    MediaItem picture(const QByteArray& bytes, const QString& name, MediaItem::Kind kind = MediaItem::Kind::image) {
        // The item is only returned; the caller has to put it into the show's media. Its hash is
        // taken from the bytes written below, so the digest the app logs can be compared with it.
        // The bytes need not be a real picture, and the name ends in .png even for a video.
        MediaItem m;
        m.kind = kind;
        m.duration = kind == MediaItem::Kind::video ? std::optional(20.0) : std::nullopt;
        m.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        m.name = name;
        m.fileName = m.sha256 + ".png";
        QDir().mkpath(store->mediaFolder());
        QFile f(store->mediaFolder() + "/" + m.fileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and its bytes written out, when f goes out of scope on return.
        f.write(bytes);
        return m;
    }

    QtTaskScheduler linkTasks;
    SystemUptimeClock linkClock;
    std::shared_ptr<VistrelLink> link;
};

}  // namespace

TEST(ScreensPushPeer, TakesTrimsKeepsAndForgetsReachTheScreensApp) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    PushRoad road(app);
    const MediaItem sunrise = road.picture(QByteArray(4000, 's'), "Sunrise", MediaItem::Kind::video);
    const MediaItem cross = road.picture(QByteArray(3000, 'c'), "Cross");
    VazarIcene welcome;
    welcome.id = QUuid::createUuid();
    welcome.name = "Welcome";
    welcome.look.backdrops = {pictureOn("main", sunrise.sha256)};
    // pictureOn() made an image, but this item is a video; the trim further down needs a clip on
    // air.
    welcome.look.backdrops[0].media.kind = ScreenMedia::Kind::video;
    VazarIcene word;
    word.id = QUuid::createUuid();
    word.name = "Word";
    word.look.backdrops = {pictureOn("main", cross.sha256)};
    road.store->changeShow([&](ShowFile& show) {
        ScreenCanvas main;
        main.id = "main";
        main.name = "Main";
        main.backdrop = true;
        main.size = {1920, 1080};
        show.screens.canvases = {main};
        show.media = {sunrise, cross};
        show.scenes = {welcome, word};
    });
    road.store->attachScreens(road.link);
    road.link->start();
    // Starting the link sends one look before any take. This is the count the later steps build
    // on: 2 after the take, 3 after the trim.
    ASSERT_TRUE(pushWithin(10, [&] { return pushRequests(app, "PUT", "/look").size() == 1; }));

    // A scene take: one look with its fade, its picture uploaded first under its own hash.
    road.tasks.advance(1);
    road.store->takeScene(welcome.id, 2.5);
    ASSERT_TRUE(pushWithin(10, [&] { return pushRequests(app, "PUT", "/look").size() == 2; }));
    const QJsonObject taken = pushRequests(app, "PUT", "/look").back().value("json").toObject();
    EXPECT_EQ(taken.value("fade").toDouble(), 2.5);
    EXPECT_EQ(taken.value("name").toString(), "Welcome");
    const auto uploads = pushRequests(app, "PUT", "/media/" + sunrise.sha256);
    // The clip goes up once, although the looks sent before and after the take are separate
    // requests.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].value("sha256").toString(), sunrise.sha256);

    // A trim of the clip on air goes again with a 1 s fade.
    road.tasks.advance(1);
    // The hash names the clip to trim. Since its scene is on air, the edit alone sends a look,
    // with no new take.
    road.store->setClip(ScreenVideoTrim{2, 12.0, 0, 0}, std::nullopt, false, sunrise.sha256);
    ASSERT_TRUE(pushWithin(10, [&] { return pushRequests(app, "PUT", "/look").size() == 3; }));
    EXPECT_EQ(pushRequests(app, "PUT", "/look").back().value("json").toObject().value("fade").toDouble(), 1);

    // 0.5 s after the edits: the keep list, then an old version nothing names is forgotten.
    road.tasks.advance(0.6);
    ASSERT_TRUE(pushWithin(10, [&] { return !pushRequests(app, "PUT", "/media/keep").empty(); }));
    const QJsonArray kept = pushRequests(app, "PUT", "/media/keep").back().value("json").toObject().value("hashes").toArray();
    QStringList keptHashes;
    for (const auto& h : kept) keptHashes << h.toString();
    // The list arrives sorted by hash, and which of the two comes first depends on their bytes, so
    // the expected list is sorted too.
    QStringList expected{sunrise.sha256, cross.sha256};
    expected.sort();
    EXPECT_EQ(keptHashes, expected);

    // Cross is first put on hold while the Word scene still uses it. The second edit removes both
    // the item and that scene, which leaves the hold as the last trace of it, and the app is told
    // to delete the file.
    road.store->changeShow([&](ShowFile& show) { show.heldMedia = {MediaHold{cross, sunrise.sha256, Date{1}}}; });
    road.store->changeShow([&](ShowFile& show) {
        show.media = {sunrise};
        show.scenes = {welcome};
    });
    road.store->scheduleSave();
    // Again 0.6 s, just past the 0.5 s the store waits after an edit.
    road.tasks.advance(0.6);
    ASSERT_TRUE(pushWithin(10, [&] { return !pushRequests(app, "DELETE", "/media/" + cross.sha256).empty(); }));

    // Every upload hashed to its name.
    for (const auto& r : app.requests())
        if (r.value("method") == "PUT" && r.value("path").toString().startsWith("/media/") && r.value("path") != "/media/keep")
            EXPECT_EQ("/media/" + r.value("sha256").toString(), r.value("path").toString());
    EXPECT_TRUE(app.alive());
    road.link->quit(0.5);
}
