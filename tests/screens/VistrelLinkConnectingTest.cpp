/*
 * Checks how the link finds the app, judges its health reply and follows changes of the settings.
 * Tests start the link, move the test clock to just before and just after a planned check, and
 * count the health requests the scripted peer has logged. The same rig supplies the token store,
 * browser and launcher, so pairing, picked services and starting the app are checked through the
 * same monitor. The last test builds a link of its own on a scheduler that hands out null handles.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;

namespace {

TEST(VistrelLinkStart, StartsOneMonitorAndStopEndsIt) {
    LinkRig rig;
    rig.link->start();
    rig.link->start();
    rig.run();
    EXPECT_EQ(rig.peer.count("GET /health"), 1);
    EXPECT_EQ(rig.status(), LinkKind::connected);
    rig.run(2);
    EXPECT_EQ(rig.peer.count("GET /health"), 2);

    // stop() has to cancel the check already planned, due 2 s after the last one; the 30 s that
    // follow would show it.
    rig.link->stop();
    EXPECT_EQ(rig.status(), LinkKind::off);
    rig.run(30);
    EXPECT_EQ(rig.peer.count("GET /health"), 2);

    rig.link->start();
    rig.run();
    EXPECT_EQ(rig.peer.count("GET /health"), 3);
    EXPECT_EQ(rig.status(), LinkKind::connected);
}

TEST(VistrelLinkStart, PlaceOffStaysOffAndAsksNothing) {
    VistrelSettings s = LinkRig::thisComputer();
    s.place = VistrelSettings::Place::off;
    LinkRig rig(s);
    rig.link->start();
    rig.run(10);
    EXPECT_EQ(rig.status(), LinkKind::off);
    EXPECT_TRUE(rig.peer.log.empty());
}

TEST(VistrelLinkStart, StartsLocallyInFieldsThatSayNothing) {
    LinkRig rig;
    EXPECT_EQ(rig.status(), LinkKind::off);
    EXPECT_FALSE(rig.link->health());
    EXPECT_EQ(rig.link->generation(), 0u);
    EXPECT_EQ(rig.link->retryWait(), 0);
    EXPECT_FALSE(rig.link->samples()->live());
}

// Five passes with nothing to try or nothing answering wait 2, 3, 4.5, 6.75 and 10 s, then 10.
TEST(VistrelLinkMonitor, WaitsGrowWhileNothingAnswers) {
    struct Case {
        const char* name;
        VistrelSettings settings;
        // False makes the peer refuse with status 0, as when no answer comes. With no address
        // typed the peer could answer but is not asked.
        bool answers;
    };
    const Case cases[] = {
        {"nothing typed", LinkRig::otherComputer(""), true},
        {"nothing answers", LinkRig::thisComputer(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig(c.settings);
        if (!c.answers)
            rig.peer.respond = [](const ScriptedRequest&) { return ScriptedAnswer::refused(0, "Can’t reach Vistrel: refused"); };
        rig.link->start();
        rig.run();
        std::vector<double> waits;
        for (int i = 0; i < 7; ++i) {
            // The wait is read before time moves by it, so each round ends exactly on the next
            // pass. Each wait is 1.5 times the last, held at 10: 6.75 times 1.5 would be 10.125.
            waits.push_back(rig.link->retryWait());
            rig.run(rig.link->retryWait());
        }
        EXPECT_EQ(waits, (std::vector<double>{2, 3, 4.5, 6.75, 10, 10, 10}));
        EXPECT_EQ(rig.status(), LinkKind::notFound);
        // One pass from start() and seven from the loop make 8 requests; without an address there
        // is no one to ask, so 0.
        EXPECT_EQ(rig.peer.count("GET /health"), c.answers ? 0 : 8);
    }
}

TEST(VistrelLinkMonitor, OneLostAnswerWhileConnectedIsRetriedQuickly) {
    LinkRig rig;
    rig.connect();
    bool lose = true;
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/health" && lose) return ScriptedAnswer::refused(0, "Can’t reach Vistrel: timed out");
        return rig.peer.healthy(r);
    };
    // The second check, at 2 s, is lost, but one loss leaves the status alone and plans a retry
    // 0.5 s later; the second loss in a row, at 2.5 s, makes it notFound.
    rig.run(2);
    EXPECT_EQ(rig.status(), LinkKind::connected);
    rig.run(0.49);
    EXPECT_EQ(rig.peer.count("GET /health"), 2);
    rig.run(0.01);
    EXPECT_EQ(rig.peer.count("GET /health"), 3);
    EXPECT_EQ(rig.status(), LinkKind::notFound);

    lose = false;
    rig.run(2);
    EXPECT_EQ(rig.status(), LinkKind::connected);
}

TEST(VistrelLinkMonitor, SomethingElseAnsweringIsAMismatch) {
    LinkRig rig(LinkRig::otherComputer("choir-pc.local:8080"));
    rig.peer.respond = [](const ScriptedRequest&) { return ScriptedAnswer::refused(404, "Not Found"); };
    rig.connect();
    // The text names the host without its port. A mismatch is asked again after 10 s, not after
    // the 2 s of a good connection.
    EXPECT_EQ(rig.link->status(),
              VistrelLink::Status::mismatch("Something at choir-pc.local answered, but not as Vistrel does (Not Found)."));
    rig.run(9.9);
    EXPECT_EQ(rig.peer.count("GET /health"), 1);
    rig.run(0.1);
    EXPECT_EQ(rig.peer.count("GET /health"), 2);
}

TEST(VistrelLinkHealth, JudgesTheReply) {
    struct Case {
        QString app;
        QString version;
        bool local;
        bool authorized;
        VistrelLink::Status status;
        // Seconds until the next health request: 2 while connected or waiting for pairing, 10
        // after a mismatch.
        double next;
    };
    using S = VistrelLink::Status;
    // A local app needs no pairing, so local without authorized connects; neither of the two gives
    // needsPairing. The app name is compared with case, and a control character is left out of the
    // text shown.
    const Case cases[] = {
        {"Vistrel", "0.1", true, false, S(LinkKind::connected), 2},
        {"Vistrel", "0.1.0", false, true, S(LinkKind::connected), 2},
        {"Vistrel", "0.10.0", true, true, S(LinkKind::connected), 2},
        {"Vistrel", "0.0.9", true, true, S::mismatch("Vistrel 0.0.9 is too old for this Lumora. Update it to 0.1.0 or newer."), 10},
        {"Vistrel", "vistrel", true, true,
         S::mismatch("Vistrel vistrel is too old for this Lumora. Update it to 0.1.0 or newer."), 10},
        {"vistrel", "0.2.0", true, true, S::mismatch("That’s vistrel, not Vistrel."), 10},
        {"Kestrune", "3.0", true, true, S::mismatch("That’s Kestrune, not Vistrel."), 10},
        {"Vistrel\x1b[2J", "0.2.0", true, true, S::mismatch("That’s Vistrel[2J, not Vistrel."), 10},
        {"Vistrel", "0.2.0", false, false, S(LinkKind::needsPairing), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.app + " " + c.version).toStdString());
        LinkRig rig;
        rig.peer.peerHealth.app = c.app;
        rig.peer.peerHealth.version = c.version;
        rig.peer.local = c.local;
        rig.peer.authorized = c.authorized;
        rig.connect();
        EXPECT_EQ(rig.link->status(), c.status);
        rig.run(c.next - 0.01);
        EXPECT_EQ(rig.peer.count("GET /health"), 1);
        rig.run(0.01);
        EXPECT_EQ(rig.peer.count("GET /health"), 2);
    }
}

TEST(VistrelLinkHealth, VersionOrder) {
    struct Case {
        const char* version;
        const char* least;
        bool atLeast;
    };
    // Parts compare as numbers, so 0.10.0 is above 0.9.9, and missing parts count as 0, so 0.1
    // equals 0.1.0. Stray dots add no parts: ..1.. is 1, not 0.0.1. A word without digits ranks
    // below 0.1.0. The largest 64-bit value, 18446744073709551615, equals a number too long for 64
    // bits, while one less is below it.
    const Case cases[] = {
        {"0.1", "0.1.0", true},
        {"0.1.0", "0.1", true},
        {"0.10.0", "0.9.9", true},
        {"0.9.9", "0.10.0", false},
        {"1.2beta", "1.2", true},
        {"..1..", "1", true},
        {"", "0.0.0", true},
        {"0.0.9", "0.1.0", false},
        {"vistrel", "0.1.0", false},
        // A run past 64 bits counts as the largest number, not as what it wraps to.
        {"99999999999999999999999", "18446744073709551615", true},
        {"18446744073709551615", "99999999999999999999999", true},
        {"18446744073709551614", "99999999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " vs " + c.least);
        EXPECT_EQ(VistrelLink::versionAtLeast(c.version, c.least), c.atLeast);
    }
}

TEST(VistrelLinkHealth, StatusNotifiesOnlyOnAChange) {
    LinkRig rig;
    int changes = 0;
    QObject::connect(rig.link.get(), &VistrelLink::statusChanged, [&] { ++changes; });
    rig.peer.peerHealth.version = "0.0.1";
    rig.connect();
    EXPECT_EQ(changes, 2);  // connecting, then the mismatch
    const quint64 before = rig.link->generation();
    // The check repeated after 10 s finds the same mismatch: the generation moves on, but
    // listeners hear nothing, since neither the status nor its text differs and the recheck does
    // not pass through connecting.
    rig.run(10);
    EXPECT_EQ(changes, 2);
    EXPECT_GT(rig.link->generation(), before);
    // The version is part of the mismatch text, so a different one makes a different status and
    // one more signal.
    rig.peer.peerHealth.version = "0.0.2";
    rig.run(10);
    EXPECT_EQ(changes, 3);
}

TEST(VistrelLinkHealth, ConnectedIsLoggedAndReachedOnce) {
    LinkRig rig;
    int changes = 0;
    rig.connect();
    // Attached after connect(), so the signals of the connecting itself are not counted; the 10 s
    // hold about five good replies, none of which may count as a new connection.
    QObject::connect(rig.link.get(), &VistrelLink::statusChanged, [&] { ++changes; });
    const quint64 generation = rig.link->generation();
    rig.run(10);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rig.link->generation(), generation);
}

TEST(VistrelLinkTokens, AStoredTokenIsTriedAtOnceOnlyWhereItWasPaired) {
    struct Case {
        const char* name;
        QString pairedAt;
        LinkKind status;
        int requests;
        std::optional<QString> sent;
    };
    // An address typed without a port gets 51771, so only the first row matches in both host and
    // port. There the first request goes without the token, is not authorized, and is followed at
    // once by one that carries it, hence 2; for the other rows the stored token must not be sent.
    const Case cases[] = {
        {"paired here", "http://10.0.0.7:51771", LinkKind::connected, 2, QString("t0k3n")},
        {"paired on another port", "http://10.0.0.7:51772", LinkKind::needsPairing, 1, std::nullopt},
        {"paired at another host", "http://10.0.0.8:51771", LinkKind::needsPairing, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
        rig.tokens->save("t0k3n", "Church Mac", QUrl(c.pairedAt));
        rig.peer.local = false;
        rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            auto a = rig.peer.healthy(r);
            a->health.authorized = r.token == QString("t0k3n");
            return a;
        };
        rig.connect();
        rig.run(0.01);
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_EQ(rig.peer.count("GET /health"), c.requests);
        EXPECT_EQ(rig.peer.log.back().token, c.sent);
    }
}

TEST(VistrelLinkSettings, ChangesReconnectOnlyWhenTheyMoveTheLink) {
    LinkRig rig;
    rig.connect();
    int settingsChanges = 0;
    QObject::connect(rig.link.get(), &VistrelLink::settingsChanged, [&] { ++settingsChanges; });

    rig.link->setPlace(VistrelSettings::Place::thisMac);
    EXPECT_EQ(settingsChanges, 0);
    EXPECT_EQ(rig.made.size(), 1u);

    rig.link->setPreloadMedia(true);
    EXPECT_EQ(settingsChanges, 1);
    EXPECT_EQ(rig.status(), LinkKind::connected);
    EXPECT_EQ(rig.link->client(), rig.made[0]);
    EXPECT_TRUE(rig.settings->settings.preloadMedia);

    rig.link->applyEditedSettings([](VistrelSettings& s) {
        s.place = VistrelSettings::Place::otherMac;
        s.serviceName = "Sanctuary";
    });
    // Checked before time moves: the old client is dropped within the call, so it can't be used
    // while the new address is looked for.
    EXPECT_EQ(rig.status(), LinkKind::connecting);
    EXPECT_FALSE(rig.link->client());

    rig.link->useAddress("10.0.0.9");
    // Typing an address drops the picked service, which would otherwise go on deciding the
    // address.
    EXPECT_FALSE(rig.link->settings().serviceName);
    EXPECT_EQ(rig.settings->settings.address, "10.0.0.9");
    rig.run();
    EXPECT_EQ(rig.link->baseURL(), QUrl("http://10.0.0.9:51771"));
    EXPECT_EQ(rig.status(), LinkKind::connected);

    rig.link->setPlace(VistrelSettings::Place::off);
    EXPECT_EQ(rig.status(), LinkKind::off);
    const size_t asked = rig.peer.log.size();
    rig.run(20);
    EXPECT_EQ(rig.peer.log.size(), asked);
}

TEST(VistrelLinkSettings, BrowsesWhileAWindowAsksOrAServiceIsPicked) {
    LinkRig rig;
    rig.link->setBrowsingRequested(true);
    EXPECT_EQ(rig.browser->starts, 0);  // not started yet
    rig.connect();
    EXPECT_EQ(rig.browser->starts, 1);
    rig.browser->show({{"Sanctuary", 0}});
    EXPECT_EQ(rig.link->found().size(), 1u);

    // The rig is set to this computer with no service picked, so the window's request alone keeps
    // the browser going; dropping it also empties the found list.
    rig.link->setBrowsingRequested(false);
    EXPECT_FALSE(rig.browser->hasOnChange());
    EXPECT_TRUE(rig.link->found().empty());

    rig.link->applyEditedSettings([](VistrelSettings& s) {
        s.place = VistrelSettings::Place::otherMac;
        s.serviceName = "Sanctuary";
    });
    EXPECT_TRUE(rig.browser->hasOnChange());
    // A window that opens and closes must not end browsing that the picked service still needs.
    rig.link->setBrowsingRequested(true);
    rig.link->setBrowsingRequested(false);
    EXPECT_TRUE(rig.browser->hasOnChange());
}

TEST(VistrelLinkSettings, APickedServiceIsResolvedAndItsAddressShown) {
    // The stored address differs from the one the browser resolves, which shows that the picked
    // service wins and that its address is written over the stored one.
    VistrelSettings s = LinkRig::otherComputer("10.0.0.5:51771");
    s.serviceName = "Sanctuary";
    LinkRig rig(s);
    rig.browser->addresses["Sanctuary"] = QUrl("http://10.0.0.6:51771");
    rig.link->start();
    rig.browser->show({{"Sanctuary", 0}});
    rig.run();
    EXPECT_EQ(rig.browser->lastTimeout, 3);
    EXPECT_EQ(rig.link->baseURL(), QUrl("http://10.0.0.6:51771"));
    EXPECT_EQ(rig.link->settings().address, "10.0.0.6:51771");
    EXPECT_EQ(rig.settings->settings.address, "10.0.0.6:51771");
    EXPECT_EQ(rig.status(), LinkKind::connected);

    // Moved: the shown address follows without a reconnect of the settings.
    rig.browser->addresses["Sanctuary"] = QUrl("http://[fe80::1]:51780");
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.client == 0 && r.path == u"/health") return ScriptedAnswer::refused(0, "Can’t reach Vistrel: gone");
        return rig.peer.healthy(r);
    };
    // The first client loses its check at 2 s and the quick retry at 2.5 s; after that the service
    // is resolved again, giving a second client that is answered.
    rig.run(2);
    rig.run(0.5);
    EXPECT_EQ(rig.link->settings().address, "[fe80::1]:51780");
    EXPECT_EQ(rig.link->settings().serviceName, QString("Sanctuary"));

    // No longer found: the last address written for it.
    rig.browser->show({});
    rig.run(10);
    EXPECT_EQ(rig.link->baseURL(), QUrl("http://[fe80::1]:51780"));
}

TEST(VistrelLinkLaunch, StartsTheAppOncePerCooldown) {
    VistrelSettings s = LinkRig::thisComputer();
    s.startWithLumora = true;
    LinkRig rig(s);
    rig.peer.respond = [](const ScriptedRequest&) { return ScriptedAnswer::refused(0, "Can’t reach Vistrel: refused"); };
    rig.link->start();
    EXPECT_EQ(rig.launcher->launches, 1);
    EXPECT_TRUE(rig.link->launchedAt());
    // No second launch within 29 s, one by 39 s: the cooldown ends between the two.
    rig.run(29);
    EXPECT_EQ(rig.launcher->launches, 1);
    rig.run(10);
    EXPECT_EQ(rig.launcher->launches, 2);
    // Asked for with true, the app is started although the last launch is less than 10 s old; a
    // running app is not started again even then.
    rig.link->startApp(true);
    EXPECT_EQ(rig.launcher->launches, 3);

    rig.launcher->running = true;
    rig.link->startApp(true);
    EXPECT_EQ(rig.launcher->launches, 3);

    rig.peer.respond = [&](const ScriptedRequest& r) { return rig.peer.healthy(r); };
    rig.run(10);
    EXPECT_EQ(rig.status(), LinkKind::connected);
    EXPECT_FALSE(rig.link->launchedAt());
}

}  // namespace

// A scheduler may answer no handle for work it will never run (the app's quiet test stores do):
// the link neither trips over it when it plans more work nor when it goes.
class HandleLessTasks final : public TaskScheduler {
public:
    StoreTaskHandle after(double, std::function<void()>) override {
        ++asked;
        return nullptr;
    }
    StoreTaskHandle every(double, std::function<void()>) override {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

TEST(VistrelLinkStart, ASchedulerWithoutHandlesIsNoHarmToPlanningOrEnding) {
    LinkRig rig;
    // The link is given a bare pointer to this scheduler, so it is declared before the link and
    // outlives it.
    HandleLessTasks none;
    VistrelLink::Services s;
    s.settingsStore = rig.settings;
    s.tokens = rig.tokens;
    s.launcher = rig.launcher;
    s.tasks = &none;
    s.clock = &rig.clock;
    s.makeClient = [&rig](const QUrl& url) { return std::make_shared<ScriptedVistrelClient>(rig.peer, url); };
    auto link = std::make_unique<VistrelLink>(std::move(s));
    link->start();
    link->stop();
    link->start();
    link->takeSamples({});
    EXPECT_GE(none.asked, 2);
    link.reset();
}
