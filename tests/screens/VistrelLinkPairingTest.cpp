/*
 * Checks pairing with an app on another computer: asking for a code, trading a code for a token,
 * filing that token and forgetting it. The scripted app calls a request authorized when it carries
 * the token, so the link's status shows whether the token is really in use. A token takes one run
 * to arrive and another to be used by the monitor, which is why some tests run twice.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;
using PK = VistrelLink::PairingKind;

namespace {

// Connected to an app on another computer that wants pairing, and takes the token it gives.
struct PairingRig : LinkRig {
    // The first health reply is already in when the constructor ends, so tests find the link at
    // needsPairing without a run of their own.
    PairingRig() : LinkRig(otherComputer("10.0.0.7")) {
        peer.local = false;
        peer.respond = [this](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            auto a = peer.healthy(r);
            // Judged anew for each request, so the status follows the token: none gives
            // needsPairing, and tok-1 gives connected.
            a->health.authorized = r.token == QString("tok-1");
            if (r.path == u"/pair") a->body = R"({"token":"tok-1"})";
            return a;
        };
        connect();
    }
};

TEST(VistrelLinkPairing, AskingForACodeShowsItOrSaysWhy) {
    struct Case {
        const char* name;
        std::optional<ScriptedAnswer> answer;
        VistrelLink::Pairing pairing;
    };
    // The reason in a refusal is shown word for word, whether the app answered with 403 or could
    // not be reached at all.
    const Case cases[] = {
        {"shown", std::nullopt, {PK::codeShowing, {}}},
        {"refused", ScriptedAnswer::refused(403, "Pairing is off on this Vistrel."), {PK::failed, "Pairing is off on this Vistrel."}},
        {"unreachable", ScriptedAnswer::refused(0, "Can’t reach Vistrel: reset"), {PK::failed, "Can’t reach Vistrel: reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairingRig rig;
        ASSERT_EQ(rig.status(), LinkKind::needsPairing);
        if (c.answer)
            rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
                // Captures c and rig by reference, which holds because both outlive the runs of
                // this pass. Other requests get the plain healthy answer.
                if (r.path == u"/pair/request") return c.answer;
                return rig.peer.healthy(r);
            };
        rig.link->askForCode();
        // The state changes within the call, before a request is answered, so a user sees at once
        // that something is happening.
        EXPECT_EQ(rig.link->pairing(), (VistrelLink::Pairing{PK::asking, {}}));
        rig.run();
        EXPECT_EQ(rig.link->pairing(), c.pairing);
        EXPECT_EQ(rig.peer.log.back().body, QJsonValue(QJsonObject{{"name", "Lumora on Front of House"}}));
    }
}

TEST(VistrelLinkPairing, WithoutAnAppNothingIsAsked) {
    LinkRig rig(LinkRig::otherComputer(""));
    rig.connect();
    rig.link->askForCode();
    rig.link->pair("123456");
    // Neither call may leave asking or pairing behind, since no reply would ever come to end it.
    EXPECT_EQ(rig.link->pairing(), VistrelLink::Pairing{});
    EXPECT_TRUE(rig.peer.log.empty());
}

TEST(VistrelLinkPairing, ACodeGivesATokenFiledUnderTheApp) {
    PairingRig rig;
    rig.link->pair(" 123 456");
    EXPECT_EQ(rig.link->pairing().kind, PK::pairing);
    rig.run();
    // Searched for rather than taken from the end, because other requests may follow the pairing
    // in the log.
    const auto sent = std::find_if(rig.peer.log.begin(), rig.peer.log.end(), [](const auto& r) { return r.path == u"/pair"; });
    ASSERT_NE(sent, rig.peer.log.end());
    // The code goes out just as typed, spaces included; the link doesn't tidy it.
    EXPECT_EQ(sent->body, QJsonValue(QJsonObject{
                              {"code", " 123 456"}, {"id", rig.link->settings().clientID}, {"name", "Lumora on Front of House"}}));
    // Success ends in the default state, not one of its own; the connected status tells the rest.
    EXPECT_EQ(rig.link->pairing(), VistrelLink::Pairing{});
    EXPECT_EQ(rig.tokens->token("Church Mac", QUrl("http://10.0.0.7:51771")), QString("tok-1"));
    rig.run();  // the monitor asks again at once, with the token
    EXPECT_EQ(rig.status(), LinkKind::connected);
    EXPECT_EQ(rig.peer.log.back().token, QString("tok-1"));
}

TEST(VistrelLinkPairing, ATokenIsFiledUnderThePairingAppEvenAfterAMove) {
    PairingRig rig;
    // Leaves the pairing request open so that the address can change while the reply is still on
    // its way.
    rig.peer.respond = [&, before = rig.peer.respond](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/pair") return std::nullopt;
        return before(r);
    };
    rig.link->pair("123456");
    rig.run();
    rig.link->useAddress("10.0.0.8");
    // Health replies now name another app, so a token filed by the current name or address would
    // end up under Choir PC.
    rig.peer.peerHealth.host = "Choir PC";
    rig.run();
    ScriptedAnswer token;
    token.body = R"({"token":"tok-1"})";
    rig.peer.release(token);
    rig.run();
    // Found under the name and address from when the code was sent. The new address must have no
    // token under either name, or the link would offer one app's token to another.
    EXPECT_EQ(rig.tokens->token("10.0.0.7", QUrl("http://10.0.0.7:51771")), QString("tok-1"));
    EXPECT_FALSE(rig.tokens->token("Choir PC", QUrl("http://10.0.0.8:51771")));
    EXPECT_FALSE(rig.tokens->token("Church Mac", QUrl("http://10.0.0.8:51771")));
}

TEST(VistrelLinkPairing, UnpairForgetsTheTokenAndAsksAgain) {
    PairingRig rig;
    rig.link->pair("123456");
    // The first run brings the token, the second the health reply that accepts it.
    rig.run();
    rig.run();
    ASSERT_EQ(rig.status(), LinkKind::connected);
    rig.link->unpair();
    rig.run();
    EXPECT_FALSE(rig.tokens->token("Church Mac", QUrl("http://10.0.0.7:51771")));
    EXPECT_EQ(rig.status(), LinkKind::needsPairing);
    // The token must leave the requests as well as the store; otherwise the app would go on
    // answering as authorized.
    EXPECT_EQ(rig.peer.log.back().token, std::nullopt);
}

TEST(VistrelLinkPairing, UnpairWithoutAHealthReplyDoesNothing) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    rig.peer.respond = [](const ScriptedRequest&) { return ScriptedAnswer::refused(0, "Can’t reach Vistrel: no route"); };
    // Filed directly, under a host name the link can't have learned, since each request is refused
    // and no health reply comes.
    rig.tokens->save("tok-1", "Church Mac", QUrl("http://10.0.0.7:51771"));
    rig.connect();
    // Differs from the filed token, so the check below would notice it being cleared or replaced
    // by the stored one.
    rig.made[0]->setToken("kept");
    rig.link->unpair();
    EXPECT_EQ(rig.made[0]->token(), QString("kept"));
    EXPECT_TRUE(rig.tokens->token("Church Mac", QUrl("http://10.0.0.7:51771")));
}

}  // namespace
