/*
 * Checks how a MIDI message is named, ordered, hashed and stored as JSON. Kind, channel and number
 * are kept as zero-based wire values, and only the labels shift channels and programs to count
 * from one. Labels must cope with whole numbers far outside the MIDI range, while the JSON reader
 * refuses values that are not whole numbers at all.
 */
#include "model/busking/MidiMessage.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;
using MessageKind = MidiMessage::Kind;

namespace {
}  // namespace

// Note names put 60 at C3: 60 / 12 is 5, less 2 gives octave 3, and 127 gives 10 - 2 = 8 with
// remainder 7, a G. The short label leaves out the channel for notes and programs on stored
// channel 0 but keeps it for others, so channel 9 still shows as "ch 10".
TEST(MidiMessageLabel, NamesNotesControllersAndPrograms) {
    struct Case {
        MidiMessage m;
        const char* label;
        const char* shortLabel;
    } cases[] = {
        {{MessageKind::note, 0, 60}, "Note C3 · ch 1", "C3"},
        {{MessageKind::note, 9, 61}, "Note C♯3 · ch 10", "C♯3 · ch 10"},
        {{MessageKind::note, 0, 0}, "Note C-2 · ch 1", "C-2"},
        {{MessageKind::note, 0, 127}, "Note G8 · ch 1", "G8"},
        {{MessageKind::controlChange, 2, 7}, "CC 7 · ch 3", "CC 7 · ch 3"},
        {{MessageKind::programChange, 0, 0}, "Program 1 · ch 1", "Program 1"},
        {{MessageKind::programChange, 15, 127}, "Program 128 · ch 16", "Program 128 · ch 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.m.label(), QString::fromUtf8(c.label));
        EXPECT_EQ(c.m.shortLabel(), QString::fromUtf8(c.shortLabel));
    }
}

TEST(MidiMessageLabel, StaysDefinedForNumbersOutsideMidi) {
    // Files may hold any whole number; labels must not index out of the pitch names or overflow.
    EXPECT_EQ(MidiMessage::noteName(-1), QString::fromUtf8("B-3"));
    EXPECT_FALSE(MidiMessage::noteName(INT_MIN).isEmpty());
    // The one added for display needs a type wider than int, since INT_MAX + 1 overflows.
    EXPECT_EQ((MidiMessage{MessageKind::programChange, INT_MAX, INT_MAX}).label(), "Program 2147483648 · ch 2147483648");
}

TEST(MidiMessageOrder, SortsByKindThenChannelThenNumber) {
    std::vector<MidiMessage> messages{{MessageKind::programChange, 0, 0}, {MessageKind::controlChange, 0, 5},
                                      {MessageKind::note, 1, 0},          {MessageKind::note, 0, 9},
                                      {MessageKind::controlChange, 0, 1}};
    // Note 9 on channel 0 must land before note 0 on channel 1, which shows that the channel
    // outranks the number.
    std::sort(messages.begin(), messages.end());
    const std::vector<MidiMessage> sorted{{MessageKind::note, 0, 9},          {MessageKind::note, 1, 0},
                                          {MessageKind::controlChange, 0, 1}, {MessageKind::controlChange, 0, 5},
                                          {MessageKind::programChange, 0, 0}};
    EXPECT_EQ(messages, sorted);
    // Equal messages must hash alike to work as hash keys. Different messages may collide, so
    // nothing is asserted about them.
    EXPECT_EQ(qHash(MidiMessage{MessageKind::note, 1, 2}), qHash(MidiMessage{MessageKind::note, 1, 2}));
}

TEST(MidiMessageJson, WritesTheThreeKeysAndReadsThemBack) {
    const MidiMessage m{MessageKind::controlChange, 3, 74};
    EXPECT_EQ(toJson(m), test::jsonObject(R"({"kind": "controlChange", "channel": 3, "number": 74})"));
    for (MessageKind k : {MessageKind::note, MessageKind::controlChange, MessageKind::programChange}) {
        const MidiMessage back = midiMessageFromJson(toJson(MidiMessage{k, 15, 127}));
        EXPECT_EQ(back, (MidiMessage{k, 15, 127}));
    }
}

// Channel 0.5 is not rounded and channel "0" is not converted; both throw, as a missing key does.
TEST(MidiMessageJson, RefusesMissingKeysOddNumbersAndUnknownKinds) {
    for (const char* bad : {R"({"kind": "note", "channel": 0})", R"({"kind": "note", "number": 1})",
                            R"({"channel": 0, "number": 1})", R"({"kind": "pitchBend", "channel": 0, "number": 1})",
                            R"({"kind": "note", "channel": 0.5, "number": 1})",
                            R"({"kind": "note", "channel": "0", "number": 1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(midiMessageFromJson(test::jsonObject(bad)), JsonError);
    }
    EXPECT_THROW(midiMessageFromJson(QJsonValue(3)), JsonError);
}
