/*
 * Runs the control server over a real show store and drives it with curl, Python and raw sockets
 * on 127.0.0.1. A request travels from the server through the router to the store target, which
 * needs the main thread's event loop to reach the store; the tests therefore keep processing
 * events while their clients run. StoreServer wires these parts together for each test. Most tests
 * send a batch of requests through a Python client and then check both the replies and the state
 * left in the store.
 */
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThreadPool>
#include <QPointer>

#include "ControlStoreRig.h"
#include "control/ControlPairing.h"
#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "control/MainPairingAuthority.h"
#include "control/PairingGuard.h"
#include "support/ManualClock.h"

// The control server over the real store target, driven by real clients on 127.0.0.1.
namespace lumora::test {
namespace {

using control_rig::ControlRig;

// Real time, and generous, because interpreters start up and whole batches of requests run within
// it.
constexpr int storeWaitMs = 20000;

// AddressSanitizer holds freed memory back in quarantine, so resident memory grows there by design;
// its leak check covers that build instead. gcc says so by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_UNDER_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LUMORA_UNDER_ADDRESS_SANITIZER)
constexpr bool residentMemoryMeans = false;
#else
constexpr bool residentMemoryMeans = true;
#endif

QByteArray runBesideTheStore(const QString& program, const QStringList& arguments) {
    // Events are processed between short waits on the program. If this thread simply blocked,
    // requests that need the store would get no answer and the client would hang.
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(storeWaitMs));
    QDeadlineTimer deadline(storeWaitMs);
    while (!process.waitForFinished(5) && !deadline.hasExpired()) QCoreApplication::processEvents();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Resident memory of this process in kB.
long residentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line looks like "VmRSS:   12345 kB". Six characters cover the label; stol() then skips
    // the blanks and stops at the unit, giving 12345.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    // Without such a line both readings are 0, so their difference is 0 as well.
    return 0;
}

struct StoreServer {
    // No scenes given: the target's own, over the store's scene operations.
    explicit StoreServer(bool trustLocal, int maxConnections = 64, std::shared_ptr<ControlScenes> scenes = nullptr,
                         bool plainScenes = true) {
        // With plainScenes set, the rig's own scenes object is used and the scenes argument is
        // ignored. To get the store's scene operations a test must pass a null pointer together
        // with false.
        target = std::make_shared<StoreControlTarget>(rig.store(), plainScenes ? rig.scenes : scenes, std::chrono::seconds(5));
        authority = std::make_shared<MainPairingAuthority>(pairing, std::chrono::seconds(5));
        router = std::make_shared<ControlRouter>(target, authority, HostCheck(), clock);
        ControlServer::Options options;
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        options.advertise = false;
        options.trustLocalPeers = trustLocal;
        options.maxConnections = maxConnections;
        options.clock = &clock;
        // With no timer running, idle connections are closed only when a test calls sweepIdle(),
        // so the clock and the sweep stay in step.
        options.sweepTimer = false;
        server = std::make_unique<ControlServer>(router, options);
        server->start();
        port = server->port();
    }

