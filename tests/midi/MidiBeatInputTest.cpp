/*
 * Feeds raw MIDI bytes and packets to MidiBeatInput through a fake backend and checks what reaches
 * its callbacks and the beat clock. Time and the main thread are moved by hand: presses and
 * releases appear when the main thread runs what is due, controller values once their window has
 * also passed, while beat clock calls are made during the play itself. The fixture gathers the
 * callbacks into one ordered event list, so a test can check order as well as content. Later tests
 * open, refuse, lose and regain the MIDI system, using setupChanged as the repeated look at the
 * ports, and probe the locking from a second thread.
 */
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "midi/MidiBeatInput.h"
#include "FakeMidi.h"
#include "MidiLogLines.h"

namespace lumora {
namespace {

using test::cc;
using test::note;

using Kind = MidiMessage::Kind;

// One callback flattened into a comparable record. Callbacks without a value or a tap flag leave
// the defaults, so an expected release is written with its message alone.
struct Event {
    char what;  // 'p' press, 'r' release, 'c' controller
    MidiMessage message;
    int value = 0;
    bool tapped = false;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Event.
void PrintTo(const Event& e, std::ostream* os) {
    *os << e.what << " " << int(e.message.kind) << "/" << e.message.channel << "/" << e.message.number << " v"
        << e.value << (e.tapped ? " tapped" : "");
}


// The main thread is built on the clock, so the clock must be declared before it. Tests that need
// a different backend or a failing start build their own input instead.
class MidiInput : public ::testing::Test {
protected:
    // The callbacks are set before start, so an event that follows the opening at once is recorded
    // too. No sources are listed yet at this point; a test that adds some must call setupChanged
    // for them to be seen.
    void SetUp() override {
        input = MidiBeatInput::create(tempo, backend, main, clock);
        input->onPress = [this](const MidiMessage& m, int v, bool tapped) { events.push_back({'p', m, v, tapped}); };
        input->onRelease = [this](const MidiMessage& m) { events.push_back({'r', m}); };
        input->onControl = [this](const MidiMessage& m, int v) { events.push_back({'c', m, v}); };
        input->start(QStringLiteral("Lumora"));
    }
    // Plays bytes into the virtual input, then lets the main thread run what is due.
    void play(std::vector<std::vector<uint8_t>> messages) {
        for (auto& m : messages) backend.play(m);
        main.runDue();
    }
    // The extra microsecond puts the clock clearly past the end of the window, so the result does
    // not hang on rounding or on how the exact end is treated.
    void afterWindow() {
        clock.advance(MidiBeatInput::controlWindow + 1e-6);
        main.runDue();
    }

