/*
 * Runs a real control server beside a scenes panel on one store, and checks that HTTP requests
 * move the panel's rows. Each post goes out from a client thread while the main thread turns its
 * event loop, and then the test settles the panel before reading it. The single test is one
 * continuous story: list, cue, hold, held cue, catch up. Each step relies on the state left by the
 * one before, so the order matters.
 */
#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "control/ControlPairing.h"
#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "control/MainPairingAuthority.h"
#include "control/PairingGuard.h"
#include "control/StoreControlScenes.h"
#include "control/StoreControlTarget.h"
#include "support/ManualClock.h"
#include "ui/scenes/FollowHold.h"
#include "ui/scenes/OrvaneCard.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/ServiceList.h"
#include "ui/scenes/ServiceRowView.h"
#include "ui/timeline/TimelineViews.h"

// The controller's list and cues arrive over HTTP on 127.0.0.1, and the panel follows them.
using namespace lumora;
using namespace lumora::scenestest;

namespace {

// Bounds three waits separately: connecting, reading the reply, and turning the main loop.
constexpr int serviceWaitMs = 20000;

struct ServiceServer {
    explicit ServiceServer(ShowStore& store) {
        target = std::make_shared<StoreControlTarget>(store, std::make_shared<StoreControlScenes>(), std::chrono::seconds(5));
        authority = std::make_shared<MainPairingAuthority>(pairing, std::chrono::seconds(5));
        router = std::make_shared<ControlRouter>(target, authority, HostCheck(), uptime);
        ControlServer::Options options;
        // Port 0 lets the system pick a free port, so parallel runs do not clash. The real number
        // is known only after start, which is why port is read back below.
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        options.advertise = false;
        options.trustLocalPeers = true;  // the controller on this machine needs no token
        options.clock = &uptime;
        options.sweepTimer = false;
        server = std::make_unique<ControlServer>(router, options);
        server->start();
        port = server->port();
    }
    // One request from a client thread; the main thread keeps turning so the store can answer.
    QByteArray post(const QByteArray& path, const QByteArray& json) {
        // Written by the client thread and read here only after join, so it needs no lock. The
        // flag is the one value both threads touch at the same time, hence the atomic.
        QByteArray reply;
        std::atomic<bool> done = false;
        std::thread client([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(serviceWaitMs)) {
                socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lumora-Control: 1\r\n"
                             "Content-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(json.size()) + "\r\n\r\n" + json);
                QDeadlineTimer deadline(serviceWaitMs);
                // The reply is not parsed for its length: reading goes on until the server closes
                // the connection or the deadline passes. The short 50 ms waits let the loop
                // recheck both.
                while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                    socket.waitForReadyRead(50);
                    reply += socket.readAll();
                }
                // Collects bytes that arrived together with the close, after the loop saw the
                // socket leave the connected state.
                reply += socket.readAll();
            }
            done = true;
        });
        // Joining first would stop this thread's event loop while the client waits for an answer
        // that needs it.
        QDeadlineTimer deadline(serviceWaitMs);
        while (!done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        client.join();
        return reply;
    }

    // Members are destroyed in reverse order, so the server goes before the router and before this
    // clock, which its options point to. Keep the clock declared above them.
    ManualClock uptime{100};
    ControlPairing pairing;
    std::shared_ptr<StoreControlTarget> target;
    std::shared_ptr<PairingAuthority> authority;
    std::shared_ptr<ControlRouter> router;
    std::unique_ptr<ControlServer> server;
    quint16 port = 0;
};

// Welcome has no scene in the test's show, while Opening and Message do, in the same order as
// scenes 1 and 2.
const char* const serviceList = R"({"list": {"version": 1, "revision": 1, "show": {"id": "sun", "name": "Sunday 9 AM"},
  "scenes": [{"id": "w", "name": "Welcome"}, {"id": "o", "name": "Opening"}, {"id": "m", "name": "Message"}]}})";

}  // namespace

TEST(ServiceControl, TheListAndCuesFromTheControllerMoveThePanelsRows) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Opening"), scene(2, "Message")});
    ShowStore& store = rig.store();
    ServiceServer http(store);
    ASSERT_NE(http.port, 0);
    ScenesPanel panel(&store);
    panel.resize(300, 760);
    panel.show();
    // Queued events are delivered first, so the refresh works from what they changed.
    const auto settle = [&] {
        QCoreApplication::processEvents();
        panel.refresh();
    };
    // Gives the controller's id of the first live row, or an empty string when no row is live.
    const auto liveRow = [&]() -> QString {
        for (ServiceRowView* v : panel.serviceList()->rowViews())
            if (v->model().isLive) return v->model().id;
        return {};
    };

    EXPECT_TRUE(http.post("/scenes", serviceList).startsWith("HTTP/1.1 200"));
    settle();
    ASSERT_EQ(panel.currentList(), panel.serviceList());
    std::vector<QString> names;
    for (ServiceRowView* v : panel.serviceList()->rowViews()) names.push_back(v->model().name);
    // Three rows from a show with two scenes: the rows come from the controller's list, not from
    // the show.
    EXPECT_EQ(names, (std::vector<QString>{"Welcome", "Opening", "Message"}));
    EXPECT_EQ(panel.serviceList()->headerTitle()->text(), "Orvane · Sunday 9 AM");

    // A cue brings up the look that answers it, and its row becomes the live one.
    EXPECT_TRUE(http.post("/scene", R"({"name": "Opening", "id": "o"})").startsWith("HTTP/1.1 200"));
    settle();
    // The cue's id "o" belongs to the controller. The scene that comes up is the hand-built
    // Opening, so the existing look was used.
    EXPECT_EQ(store.show().activeSceneID, sceneID(1));
    EXPECT_EQ(liveRow(), "o");
    EXPECT_EQ(panel.controllerCard()->answer()->text(), "→ Opening");

    // Held from the panel: the next cue is noted, the stage and the live row stay.
    panel.serviceList()->followHold()->button()->click();
    settle();
    EXPECT_FALSE(store.followsOrvane());
    EXPECT_TRUE(panel.serviceList()->followHold()->button()->toolTip().contains("Not following Orvane"));
    EXPECT_TRUE(http.post("/scene", R"({"name": "Message", "id": "m"})").startsWith("HTTP/1.1 200"));
    settle();
    EXPECT_EQ(store.show().activeSceneID, sceneID(1));
    EXPECT_EQ(liveRow(), "o");
    EXPECT_EQ(panel.controllerCard()->answer()->text(), "→ Message, held");
    // Its row is the one the controller has on air while the stage shows another.
    for (ServiceRowView* v : panel.serviceList()->rowViews()) EXPECT_EQ(v->model().onAir, v->model().id == "m");

    // Following again, asked to catch up: the held look comes up and its row goes live.
    FollowHoldButton* button = panel.serviceList()->followHold();
    button->click();
    // The second click asks first, because a cue was held meanwhile. The assert guards the
    // dereference below.
    ASSERT_TRUE(button->question());
    // The choice is found by its exact text. If the wording changes, nothing is clicked and the
    // expectations below fail.
    for (QAbstractButton* b : button->question()->buttons())
        if (b->text() == "Bring Up “Message”") b->click();
    settle();
    EXPECT_TRUE(store.followsOrvane());
    EXPECT_EQ(store.show().activeSceneID, sceneID(2));
    EXPECT_EQ(liveRow(), "m");
}