    // The order of these members matters. They are destroyed from the bottom up, so the server
    // goes first, then the router and what it calls, and the rig with the store last.
    ControlRig rig;
    ManualClock clock{100};
    ControlPairing pairing;
    std::shared_ptr<StoreControlTarget> target;
    std::shared_ptr<PairingAuthority> authority;
    std::shared_ptr<ControlRouter> router;
    std::unique_ptr<ControlServer> server;
    quint16 port = 0;
};

// Every check is an assert inside the script, so a failure ends Python with an error code that the
// runner reports; only the token is printed. Each reply is parsed, written again in the expected
// form and compared as text, which pins key order and escaping. The steps depend on each other:
// the restore uses the snapshot named in the reply to the first look, and the recall finds
// "Evening" by the name "evening".
const char* const storeClientScript = R"(
import http.client, json, socket, sys
port, code = int(sys.argv[1]), sys.argv[2]
def compact(data):
    # What the console must write: compact JSON, keys sorted, "/" escaped.
    return json.dumps(json.loads(data), sort_keys=True, separators=(",", ":"), ensure_ascii=False).replace("/", "\\/")
def call(method, path, body=None, token=None, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    h = {"X-Lumora-Control": "1", "Content-Type": "application/json"}
    if token: h["Authorization"] = "Bearer " + token
    h.update(headers or {})
    c.request(method, path, body=json.dumps(body) if body is not None else None, headers=h)
    r = c.getresponse()
    data = r.read().decode()
    assert data == compact(data), data
    return r.status, json.loads(data)
status, paired = call("POST", "/pair", {"code": code, "id": "py", "name": "Python"})
assert status == 200, paired
token = paired["token"]
status, rig = call("GET", "/rig", token=token)
assert status == 200 and [f["number"] for f in rig["fixtures"]] == [1, 2, 3, 4], rig
status, st = call("GET", "/status", token=token)
assert status == 200 and st["app"] == "Lumora" and st["fixtures"] == 4, st
status, look = call("POST", "/look", {"all": True, "intensity": 50, "color": "red"}, token)
assert status == 200 and look["applied"] == ["intensity 50%", "color #ff0000"] and look["ok"], look
status, saved = call("POST", "/save", {"name": "Evening"}, token)
assert (status, saved) == (200, {"ok": True, "saved": "Evening"}), saved
status, recalled = call("POST", "/recall", {"scene": "evening", "fade": 0}, token)
assert status == 200 and recalled["recalled"] == "Evening", recalled
status, restored = call("POST", "/restore", {"snapshot": look["snapshot_before"], "fade": 0}, token)
assert (status, restored) == (200, {"ok": True, "restored": look["snapshot_before"]}), restored
status, cue = call("POST", "/scene", {"name": "Worship", "bpm": "72"}, token)
assert (status, cue) == (200, {"ok": True, "scene": "Worship", "matched": None, "following": True, "bpm": 72}), cue
status, refused = call("POST", "/look", {"all": True, "bpm": 400}, token)
assert (status, refused) == (422, {"error": "bpm is 30–300."}), refused
status, dark = call("POST", "/blackout", {"on": True}, token)
assert (status, dark) == (200, {"ok": True, "blackout": True}), dark
assert call("GET", "/status", token="nope") == (401, {"error": "not paired any more — pair again from Orvane", "needsPairing": True})
assert call("GET", "/status") == (401, {"error": "not paired — pair from Orvane", "needsPairing": True})
assert call("GET", "/status", token=token, headers={"Host": "attacker.example"})[0] == 403
assert call("GET", "/status", token=token, headers={"Origin": "http://attacker.example"})[0] == 403
# The head in three writes, one byte at a time at the seams.
s = socket.create_connection(("127.0.0.1", port), timeout=10)
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
for piece in [b"GET /sta", b"tus HTTP/1.1\r\nX-Lumora-Control: 1\r\nAuthorization: Bearer " + token.encode(), b"\r\n\r\n"]:
    s.sendall(piece)
reply = b""
while True:
    chunk = s.recv(65536)
    if not chunk: break
    reply += chunk
assert reply.startswith(b"HTTP/1.1 200 OK"), reply[:80]
print(token)
)";

TEST(StoreServer, CurlAndPythonPairReadAndChangeTheShow) {
    const QString curl = QStandardPaths::findExecutable("curl");
    const QString python = QStandardPaths::findExecutable("python3");
    if (curl.isEmpty() || python.isEmpty()) GTEST_FAIL() << "curl and python3 are needed for this test";
    // Local trust is off, so these clients have to go through pairing although they run on the
    // same machine.
    StoreServer s(false);
    ASSERT_NE(s.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(s.port);
    const QStringList common{"-s", "-H", "X-Lumora-Control: 1", "-w", "\n%{http_code}"};
    EXPECT_EQ(runBesideTheStore(curl, common + QStringList{"-X", "POST", "-d", "{}", base + "/pair/request"}),
              "{\"ok\":true,\"seconds\":120,\"showing\":true}\n200");
    // The code exists only after the pairing request above, and the script needs it as an
    // argument.
    ASSERT_TRUE(s.pairing.code());

    const QByteArray out = runBesideTheStore(python, {"-c", storeClientScript, QString::number(s.port), s.pairing.code()->code});
    // print() ends the token with a line break, which would otherwise end up inside the
    // Authorization header.
    const QString token = QString::fromUtf8(out).trimmed();
    ASSERT_FALSE(token.isEmpty());
    // Restored to the moment before the look, then blacked out.
    EXPECT_EQ(s.rig.intensity(1), 0);
    EXPECT_TRUE(s.rig.store().blackout());
    ASSERT_EQ(s.rig.store().show().scenes.size(), 1u);
    // The rig's scenes object records recalls, and the script makes exactly one.
    EXPECT_EQ(s.rig.scenes->recalled.size(), 1u);

    const QByteArray tempo = runBesideTheStore(
        curl, common + QStringList{"-H", "Authorization: Bearer " + token, "-X", "POST", "-d", R"({"bpm": 128})", base + "/bpm"});
    EXPECT_EQ(tempo, "{\"bpm\":128,\"ok\":true}\n200");
    // The engine's clock is read under the engine's lock. The lock is taken only now, after the
    // last request has been served.
    std::lock_guard guard(s.rig.store().engine().lock);
    EXPECT_EQ(s.rig.store().engine().clock.bpm, 128);
}

// Concurrent clients and slow ones together: every request is answered, the slow ones are closed
// once idle, and memory does not grow from one round of load to the next.
TEST(StoreServer, KeepsAnsweringUnderLoadWithSlowClientsAndMemoryStaysFlat) {
    // 12 busy clients and 8 slow ones need about 20 places at a time, so the limit of 48 should
    // never be what refuses one.
    StoreServer s(true, 48);
    constexpr int clients = 12, requestsEach = 30, slow = 8;
    const QByteArray head = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lumora-Control: 1\r\n\r\n";
    // One full load: 8 stalled clients stay open while 12 threads make 360 requests, after which
    // everything is closed again. It leaves no connections behind, so it can be repeated and the
    // memory compared between runs.
    const auto round = [&] {
        // Kept until the end of the round. Destroying these sockets earlier would close the slow
        // connections from the client side, and the sweep would have nothing to prove.
        std::vector<std::unique_ptr<QTcpSocket>> loris;
        for (int i = 0; i < slow; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, s.port);
            // flush() hands the bytes to the system at once, since nothing afterwards waits on
            // this socket to send them. The comma keeps both calls under the one condition.
            if (socket->waitForConnected(storeWaitMs)) socket->write("GET /status HTTP/1.1\r\nX-Lu"), socket->flush();
            loris.push_back(std::move(socket));
        }
        // Two counters, because they answer different questions: answered counts good replies,
        // done counts finished threads, including those whose requests failed.
        std::atomic<int> answered{0}, done{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&] {
                for (int n = 0; n < requestsEach; ++n) {
                    QTcpSocket socket;
                    socket.connectToHost(QHostAddress::LocalHost, s.port);
                    if (!socket.waitForConnected(storeWaitMs)) continue;
                    socket.write(head);
                    QByteArray reply;
                    QDeadlineTimer deadline(storeWaitMs);
                    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                        // Waits at most 50 ms at a time, so the connection state and the overall
                        // deadline are looked at often.
                        socket.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 50)));
                        reply += socket.readAll();
                    }
                    if (reply.startsWith("HTTP/1.1 200 OK")) ++answered;
                }
                // Reached whatever the outcome of the requests, so failures cannot keep the main
                // thread in its loop.
                ++done;
            });
        // The main thread serves the store's hops meanwhile, for a bounded time.
        QDeadlineTimer deadline(60000);
        while (done < clients && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The threads are joined only after the event loop has served them. Joining first would
        // block the thread that their requests depend on.
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(answered, clients * requestsEach);
        // A client may see its reply end before the server has handled the close on its side: the
        // main thread handles what is still queued, for a bounded time.
        QDeadlineTimer settle(storeWaitMs);
        while (s.server->openConnections() > slow && !settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The manual clock has not moved during the load, so all the slow connections must still
        // be there, and none of the answered ones.
        EXPECT_EQ(s.server->openConnections(), slow);
        // Ten seconds is enough for the sweep to drop the stalled clients, whose heads never got
        // their blank line.
        s.clock.advance(10);
        s.server->sweepIdle();
        EXPECT_EQ(s.server->openConnections(), 0);
        for (auto& socket : loris) EXPECT_TRUE(socket->state() == QAbstractSocket::UnconnectedState || socket->waitForDisconnected(storeWaitMs));
    };
    round();  // warms up the allocator and Qt's buffers
    const long before = residentKB();
    // Two more rounds add 720 answered requests. Anything kept for each request would add up over
    // them, while the 16 MB allowed below leaves room for ordinary variation.
    round();
    round();
    const long after = residentKB();
    if (residentMemoryMeans) {
        EXPECT_LT(after - before, 16 * 1024) << "resident memory grew from " << before << " kB to " << after << " kB";
    }
}

