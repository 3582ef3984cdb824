/*
 * Connects a PeerLink to a FakeVistrel, then changes the app's behaviour through control() and
 * watches how the link follows. The tests share briskServices() for the link's timing and wait
 * with within() for each change to show. Where a request must not be made, or made only so often,
 * they count what the app recorded. The last test also puts a store and a control server around
 * the link, so a preview travels from the app through the link to an HTTP client.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "FakeVistrel.h"
#include "PeerLink.h"
#include "control/ControlPairing.h"
#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "control/MainPairingAuthority.h"
#include "control/StoreControlTarget.h"
#include "screens/VistrelRelease.h"
#include "store/StoreHarness.h"

// The link against the project's own screens app when that app misbehaves, drops its socket or
// is asked for pictures and releases: each ends in the link's status and sentence, and it recovers.
namespace lumora::test {
namespace {

using LinkKind = VistrelLink::Status::Kind;

// Only the timing differs from the default services. A test may add more, such as a release feed,
// before handing them to its PeerLink.
VistrelLink::Services briskServices() {
    VistrelLink::Services s;
    s.timing = brisk();
    return s;
}

// Gives -1 in all channels while there is no sample. That equals none of the colours the tests
// expect, so within() can keep calling this without checking for an empty value.
ScreenColor sampled(const PeerLink& peer, const QString& id) {
    const auto s = peer.link->samples()->sample(id);
    return s ? s->first : ScreenColor{-1, -1, -1, -1};
}

TEST(VistrelLinkRecoveryPeer, EachFaultOfTheAppGivesItsStatusAndTheLinkRecovers) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    PeerLink peer(app, onThisComputer(), briskServices());
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == LinkKind::connected; }));

    struct Case {
        const char* name;
        QJsonObject command;  // sent to the app's control port
        // Puts the app back as it was. All cases share one app and one link, so anything left over
        // would spill into the next case.
        QJsonObject undo;
        LinkKind want;
        QString text;  // the status's sentence, when it has one
    };
    // A null in place of a fault clears it, after which the link is expected to connect again.
    const QJsonObject healthFault = QJsonObject{{"/health", QJsonValue()}};
    // Wraps a fault for the health request alone: {"status": 500} becomes {"faults": {"/health":
    // {"status": 500}}}.
    auto fault = [](QJsonObject f) { return QJsonObject{{"faults", QJsonObject{{"/health", f}}}}; };
    // Replies that can't be read as a health record end in notFound with no sentence, while an
    // empty 500, a wrong name or a wrong version ends in versionMismatch with one. In the last
    // case the escape character is dropped and the name is cut: "K[2J" is 4 characters, 295 of the
    // 500 x's follow, and the ellipsis makes 300.
    const std::vector<Case> cases = {
        {"an empty 500", fault({{"status", 500}, {"body", ""}}), {{"faults", healthFault}}, LinkKind::versionMismatch,
         "Something at 127.0.0.1 answered, but not as Vistrel does (Internal server error)."},
        {"a 200 that isn't the record", fault({{"status", 200}, {"body", QJsonObject{{"app", 5}}}}), {{"faults", healthFault}},
         LinkKind::notFound, {}},
        {"not HTTP", fault({{"raw", "nonhttp"}}), {{"faults", healthFault}}, LinkKind::notFound, {}},
        {"closed mid-reply", fault({{"raw", "close-mid"}}), {{"faults", healthFault}}, LinkKind::notFound, {}},
        {"a 64 MiB reply", fault({{"raw", "huge"}}), {{"faults", healthFault}}, LinkKind::notFound, {}},
        {"another program", {{"set", QJsonObject{{"app_name", "Kestrune"}}}}, {{"set", QJsonObject{{"app_name", "Vistrel"}}}},
         LinkKind::versionMismatch, "That’s Kestrune, not Vistrel."},
        {"an old version", {{"set", QJsonObject{{"version", "0.0.9"}}}}, {{"set", QJsonObject{{"version", "1.4.0"}}}},
         LinkKind::versionMismatch, "Vistrel 0.0.9 is too old for this Lumora. Update it to 0.1.0 or newer."},
        {"a version without digits", {{"set", QJsonObject{{"version", "vistrel"}}}}, {{"set", QJsonObject{{"version", "1.4.0"}}}},
         LinkKind::versionMismatch, "Vistrel vistrel is too old for this Lumora. Update it to 0.1.0 or newer."},
        {"a hostile name", {{"set", QJsonObject{{"app_name", "K\x1b[2J" + QString(500, u'x')}}}},
         {{"set", QJsonObject{{"app_name", "Vistrel"}}}}, LinkKind::versionMismatch,
         "That’s K[2J" + QString(295, u'x') + "…, not Vistrel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.control(c.command);
        // A failed expectation does not end the loop, so the undo still runs and the later cases
        // are tried.
        EXPECT_TRUE(within(5, [&] { return peer.link->status().kind() == c.want; }))
            << int(peer.link->status().kind());
        EXPECT_EQ(peer.link->status().text(), c.text);
        app.control(c.undo);
        // Waiting for connected matters because four cases in a row want notFound: without it, the
        // second would pass on the status left by the first.
        EXPECT_TRUE(within(5, [&] { return peer.link->status().kind() == LinkKind::connected; }));
        EXPECT_TRUE(peer.link->status().text().isEmpty());
    }

    // Slow answers are only slow.
    int statusChanges = 0;
    // Counting signals catches a status that drops and comes back between two looks at it, which
    // the check of the final status would miss.
    QObject::connect(peer.link.get(), &VistrelLink::statusChanged, [&] { ++statusChanges; });
    app.control(fault({{"delay", 0.6}, {"pass", true}, {"times", 2}}));
    const size_t before = requestsTo(app, "GET", "/health").size();
    // Only two answers are delayed, so a third new request shows that the link kept asking beyond
    // both.
    ASSERT_TRUE(within(5, [&] { return requestsTo(app, "GET", "/health").size() >= before + 3; }));
    EXPECT_EQ(peer.link->status().kind(), LinkKind::connected);
    EXPECT_EQ(statusChanges, 0);
    EXPECT_TRUE(app.alive());
}

TEST(VistrelLinkRecoveryPeer, ADroppedSocketHandsColoursToPollingUntilItOpensAgain) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    PeerLink peer(app, onThisComputer(), briskServices());
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->eventsOpen(); }));
    ScreenSamplePoint point;
    point.id = QStringLiteral("fixture-1");
    point.canvas = QStringLiteral("main");
    peer.link->takeSamples({point});
    ScreenLook look;
    look.source = ScreenSource::lumora;
    ScreenLayer camera;
    camera.id = QStringLiteral("camera");
    camera.canvas = QStringLiteral("main");
    camera.media = ScreenMedia::inputMedia(QStringLiteral("camera-1"));
    look.layers.push_back(camera);
    peer.link->takeLook(look);
    ASSERT_TRUE(within(5, [&] { return requestsTo(app, "PUT", "/look").size() == 1; }));
    // While events are open no sample is asked for, so the requests counted further down come from
    // the dropped socket.
    EXPECT_TRUE(requestsTo(app, "GET", "/samples").empty());

    // The socket drops and won't open again for now: colours are asked for instead.
    app.control({{"events", QJsonObject{{"refuse", 503}}}, {"dropEvents", true}});
    // The drop has to be seen first; otherwise the later wait for eventsOpen() could be met by the
    // old connection.
    ASSERT_TRUE(within(5, [&] { return !peer.link->eventsOpen(); }));
    ASSERT_TRUE(within(5, [&] { return requestsTo(app, "GET", "/samples").size() >= 2; }));
    // This colour is the app's own answer to GET /samples. The one broadcast later differs from
    // it, so a match there proves that the pushed sample arrived.
    EXPECT_TRUE(within(5, [&] { return sampled(peer, "fixture-1") == (ScreenColor{1, 0.5, 0, 1}); }));
    EXPECT_TRUE(peer.link->samplesFlowing());
    EXPECT_EQ(peer.link->status().kind(), LinkKind::connected);

    // It opens again: colours come pushed and the asking stops.
    app.control({{"events", QJsonObject{{"refuse", QJsonValue()}}}});
    ASSERT_TRUE(within(5, [&] { return peer.link->eventsOpen(); }));
    // Counted only after events are open again, as polling goes on until then.
    const size_t polled = requestsTo(app, "GET", "/samples").size();
    const QJsonObject sample{{"id", "fixture-1"}, {"color", QJsonObject{{"r", 0.25}, {"g", 1}, {"b", 0}}}};
    app.control({{"broadcast", QJsonObject{{"type", "samples"}, {"samples", QJsonArray{sample}}}}});
    ASSERT_TRUE(within(5, [&] { return sampled(peer, "fixture-1") == (ScreenColor{0.25, 1, 0, 1}); }));
    EXPECT_LE(requestsTo(app, "GET", "/samples").size(), polled + 1);  // one may have been on its way
    EXPECT_TRUE(app.alive());
}

TEST(VistrelLinkRecoveryPeer, CheckNowReadsTheFeedAfreshAndUpdateAsksTheApp) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    VistrelLink::Services s = briskServices();
    // The app serves the feed too, so feed requests are recorded with the others and control() can
    // change the release or make the feed fail.
    s.releases = std::make_shared<VistrelReleaseFeed>(QUrl(app.url().toString() + "/feed"));
    PeerLink peer(app, onThisComputer(), std::move(s));
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == LinkKind::connected; }));
    // Connecting reads the feed once.
    ASSERT_TRUE(within(5, [&] { return peer.link->releaseCheck() == VistrelLink::ReleaseCheck::done; }));
    ASSERT_TRUE(peer.link->availableUpdate());
    EXPECT_EQ(peer.link->availableUpdate()->version, "1.5.0");

    app.control({{"feed", QJsonObject{{"version", "1.6.0"}, {"build", "160"}, {"url", "https://example.invalid/v.zip"}}}});
    peer.link->releaseCheckDue(true);
    ASSERT_TRUE(within(5, [&] { return peer.link->release() && peer.link->release()->version == "1.6.0"; }));
    // One read came from connecting and one from the check just asked for, so the check did not
    // reuse the earlier answer.
    EXPECT_EQ(requestsTo(app, "GET", "/feed").size(), 2u);

    app.control({{"feedStatus", 500}});
    peer.link->releaseCheckDue(true);
    ASSERT_TRUE(within(5, [&] { return peer.link->releaseCheck() == VistrelLink::ReleaseCheck::failed; }));

    using UK = VistrelLink::UpdateKind;
    peer.link->requestUpdate();
    ASSERT_TRUE(within(5, [&] { return peer.link->updateRequest().kind == UK::asked; }));
    EXPECT_EQ(requestsTo(app, "POST", "/update/check").size(), 1u);

    // The key names the method as well as the path. The 404 must turn into a sentence telling the
    // user what to do, not just a failed request.
    app.control({{"faults", QJsonObject{{"POST /update/check", QJsonObject{{"status", 404}, {"body", ""}}}}}});
    peer.link->requestUpdate();
    ASSERT_TRUE(within(5, [&] { return peer.link->updateRequest().kind == UK::failed; }));
    EXPECT_EQ(peer.link->updateRequest().text,
              "This Vistrel is too old to update itself. Download the new one onto its computer from orvane.com/vistrel.");

    // Once the app runs the newest release, nothing is offered.
    app.control({{"set", QJsonObject{{"version", "1.6.0"}}}});
    // The link has to hear the new version from the app before it can withdraw the offer, hence
    // the wait.
    EXPECT_TRUE(within(5, [&] { return !peer.link->availableUpdate(); }));
    EXPECT_EQ(peer.link->status().kind(), LinkKind::connected);
    EXPECT_TRUE(app.alive());
}

// GET over the control API from the main thread, served by the control server's own thread.
std::pair<int, QByteArray> controlGet(quint16 port, const QString& path) {
    QNetworkAccessManager network;
    // The path goes in last, so a "%2F2" inside it is not taken for a place marker by a later
    // arg(). It must come already encoded.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setRawHeader("X-Lumora-Control", "1");
    QNetworkReply* reply = network.get(request);
    // The wait keeps this thread's events running, which the reply needs in order to finish. If
    // time runs out, the status attribute is not set and the caller gets 0.
    within(10, [&] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return {status, body};
}

TEST(VistrelLinkRecoveryPeer, PreviewsAreFetchedOnlyWhileWatchedAndReachTheControlAPI) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    StoreHarness store;
    PeerLink peer(app, onThisComputer(), briskServices());
    // Connects the store to the link, so that the control API, which is given only the store, can
    // reach the previews.
    store.store->setScreensReporter(peer.link);
    ScreenLayout layout;
    // The slash in the second id checks that it survives as part of a name: the control API is
    // asked for "right%2F2" and the app for "/preview/right/2".
    for (const char* id : {"left", "right/2"}) {
        ScreenOutput o;
        o.id = QString::fromLatin1(id);
        o.name = o.id;
        layout.outputs.push_back(o);
    }
    store.store->changeShow([&](ShowFile& show) { show.screens = layout; });
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == LinkKind::connected; }));
    peer.link->takeLayout(layout);
    ASSERT_TRUE(within(5, [&] { return requestsTo(app, "PUT", "/layout").size() == 1; }));
    EXPECT_TRUE(requestsTo(app, "GET", "/preview/left").empty());

    // Watched: fetched, and only the watched output.
    const QUuid watch = peer.link->watchPreviews({QStringLiteral("left")});
    ASSERT_TRUE(within(5, [&] { return peer.link->preview(QStringLiteral("left")).has_value(); }));
    EXPECT_EQ(peer.link->preview(QStringLiteral("left"))->image.size(), QSize(64, 36));
    EXPECT_TRUE(requestsTo(app, "GET", "/preview/right/2").empty());
    peer.link->unwatchPreviews(watch);
    // Counted after the watch ends, as the base for the check at the end that "left" is no longer
    // fetched.
    const size_t fetched = requestsTo(app, "GET", "/preview/left").size();

    // The control API asks the link until a picture of the other output comes.
    auto target = std::make_shared<StoreControlTarget>(*store.store, nullptr, std::chrono::seconds(5));
    // The pairing and the clock are declared ahead of the router and server that use them, so they
    // are destroyed after them.
    ControlPairing pairing;
    ManualClock apiClock{100};
    auto authority = std::make_shared<MainPairingAuthority>(pairing, std::chrono::seconds(5));
    auto router = std::make_shared<ControlRouter>(target, authority, HostCheck(), apiClock);
    ControlServer::Options options;
    // Port 0 lets the system pick a free one, so server.port() is read only after start().
    options.port = 0;
    options.address = QHostAddress::LocalHost;
    options.advertise = false;
    options.trustLocalPeers = true;
    options.clock = &apiClock;
    options.sweepTimer = false;
    ControlServer server(router, options);
    server.start();
    // Nobody watches this output and it has not been fetched so far, so the request itself must
    // make the link fetch it.
    const auto [status, jpeg] = controlGet(server.port(), QStringLiteral("/screens/preview/right%2F2"));
    EXPECT_EQ(status, 200);
    // FF D8 are the two bytes that open every JPEG.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(requestsTo(app, "GET", "/preview/right/2").size() >= 1, true);
    // The layout has no output called "side", so the answer is 404 and not a wait for a picture.
    EXPECT_EQ(controlGet(server.port(), QStringLiteral("/screens/preview/side")).first, 404);
    // Nobody watches "left" any more: it is not fetched again.
    EXPECT_LE(requestsTo(app, "GET", "/preview/left").size(), fetched + 1);
    EXPECT_TRUE(app.alive());
}

}  // namespace
}  // namespace lumora::test
