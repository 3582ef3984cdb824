/*
 * Checks the event socket of ScreensEvents against a fake screens app, or against a port where
 * nobody listens. Each test sets what the app will do through control(), starts the events and
 * runs the Qt event loop until the unread updates meet a condition. It then takes the updates and
 * compares them in order: opened, the events that read, closed. The waiting signal tells the delay
 * before each new try, which is how the back-off is measured.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include "FakeVistrel.h"
#include "screens/ScreensEvents.h"
#include "screens/ScreensProtocol.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using Update = ScreensEvents::Update;

// Runs the event loop until `done` holds of the unread updates, within `seconds`.
template <class Done>
bool spinUntil(const ScreensEvents& events, Done done, int seconds = 10) {
    // The condition looks at pending(), which leaves the updates in place, so a later take() still
    // gets them all. It is tested once more after the time runs out, for an update that came in
    // the last round.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (done(events.pending())) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done(events.pending());
}

bool hasClosed(const std::deque<Update>& u) {
    return std::any_of(u.begin(), u.end(), [](const Update& x) { return x.kind == Update::Kind::closed; });
}

// Short waits, in seconds, so that a reconnect doesn't hold up a test.
const ScreensEvents::Timing fast{0.05, 0.05, 0.2};

}  // namespace

TEST(ScreensEventsPeer, OpensThenDeliversEachEventThatReads) {
    FakeVistrel app({QStringLiteral("--local")});
    ASSERT_TRUE(app.started());
    // Two of the four messages read as events. The other two, text that isn't JSON and an array,
    // must be dropped without an update and without ending the connection, so with opened the
    // count is 3.
    app.control({{"events", QJsonObject{{"send", QJsonArray{"not json", QJsonObject{{"type", "layout"}, {"revision", 4}}, "[1]",
                                                            QJsonObject{{"type", "preview"}, {"outputs", QJsonArray{"left"}}}}}}}});
    ScreensClient client(app.url(), QStringLiteral("tok"));
    ScreensEvents events(client, fast);
    EXPECT_EQ(events.eventsUrl().toString(), app.url().toString().replace("http:", "ws:") + "/events");
    events.start();
    ASSERT_TRUE(spinUntil(events, [](const auto& u) { return u.size() >= 3; }));
    const auto got = events.take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, Update::Kind::opened);
    EXPECT_EQ(got[1].event, (VistrelEvent{VistrelEvent::Layout{4}}));
    EXPECT_EQ(got[2].event, (VistrelEvent{VistrelEvent::Preview{{"left"}}}));
    events.stop();
    // The app saw the console go away with 1001, and the upgrade carried the control header and token.
    QElapsedTimer clock;
    clock.start();
    bool closed = false;
    // The app is another process and logs the close in its own time; this side's event loop has to
    // keep running for the closing handshake to go out.
    while (!closed && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const auto& line : app.log())
            if (line.value(QStringLiteral("closed")).toInt() == 1001) closed = true;
    }
    EXPECT_TRUE(closed);
    const auto upgrade = app.requests().front().value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(upgrade.value(QStringLiteral("x-vistrel-control")).toString(), QStringLiteral("1"));
    EXPECT_EQ(upgrade.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer tok"));
    // A connection ended by stop() leaves no closed update behind.
    EXPECT_TRUE(events.take().empty());
    EXPECT_TRUE(app.alive());
}

TEST(ScreensEventsPeer, RefusedUpgradesReadRowByRow) {
    FakeVistrel app({QStringLiteral("--local")});
    ASSERT_TRUE(app.started());
    for (int status : {401, 404, 500}) {
        SCOPED_TRACE(status);
        app.control({{"events", QJsonObject{{"refuse", status}}}});
        ScreensClient client(app.url());
        ScreensEvents events(client, fast);
        events.start();
        ASSERT_TRUE(spinUntil(events, hasClosed));
        const auto got = events.take();
        // A refused upgrade gives closed alone, with no opened before it. The updates are taken as
        // soon as that one appears, ahead of the retry that would add another.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].failure, vistrel::eventsFailure(status));
    }
    EXPECT_TRUE(app.alive());
}

TEST(ScreensEventsPeer, BacksOffByDoublingToTheLongestWait) {
    // Listening on port 0 lets the system pick a free port; closing it again leaves a port number
    // where connections are refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    ScreensClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    ScreensEvents events(client, {0.02, 0.05, 0.1});  // the link's 2, 4, 8, 10 scaled by 1/100
    std::vector<double> waits;
    QObject::connect(&events, &ScreensEvents::waiting, [&](double s) { waits.push_back(s); });
    events.start();
    ASSERT_TRUE(spinUntil(events, [&](const auto&) { return waits.size() >= 5; }));
    events.stop();
    // The wait doubles from the first value and is capped by the last: 0.02, 0.04, 0.08, then 0.16
    // is cut to 0.1 and stays there.
    EXPECT_EQ(waits[0], 0.02);
    EXPECT_EQ(waits[1], 0.04);
    EXPECT_EQ(waits[2], 0.08);
    EXPECT_EQ(waits[3], 0.1);
    EXPECT_EQ(waits[4], 0.1);
    for (const auto& u : events.take()) {
        EXPECT_EQ(u.kind, Update::Kind::closed);
        EXPECT_EQ(u.failure, (ScreensFailure{0, "Can’t reach Vistrel’s events.", false}));
    }
}

// The flood is left unread while it arrives, so its 2000 sample messages must fold into one update
// holding the newest value. The queue then has three entries however long the flood is. The
// oversized message after it is what closes the connection.
TEST(ScreensEventsPeer, AnOversizedMessageEndsTheConnectionAndAFloodKeepsTheNewestSamples) {
    FakeVistrel app({QStringLiteral("--local")});
    ASSERT_TRUE(app.started());
    app.control({{"events", QJsonObject{{"flood", 2000}, {"big", true}}}});
    ScreensClient client(app.url());
    ScreensEvents events(client, fast);
    std::vector<double> waits;
    QObject::connect(&events, &ScreensEvents::waiting, [&](double s) { waits.push_back(s); });
    events.start();
    ASSERT_TRUE(spinUntil(events, hasClosed));
    events.stop();
    const auto got = events.take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, Update::Kind::opened);
    ASSERT_TRUE(got[1].event.has_value());
    const auto& samples = std::get<VistrelEvent::Samples>(got[1].event->value).samples;
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0].color.r, 0.99);
    EXPECT_EQ(got[2].kind, Update::Kind::closed);
    EXPECT_TRUE(got[2].failure.message.startsWith(QStringLiteral("Vistrel’s events closed: "))) << got[2].failure.message.toStdString();
    // stop() comes right after the close is seen, so just one wait was announced.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], fast.retry);  // it had opened: no back-off
    EXPECT_TRUE(app.alive());
}

TEST(ScreensEventsPeer, AMissingPongClosesTheSocket) {
    FakeVistrel app({QStringLiteral("--local")});
    ASSERT_TRUE(app.started());
    // The layout message has no revision and still makes an update, the middle one of the three
    // expected below.
    app.control({{"events", QJsonObject{{"pongs", false}, {"send", QJsonArray{QJsonObject{{"type", "layout"}}}}}}});
    ScreensClient client(app.url());
    ScreensEvents events(client, fast);  // the first pong is awaited 5 s
    events.start();
    // The limit is 15 s because the close can't come before the 5 s wait for the pong is over.
    ASSERT_TRUE(spinUntil(events, hasClosed, 15));
    events.stop();
    const auto got = events.take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, Update::Kind::opened);
    EXPECT_EQ(got[2].kind, Update::Kind::closed);
    EXPECT_TRUE(got[2].failure.message.startsWith(QStringLiteral("Vistrel’s events closed: ")));
    EXPECT_TRUE(app.alive());
}