// Requests from a local client, one per line: method, path, body; each reply printed as one JSON line.
const char* const sceneClientScript = R"(
import http.client, json, sys
port = int(sys.argv[1])
for line in sys.stdin:
    method, path, body = json.loads(line)
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request(method, path, body=json.dumps(body) if body is not None else None,
              headers={"X-Lumora-Control": "1", "Content-Type": "application/json"})
    r = c.getresponse()
    print(json.dumps({"status": r.status, "reply": json.loads(r.read().decode())}))
)";

// Sends the requests one after another, each on its own connection, and returns the replies in the
// same order, so r[n] answers the request at position n. Later requests can therefore build on the
// effects of earlier ones.
std::vector<QJsonObject> runScenesClient(quint16 port, const QList<QByteArray>& requests) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) ADD_FAILURE() << "python3 is needed for this test";
    QProcess process;
    process.start(python, {"-c", sceneClientScript, QString::number(port)});
    EXPECT_TRUE(process.waitForStarted(storeWaitMs));
    for (const QByteArray& r : requests) process.write(r + "\n");
    // Ends the script's standard input, which is what ends its loop; without this the program
    // would never finish.
    process.closeWriteChannel();
    QDeadlineTimer deadline(storeWaitMs);
    while (!process.waitForFinished(5) && !deadline.hasExpired()) QCoreApplication::processEvents();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::vector<QJsonObject> replies;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) replies.push_back(QJsonDocument::fromJson(line).object());
    EXPECT_EQ(replies.size(), size_t(requests.size()));
    // Keeps indexing valid if the client stopped early. The missing entries become empty objects,
    // whose status reads as 0 and fails the check in reply().
    replies.resize(size_t(requests.size()));
    return replies;
}

