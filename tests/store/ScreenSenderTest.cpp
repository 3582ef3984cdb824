/*
 * Drives a ScreenSender by hand and checks what it passes on to the screens and when. The tests
 * offer looks, layouts, sample points, tempos and hash lists; the sender hands them to a recording
 * sink, holds them for a later flush or drops them. The sink logs each hand-over with the clock's
 * time, so the expectations can name exact moments. Clock and scheduler share one manual time:
 * moving the clock lets time pass, while moving the scheduler also runs the work that falls due on
 * the way. A sink has to be attached before anything can go out.
 */
#include "store/ScreenSender.h"

#include <gtest/gtest.h>

#include "StoreHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Every hand-over with the clock time it came at.
struct RecordingLookSink final : ScreenLookSink {
    // The clock is held by reference and must outlive the sink.
    explicit RecordingLookSink(ManualClock& clock) : clock(clock) {}
    void takeLayout(const ScreenLayout& l) override { note("layout"), layouts.push_back(l); }
    void takeLook(const ScreenLook& l) override { note("look"), looks.push_back(l); }
    void takeSamples(const std::vector<ScreenSamplePoint>& p) override { note("samples"), samples.push_back(p); }
    void takeTempo(const ScreenTempo& t) override { note("tempo"), tempos.push_back(t); }
    void takePreload(const QStringList& h) override { note("preload"), preloads.push_back(h); }
    void takeKeep(const QStringList& h) override { note("keep"), keeps.push_back(h); }
    void forget(const QString& h) override { note("forget " + h); }
    // The time is logged before the clock moves on by slowness, so an entry tells when a hand-over
    // began, not when it ended.
    void note(const QString& what) {
        log.push_back({what, clock.uptime()});
        clock.advance(slowness);
    }

    ManualClock& clock;
    double slowness = 0;  // how long each hand-over keeps the main thread
    std::vector<std::pair<QString, double>> log;
    std::vector<ScreenLayout> layouts;
    std::vector<ScreenLook> looks;
    std::vector<std::vector<ScreenSamplePoint>> samples;
    std::vector<ScreenTempo> tempos;
    std::vector<QStringList> preloads;
    std::vector<QStringList> keeps;
};

// The order of the members matters: the scheduler, the sender and the sink are each built on
// members above them. The sink is attached in the constructor's body, when they all exist. Time
// starts at 50 and the interval is 0.1 s, so a second look offered too early goes out at 50.101.
struct SenderBench {
    SenderBench() {
        sender.setSink(sink);
        sender.reset();
    }
    ManualClock clock{50};
    ManualScheduler tasks{clock};
    ScreenSender sender{tasks, clock, 0.1};
    std::shared_ptr<RecordingLookSink> sink = std::make_shared<RecordingLookSink>(clock);
};

// The layer is the same each time, so two of these looks differ in name and fade alone.
ScreenLook namedLook(const QString& name, double fade = 0) {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = name;
    look.fade = fade;
    ScreenLayer layer;
    layer.id = "lumora:main:color";
    layer.canvas = "main";
    layer.media = ScreenMedia::colorMedia({1, 0, 0, 1});
    look.layers = {layer};
    return look;
}

// The name of a look is optional; one without a name shows up as an empty string.
std::vector<QString> lookNames(const std::vector<ScreenLook>& looks) {
    std::vector<QString> out;
    for (const ScreenLook& l : looks) out.push_back(l.name.value_or(QString()));
    return out;
}

}  // namespace

TEST(ScreenSender, WithoutASinkNothingIsRecordedAndAfterAttachingEverythingGoesOutAtOnce) {
    ManualClock clock{10};
    ManualScheduler tasks{clock};
    ScreenSender sender{tasks, clock};
    ScreenLayout layout;
    layout.revision = 3;
    sender.sendLayout(layout);
    sender.sendLook(namedLook("a"));
    sender.sendSamples({{"s", "main", 1, 2, 8}});
    sender.sendTempo({120, 5});
    sender.sendPreload({"h1"});
    sender.sendKeep({"h2"});
    // With no sink there is nobody to flush to, so the offers above leave no task behind.
    EXPECT_FALSE(sender.flushScheduled());
    EXPECT_EQ(tasks.pending(), 0u);

    auto sink = std::make_shared<RecordingLookSink>(clock);
    sender.setSink(sink);
    sender.reset();
    sender.sendLayout(layout);
    sender.sendLook(namedLook("a"));
    sender.sendSamples({{"s", "main", 1, 2, 8}});
    sender.sendTempo({120, 5});
    sender.sendPreload({"h1"});
    sender.sendKeep({"h2"});
    // One entry for each kind offered, without the clock having moved: a first hand-over has no
    // earlier one to wait for.
    ASSERT_EQ(sink->log.size(), 6u);
    EXPECT_EQ(sink->layouts.at(0), layout);
    EXPECT_EQ(sink->tempos.at(0), (ScreenTempo{120, 5}));
    EXPECT_EQ(sink->keeps.at(0), QStringList{"h2"});
    EXPECT_FALSE(sender.flushScheduled());
}

