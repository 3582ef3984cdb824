/*
 * Checks how the link sends what it is offered, such as the layout, looks, tempo, samples and
 * media lists, to a scripted peer. Offers wait for a connection, and a newer look replaces one
 * still waiting behind an open request. Tests hold an answer by returning nullopt, act while the
 * request is open, then release it. The later tests check what a refusal does to the status, to
 * the problem shown and to whether the value is sent again.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;

namespace {

// Builds a look with one image layer on the canvas main for each asset. The name stays optional,
// so a look without a name can be offered too.
ScreenLook namedLook(std::optional<QString> name, std::vector<QString> assets = {}) {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = std::move(name);
    for (const QString& a : assets) {
        ScreenLayer l;
        // Layer ids are the first four characters of the asset, so assets of one look must differ
        // there to get distinct ids.
        l.id = a.left(4);
        l.canvas = "main";
        l.media = ScreenMedia::imageMedia(a);
        look.layers.push_back(l);
    }
    return look;
}

ScreenLayout layoutAt(qint64 revision) {
    ScreenLayout l;
    l.revision = revision;
    return l;
}

// Requests other than the monitor's, in order.
std::vector<QString> sent(const LinkRig& rig) { return rig.peer.linesWithout("/health"); }

TEST(VistrelLinkLanes, OffersWaitForTheConnectionThenGoOnceInLaneOrder) {
    LinkRig rig;
    // Offered in a different order from the one checked below: the delete before the keep list,
    // the look before the layout. The lanes set the order, not the calls.
    rig.link->forget(hashOf('a'));
    rig.link->takeKeep({hashOf('b')});
    rig.link->takeLook(namedLook("Welcome"));
    rig.link->takeLayout(layoutAt(3));
    rig.link->takeTempo({120, 0});
    rig.link->takeSamples({});
    rig.run();
    EXPECT_TRUE(rig.peer.log.empty());

    rig.connect();
    rig.run(0.01);
    const auto lines = sent(rig);
    auto at = [&](const QString& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    for (const char* line : {"PUT /layout", "PUT /look", "POST /tempo", "PUT /samples", "PUT /info", "PUT /media/keep"})
        EXPECT_EQ(rig.peer.count(line), 1) << line;
    EXPECT_EQ(rig.peer.count("DELETE /media/" + hashOf('a')), 1);
    EXPECT_LT(at("PUT /layout"), at("PUT /look"));
    EXPECT_LT(at("PUT /media/keep"), at("DELETE /media/" + hashOf('a')));

    rig.run(10);
    EXPECT_EQ(sent(rig), lines);
}

TEST(VistrelLinkLanes, TenLooksDuringAPushGiveOneMoreTheTenth) {
    LinkRig rig;
    rig.connect();
    rig.run(0.01);
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/look") return std::nullopt;
        return rig.peer.healthy(r);
    };
    rig.link->takeLook(namedLook("Look 0"));
    rig.run();
    ASSERT_EQ(rig.peer.held.size(), 1u);
    for (int i = 1; i <= 10; ++i) rig.link->takeLook(namedLook("Look " + QString::number(i)));
    rig.run();
    // The ten looks start no request while the first is open; each replaces the one waiting, so
    // just Look 10 is left to send.
    EXPECT_EQ(rig.peer.held.size(), 1u);
    rig.peer.release(rig.peer.healthy(rig.peer.held.front()).value());
    rig.run();
    ASSERT_EQ(rig.peer.held.size(), 1u);
    EXPECT_EQ(rig.peer.held.front().body.toObject().value("name").toString(), "Look 10");
    rig.peer.release(rig.peer.healthy(rig.peer.held.front()).value());
    rig.run(1);
    EXPECT_TRUE(rig.peer.held.empty());
    EXPECT_EQ(rig.peer.count("PUT /look"), 2);
}

TEST(VistrelLinkLanes, ALookSupersededWhileItsMediaGoUpIsNotSent) {
    LinkRig rig;
    rig.media[hashOf('1')] = {hashOf('1'), "Sunrise.jpg"};
    rig.connect();
    rig.run(0.01);
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.method == "PUT" && r.path.startsWith(u"/media/")) return std::nullopt;
        auto a = rig.peer.healthy(r);
        // Says the app lacks the media, which makes the link upload them before it sends the look.
        a->has = false;
        return a;
    };
    rig.link->takeLook(namedLook("First", {hashOf('1')}));
    rig.run();
    ASSERT_EQ(rig.peer.held.size(), 1u);
    EXPECT_EQ(rig.link->uploading(), QString("Sunrise.jpg"));
    // Taken while First still waits for its upload. When the upload is answered the link must send
    // the newest look, so the one /look in the log is Second.
    rig.link->takeLook(namedLook("Second"));
    rig.peer.release({});
    rig.run();
    EXPECT_FALSE(rig.link->uploading());
    const auto looks = std::count_if(rig.peer.log.begin(), rig.peer.log.end(), [](const auto& r) { return r.path == u"/look"; });
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(rig.peer.log.back().path, "/look");
    EXPECT_EQ(rig.peer.log.back().body.toObject().value("name").toString(), "Second");
}

TEST(VistrelLinkLanes, FactsGoWithANewLookNameOnly) {
    struct Case {
        std::optional<QString> first;
        std::optional<QString> second;
        int infos;
    };
    // The first look of a connection sends the facts even without a name, which gives the 1; the
    // second adds one when its name differs, and going from a name to none is a difference.
    const Case cases[] = {
        {"Welcome", "Welcome", 1},
        {"Welcome", "Sermon", 2},
        {std::nullopt, std::nullopt, 1},
        {std::nullopt, "Sermon", 2},
        {"Welcome", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.value_or("(none)").toStdString() + " then " + c.second.value_or("(none)").toStdString());
        LinkRig rig;
        rig.connect();
        rig.run(0.01);
        rig.link->takeLook(namedLook(c.first));
        rig.run();
        rig.link->takeLook(namedLook(c.second));
        rig.run();
        EXPECT_EQ(rig.peer.count("PUT /info"), c.infos);
    }
}

TEST(VistrelLinkLanes, TheFactsNameTheLookOnAir) {
    LinkRig rig;
    rig.connect();
    rig.run(0.01);
    rig.link->takeLook(namedLook(""));
    rig.run();
    EXPECT_EQ(rig.peer.log.back().body, QJsonValue(QJsonObject{{"source", "lumora"}, {"values", QJsonObject{}}, {"replace", true}}));
    rig.link->takeLook(namedLook("Welcome"));
    rig.run();
    // The facts follow the look in the log, which is why the last request is the one read.
    EXPECT_EQ(rig.peer.log.back().body.toObject().value("values").toObject().value("lumora.look"), QJsonValue("Welcome"));
}

TEST(VistrelLinkLanes, ForgettingTwiceDeletesOnceAndOnlyMediaNames) {
    LinkRig rig;
    rig.link->forget(hashOf('c'));
    rig.link->forget(hashOf('c'));
    // Neither a path nor an upper-case hash is a media name, so of the four calls one DELETE is
    // left, for the lower-case hash given twice.
    rig.link->forget("../../etc/passwd");
    rig.link->forget(hashOf('C'));
    rig.connect();
    rig.run(0.01);
    const auto lines = sent(rig);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("DELETE"); }), 1);
}

TEST(VistrelLinkLanes, ALayoutReportedAnotherRevisionIsResentOnceItHasSettled) {
    LinkRig rig;
    rig.connect();
    rig.link->takeLayout(layoutAt(7));
    rig.run(0.01);
    EXPECT_EQ(rig.peer.count("PUT /layout"), 1);
    rig.run(0.5);
    // About 0.5 s after the push a differing report is ignored, since it may have been made before
    // the layout arrived. At about 1.5 s it counts: 7 matches what was sent, 6 does not and sends
    // the layout again.
    rig.link->checkLayoutRevision(6);
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /layout"), 1);
    rig.run(1);
    rig.link->checkLayoutRevision(7);
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /layout"), 1);
    rig.link->checkLayoutRevision(6);
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /layout"), 2);
}

TEST(VistrelLinkLanes, AHealthReplyWithAnotherRevisionResendsTheLayout) {
    LinkRig rig;
    rig.connect();
    rig.link->takeLayout(layoutAt(7));
    rig.run(0.01);
    rig.peer.peerHealth.layoutRevision = 7;
    rig.run(2);
    EXPECT_EQ(rig.peer.count("PUT /layout"), 1);
    rig.peer.peerHealth.layoutRevision = 2;  // the app lost it
    rig.run(2);
    EXPECT_EQ(rig.peer.count("PUT /layout"), 2);
}

TEST(VistrelLinkLanes, AStatusChangeMidRequestStopsTheLaneAndTheNextConnectSendsAgain) {
    LinkRig rig;
    rig.connect();
    rig.run(0.01);
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/tempo") return std::nullopt;
        return rig.peer.healthy(r);
    };
    rig.link->takeTempo({100, 0});
    rig.run();
    rig.link->setPlace(VistrelSettings::Place::otherMac);  // moves the link: a new client
    rig.link->useAddress("10.0.0.4");
    // This answers a request of the dropped client; the new connection sends a tempo of its own,
    // so two requests are logged and the last is from client 1, counted from 0.
    rig.peer.release({});
    rig.link->takeTempo({101, 0});
    rig.run(0.01);
    ASSERT_EQ(rig.status(), LinkKind::connected);
    EXPECT_EQ(rig.peer.count("POST /tempo"), 2);
    EXPECT_EQ(rig.peer.log.back().client, 1);
}

TEST(VistrelLinkLanes, AReplyForAReplacedClientIsNotApplied) {
    LinkRig rig;
    rig.connect();
    rig.run(0.01);
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/layout") return std::nullopt;
        return rig.peer.healthy(r);
    };
    rig.link->takeLayout(layoutAt(4));
    rig.run();
    rig.link->useAddress("10.0.0.4");
    ScriptedAnswer late = *rig.peer.healthy(rig.peer.held.front());
    VistrelHealth stale = healthOf("9.9.9", "Old");
    // Replies to pushes carry the app's health as well, so a late one could overwrite what the
    // link knows; a health that the peer does not otherwise report makes that visible.
    late.body = healthBody(stale);
    rig.peer.release(late);
    rig.run();
    EXPECT_NE(rig.link->health(), stale);
    rig.run(0.01);
    // The new client has not accepted the layout yet, so it goes again there: one request for each
    // client.
    EXPECT_EQ(rig.peer.count("PUT /layout"), 2);
}

// A refused request of a lane: what the operator sees and whether the value goes again.
TEST(VistrelLinkFailures, EachRefusalHasItsOutcome) {
    struct Case {
        const char* name;
        QString path;
        ScreensFailure failure;
        VistrelLink::Status status;
        std::optional<QString> problem;
    };
    using S = VistrelLink::Status;
    // The 422 and 500 rows leave the link connected and show a problem. A 400 for the layout or
    // samples means the app can't read them, which ends in a mismatch instead. A 401 that asks for
    // pairing changes the status and shows no problem. Control characters are left out of the
    // text.
    const Case cases[] = {
        {"look refused", "/look", {422, "Layer “x” names no canvas.", false}, S(LinkKind::connected),
         QString("Vistrel refused the backdrop: Layer “x” names no canvas.")},
        {"tempo refused", "/tempo", {500, "Internal \x07Server Error", false}, S(LinkKind::connected),
         QString("Vistrel refused an update: Internal Server Error")},
        {"layout unreadable", "/layout", {400, "bad canvas", false},
         S::mismatch("Vistrel 1.2.0 can’t read the screens' layout this Lumora sends (bad canvas). Update the older of the two."),
         QString()},
        {"samples unreadable", "/samples", {400, "bad point", false},
         S::mismatch("Vistrel 1.2.0 can’t read the sample points this Lumora sends (bad point). Update the older of the two."),
         QString()},
        {"pairing wanted", "/look", {401, "Unauthorized", true}, S(LinkKind::needsPairing), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.peer.peerHealth.version = "1.2.0";
        rig.connect();
        rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            if (r.path == c.path) return ScriptedAnswer::refused(c.failure.status, c.failure.message, c.failure.needsPairing);
            return rig.peer.healthy(r);
        };
        if (c.path == u"/look") rig.link->takeLook(namedLook("A"));
        if (c.path == u"/tempo") rig.link->takeTempo({90, 0});
        if (c.path == u"/layout") rig.link->takeLayout(layoutAt(1));
        if (c.path == u"/samples") rig.link->takeSamples({});
        rig.run(0.01);
        EXPECT_EQ(rig.link->status(), c.status);
        if (c.problem && c.problem->isEmpty())
            EXPECT_EQ(rig.link->problem(), std::nullopt);
        else
            EXPECT_EQ(rig.link->problem(), c.problem);
    }
}

TEST(VistrelLinkFailures, AVersionThatCouldNotReadIsNotConnectedAgainUntilItChanges) {
    LinkRig rig;
    rig.peer.peerHealth.version = "1.2.0";
    rig.link->takeLayout(layoutAt(1));
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/layout") return ScriptedAnswer::refused(400, "bad canvas");
        return rig.peer.healthy(r);
    };
    rig.connect();
    rig.run(0.01);
    ASSERT_EQ(rig.status(), LinkKind::versionMismatch);
    // The check after 10 s gets a healthy reply, but the link remembers that 1.2.0 could not read
    // the layout; without that it would connect, push and be refused again and again.
    rig.run(10);
    EXPECT_EQ(rig.status(), LinkKind::versionMismatch);
    EXPECT_EQ(rig.peer.count("PUT /layout"), 1);

    // A different version lifts the block, and the layout, not accepted so far, goes again: 1 + 1
    // = 2.
    rig.peer.peerHealth.version = "1.3.0";
    rig.peer.respond = [&](const ScriptedRequest& r) { return rig.peer.healthy(r); };
    rig.run(10);
    EXPECT_EQ(rig.status(), LinkKind::connected);
    EXPECT_EQ(rig.peer.count("PUT /layout"), 2);
}

TEST(VistrelLinkFailures, AnUnreachableAppRestartsTheMonitorAndKeepsTheValue) {
    LinkRig rig;
    rig.connect();
    rig.run(0.01);
    int tempoTries = 0;
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        // The && counts tempo requests alone, and the first of them fails with status 0, as when
        // the app can't be reached.
        if (r.path == u"/tempo" && tempoTries++ == 0) return ScriptedAnswer::refused(0, "Can’t reach Vistrel: reset");
        return rig.peer.healthy(r);
    };
    const int asked = rig.peer.count("GET /health");
    rig.link->takeTempo({100, 0});
    rig.run();
    EXPECT_EQ(rig.peer.count("GET /health"), asked + 1);  // at once, not after 2 s
    EXPECT_EQ(rig.status(), LinkKind::connected);
    rig.link->takeTempo({101, 0});
    rig.run();
    // The refused request plus one more make 2: the new offer did not go out beside a repeat of
    // the old one.
    EXPECT_EQ(rig.peer.count("POST /tempo"), 2);
}

TEST(VistrelLinkFailures, KeepRefusalsAreLoggedOncePerVersion) {
    struct Case {
        int status;
        int keepsAfterSecondList;
        int deletes;  // a 404 says there is no keep list: nothing of it is sent to that version
    };
    // After a 404 the second list is not sent and neither is the delete, so 1 and 0. After a 500
    // both go, so 2 and 1, and the second refusal adds no log line.
    for (const Case c : {Case{404, 1, 0}, Case{500, 2, 1}}) {
        SCOPED_TRACE(c.status);
        VistrelLogLines log;
        LinkRig rig;
        rig.connect();
        rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            if (r.path == u"/media/keep") return ScriptedAnswer::refused(c.status, "no keep list here");
            return rig.peer.healthy(r);
        };
        rig.link->takeKeep({hashOf('a')});
        rig.run();
        rig.link->forget(hashOf('b'));
        rig.link->takeKeep({hashOf('b')});
        rig.run();
        EXPECT_EQ(rig.peer.count("PUT /media/keep"), c.keepsAfterSecondList);
        EXPECT_EQ(rig.peer.count("DELETE /media/" + hashOf('b')), c.deletes);
        EXPECT_EQ(log.containing("didn't take the media keep list"), 1);

        rig.peer.peerHealth.version = "0.3.0";  // after an update, the list goes again
        // The link learns the version from a health reply, so it is stopped and connected anew to
        // see 0.3.0 at once; the list is refused again there, which gives the second log line.
        rig.link->stop();
        rig.connect();
        rig.run(0.01);
        EXPECT_EQ(rig.peer.count("PUT /media/keep"), c.keepsAfterSecondList + 1);
        EXPECT_EQ(log.containing("didn't take the media keep list"), 2);
    }
}

TEST(VistrelLinkFailures, RefusedFactsAreNotSentAgainToThatVersion) {
    VistrelLogLines log;
    LinkRig rig;
    rig.connect();
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/info") return ScriptedAnswer::refused(404, "Not Found");
        return rig.peer.healthy(r);
    };
    rig.link->takeLook(namedLook("A"));
    rig.run();
    // A new look name would normally send the facts again; after the 404 from this version it must
    // not, so the count stays at 1 and the log at one line.
    rig.link->takeLook(namedLook("B"));
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /info"), 1);
    EXPECT_EQ(log.containing("live text"), 1);
    EXPECT_EQ(log.lines.back().toStdString(), "Vistrel 0.2.0 doesn't take facts for live text (404): Not Found");
}

}  // namespace