// Checks the status and unwraps the JSON the server sent. On a mismatch the whole answer is
// printed, including the server's error text.
QJsonObject reply(const QJsonObject& answer, int status = 200) {
    EXPECT_EQ(answer.value("status").toInt(), status) << QJsonDocument(answer).toJson().toStdString();
    return answer.value("reply").toObject();
}

// Save, change, recall and the controller's list through the store's own scene operations.
TEST(StoreServer, SavesRecallsAndKeepsTheControllersListThroughTheStore) {
    // The null pointer with false selects the store's own scene operations instead of the rig's.
    StoreServer s(true, 64, nullptr, false);
    ASSERT_NE(s.port, 0);
    const auto r = runScenesClient(
        s.port, {R"(["POST", "/look", {"all": true, "intensity": 50}])",
                 R"(["POST", "/save", {"name": " Evening ", "links": ["Sunset"], "fade": 90}])",
                 R"(["POST", "/look", {"all": true, "intensity": 100}])",
                 R"(["GET", "/status", null])",
                 R"(["POST", "/recall", {"scene": "sunset", "fade": 0}])",
                 R"(["GET", "/status", null])",
                 R"(["POST", "/scenes", {"names": ["Welcome", "", "Evening"], "timing": 7}])",
                 R"(["GET", "/status", null])",
                 R"(["POST", "/scene", {"name": "Evening", "bpm": 72}])",
                 R"(["GET", "/rig", null])",
                 R"(["POST", "/scenes", {"names": [1, "Welcome"]}])"});

    // The name was sent as " Evening " and is stored without the blanks around it.
    EXPECT_EQ(reply(r[1]), (QJsonObject{{"ok", true}, {"saved", "Evening"}}));
    const QJsonObject changed = reply(r[3]);
    EXPECT_EQ(changed.value("activeScene"), QJsonValue("Evening"));
    // The look was raised to 100 after being saved at 50, so the stage no longer matches the
    // active scene.
    EXPECT_EQ(changed.value("modified"), QJsonValue(true));
    // A fade of 90 was asked for and 60 is kept: a fade that is too long is shortened, not
    // refused.
    EXPECT_EQ(changed.value("scenes").toArray(),
              (QJsonArray{QJsonObject{{"name", "Evening"}, {"links", QJsonArray{"Sunset"}}, {"fade", 60}}}));
    // Neither key appears until the controller has sent a list, which happens later in this batch.
    EXPECT_FALSE(changed.contains("list"));
    EXPECT_FALSE(changed.contains("looks"));

    // The scene is recalled as "sunset", which matches its link "Sunset" regardless of case; the
    // reply gives the scene's own name.
    const QJsonObject recalled = reply(r[4]);
    EXPECT_EQ(recalled.value("recalled"), QJsonValue("Evening"));
    EXPECT_EQ(recalled.value("fade"), QJsonValue(0));
    EXPECT_EQ(reply(r[5]).value("modified"), QJsonValue(false));

    // Three names were sent and the empty one is dropped, leaving 2. The timing of 7 is no object,
    // yet it does not cause the list to be refused.
    EXPECT_EQ(reply(r[6]), (QJsonObject{{"ok", true}, {"count", 2}, {"mirrored", true}, {"revision", 0}}));
    const QJsonObject listed = reply(r[7]);
    EXPECT_EQ(listed.value("list").toObject().value("scenes"), QJsonValue(2));
    // Every request counts as hearing from the controller: it is not away.
    EXPECT_EQ(listed.value("list").toObject().value("away"), QJsonValue(false));
    const QJsonArray looks = listed.value("looks").toArray();
    ASSERT_EQ(looks.size(), 2);
    EXPECT_EQ(looks[0].toObject().value("name"), QJsonValue("Welcome"));
    EXPECT_EQ(looks[1].toObject().value("name"), QJsonValue("Evening"));
    // "Evening" is tied to the saved scene of the same name in the show.
    EXPECT_EQ(looks[1].toObject().value("scene"), QJsonValue("Evening"));

    EXPECT_EQ(reply(r[8]).value("matched"), QJsonValue("Evening"));
    EXPECT_EQ(reply(r[8]).value("following"), QJsonValue(true));
    const QJsonArray orvane = reply(r[9]).value("orvane_scenes").toArray();
    ASSERT_EQ(orvane.size(), 2);
    // A default QJsonValue is null, which differs from the undefined value returned for an absent
    // key. The entry must therefore carry "look" explicitly as null.
    EXPECT_EQ(orvane[0].toObject().value("look"), QJsonValue());
    // A list without usable names is refused and the kept list stays.
    EXPECT_EQ(reply(r[10], 400).value("error").toString().left(9), "expected ");
    ASSERT_TRUE(s.rig.store().orvaneList());
    // Still the two names from the earlier list: the refused one held a number beside "Welcome"
    // and was turned down as a whole.
    EXPECT_EQ(s.rig.store().orvaneList()->scenes.size(), 2u);

    // The recall brought the saved look back on stage.
    EXPECT_DOUBLE_EQ(s.rig.intensity(1), 0.5);
    ASSERT_EQ(s.rig.store().show().scenes.size(), 1u);
    EXPECT_EQ(s.rig.store().show().scenes[0].fadeSeconds, 60);
}