TEST(ScreenSender, ALookThatComesTooEarlyWaitsForTheIntervalAndAMillisecond) {
    SenderBench b;
    b.sender.sendLook(namedLook("a"));
    b.clock.advance(0.03);
    b.sender.sendLook(namedLook("b"));
    ASSERT_EQ(b.sink->looks.size(), 1u);
    EXPECT_TRUE(b.sender.flushScheduled());
    // This brings the clock to 50.1005: the interval since the first look is over, but the extra
    // millisecond isn't.
    b.tasks.advance(0.0705);
    EXPECT_EQ(b.sink->looks.size(), 1u) << "not before 0.101 s after the first";
    b.tasks.advance(0.001);
    ASSERT_EQ(lookNames(b.sink->looks), (std::vector<QString>{"a", "b"}));
    // The scheduler was moved to 50.1015, yet the entry says 50.101, because a task runs with the
    // clock at the time it was due.
    EXPECT_NEAR(b.sink->log.back().second, 50.101, 1e-9);
    EXPECT_FALSE(b.sender.flushScheduled()) << "the chain ends with nothing waiting";
}

TEST(ScreenSender, OfLooksOfferedWithinTheIntervalOnlyTheFirstAndTheLastGoOut) {
    SenderBench b;
    // The offers come at 50, 50.02 and 50.04. "a" goes out at once, "b" waits, and "c" takes its
    // place before the flush at 50.101.
    for (const char* name : {"a", "b", "c"}) {
        b.sender.sendLook(namedLook(name));
        b.tasks.advance(0.02);
    }
    b.tasks.advance(1);
    EXPECT_EQ(lookNames(b.sink->looks), (std::vector<QString>{"a", "c"}));
    EXPECT_EQ(b.tasks.pending(), 0u);
}

