/*
 * Checks the way out to MIDI controllers: MidiFeedbackPort picks the destinations that may be
 * used, turns messages into packet lists and hands them to the backend. It has to be started
 * before it lists or sends anything, and setupChanged lets it start late or notice that the system
 * has gone. The tests count its two notifications, one for a changed list and one for a changed
 * setup, because a repeated look must not repeat them. The last tests cover MidiSetupWatch, which
 * calls an owner's handler when its backend changed or while the owner is not open.
 */
#include <gtest/gtest.h>

#include "FakeMidi.h"
#include "MidiLogLines.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiSetupWatch.h"

namespace lumora {
namespace {

using Destination = MidiBackend::Destination;

TEST(FeedbackPort, ListsOnlyUsableDestinationsOnceEach) {
    test::FakeBackend backend;
    // Entries a and h remain. The others fall out for a name starting with Lumora (b, c), no name
    // (d), the flag set to true (e), the IAC driver as owner (f) and a name already taken (g). An
    // owner such as org.example is no obstacle.
    backend.listed = {
        {"a", QStringLiteral("LPX MIDI"), std::nullopt, std::nullopt},
        {"b", QStringLiteral("Lumora"), std::nullopt, std::nullopt},
        {"c", QStringLiteral("Lumora Demo"), std::nullopt, std::nullopt},
        {"d", std::nullopt, std::nullopt, std::nullopt},
        {"e", QStringLiteral("Sleeping"), true, std::nullopt},
        {"f", QStringLiteral("Bus 1"), false, QStringLiteral("com.apple.AppleMIDIIACDriver")},
        {"g", QStringLiteral("LPX MIDI"), false, std::nullopt},
        {"h", QStringLiteral("Keys"), false, QStringLiteral("org.example")},
    };
    MidiFeedbackPort port(backend);
    int changes = 0;
    port.onDestinationsChanged = [&] { ++changes; };
    EXPECT_TRUE(port.destinations().empty());
    port.start();
    // A second start must neither open again nor announce the list again; the refresh below, which
    // finds the same names, is just as quiet.
    port.start();
    EXPECT_EQ(port.destinations(), (std::vector<QString>{QStringLiteral("LPX MIDI"), QStringLiteral("Keys")}));
    EXPECT_EQ(changes, 1);
    port.refreshDestinations();
    EXPECT_EQ(changes, 1);

    port.send({{0x90, 1, 2}}, QStringLiteral("LPX MIDI"));
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].first, QStringLiteral("a"));  // the first of the name keeps it
}

TEST(FeedbackPort, SendsOnlyMessagesThatBecomeWordsInFewLists) {
    test::FakeBackend backend;
    backend.listed = {{"x", QStringLiteral("Keys"), std::nullopt, std::nullopt}};
    MidiFeedbackPort port(backend);
    port.send({{0x90, 1, 2}}, QStringLiteral("Keys"));
    EXPECT_TRUE(backend.sent.empty());  // not started

    port.start();
    // None of these becomes a packet: an empty message, a clock byte, and a byte that is no
    // status. The backend must then not be called at all, not even with an empty list. The same
    // holds for a name that is not listed.
    port.send({{}, {0xF8}, {0x12}}, QStringLiteral("Keys"));
    port.send({{0x90, 1, 2}}, QStringLiteral("Elsewhere"));
    EXPECT_TRUE(backend.sent.empty());

    // 400 three-byte notes are 400 packets of 16 bytes: 255 fit in the first 4096-byte list.
    std::vector<MidiBytes> many(400, MidiBytes{0x90, 0xFF, 0x40});
    // 255 packets take 4080 bytes. One more would fill all 4096 and leave no room for the list's
    // own header, so the remaining 145 go in a second list, in order.
    port.send(many, QStringLiteral("Keys"));
    ASSERT_EQ(backend.sent.size(), 2u);
    EXPECT_EQ(backend.sent[0].second.size(), 255u);
    EXPECT_EQ(backend.sent[1].second.size(), 145u);
    EXPECT_EQ(backend.sent[0].second[0], (MidiBytes{0x90, 0x7F, 0x40}));  // data bytes held to 7 bits
}