// The screens part of POST /look over loopback: an output a video fills goes black between videos,
// a request with one failing entry changes nothing, and the state report lists both outputs.
TEST(StoreServer, LooksSetWhatVideoFilledOutputsShowBetweenVideos) {
    StoreServer s(true, 64, nullptr, false);
    ASSERT_NE(s.port, 0);
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Main wall";
    ScreenOutput clean;
    clean.id = "clean-feed";
    clean.name = "Clean feed";
    clean.feed = ScreenFeed{{}, true, ScreenFit::fit};
    // Copied from the clean feed so that both have the same feed and count as filled by a video;
    // only the id and the name differ.
    ScreenOutput stream = clean;
    stream.id = "stream";
    stream.name = "Stream";
    s.rig.store().setScreens({wall}, {clean, stream}, {});
    const auto r = runScenesClient(
        s.port, {R"(["POST", "/look", {"screens": {"output": " clean FEED ", "idle": "black"}}])",
                 R"(["POST", "/look", {"screens": [{"output": "stream", "idle": "black"}, {"output": "gone", "idle": "black"}]}])",
                 R"(["GET", "/rig", null])"});
    // " clean FEED " finds the output despite the blanks and the case. Here "screens" is a single
    // object, while the next request sends an array.
    EXPECT_EQ(reply(r[0]).value("applied").toArray(), QJsonArray{"Clean feed between videos: black"});
    // The first entry, for the stream, is valid on its own. The unknown second one has the request
    // refused with 422, and the message lists the outputs that could have been named.
    EXPECT_EQ(reply(r[1], 422).value("error").toString(),
              "There's no output \u201Cgone\u201D. Outputs a video fills: clean-feed (Clean feed), stream (Stream).");
    const QJsonObject screens = reply(r[2]).value("screens").toObject();
    // "Stream" still shows "backdrop", so the valid half of the refused request was not applied.
    // "Clean feed" keeps the black set by the first request.
    EXPECT_EQ(screens.value("filled_by_videos").toArray(),
              (QJsonArray{QJsonObject{{"id", "clean-feed"}, {"name", "Clean feed"}, {"between_videos", "black"}},
                          QJsonObject{{"id", "stream"}, {"name", "Stream"}, {"between_videos", "backdrop"}}}));
    EXPECT_EQ(screens.value("black_unused").toArray(), QJsonArray{});
}

