/*
 * Checks how MidiFeedbackSender turns wanted pad lights into MIDI messages for each controller. It
 * remembers per destination the style and the lights it last sent, compares them with what is
 * wanted now and passes only the difference to the sink. A new destination, or a changed style, is
 * set up from the beginning; one that is unplugged is forgotten, so that it is set up again on its
 * return. The recording sink takes the place of the port and lets a test plug controllers in and
 * out between calls.
 */
#include <gtest/gtest.h>

#include "FakeMidi.h"

#include "midi/MidiFeedbackSender.h"

namespace lumora {
namespace {

using test::cc;
using test::note;

using Kind = MidiMessage::Kind;
using Style = MidiFeedbackStyle;

// Tests assign connected to plug and unplug controllers. Each call to send stays a separate entry,
// so a test can tell one list from two as well as read the messages.
class RecordingSink : public MidiFeedbackSink {
public:
    std::vector<QString> connected;
    std::vector<std::pair<QString, std::vector<MidiBytes>>> sent;
    std::vector<QString> destinations() const override { return connected; }
    void send(const std::vector<MidiBytes>& messages, const QString& to) override { sent.emplace_back(to, messages); }
    // Every message sent, in order, to one destination.
    std::vector<MidiBytes> to(const QString& name) const {
        std::vector<MidiBytes> all;
        for (const auto& [d, ms] : sent)
            if (d == name) all.insert(all.end(), ms.begin(), ms.end());
        return all;
    }
};

const QString kPad = QStringLiteral("LPX MIDI");
const QString kApc = QStringLiteral("APC mini mk2 Control");
const QString kKeys = QStringLiteral("Keys");

// The two Launchpad messages differ in the byte before the end: 1 selects programmer mode, 0 goes
// back to live mode.
const MidiBytes kLpxProgrammer{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x01, 0xF7};
const MidiBytes kLpxLive{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x0E, 0x00, 0xF7};
const MidiBytes kApcHello{0xF0, 0x47, 0x7F, 0x4F, 0x60, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0xF7};

class Feedback : public ::testing::Test {
protected:
    RecordingSink sink;
    MidiFeedbackSender sender{sink};
    // One lit red pad on channel 0 and one unlit green pad on channel 9. The second is outside
    // what the Launchpad style can show, which several tests rely on.
    PadLights lights{{note(11), {{1, 0, 0}, true}}, {note(36, 9), {{0, 1, 0}, false}}};
};

TEST_F(Feedback, FirstContactSetsTheControllerUpAndDarkensUnusedPads) {
    sink.connected = {kPad};
    sender.send({{kPad, Style::launchpadX, false}}, lights);
    ASSERT_EQ(sink.sent.size(), 1u);
    const auto& list = sink.sent[0].second;
    // One setup message, 79 unused pads turned dark and one wanted light make 81. The setup has to
    // come first, as the pads are addressed in the mode it selects.
    ASSERT_EQ(list.size(), 1u + 79 + 1);
    EXPECT_EQ(list.front(), kLpxProgrammer);
    EXPECT_EQ(list[1], (MidiBytes{0x90, 12, 0}));     // 11 is used, so 12 comes first
    EXPECT_EQ(list.back(), (MidiBytes{0x90, 11, 5}));  // then the lights in message order
    EXPECT_EQ(sender.remembered().at(kPad).lights.size(), 1u);  // only what the style can show
}

TEST_F(Feedback, OnlyChangesAreSentAfterwards) {
    sink.connected = {kKeys};
    const std::vector<MidiFeedbackOutput> outputs{{kKeys, Style::generic, false}};
    sender.send(outputs, lights);
    // The generic style has no setup message and darkens no unused pads. Lit is 0x7F and unlit 0,
    // and the unlit pad is sent as well, since its state is not yet known on first contact.
    EXPECT_EQ(sink.to(kKeys), (std::vector<MidiBytes>{{0x90, 11, 0x7F}, {0x99, 36, 0}}));

    sink.sent.clear();
    sender.send(outputs, lights);
    EXPECT_TRUE(sink.sent.empty());

    PadLights changed = lights;
    changed[note(11)].on = false;
    // A light that is no longer wanted is sent as 0 even though it was already off, and such
    // clearings come before the changed lights.
    changed.erase(note(36, 9));
    sender.send(outputs, changed);
    EXPECT_EQ(sink.to(kKeys), (std::vector<MidiBytes>{{0x99, 36, 0}, {0x90, 11, 0}}));
}

TEST_F(Feedback, TheFirstOutputOfADestinationCounts) {
    sink.connected = {kKeys};
    // The second entry for the same destination is ignored, so two styles cannot take turns on one
    // controller.
    sender.send({{kKeys, Style::generic, false}, {kKeys, Style::launchpadX, true}}, lights);
    EXPECT_EQ(sender.remembered().at(kKeys).style, Style::generic);
}

TEST_F(Feedback, ChangingStyleClearsInTheOldStyleThenStartsAfresh) {
    sink.connected = {kPad};
    sender.send({{kPad, Style::launchpadX, false}}, lights);
    sink.sent.clear();
    sender.send({{kPad, Style::generic, false}}, lights);
    ASSERT_EQ(sink.sent.size(), 2u);
    // The first list is still in the old style: it darkens the remembered pad and returns the
    // Launchpad to live mode. The second is a full first contact in the new style, including the
    // light the old one could not show.
    EXPECT_EQ(sink.sent[0].second, (std::vector<MidiBytes>{{0x90, 11, 0}, kLpxLive}));
    EXPECT_EQ(sink.sent[1].second, (std::vector<MidiBytes>{{0x90, 11, 0x7F}, {0x99, 36, 0}}));
}

TEST_F(Feedback, ExactColoursOnAnApcIntroducesItAgain) {
    sink.connected = {kApc};
    const PadLights apcLights{{note(5), {{1, 1, 1}, true}}, {note(100), {{1, 0, 0}, true}}};
    sender.send({{kApc, Style::apcMiniMK2, false}}, apcLights);
    sink.sent.clear();
    // Only the exact colour flag differs, yet it counts as a change of style: the lights are
    // cleared and the controller is greeted again.
    sender.send({{kApc, Style::apcMiniMK2, true}}, apcLights);
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].second, (std::vector<MidiBytes>{{0x90, 5, 0}, {0x90, 100, 0}}));
    const auto& again = sink.sent[1].second;
    EXPECT_EQ(again.front(), kApcHello);
    // Each colour part is split into two 7-bit bytes: full white is 255 = 1 * 128 + 127, sent as
    // 1, 0x7F three times. Note 100 is still sent as a plain note, after the exclusive message.
    EXPECT_EQ(again[again.size() - 2],
              (MidiBytes{0xF0, 0x47, 0x7F, 0x4F, 0x24, 0x00, 0x08, 5, 5, 1, 0x7F, 1, 0x7F, 1, 0x7F, 0xF7}));
    EXPECT_EQ(again.back(), (MidiBytes{0x90, 100, 1}));
}