TEST(FeedbackPort, ClientFailureLeavesItUnstarted) {
    test::FakeBackend backend;
    backend.clientStatus = 3;
    backend.listed = {{"x", QStringLiteral("Keys"), std::nullopt, std::nullopt}};
    MidiFeedbackPort port(backend);
    bool setup = false;
    // The client is refused at start and again at the later look, so the owner must not be told
    // that the setup changed.
    port.onSetupChanged = [&] { setup = true; };
    port.start();
    port.setupChanged();
    EXPECT_TRUE(port.destinations().empty());
    EXPECT_FALSE(setup);
}

// No MIDI system at the start (a JACK server started after the console): the port starts on a
// later look, quietly until then, and tells its owner so that the pads are sent; when the system
// goes away its destinations go with it.
TEST(FeedbackPort, StartsWhenItsSystemComesAndEmptiesWhenItGoes) {
    test::FakeBackend backend;
    backend.clientStatus = 2;
    backend.listed = {{"x", QStringLiteral("Keys"), std::nullopt, std::nullopt}};
    test::MidiLogLines log;
    MidiFeedbackPort port(backend);
    int setups = 0, lists = 0;
    port.onSetupChanged = [&] { ++setups; };
    port.onDestinationsChanged = [&] { ++lists; };
    const auto sendNote = [&] { port.send({{0x90, 1, 2}}, QStringLiteral("Keys")); };

    port.start();
    // Each look tries the client again and is refused again, but only the first refusal is logged.
    for (int look = 0; look < 5; ++look) port.setupChanged();
    EXPECT_EQ(log.lines, std::vector<QString>{QStringLiteral("MIDI feedback client failed: 2")});
    EXPECT_FALSE(port.isStarted());
    EXPECT_EQ(setups, 0);
    sendNote();
    EXPECT_TRUE(backend.sent.empty());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        backend.serverStarts();
        port.setupChanged();
        EXPECT_TRUE(port.isStarted());
        EXPECT_EQ(port.destinations(), std::vector<QString>{QStringLiteral("Keys")});
        // Each round gives two notifications, one when the system comes and one when it goes. The
        // totals are therefore 1 and 2 in the first round, 3 and 4 in the second.
        EXPECT_EQ(setups, 2 * round - 1);
        EXPECT_EQ(lists, 2 * round - 1);
        sendNote();
        // One note per round gets through, the one sent while started; the note sent after the
        // stop is dropped and not kept for later.
        EXPECT_EQ(backend.sent.size(), size_t(round));

        backend.serverStops();
        port.setupChanged();
        EXPECT_FALSE(port.isStarted());
        EXPECT_TRUE(port.destinations().empty());
        EXPECT_EQ(setups, 2 * round) << "the sender forgets what it lit";
        EXPECT_EQ(lists, 2 * round);
        // The port is already empty, so looking again while the system is away must not notify a
        // second time.
        for (int look = 0; look < 3; ++look) port.setupChanged();
        EXPECT_EQ(setups, 2 * round);
        sendNote();
        EXPECT_EQ(backend.sent.size(), size_t(round));
    }
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST(SetupWatch, CallsTheHandlerOfTheBackendThatChanged) {
    test::FakeBackend input, output;
    input.changed = true;  // as things were when watching began: no change
    MidiSetupWatch watch(60000);
    int inputChanges = 0, outputChanges = 0;
    watch.watch(input, [&] { ++inputChanges; });
    watch.watch(output, [&] { ++outputChanges; });
    // The checks are called by hand here, so the result does not depend on a timer.
    watch.check();
    EXPECT_EQ(inputChanges, 0);
    output.changed = true;
    watch.check();
    // The first check uses the change up, so the second finds nothing new and the count stays at
    // 1.
    watch.check();
    EXPECT_EQ(outputChanges, 1);
    EXPECT_EQ(inputChanges, 0);
}

// An owner that is not open is asked again at every look, whether or not its ports changed.
TEST(SetupWatch, LooksAgainAtEveryCheckWhileTheOwnerIsNotOpen) {
    test::FakeBackend backend;
    MidiSetupWatch watch(0);
    bool open = false;
    int calls = 0;
    // The third argument tells whether the owner is open. While it says no, each check calls the
    // handler; once it says yes, only a change in the backend does, which is why the count rests
    // at 2 and then goes to 3.
    watch.watch(backend, [&] { ++calls; }, [&] { return open; });
    watch.check();
    watch.check();
    EXPECT_EQ(calls, 2);
    open = true;
    watch.check();
    EXPECT_EQ(calls, 2);
    backend.changed = true;
    watch.check();
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace lumora