// POST /media and a POST /look that asks for media, through the server on 127.0.0.1: the clip's
// readings, broken bodies, and the look's media step on the server's deferred road.
TEST(StoreServer, MediaClipsAndMediaPicksOverLoopback) {
    StoreServer s(true);
    ASSERT_NE(s.port, 0);
    MediaItem video;
    // 64 equal characters make the short id easy to check: replies carry the first 12 of them.
    video.sha256 = QString(64, u'a');
    video.name = "Waves";
    video.kind = MediaItem::Kind::video;
    video.fileName = video.sha256 + ".mp4";
    video.duration = 10;
    s.rig.store().addMediaIfNew(video);
    // Stands in for the media search and answers at once through done(). A step carries either an
    // error text, which refuses the look, or a look to apply with notes on what was picked, which
    // come back as "media_search".
    s.target->setMediaResolver([](const QJsonObject& body, ShowStore&, std::function<void(ScreensMediaStep)> done) {
        if (body.value("screens").toObject().value("media_search") == QJsonValue("nothing"))
            return done({{}, {}, QString("No backdrop for Wall: try other words.")});
        done({QJsonObject{{"all", true}, {"intensity", 1}}, {QJsonObject{{"asked", "sea"}}}, std::nullopt});
    });
    const auto r = runScenesClient(
        s.port, {R"(["POST", "/media", {"media": " waves ", "start": 1, "end": 3, "fade_out": 0.5}])",
                 R"(["POST", "/media", "not an object"])",
                 R"(["POST", "/media", [{"media": "Waves"}]])",
                 R"(["POST", "/media", {"media": {"$ne": 1}}])",
                 R"(["POST", "/media", {"media": "Waves", "crop": {"left": true, "top": 0.1}}])",
                 R"(["POST", "/media", {"media": "Waves", "end": "3; rm -rf /"}])",
                 R"(["POST", "/look", {"screens": {"media_search": "sea"}}])",
                 R"(["POST", "/look", {"screens": {"media_search": "nothing"}, "all": true, "intensity": 0.5}])",
                 R"(["GET", "/rig", null])"});
    // " waves " finds "Waves". Playing from 1 to 3 gives 2 seconds, and the fade_in that was not
    // sent is reported as 0.
    EXPECT_EQ(reply(r[0]).value("media").toObject(),
              (QJsonObject{{"name", "Waves"},
                           {"id", "aaaaaaaaaaaa"},
                           {"trim", QJsonObject{{"start", 1}, {"end", 3}, {"fade_in", 0}, {"fade_out", 0.5}}},
                           {"plays_seconds", 2}}));
    EXPECT_EQ(reply(r[1], 400).value("error").toString(), "expected a JSON object");
    EXPECT_EQ(reply(r[2], 400).value("error").toString(), "expected a JSON object");
    // An object is not accepted as a media name: it gets the same kind of refusal as a wrong value
    // and never reaches a lookup as text.
    EXPECT_TRUE(reply(r[3], 422).value("error").toString().startsWith("expected {\"media\": a library name or id"));
    // true is not a number and counts as 0 here, and the edges that were not sent are 0 too. A
    // wrong type in "end" is treated differently and is refused, as the next check shows.
    EXPECT_EQ(reply(r[4]).value("media").toObject().value("crop").toObject(),
              (QJsonObject{{"left", 0}, {"top", 0.1}, {"right", 0}, {"bottom", 0}}));
    EXPECT_EQ(reply(r[5], 422).value("error").toString(), "end is seconds: a number");
    EXPECT_EQ(reply(r[6]).value("media_search").toArray(), (QJsonArray{QJsonObject{{"asked", "sea"}}}));
    EXPECT_EQ(reply(r[7], 422).value("error").toString(), "No backdrop for Wall: try other words.");
    // The refused request asked for 0.5 itself. The value 1 comes from the look before it, so the
    // error kept the request's own part from being applied as well.
    EXPECT_DOUBLE_EQ(s.rig.intensity(1), 1) << "the refused look changed nothing";
    const MediaItem stored = *s.rig.store().mediaItem(video.sha256);
    // The trim is still the one from the first request: neither the later crop nor the refused
    // "end" disturbed it.
    EXPECT_EQ(stored.trim, (ScreenVideoTrim{1, 3, 0, 0.5}));
    EXPECT_EQ(stored.crop, (CropEdges{0, 0.1, 0, 0}));
    const QJsonArray media = reply(r[8]).value("media").toArray();
    ASSERT_EQ(media.size(), 1);
    EXPECT_DOUBLE_EQ(media[0].toObject().value("plays_seconds").toDouble(), 2);
}

