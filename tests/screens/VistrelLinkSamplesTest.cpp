/*
 * Follows the colours of sample points from the screens app into the link, by either of two ways.
 * While the look needs the app's picture and there are points to sample, the link polls GET
 * /samples; once the events socket is open, the colours are pushed and polling ends. The tests set
 * points and a look, let the rig's time run, then count requests or read `samples()`. The same
 * socket also brings health and layout news, which the link checks against what it already knows.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"
#include "ScreenWall.h"
#include "screens/VistrelScreenColorSource.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;
using Update = ScreensEvents::Update;

namespace {

// Builds a look with one layer on canvas "main". The media kind decides whether the link needs
// colours from the app: image, video and input do, while color, gradient and text do not.
ScreenLook lookOf(ScreenMedia::Kind kind, double fade = 0) {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = "Look";
    look.fade = fade;
    ScreenLayer l;
    l.id = "a";
    l.canvas = "main";
    l.media.kind = kind;
    look.layers.push_back(l);
    return look;
}

// The points lie on "main", the canvas `lookOf` uses, with their positions left at the defaults.
std::vector<ScreenSamplePoint> pointsNamed(std::initializer_list<const char*> ids) {
    std::vector<ScreenSamplePoint> out;
    for (const char* id : ids) {
        ScreenSamplePoint p;
        p.id = id;
        p.canvas = "main";
        out.push_back(p);
    }
    return out;
}

Update eventOf(VistrelEvent e) {
    Update u;
    u.kind = Update::Kind::event;
    u.event = std::move(e);
    return u;
}

// The status tells two endings apart: 404 is an app that has no socket, and 0 is used for one that
// closes after being open.
Update closedWith(int status, bool needsPairing = false) {
    Update u;
    u.kind = Update::Kind::closed;
    u.failure = {status, "closed", needsPairing};
    return u;
}

// Connected, with polled samples answered as the scripted app's colours.
struct SamplesRig : LinkRig {
    // "stranger" is never sent as a point by these tests, so its colour must not show up in the
    // link's samples.
    QByteArray samplesBody = R"([{"id":"p1","color":{"r":1,"g":0.5,"b":0,"a":1}},{"id":"stranger","color":{"r":0,"g":0,"b":1,"a":1}}])";
    SamplesRig() {
        // Set before connecting, so the first requests already pass through it. Just the body of
        // GET /samples is replaced; the rest keeps the healthy answer.
        peer.respond = [this](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            auto a = peer.healthy(r);
            if (r.path == u"/samples" && r.method == "GET") a->body = samplesBody;
            return a;
        };
        connect();
        run(0.01);
    }
    int polls() const { return peer.count("GET /samples"); }
    // The newest client, since a reconnect may have made another one.
    ScriptedVistrelClient& client() { return *made.back(); }
};

TEST(VistrelLinkSamples, ColourOnlyLooksNeverPoll) {
    SamplesRig rig;
    rig.link->takeSamples(pointsNamed({"p1"}));
    // A point is set and each look runs for 5 s, so 15 s pass without one poll.
    for (auto kind : {ScreenMedia::Kind::color, ScreenMedia::Kind::gradient, ScreenMedia::Kind::text}) {
        rig.link->takeLook(lookOf(kind));
        rig.run(5);
    }
    EXPECT_EQ(rig.polls(), 0);
    EXPECT_FALSE(rig.link->samplesFlowing());
}

TEST(VistrelLinkSamples, PollsTwentyFiveTimesASecondWhileThePictureNeedsIt) {
    SamplesRig rig;
    rig.link->takeSamples(pointsNamed({"p1"}));
    rig.link->takeLook(lookOf(ScreenMedia::Kind::image));
    rig.run(1);
    EXPECT_EQ(rig.polls(), 26);  // the first at once, then every 0.04 s
    EXPECT_TRUE(rig.link->samplesFlowing());
    const auto got = rig.link->samples()->sample("p1");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, (ScreenColor{1, 0.5, 0, 1}));
    EXPECT_FALSE(rig.link->samples()->sample("stranger"));  // only points this console sent
}

TEST(VistrelLinkSamples, PollingLingersForTheFadeAndASecond) {
    SamplesRig rig;
    rig.link->takeSamples(pointsNamed({"p1"}));
    rig.link->takeLook(lookOf(ScreenMedia::Kind::video));
    rig.run(1);
    // Polling must outlast the 3 s fade by one second, 4 s in all. In 3.9 s there is room for
    // about 97 polls at 0.04 s, hence more than 90; the next 0.2 s pass the end, and the count
    // then stands still.
    rig.link->takeLook(lookOf(ScreenMedia::Kind::color, 3));
    const int before = rig.polls();
    rig.run(3.9);
    EXPECT_GT(rig.polls(), before + 90);
    rig.run(0.2);
    const int after = rig.polls();
    rig.run(5);
    EXPECT_EQ(rig.polls(), after);
}

TEST(VistrelLinkSamples, NoPointsStopPollingAtOnce) {
    SamplesRig rig;
    rig.link->takeSamples(pointsNamed({"p1"}));
    rig.link->takeLook(lookOf(ScreenMedia::Kind::input));
    rig.run(0.5);
    rig.link->takeSamples({});
    const int stopped = rig.polls();
    rig.run(1);
    EXPECT_LE(rig.polls(), stopped + 1);  // the request already out ends, nothing follows
    EXPECT_FALSE(rig.link->samplesFlowing());
}

TEST(VistrelLinkSamples, AnOpenSocketReplacesPollingAndSendsTheFactsAgain) {
    SamplesRig rig;
    rig.link->takeSamples(pointsNamed({"p1"}));
    rig.link->takeLook(lookOf(ScreenMedia::Kind::image));
    rig.run(0.5);
    ASSERT_TRUE(rig.client().listening());
    const int infos = rig.peer.count("PUT /info");
    // An update left at its defaults reports the socket as open. The one extra poll allowed below
    // is a request already on its way.
    rig.client().push({});
    EXPECT_TRUE(rig.link->eventsOpen());
    EXPECT_TRUE(rig.link->samples()->live());
    const int polls = rig.polls();
    rig.run(2);
    EXPECT_LE(rig.polls(), polls + 1);
    EXPECT_EQ(rig.peer.count("PUT /info"), infos + 1);
    EXPECT_TRUE(rig.link->samplesFlowing());

    // Pushed colours are filtered like polled ones: "x" was never sent as a point and is dropped.
    rig.client().push(eventOf({VistrelEvent::Samples{{{"p1", {0, 1, 0, 1}}, {"x", {1, 1, 1, 1}}}}}));
    EXPECT_EQ(rig.link->samples()->sample("p1")->first, (ScreenColor{0, 1, 0, 1}));
    EXPECT_FALSE(rig.link->samples()->sample("x"));

    // Health comes pushed: the monitor asks only every 10 s.
    const int asked = rig.peer.count("GET /health");
    // 9.9 s stays just under the 10 s interval, so at most one health request fits in.
    rig.run(9.9);
    EXPECT_LE(rig.peer.count("GET /health"), asked + 1);

    // Closed after it was open: polling again, and a health check at once.
    const int before = rig.peer.count("GET /health");
    rig.client().push(closedWith(0));
    EXPECT_FALSE(rig.link->eventsOpen());
    EXPECT_FALSE(rig.link->samples()->live());
    // Half a second holds about twelve polls, well above the five asked for, but just the one
    // immediate health check.
    rig.run(0.5);
    EXPECT_EQ(rig.peer.count("GET /health"), before + 1);
    EXPECT_GT(rig.polls(), polls + 5);
}

TEST(VistrelLinkSamples, AnAppWithoutASocketIsPolledAndNotAskedAgain) {
    VistrelLogLines log;
    SamplesRig rig;
    rig.link->takeSamples(pointsNamed({"p1"}));
    rig.link->takeLook(lookOf(ScreenMedia::Kind::image));
    // A 404 is remembered for the app's version. Reconnecting to 0.2.0 opens no second socket and
    // polls instead, while 0.3.0 below gets a new try.
    rig.client().push(closedWith(404));
    EXPECT_FALSE(rig.client().listening());
    EXPECT_EQ(log.containing("Vistrel 0.2.0 has no events socket; asking for colours instead"), 1);
    rig.link->stop();
    rig.connect();
    rig.run(1);
    EXPECT_EQ(rig.peer.eventsOpened, 1);
    EXPECT_GT(rig.polls(), 20);

    rig.peer.peerHealth.version = "0.3.0";
    rig.link->stop();
    rig.connect();
    EXPECT_EQ(rig.peer.eventsOpened, 2);
}

TEST(VistrelLinkSamples, PushedHealthOfAnotherVersionIsCheckedNotTaken) {
    SamplesRig rig;
    rig.client().push({});
    VistrelHealth other = healthOf("0.3.0");
    const int asked = rig.peer.count("GET /health");
    // A different version in pushed health is not taken over; it makes the link ask GET /health,
    // and the known version stays 0.2.0 meanwhile. Pushed health of the same version, as further
    // down, is taken at once.
    rig.client().push(eventOf({VistrelEvent::Health{other}}));
    EXPECT_EQ(rig.link->health()->version, "0.2.0");
    rig.run();
    EXPECT_EQ(rig.peer.count("GET /health"), asked + 1);

    VistrelHealth same = healthOf();
    same.trims = true;
    rig.client().push(eventOf({VistrelEvent::Health{same}}));
    EXPECT_EQ(rig.link->health(), same);
}

TEST(VistrelLinkSamples, ALayoutEventWithADriftedRevisionResendsTheLayout) {
    SamplesRig rig;
    ScreenLayout layout;
    layout.revision = 5;
    rig.link->takeLayout(layout);
    rig.run(0.01);
    rig.client().push({});
    // The app names revision 4 while the link holds 5. Straight after the layout was sent this
    // causes no second PUT, as the event may still describe the time before it arrived. After
    // another 1.5 s the same event does bring one.
    rig.client().push(eventOf({VistrelEvent::Layout{4}}));
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /layout"), 1);
    rig.run(1.5);
    rig.client().push(eventOf({VistrelEvent::Layout{4}}));
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /layout"), 2);
}

TEST(VistrelLinkSamples, TheColourSourceReadsWhatThePollBrought) {
    SamplesRig rig;
    // The source shares the link's sample store, so a colour the poll puts there is readable
    // without further wiring.
    VistrelScreenColorSource source(rig.link->samples(), rig.clock, 1.5);
    ScreenSamplePoint p1 = pointsNamed({"p1"})[0];
    // Point and layer both move to "wall" so that they still share a canvas, now one meant for
    // `wallLayout()`.
    p1.canvas = "wall";
    p1.x = 100;
    p1.y = 100;
    ScreenLook look = lookOf(ScreenMedia::Kind::image);
    look.layers[0].canvas = "wall";
    rig.link->takeSamples({p1});
    rig.link->takeLook(look);
    rig.run(0.1);
    const auto reading = source.reading(p1, look.layers, wallLayout(), 0);
    EXPECT_EQ(reading.kind, ScreenColorReading::Kind::fromVistrel);
    EXPECT_EQ(reading.value, (ScreenColor{1, 0.5, 0, 1}));
}

}  // namespace
