/*
 * Checks that a mapping is dropped from the show as a whole when its MIDI message has a channel
 * outside 0 to 15 or a number above 127.
 */
#include <gtest/gtest.h>

#include "model/busking/BuskMapping.h"
#include "model/json/Json.h"
#include "model/screens/ScreensLenient.h"
#include "support/Expect.h"

namespace lumora {
namespace {

// A status byte is 0x90 + channel: channel 16 would be another message on the wire.
TEST(BuskMappingRange, MessagesOutsideMidisRangeAreDroppedAndReported) {
    // Each bad entry breaks one limit: channel 16, number 128 and channel -1. The second entry
    // sits on both upper limits, 15 and 127, and must stay.
    const QJsonObject show = test::jsonObject(R"({"buskMappings": [
        {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 16, "number": 36},
         "action": {"flash": {}}, "target": {"all": {}}},
        {"id": "1F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 15, "number": 127},
         "action": {"flash": {}}, "target": {"all": {}}},
        {"id": "2F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "controlChange", "channel": 0, "number": 128},
         "action": {"grandMaster": {}}, "target": {"all": {}}},
        {"id": "3F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": -1, "number": 1},
         "action": {"flash": {}}, "target": {"all": {}}}]})");
    // Has to be in scope before the list is decoded, as the decoder is not handed it. One mapping
    // kept and three reports account for all four entries.
    json::ReadReport report;
    const auto mappings = decodeLenientList(show, "buskMappings", buskMappingFromJson);
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0].message, (MidiMessage{MidiMessage::Kind::note, 15, 127}));
    EXPECT_EQ(report.dropped().size(), 3u);
}

}  // namespace
}  // namespace lumora