// A look waiting on its media step holds a thread; the step's own file work runs in the shared
// pool, which such looks must never fill, even on a machine of one core.
TEST(StoreServer, ALookWaitingOnItsMediaStepLeavesTheSharedPoolFree) {
    StoreServer s(true);
    ASSERT_NE(s.port, 0);
    QThreadPool* shared = QThreadPool::globalInstance();
    // Remembered so that the shared pool, which belongs to the whole process, can be put back for
    // later tests.
    const int threads = shared->maxThreadCount();
    // With a single thread the outcome is clear-cut: if the waiting look sat in this pool, the job
    // started by the resolver would never get a turn and the request could not be answered.
    shared->setMaxThreadCount(1);
    s.target->setMediaResolver([](const QJsonObject&, ShowStore& store, std::function<void(ScreensMediaStep)> done) {
        // The job runs in the shared pool and then queues done() on the thread the store belongs
        // to. The QPointer turns null if the store is destroyed in the meantime, so the job does
        // not keep a dangling pointer.
        QThreadPool::globalInstance()->start([done, context = QPointer<ShowStore>(&store)] {
            QMetaObject::invokeMethod(context, [done] {
                done({QJsonObject{{"all", true}, {"intensity", 1}}, {QJsonObject{{"asked", "sea"}}}, std::nullopt});
            }, Qt::QueuedConnection);
        });
    });
    const auto r = runScenesClient(s.port, {R"(["POST", "/look", {"screens": {"media_search": "sea"}}])"});
    // Restored before the reply is checked, so the pool is back to its size whatever the check
    // finds.
    shared->setMaxThreadCount(threads);
    EXPECT_EQ(reply(r[0]).value("media_search").toArray(), (QJsonArray{QJsonObject{{"asked", "sea"}}}));
}

}  // namespace
}  // namespace lumora::test