TEST_F(Feedback, UnpluggedControllersAreForgottenAndSetUpAgainOnReturn) {
    sink.connected = {kPad};
    const std::vector<MidiFeedbackOutput> outputs{{kPad, Style::launchpadX, false}, {kKeys, Style::generic, false}};
    sender.send(outputs, lights);
    EXPECT_FALSE(sender.remembered().contains(kKeys));  // not connected: not remembered

    // Nothing can be sent to a controller that has gone, but its remembered state must go too.
    // Otherwise the unchanged lights would look already sent on its return and the pads would stay
    // unlit.
    sink.connected = {};
    sink.sent.clear();
    sender.send(outputs, lights);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(sender.remembered().empty());

    sink.connected = {kPad};
    sender.send(outputs, lights);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].second.front(), kLpxProgrammer);
}

TEST_F(Feedback, OffOutputsClearWhatWasLit) {
    sink.connected = {kKeys};
    sender.send({{kKeys, Style::generic, false}}, lights);
    sink.sent.clear();
    // The clearing covers each remembered light, pad 36 included although it was never lit, and
    // the destination is then forgotten.
    sender.send({{kKeys, Style::off, false}}, {});
    EXPECT_EQ(sink.to(kKeys), (std::vector<MidiBytes>{{0x90, 11, 0}, {0x99, 36, 0}}));
    EXPECT_TRUE(sender.remembered().empty());
}

TEST_F(Feedback, ClearAtQuitLeavesLaunchpadsInLiveMode) {
    sink.connected = {kPad, kKeys, kApc};
    sender.send({{kPad, Style::launchpadX, false}, {kKeys, Style::generic, false}, {kApc, Style::apcMiniMK2, false}},
                lights);
    sink.sent.clear();
    // The APC is unplugged before the clearing, so it is sent nothing, but it is forgotten
    // together with the others.
    sink.connected = {kPad, kKeys};
    sender.clearPads();
    EXPECT_EQ(sink.to(kPad), (std::vector<MidiBytes>{{0x90, 11, 0}, kLpxLive}));
    EXPECT_EQ(sink.to(kKeys), (std::vector<MidiBytes>{{0x90, 11, 0}, {0x99, 36, 0}}));
    EXPECT_TRUE(sink.to(kApc).empty());
    EXPECT_TRUE(sender.remembered().empty());
}

}  // namespace
}  // namespace lumora
