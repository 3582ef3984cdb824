/*
 * Checks how a chosen feedback style changes the list of outputs, and when pad lights are worked
 * out and sent. The list edit is a pure function that returns a new list, or nullopt when there is
 * nothing to change. The update test drives a hand-moved clock and main thread: schedule() queues
 * a job, the job asks for the outputs and then the lights, and the sender passes bytes to a sink
 * that records them. Time has to be advanced before runDue(), or the queued job is not due yet.
 */
#include <gtest/gtest.h>

#include "FakeMidi.h"
#include "midi/PadLightUpdates.h"

namespace lumora {
namespace {

using Style = MidiFeedbackStyle;

const QString kA = QStringLiteral("A");
const QString kB = QStringLiteral("B");

TEST(FeedbackOutputs, PickingAStyleChangesTheFirstOutputOfThatDestination) {
    const std::vector<MidiFeedbackOutput> two{{kA, Style::generic, true}, {kB, Style::apcMiniMK2, false}};
    struct Case {
        const char* what;
        std::vector<MidiFeedbackOutput> before;
        QString destination;
        Style style;
        // nullopt keeps the flag the output already has. A newly added output starts as not exact.
        std::optional<bool> exact;
        // nullopt means the list stays as it is, so a caller can tell "no change" from a list that
        // became empty.
        std::optional<std::vector<MidiFeedbackOutput>> after;
    };
    const std::vector<Case> cases{
        {"off with no output changes nothing", two, QStringLiteral("C"), Style::off, std::nullopt, std::nullopt},
        {"same again changes nothing", two, kA, Style::generic, std::nullopt, std::nullopt},
        {"keeps exactness when not given", two, kA, Style::launchpadX, std::nullopt,
         std::vector<MidiFeedbackOutput>{{kA, Style::launchpadX, true}, {kB, Style::apcMiniMK2, false}}},
        {"off removes", two, kA, Style::off, std::nullopt,
         std::vector<MidiFeedbackOutput>{{kB, Style::apcMiniMK2, false}}},
        {"new goes at the end, not exact", two, QStringLiteral("C"), Style::generic, std::nullopt,
         std::vector<MidiFeedbackOutput>{two[0], two[1], {QStringLiteral("C"), Style::generic, false}}},
        {"exactness switched", two, kB, Style::apcMiniMK2, true,
         std::vector<MidiFeedbackOutput>{two[0], {kB, Style::apcMiniMK2, true}}},
        {"only the first of a name", {{kA, Style::generic, false}, {kA, Style::launchpadX, false}}, kA, Style::off,
         std::nullopt, std::vector<MidiFeedbackOutput>{{kA, Style::launchpadX, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(withFeedbackOutput(c.before, c.destination, c.style, c.exact), c.after);
    }
}

// Offers one destination and keeps each send call as one entry, so the size of sent counts
// batches, not single messages.
class CountingSink : public MidiFeedbackSink {
public:
    std::vector<QString> destinations() const override { return {kA}; }
    void send(const std::vector<MidiBytes>& m, const QString&) override { sent.push_back(m); }
    std::vector<std::vector<MidiBytes>> sent;
};

TEST(PadLightUpdates, ABurstOfChangesIsOneUpdateAndIdleOutputsComputeNothing) {
    ManualClock clock;
    test::ManualMainThread main{clock};
    CountingSink sink;
    MidiFeedbackSender sender(sink);
    std::vector<MidiFeedbackOutput> outputs{{kA, Style::off, false}};
    int computed = 0;
    PadLights lights{{test::note(1), {{1, 0, 0}, true}}};
    // Both callbacks capture by reference, so a later change to outputs or lights is seen by the
    // next update without creating the object again.
    auto updates = PadLightUpdates::create(main, sender, {[&] { return outputs; }, [&] {
                                                              ++computed;
                                                              return lights;
                                                          }});
    // runDue() comes first without moving the clock, to show that schedule() waits out the
    // interval instead of working at once.
    updates->schedule();
    main.runDue();
    EXPECT_EQ(computed, 0);
    clock.advance(PadLightUpdates::interval);
    main.runDue();
    EXPECT_EQ(computed, 0);  // no output fed: the lights are not worked out
    EXPECT_TRUE(sink.sent.empty());

    outputs = {{kA, Style::generic, false}};
    // Five requests inside one interval leave a single job waiting, which then computes the lights
    // once.
    for (int i = 0; i < 5; ++i) updates->schedule();
    EXPECT_EQ(main.waiting(), 1u);
    clock.advance(PadLightUpdates::interval);
    main.runDue();
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(sink.sent, (std::vector<std::vector<MidiBytes>>{{{0x90, 1, 0x7F}}}));

    updates->setupChanged();  // sent again from scratch, at once
    // The count rises although neither the clock nor the lights have changed: a new setup does not
    // wait for the interval.
    EXPECT_EQ(sink.sent.size(), 2u);
    updates->schedule();
    // The object goes while its job is still queued. Running that job afterwards must send nothing
    // and must not touch the destroyed object.
    updates.reset();
    clock.advance(1);
    main.runDue();
    EXPECT_EQ(sink.sent.size(), 2u);
}

}  // namespace
}  // namespace lumora
