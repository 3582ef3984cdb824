// The controller's list, timing and a cue through the store, with the real engine thread sending
// ArtDmx to a listener of the test's on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimeZone>

#include "StoreHarness.h"
#include "support/ArtDmxListener.h"
#include "dmx/ArtNet.h"
#include "dmx/PosixNetwork.h"
#include "engine/DMXRenderer.h"
#include "fixtures/BuiltInProfiles.h"
#include "store/RunOfShow.h"

namespace lumora::test {
namespace {

using namespace std::chrono_literals;

// The id is made from n, so it is the same on each run and differs between fixtures with different
// numbers. Universe 1 is the one the test's output route is set up for.
PatchedFixture dimmerAt(int n, int address) {
    PatchedFixture f;
    f.id = QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    f.number = n;
    f.profileID = builtInDimmer().id;
    f.universe = 1;
    f.address = address;
    return f;
}

// A fade of zero seconds asks for the level at once, so the wire can later be checked against one
// fixed byte. The look holds a state for f and no other fixture.
VazarIcene sceneLighting(const char* name, const PatchedFixture& f, double level) {
    VazarIcene s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.fadeSeconds = 0;
    FixtureState state;
    state.intensity = level;
    s.look.states[f.id] = state;
    return s;
}

// Text that doesn't parse gives an empty object here, not an error, so a slip in a JSON body shows
// up later as failed expectations.
QJsonObject objectOf(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(ScenesEndToEnd, AListTimingAndACueReachTheWire) {
    // The listener comes first because the engine needs its port when it is built below. Without a
    // port there is nothing to send to, so the test stops here.
    ArtDmxListener wire;
    ASSERT_NE(wire.port(), 0);
    // The engine and the store run on real uptime, while the scheduler gets a manual clock that
    // this test leaves at 0. The clocks, scheduler and settings are declared before the store,
    // which is handed pointers to them, so they are destroyed after it.
    SystemUptimeClock uptime;
    ManualClock taskClock(0);
    ManualScheduler tasks(taskClock);
    InMemorySettingsStore settings;
    QTemporaryDir folder(sandboxFolder() + "/scenes-e2e-XXXXXX");
    ShowStore::Options options;
    options.library = std::make_unique<FixtureLibrary>(folder.path() + "/Profiles");
    options.engine = std::make_unique<LightingEngine>(120, uptime, PosixNetwork::shared(),
                                                      DMXPorts{freePort(), freePort(), wire.port(), std::nullopt});
    ShowStore::Environment env;
    env.settings = &settings;
    env.uptime = &uptime;
    env.tasks = &tasks;
    // Frozen at the second the service and Worship start in the timing below, so the outcome
    // doesn't depend on the day the test runs.
    env.unixNow = [] { return 1'765'000'000.0; };
    ShowStore store(std::move(options), std::move(env));

    const PatchedFixture dimmer = dimmerAt(1, 1);
    ShowFile show = store.show();
    show.profiles[builtInDimmer().id] = builtInDimmer();
    show.fixtures = {dimmer};
    // "worship " differs from the controller's "Worship" in its capital and its trailing space, so
    // the match by name has to see past both.
    show.scenes = {sceneLighting("worship ", dimmer, 1), sceneLighting("Sermon", dimmer, 0.5)};
    show.scenes[1].links = {"Talk"};
    store.setShow(show);
    store.pushRig();
    OutputSettings output;
    output.enabled = true;
    output.frameRate = 40;
    UniverseRoute route(1);
    // Unicast to the loopback address, together with the listener's port given to the engine,
    // brings the frames to this test.
    route.artNetUnicast = QStringLiteral("127.0.0.1");
    output.universes = {route};
    store.setOutputSettings(output);
    store.startOutput();

    // The controller's list and timing, as its JSON bodies carry them.
    const SharedSceneList list = sharedSceneListFromJson(objectOf(
        R"({"version":1,"revision":3,"source":"Orvane","show":{"id":"sun","name":"Sunday"},"scenes":[
            {"id":"w","name":"Worship","type":"worship","order":0,"lengthSeconds":600,"planItemID":"p1","planPosition":"during"},
            {"id":"t","name":"Talk","type":"speaking","order":1,"lengthSeconds":1200,"planItemID":"p2","planPosition":"during"},
            {"id":"e","name":"End","order":2,"unknown":{"future":true}}]})"));
    store.receiveOrvaneList(list, Date{100});
    store.setOrvaneTiming(sharedShowTimingFromJson(objectOf(R"({"showID":"sun","serviceStartedAt":1765000000,
        "lengths":{"w":{"seconds":600,"estimate":false}},"startedAt":{"w":1765000000}})")));

    // Worship was tied by its name; Talk, a link of Sermon, got a look of its own copied from it.
    const VazarIcene* worship = store.sceneForOrvane(list.scenes[0]);
    ASSERT_TRUE(worship);
    EXPECT_EQ(worship->name, "Worship");
    EXPECT_EQ(worship->sourceID, "w");
    const OrvaneLook talk = store.orvaneLook(list.scenes[1]);
    ASSERT_EQ(talk.kind, OrvaneLook::Kind::own);
    EXPECT_EQ(talk.scene->look.states.at(dimmer.id).intensity, 0.5);
    EXPECT_EQ(store.show().scenes[0].sourceID, "w");
    // Index 1, where Sermon was put, now holds the scene that carries Talk's id.
    EXPECT_EQ(store.show().scenes[1].sourceID, "t");

    // The controller moves on to Talk; its live state comes with the cue.
    ShowStore::CueRequest cue;
    cue.name = "Talk";
    cue.id = "t";
    cue.live = sharedSceneLiveFromJson(objectOf(R"({"showID":"sun","sceneID":"t","sceneName":"Talk",
        "sceneStartedAt":1765000600,"nextID":"e"})"));
    // A Date counts seconds from 978307200 in Unix time, the start of 2001 in UTC, so this is
    // 786693400: the same instant as sceneStartedAt above.
    cue.at = Date{1'765'000'600 - 978'307'200};
    store.setOrvaneHeardAt(cue.at);
    const std::optional<VazarIcene> answer = store.followCue(cue);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, talk.scene->id);

    FixtureState half;
    half.intensity = 0.5;
    // The expected byte comes from the renderer itself, so the test needs no number of its own for
    // what half intensity becomes. The dimmer sits at address 1, which is index 0 in a frame's
    // values.
    const uint8_t halfByte = DMXRenderer::render(half, builtInDimmer(), DMXRenderer::Patch::of(dimmer), std::nullopt).values.at(0);
    // Frames come from the engine's thread, so the test has to wait. It looks at the newest frame,
    // as earlier ones may still carry the level from before the cue.
    EXPECT_TRUE(wire.waitFor(0, [&](const auto& frames) {
        return !frames.empty() && !frames.back().values.empty() && frames.back().values[0] == halfByte;
    }))
        << "the cue's look reached the wire";

    // The run of show and its timeline: Talk on air and up, End next, ten minutes into twenty.
    const Date now{cue.at.seconds + 600};
    const std::optional<RunOfShow> run = RunOfShow::build(store, Date{cue.at.seconds + 5});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->activeID, "t");
    EXPECT_EQ(run->nextID, "e");
    EXPECT_FALSE(run->orvaneID);
    // Talk lasts 1200 s from the cue and now is 600 s after it, which leaves 600.
    EXPECT_EQ(run->secondsToNext(now), 600);
    const std::vector<ShowTimeline::Entry> entries = run->timelineEntries();
    EXPECT_EQ(ShowTimeline::rowNumbers(entries).at("e"), "3");
    const ShowTimeline::Slots placed = run->timeline.timeSlots(now);
    EXPECT_EQ(placed.at("w"), (ShowTimeline::Slot{ShowTimeline::fromUnix(1'765'000'000), false}));
    // End has no start of its own yet. Its slot is worked out from Talk: 1765000600 + 1200 =
    // 1765001800, and the flag is true, where Worship's known start has false.
    EXPECT_EQ(placed.at("e"), (ShowTimeline::Slot{ShowTimeline::fromUnix(1'765'001'800), true}));
    // Language and time zone are fixed so that the text is the same on any machine.
    const ShowTimeline::TextSettings english{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};
    EXPECT_EQ(ShowTimeline::countdownText(now, *run->secondsToNext(now), english).first, "in 10:00");
}

}  // namespace
}  // namespace lumora::test
