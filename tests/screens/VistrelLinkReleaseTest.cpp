/*
 * Drives a scripted link through two related jobs: finding out which app release is newest, and
 * asking the connected app to update itself. A release check waits in `rig.releases` until the
 * test answers it, while requests to the app are answered as the rig's time runs, so the state in
 * between can be looked at. An offer needs both halves, the version the connected app reports and
 * the release the feed answered. That is why the tests connect before they answer.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using RC = VistrelLink::ReleaseCheck;
using UK = VistrelLink::UpdateKind;

namespace {

TEST(VistrelLinkRelease, ChecksOnceADayOrWhenAsked) {
    VistrelLogLines log;
    LinkRig rig;
    rig.connect();
    rig.run(2);
    EXPECT_EQ(rig.releases->waiting.size(), 1u);
    EXPECT_EQ(rig.link->releaseCheck(), RC::checking);
    rig.releases->answer(releaseOf("0.3.0"));
    EXPECT_EQ(rig.link->releaseCheck(), RC::done);
    EXPECT_EQ(rig.link->release(), releaseOf("0.3.0"));

    // Passing true asks again although the first check has just been answered. Two answers naming
    // the same release leave a single log line.
    rig.link->releaseCheckDue(true);
    rig.releases->answer(releaseOf("0.3.0"));
    EXPECT_EQ(log.containing("Vistrel 0.3.0 is the newest release"), 1);

    // A day on, without stepping through every health reply in between.
    rig.link->stop();
    // 86390 s is ten short of a day, so the reconnect asks nothing. The 12 s added below make
    // 86402, past 86400, and the next connect has a check waiting.
    rig.clock.advance(86390);
    rig.connect();
    EXPECT_TRUE(rig.releases->waiting.empty());
    rig.link->stop();
    rig.clock.advance(12);
    rig.connect();
    EXPECT_EQ(rig.releases->waiting.size(), 1u);
    // No release in the answer marks the check as failed but keeps the release learned earlier.
    rig.releases->answer(std::nullopt);
    EXPECT_EQ(rig.link->releaseCheck(), RC::failed);
    EXPECT_EQ(rig.link->release(), releaseOf("0.3.0"));
}

TEST(VistrelLinkRelease, WithoutAFeedNothingIsChecked) {
    // The false leaves the rig without a feed; even a check asked for outright then stays at
    // never.
    LinkRig rig(LinkRig::thisComputer(), false);
    rig.connect();
    rig.link->releaseCheckDue(true);
    EXPECT_EQ(rig.link->releaseCheck(), RC::never);
    EXPECT_FALSE(rig.link->availableUpdate());
}

TEST(VistrelLinkRelease, AnUpdateIsOfferedOnlyForANewerRelease) {
    struct Case {
        const char* app;
        const char* release;
        bool offered;
    };
    // Parts compare as numbers, so 1.10 is newer than 1.9, and a missing part counts as zero, so
    // 1.2 equals 1.2.0. A suffix does not make 2.0-beta older than 2.0.
    const Case cases[] = {{"1.2", "1.2.0", false}, {"1.9", "1.10", true}, {"2.0-beta", "2.0", false}, {"0.2.0", "0.2.1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " / " + c.release);
        LinkRig rig;
        rig.peer.peerHealth.version = c.app;
        rig.connect();
        rig.releases->answer(releaseOf(c.release));
        EXPECT_EQ(rig.link->availableUpdate().has_value(), c.offered);
        // Stopping withdraws the offer, even where the answered release was newer.
        rig.link->stop();
        EXPECT_FALSE(rig.link->availableUpdate());
    }
}

TEST(VistrelLinkRelease, AskingTheAppToUpdateSaysWhatCameOfIt) {
    struct Case {
        const char* name;
        std::optional<ScriptedAnswer> answer;
        VistrelLink::UpdateRequest result;
    };
    // A 401 or 404 is turned into the link's own advice, while the 409 passes on the app's words
    // unchanged. The row without an answer falls through to the healthy reply.
    const Case cases[] = {
        {"asked", std::nullopt, {UK::asked, {}}},
        {"pairing", ScriptedAnswer::refused(401, "Unauthorized", true), {UK::failed, "Pair with Vistrel first."}},
        {"too old", ScriptedAnswer::refused(404, "Not Found"),
         {UK::failed, "This Vistrel is too old to update itself. Download the new one onto its computer from orvane.com/vistrel."}},
        {"refused", ScriptedAnswer::refused(409, "Busy showing a video."), {UK::failed, "Busy showing a video."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.connect();
        rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            if (r.path == u"/update/check" && c.answer) return c.answer;
            return rig.peer.healthy(r);
        };
        rig.link->requestUpdate();
        // The state turns to asking within the call itself; the result comes once the rig runs.
        EXPECT_EQ(rig.link->updateRequest().kind, UK::asking);
        rig.run();
        EXPECT_EQ(rig.link->updateRequest(), c.result);
    }
}

TEST(VistrelLinkRelease, AnAnswerAfterAMoveChangesNothing) {
    LinkRig rig;
    rig.connect();
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        // Returning nothing holds the request open until `release` below, so its answer arrives
        // after the link has moved to another address. The request state must then still be the
        // default one.
        if (r.path == u"/update/check") return std::nullopt;
        return rig.peer.healthy(r);
    };
    rig.link->requestUpdate();
    rig.link->useAddress("10.0.0.3");
    rig.run();
    rig.peer.release({});
    rig.run();
    EXPECT_EQ(rig.link->updateRequest(), VistrelLink::UpdateRequest{});
}

}  // namespace