    ManualClock clock{100};
    test::ManualMainThread main{clock};
    test::FakeBackend backend;
    std::shared_ptr<test::FakeTempo> tempo = std::make_shared<test::FakeTempo>();
    std::shared_ptr<MidiBeatInput> input;
    std::vector<Event> events;
};



TEST_F(MidiInput, NotesAndProgramsPressAndRelease) {
    // A note-on with velocity 0 counts as a release, just like the note-off on channel 1, whose
    // release velocity 99 is not reported. A program change presses with the full value 127 and
    // has no release. Key pressure, channel pressure and pitch bend (0xA0, 0xD0, 0xE0) give no
    // event.
    play({{0x90, 60, 100}, {0x90, 60, 0}, {0x81, 61, 99}, {0xC2, 4}, {0xA0, 1, 2}, {0xD0, 3}, {0xE0, 0, 64}});
    EXPECT_EQ(events, (std::vector<Event>{{'p', note(60), 100},
                                          {'r', note(60)},
                                          {'r', note(61, 1)},
                                          {'p', {Kind::programChange, 2, 4}, 127}}));
}

TEST_F(MidiInput, ControllersPressAtSixtyFourAndReleaseBelow) {
    struct Case {
        const char* what;
        std::vector<int> values;
        std::vector<char> presses;  // press and release events in order
    };
    // The press state changes only when a value crosses 64: in 100, 120, 90 the controller stays
    // down after the first value, so there is one press and no release. In 10, 63, 0 it was never
    // down, so falling to 0 releases nothing.
    const std::vector<Case> cases{
        {"first heard at 127 presses, later 0 releases", {127, 0}, {'p', 'r'}},
        {"100, 120, 90 presses once", {100, 120, 90}, {'p'}},
        {"64 then 63", {64, 63}, {'p', 'r'}},
        {"below 64 from the start never releases", {10, 63, 0}, {}},
        {"rises again after a release", {70, 10, 70}, {'p', 'r', 'p'}},
    };
    // Each case takes a fresh controller number, because the input remembers per controller
    // whether it is down and a case may end with it pressed.
    int controller = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        ++controller;
        // The clock stands still while the values are played, so the list holds presses and
        // releases alone; the controller value itself is still waiting for its window.
        for (int v : c.values) play({{0xB0, uint8_t(controller), uint8_t(v)}});
        std::vector<char> seen;
        for (const auto& e : events) seen.push_back(e.what);
        EXPECT_EQ(seen, c.presses);
        afterWindow();
        // back() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(events.empty());
        // The last value is delivered whether or not the controller ever pressed: the case 10, 63,
        // 0 still ends with a control event of 0.
        EXPECT_EQ(events.back(), (Event{'c', cc(controller), c.values.back()}));
    }
}

TEST_F(MidiInput, ControllerValuesAreCoalescedPerWindow) {
    // Controller 7 gets 10, 20 and 30 inside one window, and only 30 is delivered. Controller 8
    // keeps its own value and follows in the order first heard.
    play({{0xB0, 7, 10}, {0xB0, 7, 20}, {0xB0, 7, 30}, {0xB0, 8, 40}});
    EXPECT_TRUE(events.empty());
    clock.advance(MidiBeatInput::controlWindow / 2);
    main.runDue();
    EXPECT_TRUE(events.empty());
    afterWindow();
    EXPECT_EQ(events, (std::vector<Event>{{'c', cc(7), 30}, {'c', cc(8), 40}}));

    // A flood inside one window keeps one waiting delivery and one value per controller.
    events.clear();
    // The values stay between 0 and 49, below the press threshold, so no press adds a delivery of
    // its own to the count of waiting tasks. Three controller numbers on channel 5 leave three
    // events from 10000 messages.
    for (int i = 0; i < 10000; ++i) backend.play({0xB5, uint8_t(i % 3), uint8_t(i % 50)});
    EXPECT_EQ(main.waiting(), 1u);
    afterWindow();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(MidiInput, GroupsAreAllAlike) {
    // The second hex digit is the group: 5 in the first word and 15 in the second. The release
    // must match the press in spite of that, so the group is no part of a message's identity. 0x3C
    // is note 60 and 0x40 is value 64.
    input->receivePacket(std::vector<uint32_t>{0x25903C40, 0x2F803C00});
    main.runDue();
    EXPECT_EQ(events, (std::vector<Event>{{'p', note(60), 64}, {'r', note(60)}}));
}

TEST_F(MidiInput, MidiTwoMessagesAreSkippedWhole) {
    // A type 4 message takes two words, so 0x20900000 is the data of the first one although it
    // looks like a note-on. Reading on word by word would report a false event; the next real
    // message is note 60 on channel 1.
    input->receivePacket(std::vector<uint32_t>{0x40903C00, 0x20900000, 0x20913C40});
    main.runDue();
    EXPECT_EQ(events, (std::vector<Event>{{'p', note(60, 1), 64}}));
}

TEST_F(MidiInput, ClockAndStartMoveTheBeatClockAtOnce) {
    // The tick is stamped 100 and the start 100.5, the clock's time when each arrived. Continue,
    // stop and song position leave the beat clock alone, and none of these messages becomes an
    // event.
    play({{0xF8}});
    clock.advance(0.5);
    play({{0xFA}, {0xFB}, {0xFC}, {0xF2, 0, 0}});
    EXPECT_EQ(tempo->calls, (std::vector<test::FakeTempo::Call>{{'c', 100}, {'s', 100.5}}));
    EXPECT_TRUE(events.empty());

    // With the second setting false, clock and start are ignored, so the call count stays at 2.
    input->setConfig({{}, false, false});
    play({{0xF8}, {0xFA}});
    EXPECT_EQ(tempo->calls.size(), 2u);
}

TEST_F(MidiInput, TapMessagesTapUnlessLearning) {
    input->setConfig({{note(36)}, true, false});
    // Note 36 is in the tap list, so it moves the beat clock and is still reported as a press,
    // marked as tapped. Note 37 is an ordinary press.
    play({{0x90, 36, 90}, {0x90, 37, 90}});
    EXPECT_EQ(tempo->calls, (std::vector<test::FakeTempo::Call>{{'t', 100}}));
    EXPECT_EQ(events, (std::vector<Event>{{'p', note(36), 90, true}, {'p', note(37), 90, false}}));

    events.clear();
    // The last setting is the learning flag. The press must still arrive so that it can be
    // learned, but it neither taps nor carries the mark.
    input->setConfig({{note(36)}, true, true});
    play({{0x90, 36, 90}});
    EXPECT_EQ(tempo->calls.size(), 1u);
    EXPECT_EQ(events, (std::vector<Event>{{'p', note(36), 90, false}}));
}

TEST_F(MidiInput, TapWithTheEngineGoneStillCountsAsTapped) {
    input->setConfig({{cc(20)}, true, false});
    // The test gives up its own pointer to the beat clock. The tapped mark follows from the tap
    // list alone, so the press keeps it, and the clock message that comes after must do no harm.
    tempo.reset();
    play({{0xB0, 20, 127}, {0xF8}});
    EXPECT_EQ(events, (std::vector<Event>{{'p', cc(20), 127, true}}));
}

TEST_F(MidiInput, DeliveriesAfterTheInputHasGoneDoNothing) {
    // Both messages leave work queued on the main thread, which has not run yet: a controller
    // value waiting for its window and a press due now. After the reset, running that work must
    // not reach the callbacks.
    backend.play({0xB0, 1, 1});
    backend.play({0x90, 1, 1});
    input.reset();
    afterWindow();
    EXPECT_TRUE(events.empty());
}

TEST(MidiInputStart, FailuresLeaveItQuiet) {
    ManualClock clock;
    test::ManualMainThread main{clock};
    auto tempo = std::make_shared<test::FakeTempo>();
    {
        test::FakeBackend backend;
        // A refused client ends the start early: no source is connected and no virtual input is
        // opened.
        backend.clientStatus = -50;
        auto input = MidiBeatInput::create(tempo, backend, main, clock);
        input->start(QStringLiteral("Lumora"));
        EXPECT_EQ(backend.connects, 0);
        EXPECT_FALSE(backend.fromVirtual);
        EXPECT_EQ(input->destinationName(), std::nullopt);
    }
    {
        test::FakeBackend backend;
        // A refused virtual input does not stop the sources from being connected. Sources with no
        // name or an empty one are left out of the names.
        backend.virtualStatus = 7;
        backend.sources = {QStringLiteral("Keys"), std::nullopt, QStringLiteral("")};
        auto input = MidiBeatInput::create(tempo, backend, main, clock);
        input->start(QStringLiteral("Lumora Demo"));
        EXPECT_EQ(input->destinationName(), std::nullopt);
        EXPECT_EQ(input->sourceNames(), std::vector<QString>{QStringLiteral("Keys")});
        backend.sources.push_back(QStringLiteral("Pads"));
        input->setupChanged();
        // One connect at start and one at setupChanged: each look connects the sources afresh,
        // which is how Pads is picked up.
        EXPECT_EQ(backend.connects, 2);
        EXPECT_EQ(input->sourceNames(), (std::vector<QString>{QStringLiteral("Keys"), QStringLiteral("Pads")}));
    }
}

// What cannot open at the start (no MIDI system yet: a JACK server started after the console) is
// tried again at each look, quietly, and opens once it can.
TEST(MidiInputStart, WhatCouldNotOpenOpensOnALaterLook) {
    struct Case {
        const char* what;
        int clientStatus;
        int virtualStatus;
        QString logged;
        int connectsWhileRefused;  // an open client connects its sources at each look
    };
    // A refused client leaves nothing to connect with, hence 0. With only the virtual input
    // refused, the sources are connected at start and at each of the five looks, hence 6.
    const std::vector<Case> cases{
        {"no MIDI system", 2, 0, QStringLiteral("MIDI client failed: 2"), 0},
        {"no virtual input", 0, 7, QStringLiteral("MIDI destination failed: 7"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock;
        test::ManualMainThread main{clock};
        auto tempo = std::make_shared<test::FakeTempo>();
        test::FakeBackend backend;
        backend.clientStatus = c.clientStatus;
        backend.virtualStatus = c.virtualStatus;
        backend.sources = {QStringLiteral("Keys")};
        // The log must be listening before start, where the one failure line is written.
        test::MidiLogLines log;
        auto input = MidiBeatInput::create(tempo, backend, main, clock);
        std::vector<MidiMessage> presses;
        input->onPress = [&](const MidiMessage& m, int, bool) { presses.push_back(m); };
        input->setupChanged();  // before start: nothing is opened
        EXPECT_EQ(backend.clientOpens, 0);

        input->start(QStringLiteral("Lumora"));
        for (int look = 0; look < 5; ++look) input->setupChanged();
        EXPECT_EQ(log.lines, std::vector<QString>{c.logged}) << "one line, not one per look";
        EXPECT_FALSE(input->isOpen());
        EXPECT_EQ(input->destinationName(), std::nullopt);
        EXPECT_FALSE(backend.fromVirtual);
        EXPECT_EQ(backend.connects, c.connectsWhileRefused);

        backend.clientStatus = 0;
        backend.virtualStatus = 0;
        // setupChanged takes no name, so the input must have kept the one given to start for the
        // virtual input it opens now.
        input->setupChanged();
        EXPECT_TRUE(input->isOpen());
        EXPECT_EQ(input->destinationName(), QStringLiteral("Lumora"));
        EXPECT_EQ(backend.virtualName, QStringLiteral("Lumora"));
        EXPECT_EQ(input->sourceNames(), std::vector<QString>{QStringLiteral("Keys")});
        ASSERT_TRUE(backend.fromVirtual);
        ASSERT_TRUE(backend.fromSources);
        // One note comes by the virtual input and one by the connected sources, so both routes
        // have to work after a late opening.
        backend.play({0x90, 60, 100});
        backend.fromSources(std::vector<uint8_t>{0x90, 61, 100});
        main.runDue();
        EXPECT_EQ(presses, (std::vector<MidiMessage>{note(60), note(61)}));

        const int clients = backend.clientOpens;
        input->setupChanged();  // open: the client is kept
        EXPECT_EQ(backend.clientOpens, clients);
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// A source the input connected itself and that a patchbay also joins to the virtual input: the
// input falls out of step, and connecting again leaves the source to the virtual input alone, so
// each clock tick moves the beat clock once (a 100 bpm clock read twice would read 199 bpm).
TEST_F(MidiInput, ASourceAlsoSendingToTheVirtualInputIsHeardThereAlone) {
    const QString keys = QStringLiteral("Keys");
    backend.sources = {keys};
    input->setupChanged();
    EXPECT_TRUE(input->isInStep());
    // Three clock messages from one sender should give three beat clock calls. Six would mean that
    // the same sender was heard by both routes.
    const auto ticks = [&] {
        tempo->calls.clear();
        for (int i = 0; i < 3; ++i) backend.playFrom(keys, {0xF8});
        return tempo->calls.size();
    };
    EXPECT_EQ(ticks(), 3u);

    backend.sendingToVirtual = {keys};
    // Being in step is judged against the present routes, so it turns false as soon as they change
    // and stays so until setupChanged connects again.
    EXPECT_FALSE(input->isInStep());
    input->setupChanged();
    EXPECT_TRUE(input->isInStep());
    EXPECT_EQ(backend.connected, std::set<QString>{});
    EXPECT_EQ(ticks(), 3u);
    EXPECT_EQ(input->sourceNames(), std::vector<QString>{keys}) << "still listed as a source";

    // The opposite change matters just as much: without a new connection of its own, the input
    // would no longer hear this source at all.
    backend.sendingToVirtual.clear();
    EXPECT_FALSE(input->isInStep());
    input->setupChanged();
    EXPECT_EQ(backend.connected, std::set<QString>{keys});
    EXPECT_EQ(ticks(), 3u);
}

// A sender that joins the virtual input itself, plays and leaves at once (as a script does): the
// notes that arrive while the input looks at its ports again, and the last one before the
// sender's port goes, are each heard once.
TEST_F(MidiInput, NotesArrivingWhileThePortsAreCheckedAgainAreHeard) {
    const QString script = QStringLiteral("script:out");
    backend.sources = {script};
    backend.sendingToVirtual = {script};
    // The MIDI thread delivers in the middle of the look at the ports.
    struct PlayingBackend : test::FakeBackend {
        // Runs just before and just after the real connecting, the two moments at which a note
        // could be lost or heard twice.
        std::function<void()> during;
        std::vector<std::optional<QString>> connectSources(const Receive& receive, const std::set<QString>& leaveOut) override {
            if (during) during();
            auto names = test::FakeBackend::connectSources(receive, leaveOut);
            if (during) during();
            return names;
        }
    } playing;
    playing.sources = backend.sources;
    playing.sendingToVirtual = backend.sendingToVirtual;
    auto heard = MidiBeatInput::create(tempo, playing, main, clock);
    std::vector<MidiMessage> presses;
    heard->onPress = [&](const MidiMessage& m, int, bool) { presses.push_back(m); };
    heard->start(QStringLiteral("Lumora"));
    int n = 60;
    // Set only after start, so the first look plays nothing. The hook then runs twice in the next
    // look, giving notes 60 and 61.
    playing.during = [&] { playing.playFrom(script, {0x90, uint8_t(n++), 90}); };
    heard->setupChanged();
    // The sender plays its last note and its port goes: the input looks again.
    playing.during = {};
    playing.playFrom(script, {0x9F, 127, 1});
    playing.sources.clear();
    playing.sendingToVirtual.clear();
    heard->setupChanged();
    // The main thread runs only now, so the presses queued earlier must survive both looks and the
    // loss of the sender's port.
    main.runDue();
    EXPECT_EQ(presses, (std::vector<MidiMessage>{note(60), note(61), note(127, 15)}));
}

TEST(MidiInputStart, TheMidiSystemGoingAwayClosesItUntilItIsBack) {
    ManualClock clock;
    test::ManualMainThread main{clock};
    auto tempo = std::make_shared<test::FakeTempo>();
    test::FakeBackend backend;
    backend.sources = {QStringLiteral("Keys")};
    test::MidiLogLines log;
    auto input = MidiBeatInput::create(tempo, backend, main, clock);
    std::vector<MidiMessage> presses;
    input->onPress = [&](const MidiMessage& m, int, bool) { presses.push_back(m); };
    input->start(QStringLiteral("Lumora Demo"));
    ASSERT_TRUE(input->isOpen());

    // The second round shows that an input which was reopened can be closed and opened again in
    // the same way, under the name first given to start.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The loss is noticed at the next look, which must drop the virtual input, the destination
        // name and the source names together. Further looks while the system is away change
        // nothing.
        backend.serverStops();
        for (int look = 0; look < 3; ++look) input->setupChanged();
        EXPECT_FALSE(input->isOpen());
        EXPECT_EQ(input->destinationName(), std::nullopt);
        EXPECT_TRUE(input->sourceNames().empty());
        EXPECT_FALSE(backend.fromVirtual);

        backend.serverStarts();
        input->setupChanged();
        EXPECT_TRUE(input->isOpen());
        EXPECT_EQ(backend.virtualName, QStringLiteral("Lumora Demo"));
        EXPECT_EQ(input->sourceNames(), std::vector<QString>{QStringLiteral("Keys")});
        presses.clear();
        backend.play({0x90, 60, 100});
        main.runDue();
        EXPECT_EQ(presses, std::vector<MidiMessage>{note(60)});
    }
    EXPECT_TRUE(log.lines.empty()) << "the owner says when MIDI goes off and comes on";
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Takes the input's lock from another thread while the beat clock is being moved: it must be free,
// because the engine's lock and the input's lock are never held together.
class LockProbe : public MidiTempoTarget {
public:
    // All three beat clock calls run the same probe, on whichever thread the input makes the call.
    void tap(double) override { probe(); }
    void clockTick(double) override { probe(); }
    void restart(double) override { probe(); }
    void probe() {
        // sourceNames needs the input's lock. If this thread held it, the other thread could not
        // finish and the wait would end after five seconds with false, so the test fails instead
        // of hanging here.
        auto taken = std::async(std::launch::async, [this] { input->sourceNames(); });
        free.push_back(taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
        // Kept, not destroyed here: a future's destructor would wait for a lock held by this thread.
        pending.push_back(std::move(taken));
    }
    std::vector<std::future<void>> pending;
    std::shared_ptr<MidiBeatInput> input;
    std::vector<bool> free;
};

TEST(MidiInputLocks, TheBeatClockMovesWithoutTheInputsLock) {
    ManualClock clock;
    test::ManualMainThread main{clock};
    test::FakeBackend backend;
    auto probe = std::make_shared<LockProbe>();
    auto input = MidiBeatInput::create(probe, backend, main, clock);
    probe->input = input;
    input->start(QStringLiteral("Lumora"));
    // Note 36 is made a tap so that the three messages reach the three calls of the target: tap,
    // clockTick and restart. The main thread is never run, so these calls must come from within
    // play.
    input->setConfig({{test::note(36)}, true, false});
    for (std::vector<uint8_t> m : {std::vector<uint8_t>{0x90, 36, 1}, {0xF8}, {0xFA}}) backend.play(m);
    EXPECT_EQ(probe->free, (std::vector<bool>{true, true, true}));
    // The probe holds the input and the input was given the probe, so this link is cut by hand
    // before both go out of scope.
    probe->input.reset();
}

}  // namespace
}  // namespace lumora
