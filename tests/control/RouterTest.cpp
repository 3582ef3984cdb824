/*
 * Sends hand-built requests through ControlRouter and compares the status, reason and exact body
 * of each answer, without opening a socket. The router checks the control header, the host and
 * origin, and then the pairing token before it hands work to a target, and fakes for the target
 * and the pairing record what reached them. Each test gets its own router, fakes and hand-moved
 * clock, but within a test they keep their state from one request to the next. The tests at the
 * end call the media check and HostCheck directly.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QHostInfo>

#include "FakeControlTarget.h"
#include "control/ControlRouter.h"
#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"

using namespace lumora;
using lumora::test::FakeControlTarget;
using lumora::test::FakePairing;

namespace {

// The headers of an acceptable request, so that a row fails only for what it changes. The names
// are lower case, and a replacement must be too: the map compares case, and "Host" would become a
// second entry beside "host".
struct Headers {
    std::map<QString, QString> values{{"x-lumora-control", "1"}, {"host", "127.0.0.1:51770"}};
};

// Builds a complete request from the defaults. Extra headers are applied last and replace defaults
// of the same name, which is how rows set another host or an empty control header.
HTTPRequest request(const QString& method, const QString& path, const QByteArray& body = {},
                    std::map<QString, QString> extra = {}, bool withControl = true) {
    HTTPRequest r;
    r.method = method;
    r.path = path;
    r.body = body;
    r.isComplete = true;
    r.headers = Headers{}.values;
    if (!withControl) r.headers.erase("x-lumora-control");
    for (auto& [k, v] : extra) r.headers[k] = v;
    return r;
}

class RouterTest : public ::testing::Test {
protected:
    RouterTest() {
        ScreenOutput out;
        // The blank in the id makes the preview route decode "main%20screen" before it can find
        // this output.
        out.id = "main screen";
        ScreenLayout layout;
        layout.outputs.push_back(out);
        target->layout = layout;
    }

    ControlResponse route(const HTTPRequest& r, bool isLocal = false) {
        return router.route(r, isLocal, isLocal ? "127.0.0.1" : "10.0.0.5");
    }

    // The router is built last because its initializer uses the members above it. The fixture's
    // own pointer keeps the target alive, since the router also accepts a weak one, and advancing
    // this clock moves the router's time.
    ManualClock clock;
    std::shared_ptr<FakeControlTarget> target = std::make_shared<FakeControlTarget>();
    std::shared_ptr<FakePairing> pairing = std::make_shared<FakePairing>();
    ControlRouter router{target, pairing, HostCheck({"console.local", "192.168.1.20"}), clock};
};

// Makes a remote request authorized: "good" is a token the fake pairing accepts.
const std::map<QString, QString> paired{{"authorization", "Bearer good"}};

}  // namespace

// Bodies are compared as text, not as parsed JSON, so the alphabetical order of the keys and the
// slashes written as \/ are part of what is expected. All rows run against one router and a clock
// that stands still, so every added pairing row from the same address uses up more of its
// allowance.
TEST_F(RouterTest, AnswersEachRouteAsItsSentencesSay) {
    struct Case {
        const char* name;
        HTTPRequest request;
        bool isLocal;
        int status;
        QByteArray body;
    };
    // The answer when no bearer token was sent, which includes a bare "good" without the word
    // Bearer. A token that was sent but isn't known gets a different sentence, so the client can
    // tell a lost pairing from one that was never made.
    const QByteArray notPaired = R"({"error":"not paired — pair from Orvane","needsPairing":true})";
    // The control header has to be present, but its value doesn't matter. Host and origin are
    // checked for local peers too, because a browser on this machine also connects from loopback,
    // where no token is asked for. A host is compared whole, without its port and ignoring case,
    // so "localhost.evil.example" is not localhost. The bpm route accepts 30 and 300 themselves
    // and refuses true, whereas the scene route reads a bpm of true as no tempo and carries on. A
    // live part takes precedence over the scene's name even when it has no name to offer.
    const Case cases[] = {
        {"no control header, even health", request("GET", "/health", {}, {}, false), true, 403,
         R"({"error":"missing X-Lumora-Control header"})"},
        {"empty control header is enough", request("GET", "/health", {}, {{"x-lumora-control", ""}}), true, 200,
         R"({"app":"Lumora","authorized":true,"build":"?","local":true,"ok":true,"pairing":true,"version":"?"})"},
        {"remote health without a token", request("GET", "/health"), false, 200,
         R"({"app":"Lumora","authorized":false,"build":"?","local":false,"ok":true,"pairing":true,"version":"?"})"},
        {"remote status without a token", request("GET", "/status"), false, 401, notPaired},
        {"remote status with an unknown token", request("GET", "/status", {}, {{"authorization", "Bearer stale"}}), false, 401,
         R"({"error":"not paired any more — pair again from Orvane","needsPairing":true})"},
        {"token alone is no bearer token", request("GET", "/status", {}, {{"authorization", "good"}}), false, 401, notPaired},
        {"bearer in any case", request("GET", "/status", {}, {{"authorization", "bEaReR good"}}), false, 200,
         R"({"app":"Lumora","bpm":120})"},
        {"status with a query string", request("GET", "/status?verbose=1", {}, paired), false, 200, R"({"app":"Lumora","bpm":120})"},
        {"status with a trailing slash", request("GET", "/status/", {}, paired), false, 404, R"({"error":"no route for GET \/status\/"})"},
        {"path of question marks only", request("GET", "??", {}, paired), false, 404, R"({"error":"no route for GET ??"})"},
        {"DELETE status", request("DELETE", "/status", {}, paired), false, 404, R"({"error":"no route for DELETE \/status"})"},
        {"shortcuts read", request("GET", "/keyboard-shortcuts", {}, paired), false, 200, R"({"shortcuts":[]})"},
        {"shortcuts read only", request("DELETE", "/keyboard-shortcuts", {}, paired), false, 405,
         R"({"error":"read only: change them in Settings ▸ Keyboard, or Import… there"})"},
        {"rig", request("GET", "/rig", {}, paired), false, 200, R"({"fixtures":[]})"},
        {"pair request with a blank name", request("POST", "/pair/request", R"({"name":"   "})"), false, 200,
         R"({"ok":true,"seconds":120,"showing":true})"},
        {"pair with a number code", request("POST", "/pair", R"({"code":123456,"id":"a"})"), false, 400,
         R"({"error":"expected {\"code\", \"id\", \"name\"}"})"},
        {"pair", request("POST", "/pair", R"({"code":"123456","id":"a","name":"iPad"})"), false, 200,
         R"({"ok":true,"token":"new-token"})"},
        {"scene without a usable name", request("POST", "/scene", R"({"name":""})", paired), false, 400,
         R"({"error":"expected {\"name\": \"…\", \"bpm\": 72}"})"},
        {"scene bpm as text", request("POST", "/scene", R"({"name":"Opener","bpm":"72"})", paired), false, 200,
         R"({"bpm":72,"following":true,"matched":"Worship","ok":true,"scene":"Opener"})"},
        {"scene bpm true is none", request("POST", "/scene", R"({"name":"Opener","bpm":true})", paired), false, 200,
         R"({"bpm":null,"following":true,"matched":"Worship","ok":true,"scene":"Opener"})"},
        {"scene named by its live scene", request("POST", "/scene", R"({"live":{"sceneName":"Welcome"}})", paired), false, 200,
         R"({"bpm":null,"following":true,"matched":"Worship","ok":true,"scene":"Welcome"})"},
        {"live part wins, even unnamed", request("POST", "/scene", R"({"live":{"sceneName":"Welcome","part":{}}})", paired), false,
         400, R"({"error":"expected {\"name\": \"…\", \"bpm\": 72}"})"},
        {"scenes by names", request("POST", "/scenes", R"({"names":["One","","Two"]})", paired), false, 200,
         R"({"count":2,"mirrored":true,"ok":true,"revision":4})"},
        {"scenes body not an object", request("POST", "/scenes", "[1]", paired), false, 400,
         R"({"error":"expected {\"list\": {…}}, {\"scenes\": [{\"id\", \"name\", \"parentID\"}]} or {\"names\": [\"…\"]}"})"},
        {"bpm lowest", request("POST", "/bpm", R"({"bpm":30})", paired), false, 200, R"({"bpm":30,"ok":true})"},
        {"bpm highest", request("POST", "/bpm", R"({"bpm":300})", paired), false, 200, R"({"bpm":300,"ok":true})"},
        {"bpm below", request("POST", "/bpm", R"({"bpm":29.9})", paired), false, 400, R"({"error":"expected {\"bpm\": 30…300}"})"},
        {"bpm above", request("POST", "/bpm", R"({"bpm":300.1})", paired), false, 400, R"({"error":"expected {\"bpm\": 30…300}"})"},
        {"bpm boolean", request("POST", "/bpm", R"({"bpm":true})", paired), false, 400, R"({"error":"expected {\"bpm\": 30…300}"})"},
        {"bpm nan text", request("POST", "/bpm", R"({"bpm":"nan"})", paired), false, 400, R"({"error":"expected {\"bpm\": 30…300}"})"},
        {"tap", request("POST", "/tap", {}, paired), false, 200, R"({"ok":true})"},
        {"blackout", request("POST", "/blackout", R"({"on":true})", paired), false, 200, R"({"blackout":true,"ok":true})"},
        {"blackout as a number", request("POST", "/blackout", R"({"on":1})", paired), false, 400,
         R"({"error":"expected {\"on\": true|false}"})"},
        {"look with an array body", request("POST", "/look", "[]", paired), false, 400, R"({"error":"expected a JSON object"})"},
        {"look", request("POST", "/look", R"({"intensity":1})", paired), false, 200, R"({"ok":true,"said":"Lights up"})"},
        {"look word is exact", request("POST", "/Look", R"({})", paired), false, 404, R"({"error":"no route for POST \/Look"})"},
        {"preview of an unknown output", request("GET", "/screens/preview/side", {}, paired), false, 404,
         R"({"error":"no output “side” in the screens' layout"})"},
        {"preview without a picture", request("GET", "/screens/preview/main%20screen", {}, paired), false, 404,
         R"({"error":"No picture of “main screen” from Vistrel: it isn't connected, or hasn't drawn that output yet. Try again in a moment."})"},
        {"preview with a bad escape", request("GET", "/screens/preview/%zz", {}, paired), false, 404,
         R"({"error":"no output “” in the screens' layout"})"},
        {"media search while the service is away", request("GET", "/media/search?q=sunrise", {}, paired), false, 422,
         R"({"error":"not ready"})"},
        {"foreign host", request("GET", "/health", {}, {{"host", "evil.example:51770"}}), true, 403,
         R"({"error":"requests must be addressed to this machine"})"},
        {"foreign origin", request("GET", "/status", {}, {{"origin", "http://evil.example"}}), true, 403,
         R"({"error":"requests from web pages are refused"})"},
        {"null origin", request("GET", "/status", {}, {{"origin", "null"}}), true, 403, R"({"error":"requests from web pages are refused"})"},
        {"own origin", request("GET", "/status", {}, {{"origin", "http://localhost:51770"}}), true, 200, R"({"app":"Lumora","bpm":120})"},
        {"machine name as host", request("GET", "/status", {}, {{"host", "Console.local:51770"}}), true, 200,
         R"({"app":"Lumora","bpm":120})"},
        {"machine address as host", request("GET", "/status", {}, {{"host", "192.168.1.20"}}), true, 200,
         R"({"app":"Lumora","bpm":120})"},
        {"IPv6 loopback as host", request("GET", "/status", {}, {{"host", "[::1]:51770"}}), true, 200, R"({"app":"Lumora","bpm":120})"},
        {"name that only starts like localhost", request("GET", "/status", {}, {{"host", "localhost.evil.example"}}), true, 403,
         R"({"error":"requests must be addressed to this machine"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlResponse r = route(c.request, c.isLocal);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(QString::fromUtf8(r.body), QString::fromUtf8(c.body));
        // Errors are JSON as well; a picture is the exception and has its own test.
        EXPECT_EQ(r.contentType, "application/json");
    }
}

TEST_F(RouterTest, ReasonPhrasesFollowTheStatus) {
    // Each request is stopped for a different cause, giving 401, 404, 400, 405 and 403 in turn.
    const std::pair<HTTPRequest, const char*> cases[] = {
        {request("GET", "/status"), "Unauthorized"},
        {request("GET", "/nope", {}, paired), "Not Found"},
        {request("POST", "/bpm", "{}", paired), "Bad Request"},
        {request("PUT", "/keyboard-shortcuts", {}, paired), "Method Not Allowed"},
        {request("GET", "/health", {}, {}, false), "Forbidden"},
    };
    for (const auto& [r, reason] : cases) EXPECT_EQ(route(r).reason, reason);
}

TEST_F(RouterTest, LocalPeersNeedNoTokenAndAreNeverChecked) {
    // Counts the checks and then answers as the fake does; the comma operator drops the count and
    // returns the second value.
    struct CountingPairing : FakePairing {
        int checks = 0;
        bool isAuthorized(const std::optional<QString>& token) override { return ++checks, FakePairing::isAuthorized(token); }
    };
    auto counting = std::make_shared<CountingPairing>();
    ControlRouter local(target, counting, HostCheck(), clock);
    EXPECT_EQ(local.route(request("GET", "/status"), true, "127.0.0.1").status, 200);
    // Status 200 alone could also come from a check whose answer was ignored. A count of zero
    // shows that the pairing wasn't asked.
    EXPECT_EQ(counting->checks, 0);
    EXPECT_EQ(target->heard, 1);
}

// The first three have a token and fail on range, type and body shape. The last has a valid tempo,
// so the missing token is all that stops it from reaching the target.
TEST_F(RouterTest, RefusalsChangeNothing) {
    route(request("POST", "/bpm", R"({"bpm":301})", paired));
    route(request("POST", "/blackout", R"({"on":"yes"})", paired));
    route(request("POST", "/look", "[]", paired));
    route(request("POST", "/bpm", R"({"bpm":120})"));  // not paired
    EXPECT_EQ(target->calls, QStringList());
    EXPECT_FALSE(target->bpm);
    EXPECT_FALSE(target->blackout);
}

TEST_F(RouterTest, PassesWhatTheRoutesRead) {
    route(request("POST", "/scene", R"({"name":"Opener","bpm":"72","fade":2,"id":"s1","parent":5,"type":"worship"})", paired));
    // Stops the test here if no cue arrived, since the lines below dereference it.
    ASSERT_TRUE(target->lastCue);
    EXPECT_EQ(target->lastCue->bpm, 72);
    EXPECT_EQ(target->lastCue->fade, 2);
    EXPECT_EQ(target->lastCue->id, "s1");
    // A parent must be text, so the number 5 is dropped without refusing the cue. The bpm is more
    // lenient and reads "72" as 72.
    EXPECT_FALSE(target->lastCue->parent);
    EXPECT_EQ(target->lastCue->type, "worship");

    route(request("GET", "/media/search?q=sun+rise&size=a%2Fb&=x&flag&q2=%zz", {}, paired));
    // A plus becomes a blank and %2F a slash. "=x" has no name and is dropped, "flag" without an
    // equals sign gets an empty value, and the broken escape %zz stays as written. In a preview
    // path the same escape gives an empty name instead.
    const std::map<QString, QString> query{{"q", "sun rise"}, {"size", "a/b"}, {"flag", ""}, {"q2", "%zz"}};
    EXPECT_EQ(target->lastQuery, query);

    route(request("POST", "/bpm", R"({"bpm":"96.5"})", paired));
    EXPECT_EQ(target->bpm, 96.5);

    route(request("POST", "/recall", R"({"name":"Opener"})", paired));
    // The path picks the action and the body is passed along with it, so the name can be read from
    // it unchanged.
    EXPECT_EQ(target->lastAction, LookAction::recall);
    EXPECT_EQ(target->lastBody.value("name"), "Opener");
}

// The limit is 60 characters as a reader sees them. Cutting at 60 UTF-16 units would leave only 15
// of these emoji, and other lengths could split one in half.
TEST_F(RouterTest, PairingNamesAreCutByCharacters) {
    const QString emoji = QString::fromUtf8("👍🏽");  // one character of four UTF-16 units
    QString longName;
    for (int i = 0; i < 100; ++i) longName += emoji;
    // The blanks on both sides show that trimming comes before cutting. The other way round, the
    // leading blank would use up one place and 59 emoji would remain.
    const QByteArray body = R"({"name":" )" + longName.toUtf8() + R"( "})";
    route(request("POST", "/pair/request", body));
    ASSERT_EQ(pairing->requested.size(), 1);
    // 60 emoji of 4 units each make 240 of the 400 units sent.
    EXPECT_EQ(pairing->requested[0], longName.left(60 * emoji.size()));

    route(request("POST", "/pair", R"({"code":"1","id":"x","name":"  )" + longName.toUtf8() + R"("})"));
    ASSERT_EQ(pairing->paired.size(), 1);
    // Not trimmed here: the two spaces count as characters.
    EXPECT_EQ(pairing->paired[0], "1|x|  " + longName.left(58 * emoji.size()));
}

TEST_F(RouterTest, PairingRefusalsAreWorded) {
    // The body sent below has no name, and the tries still get past the check of the body: only
    // the code and id are required.
    struct Case {
        PairingRefusal refusal;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {PairingRefusal::noCode, 409, R"({"error":"No pairing code is showing on Lumora. Ask again from Orvane."})"},
        {PairingRefusal::wrongCode, 401, R"({"error":"That isn’t the code showing on Lumora."})"},
        {PairingRefusal::expired, 401, R"({"error":"That code ran out. Ask for a new one from Orvane."})"},
    };
    for (const Case& c : cases) {
        // The fake gives this answer to the next try, so it has to be set before the request is
        // routed.
        pairing->answer = c.refusal;
        const ControlResponse r = router.route(request("POST", "/pair", R"({"code":"1","id":"x"})"), false, "10.0.0.9");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }
}

// Two limits are covered: how many codes a device may ask for within a window, and how many wrong
// codes it may send before it has to wait. The loops use the guard's own constants, so the test
// follows if they change. Each part uses its own address, because tries are counted by peer and
// earlier ones would shift the totals.
TEST_F(RouterTest, PairingTriesAreLimitedPerPeer) {
    const auto ask = [&](const char* peer) { return router.route(request("POST", "/pair/request", "{}"), false, peer).status; };
    for (int i = 0; i < PairingGuard::codeRequestsPerWindow; ++i) EXPECT_EQ(ask("10.0.0.5"), 200);
    const ControlResponse refused = router.route(request("POST", "/pair/request", "{}"), false, "10.0.0.5");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body, R"({"error":"Too many pairing tries from this device. Wait 10 minutes, then ask again from Orvane."})");
    EXPECT_EQ(ask("10.0.0.6"), 200);  // another device is not held up
    // Moving on by exactly one window is enough; the limit no longer holds at its end.
    clock.advance(PairingGuard::windowSeconds);
    EXPECT_EQ(ask("10.0.0.5"), 200);

    pairing->answer = PairingRefusal::wrongCode;
    // Comes from an address that hasn't tried before, so the count of wrong codes starts at zero.
    const auto guess = [&] { return router.route(request("POST", "/pair", R"({"code":"1","id":"x"})"), false, "10.0.0.7").status; };
    for (int i = 0; i < PairingGuard::wrongCodesBeforeWait; ++i) EXPECT_EQ(guess(), 401);
    EXPECT_EQ(guess(), 429);
    // The wait covers asking for a new code as well, so a device can't get round it by starting
    // over.
    EXPECT_EQ(router.route(request("POST", "/pair/request", "{}"), false, "10.0.0.7").status, 429);
    // The fake records refused tries too. One more entry after the wait shows that the guess
    // reached the pairing again.
    const int triesBefore = int(pairing->paired.size());
    clock.advance(PairingGuard::firstWaitSeconds);
    EXPECT_EQ(guess(), 401);
    EXPECT_EQ(int(pairing->paired.size()), triesBefore + 1);
    // The second wait is twice as long.
    for (int i = 1; i < PairingGuard::wrongCodesBeforeWait; ++i) guess();
    // The guess after the first wait was already wrong code number one of the new round, which is
    // why the loop above starts at 1. One first wait later the device is still refused, and after
    // a second one it is let through. The refused guess in between therefore doesn't start the
    // wait again.
    clock.advance(PairingGuard::firstWaitSeconds);
    EXPECT_EQ(guess(), 429);
    clock.advance(PairingGuard::firstWaitSeconds);
    EXPECT_EQ(guess(), 401);
}

TEST_F(RouterTest, TargetGoneOrLateAnswersNotReady) {
    // A target that can't answer in time gives 503. That differs from the media search in the big
    // table, where the target did answer, with a refusal reading "not ready", and the status is
    // 422.
    target->notReady = true;
    for (const auto& r : {request("GET", "/status", {}, paired), request("POST", "/look", "{}", paired),
                          request("POST", "/blackout", R"({"on":true})", paired)}) {
        const ControlResponse answer = route(r);
        EXPECT_EQ(answer.status, 503);
        EXPECT_EQ(answer.body, R"({"error":"not ready"})");
    }
    // An empty weak pointer behaves like one whose target has been destroyed: locking it gives
    // null.
    std::weak_ptr<LumoraControlTarget> gone;
    ControlRouter orphan(gone, pairing, HostCheck(), clock);
    const ControlResponse answer = orphan.route(request("POST", "/tap"), true, "127.0.0.1");
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.reason, "Service Unavailable");
    // Health needs no target.
    EXPECT_EQ(orphan.route(request("GET", "/health"), true, "127.0.0.1").status, 200);
}

TEST_F(RouterTest, ScreensAndPreviewFromTheLayout) {
    // The hex escape ends before the j, which isn't a hex digit, so the picture is the two bytes
    // FF D8 followed by four letters. It has to come back unchanged and not wrapped in JSON.
    target->jpeg = QByteArray("\xff\xd8jpeg");
    const ControlResponse picture = route(request("GET", "/screens/preview/main%20screen", {}, paired));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/jpeg");
    EXPECT_EQ(picture.body, QByteArray("\xff\xd8jpeg"));

    // Having no layout is not an error for this route: it answers 200 with an empty layout at
    // revision 0.
    target->layout.reset();
    const ControlResponse empty = route(request("GET", "/screens", {}, paired));
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.contains("\"revision\":0"));
    EXPECT_TRUE(empty.body.contains("\"version\":1"));
}

TEST_F(RouterTest, ResultObjectsKeepTheirOwnOk) {
    // The router adds "ok" only where the result has none. Here false must survive, and the status
    // stays 200 because no refusal sentence was given.
    target->media = ActionOutcome{{{"ok", false}, {"count", 3}}, std::nullopt};
    EXPECT_EQ(route(request("GET", "/media/search?q=x", {}, paired)).body, R"({"count":3,"ok":false})");
    // With a sentence set, the answer is 422 and the body holds only that sentence under "error".
    target->lookOutcome = ActionOutcome{{}, QStringLiteral("There's no fixture 7. Fixtures are numbered 1.")};
    const ControlResponse refused = route(request("POST", "/look", R"({"fixtures":[7]})", paired));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body, R"({"error":"There's no fixture 7. Fixtures are numbered 1."})");
}

TEST(MediaHandOff, OnlyExactLookPathsWithMediaWork) {
    // A media value counts as a hash at this length; "abc" doesn't, so that request isn't handed
    // off.
    const QByteArray hash(64, 'a');
    struct Case {
        const char* name;
        QString method, path;
        QByteArray body;
        bool handedOff;
    };
    // A single entry may stand in for a list of one, but one element that isn't an object makes
    // the whole list count for nothing, even beside a valid search. The path must match exactly,
    // so a query string is enough to prevent the hand-off.
    const Case cases[] = {
        {"media search", "POST", "/look", R"({"screens":[{"media_search":"sunrise"}]})", true},
        {"hash", "POST", "/look", R"({"screens":[{"media":")" + hash + R"("}]})", true},
        {"short hash", "POST", "/look", R"({"screens":[{"media":"abc"}]})", false},
        {"query string", "POST", "/look?x=1", R"({"screens":[{"media_search":"sunrise"}]})", false},
        {"not a look", "POST", "/save", R"({"screens":[{"media_search":"sunrise"}]})", false},
        {"no screens", "POST", "/look", R"({"intensity":1})", false},
        {"one entry, not a list", "POST", "/look", R"({"screens":{"media_search":"sunrise"}})", true},
        {"a list with a stray element", "POST", "/look", R"({"screens":[{"media_search":"sunrise"},1]})", false},
        {"not JSON", "POST", "/look", R"({"screens":[{"media_search")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The headers are left empty: this decision is made from the request line and body,
        // without a token or a router.
        HTTPRequest r{c.method, c.path, {}, c.body, true};
        EXPECT_EQ(ControlRouter::asksForMediaWork(r), c.handedOff);
    }
}

TEST(HostCheckTest, ThisMachineByNameAndLoopback) {
    const HostCheck check = HostCheck::forThisMachine();
    const QString host = QHostInfo::localHostName();
    // A system may report no name, and there is nothing to compare then.
    if (!host.isEmpty()) {
        EXPECT_TRUE(check.allowsHost(host.toUpper() + ":51770"));
        // Takes the part before the first dot, so a machine called "desk.example" would also
        // answer to "desk.local".
        EXPECT_TRUE(check.allowsHost(host.section('.', 0, 0) + ".local"));
    }
    EXPECT_TRUE(check.allowsHost("127.0.0.1"));
    // A final dot marks a fully qualified name in DNS and means the same host.
    EXPECT_TRUE(check.allowsHost("LOCALHOST."));
    EXPECT_TRUE(check.allowsHost("[::1]"));
    // After the closing bracket only a port may follow.
    EXPECT_FALSE(check.allowsHost("[::1]x"));
    EXPECT_FALSE(check.allowsHost(""));
    EXPECT_FALSE(check.allowsHost("example.com"));
    EXPECT_TRUE(check.allowsOrigin("http://127.0.0.1:51770"));
    EXPECT_FALSE(check.allowsOrigin("http://127.0.0.1.evil.example"));
    // An origin without a host can't be matched to this machine, so it is refused.
    EXPECT_FALSE(check.allowsOrigin("file://"));
}

// The second argument is the local address the connection arrived on, and it is accepted beside
// the fixed names.
TEST(HostCheckTest, TheAddressARequestCameInOnIsThisMachine) {
    // Addresses given after the check was made (a new DHCP lease) still count.
    const HostCheck check({"console.local"});
    EXPECT_TRUE(check.allowsHost("10.1.2.3:51770", "10.1.2.3"));
    // A link-local address from a socket carries its interface after a percent sign, while the
    // header has none, so that part is left out of the comparison.
    EXPECT_TRUE(check.allowsHost("[fe80::1]:51770", "fe80::1%eth0"));
    EXPECT_FALSE(check.allowsHost("10.1.2.4", "10.1.2.3"));
    // With no arrival address known, nothing extra is accepted.
    EXPECT_FALSE(check.allowsHost("10.1.2.3", ""));
    // The port isn't compared, so a page served from another port of this machine counts as its
    // own.
    EXPECT_TRUE(check.allowsOrigin("http://10.1.2.3:8080", "10.1.2.3"));
}