TEST(ScreenSender, ALookTheScreensAppHasIsDropped) {
    struct Case {
        const char* what;
        double wait;       // before the second offer
        ScreenLook second;
        ScreenLook third;  // offered 0.01 s after the second; none when equal to the second
    };
    // The wait decides where the comparison happens. After 5 or 0.2 s the interval is over and the
    // look is judged as it is offered; after 0.01 s it waits and is judged at the flush. In the
    // last case "a" comes back at 50.02 and replaces the waiting "b", so the flush finds the look
    // that was already handed over.
    const Case cases[] = {
        {"the same look 5 s later", 5, namedLook("a"), namedLook("a")},
        {"only the fade differs, at once", 0.2, namedLook("a", 3), namedLook("a", 3)},
        {"only the fade differs, at the flush", 0.01, namedLook("a", 3), namedLook("a", 3)},
        {"another look waits, then the one handed over comes back", 0.01, namedLook("b"), namedLook("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SenderBench b;
        b.sender.sendLook(namedLook("a"));
        b.tasks.advance(c.wait);
        b.sender.sendLook(c.second);
        b.tasks.advance(0.01);
        b.sender.sendLook(c.third);
        b.tasks.advance(1);
        EXPECT_EQ(lookNames(b.sink->looks), (std::vector<QString>{"a"}));
        // The fade of 3 s never got through: what the sink holds is the first offer.
        EXPECT_EQ(b.sink->looks[0].fade, 0);
    }
}

TEST(ScreenSender, LayoutLookAndSamplePointsKeepIntervalsOfTheirOwn) {
    SenderBench b;
    ScreenLayout first, second;
    second.revision = 1;
    b.sender.sendLayout(first);
    b.clock.advance(0.05);
    // The layout went out 0.05 s earlier. On an interval shared by the three kinds, this look and
    // these samples would have had to wait.
    b.sender.sendLook(namedLook("a"));
    b.sender.sendSamples({});
    b.sender.sendLayout(second);
    b.clock.advance(0.02);
    // Samples are offered before the look here, but both fall due at 50.151 and the flush hands
    // over the look first.
    b.sender.sendSamples({{"p", "main", 0, 0, 8}});
    b.sender.sendLook(namedLook("b"));
    b.tasks.advance(1);
    const std::vector<std::pair<QString, double>> expected{
        {"layout", 50}, {"look", 50.05}, {"samples", 50.05}, {"layout", 50.101}, {"look", 50.151}, {"samples", 50.151}};
    ASSERT_EQ(b.sink->log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(b.sink->log[i].first, expected[i].first) << i;
        EXPECT_NEAR(b.sink->log[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_EQ(b.sink->layouts.back(), second);
}

TEST(ScreenSender, ATempoOnTheBeatGridHandedOverIsNotHandedOverAgain) {
    struct Case {
        ScreenTempo next;
        bool handedOver;
    };
    // At 120 bpm a beat lasts 0.5 s, so 0.004 s is 0.008 beat and 0.0051 s is 0.0102 beat. A beat
    // at 1000.3 lies 0.6 beat after the one handed over, 0.4 from the nearest beat of the grid,
    // and so counts as new.
    const Case cases[] = {
        {{120, 1000.5}, false},     // one beat later
        {{120, 998}, false},        // four beats earlier
        {{120, 1000.25}, true},     // half a beat
        {{120, 1000.004}, false},   // 0.008 beat off
        {{120, 1000.0051}, true},   // just over 0.01 beat off
        {{120.005, 1000.5}, false}, // near enough the tempo: judged by the beats
        {{120.005, 1000.3}, true},
        {{120.02, 1000.5}, true},   // another tempo
        {{119.99, 1000}, true},     // a tempo difference of 0.01 exactly is handed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.next.bpm << " bpm, beat at " << c.next.beatAt);
        SenderBench b;
        b.sender.sendTempo({120, 1000});
        // The clock hasn't moved since the first tempo, so a new one is expected without any wait
        // for the interval.
        b.sender.sendTempo(c.next);
        EXPECT_EQ(b.sink->tempos.size(), c.handedOver ? 2u : 1u);
    }
}

TEST(ScreenSender, PreloadAndKeepListsGoOutOnlyWhenTheyChangeAndOrderCounts) {
    SenderBench b;
    const QStringList ab{"a", "b"}, ba{"b", "a"};
    // A list is compared with the one handed over last, not with older ones, so the final ab goes
    // out again after ba. Five offers make three hand-overs.
    for (const QStringList& list : {ab, ab, ba, ba, ab}) {
        b.sender.sendPreload(list);
        b.sender.sendKeep(list);
    }
    EXPECT_EQ(b.sink->preloads, (std::vector<QStringList>{ab, ba, ab}));
    EXPECT_EQ(b.sink->keeps, (std::vector<QStringList>{ab, ba, ab}));
    b.sender.reset();
    b.sender.sendKeep(ab);
    EXPECT_EQ(b.sink->keeps.size(), 4u) << "a reset hands everything over afresh";
}

TEST(ScreenSender, AFlushWhoseTimeHasPassedSleepsOneMillisecond) {
    SenderBench b;
    ScreenLayout second;
    second.revision = 1;
    b.sender.sendLayout({});
    b.clock.advance(0.05);
    b.sender.sendLook(namedLook("a"));
    b.clock.advance(0.01);
    b.sender.sendLayout(second);        // due at 50.1
    b.sender.sendLook(namedLook("b"));  // due at 50.15
    // Set this late so that the first layout and look took no time. At 50.201 the look's due time
    // of 50.15 has passed, and the wait worked out from it would be negative; the flush sleeps 1
    // ms instead and hands the look over at 50.202.
    b.sink->slowness = 0.1;             // taking the layout at 50.101 takes till 50.201
    b.tasks.advance(0.5);
    ASSERT_EQ(lookNames(b.sink->looks), (std::vector<QString>{"a", "b"}));
    EXPECT_NEAR(b.sink->log.back().second, 50.202, 1e-9);
}

TEST(ScreenSender, ASenderThatGoesCancelsItsWaitingFlush) {
    ManualClock clock;
    ManualScheduler tasks{clock};
    auto sink = std::make_shared<RecordingLookSink>(clock);
    {
        // The inner block ends the sender while "b" still waits for its flush. The scheduler and
        // the sink live on, so a task left behind would run in the advance below.
        ScreenSender sender{tasks, clock};
        sender.setSink(sink);
        sender.sendLook(namedLook("a"));
        sender.sendLook(namedLook("b"));
        EXPECT_EQ(tasks.pending(), 1u);
    }
    EXPECT_EQ(tasks.pending(), 0u);
    tasks.advance(1);
    EXPECT_EQ(sink->looks.size(), 1u);
}
