/*
 * Drives the link against a scripted peer and a test clock to check the claim it holds on the app:
 * when it is sent, how refusals are shown, and how quit() and stop() take things back. A test sets
 * rig.peer.respond to shape answers, where nullopt leaves a request held until release(), then
 * moves time with run() and reads the peer's log. Handlers capture locals by reference, so
 * changing a local changes later answers.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;

namespace {

TEST(VistrelLinkClaim, ClaimsTheAppOnThisComputerEveryTwentySeconds) {
    LinkRig rig;
    std::vector<double> at;
    rig.peer.respond = [&](const ScriptedRequest& r) {
        if (r.path == u"/claim") at.push_back(rig.clock.uptime());
        return rig.peer.healthy(r);
    };
    rig.connect();
    rig.run(60);
    // The clock starts at 1000, and run(60) includes work due exactly at its end, so 60 s give
    // four claims, not three.
    EXPECT_EQ(at, (std::vector<double>{1000, 1020, 1040, 1060}));
    EXPECT_EQ(rig.peer.log[1].body, QJsonValue(QJsonObject{{"app", "lumora"}, {"host", "Front of House"}}));
    EXPECT_TRUE(rig.link->lastClaim());
}

TEST(VistrelLinkClaim, NoClaimForAnAppOnAnotherComputer) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    rig.peer.local = false;
    rig.connect();
    rig.run(60);
    EXPECT_EQ(rig.status(), LinkKind::connected);
    EXPECT_EQ(rig.peer.count("POST /claim"), 0);
    rig.link->quit();
    EXPECT_EQ(rig.peer.count("DELETE /claim"), 0);
}

TEST(VistrelLinkClaim, ARefusalIsShownAndLoggedOncePerMessage) {
    VistrelLogLines log;
    LinkRig rig;
    QString refusal = "Kestrune drives the screens.";
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/claim" && !refusal.isEmpty()) return ScriptedAnswer::refused(409, refusal);
        return rig.peer.healthy(r);
    };
    rig.connect();
    // Claims go at 0 and 20 s with the same refusal, which makes one log line; the new text at 40
    // s makes the second, and the accepted claim at 60 s clears the problem.
    rig.run(20);
    EXPECT_EQ(rig.link->claimProblem(), refusal);
    EXPECT_EQ(log.containing("claim refused:"), 1);
    refusal = "Another console drives the screens.";
    rig.run(20);
    EXPECT_EQ(log.containing("claim refused:"), 2);
    refusal.clear();
    rig.run(20);
    EXPECT_FALSE(rig.link->claimProblem());
    EXPECT_TRUE(rig.link->lastClaim());
}

TEST(VistrelLinkClaim, AClaimAnsweredAfterAMoveChangesNothing) {
    LinkRig rig;
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/claim") return std::nullopt;
        return rig.peer.healthy(r);
    };
    rig.connect();
    ASSERT_EQ(rig.peer.held.size(), 1u);
    rig.link->useAddress("10.0.0.7");
    // The new address answers as not local and so gets no claim of its own; a lastClaim() could
    // then come from the late answer alone.
    rig.peer.local = false;
    rig.peer.release(*rig.peer.healthy(rig.peer.held.front()));
    rig.run();
    EXPECT_FALSE(rig.link->lastClaim());
}

TEST(VistrelLinkQuit, WithdrawsTheFactsAndLetsGoWithinOneWait) {
    LinkRig rig;
    rig.connect();
    ScreenLook look;
    look.name = "Welcome";
    rig.link->takeLook(look);
    rig.run();
    ASSERT_TRUE(rig.link->lastClaim());
    auto client = rig.made[0];
    rig.peer.clearLog();
    rig.link->quit(0.2);
    EXPECT_EQ(rig.peer.lines(), (std::vector<QString>{"PUT /info", "DELETE /claim"}));
    EXPECT_EQ(rig.peer.log[0].body, QJsonValue(QJsonObject{{"source", "lumora"}, {"values", QJsonObject{}}, {"replace", true}}));
    EXPECT_EQ(rig.peer.log[1].body, QJsonValue(QJsonObject{{"app", "lumora"}, {"host", "Front of House"}}));
    // The 0.2 s given to quit() are shared by the two requests, 0.1 s each, so quitting waits no
    // longer than asked.
    EXPECT_EQ(client->waits, (std::vector<double>{0.1, 0.1}));
    EXPECT_FALSE(rig.link->lastClaim());
    EXPECT_EQ(rig.status(), LinkKind::off);
    rig.run(30);
    EXPECT_EQ(rig.peer.lines().size(), 2u);
}

TEST(VistrelLinkQuit, NothingToWithdrawOrLetGoSendsNothing) {
    LinkRig rig;
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/claim") return ScriptedAnswer::refused(409, "taken");
        return rig.peer.healthy(r);
    };
    rig.connect();
    rig.run();
    rig.peer.clearLog();
    // The claim was refused and no look was offered, so there is neither a claim nor a set of
    // facts to take back.
    rig.link->quit(0.5);
    EXPECT_TRUE(rig.peer.log.empty());
}

TEST(VistrelLinkQuit, StopWithdrawsOnceWithoutWaiting) {
    LinkRig rig;
    rig.connect();
    ScreenLook look;
    look.name = "Welcome";
    rig.link->takeLook(look);
    rig.run();
    auto client = rig.made[0];
    rig.link->stop();
    rig.link->stop();
    EXPECT_EQ(client->waits, std::vector<double>{0});
}

TEST(VistrelLinkQuit, FactsAreRefreshedOnlyOnceAccepted) {
    struct Case {
        bool accepted;
        int infos;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.accepted);
        LinkRig rig;
        rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            if (r.path == u"/info" && !c.accepted) return ScriptedAnswer::refused(0, "Can’t reach Vistrel: reset");
            return rig.peer.healthy(r);
        };
        rig.connect();
        ScreenLook look;
        look.name = "Welcome";
        rig.link->takeLook(look);
        rig.run(239);
        // An accepted push is repeated about 240 s later: one request at 239 s, two at 241 s. A
        // refused one stays at one in both checks.
        EXPECT_EQ(rig.peer.count("PUT /info"), c.infos - (c.accepted ? 1 : 0));
        rig.run(2);
        EXPECT_EQ(rig.peer.count("PUT /info"), c.infos);
    }
}

}  // namespace
