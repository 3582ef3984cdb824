/*
 * Checks how event messages from a screens app are read into typed events and written back. The
 * first tests pin the reader's rules: any JSON object gives some event, falling back to unknown,
 * and only text that is not an object fails. The last one compares the reader with Qt's own parser
 * on awkward input, so that its fast path for samples can't drift from the general one.
 */
#include "screens/VistrelEvent.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace lumora;

namespace {

// An unknown event keeps the type text just as it was received, so the rows can tell an unfamiliar
// name from a missing one, which is empty.
VistrelEvent::Unknown unknownOf(const char* type) { return {QString::fromUtf8(type)}; }

const char* healthJson = R"({"app":"Vistrel","version":"1.0","host":"Stage","layoutRevision":3,"outputs":[],"looks":{}})";

}  // namespace

TEST(VistrelEvent, ReadsEveryKindForgivingly) {
    struct Case {
        std::string json;
        VistrelEvent want;
    };
    ScreenSample red;
    red.id = QStringLiteral("p1");
    red.color = ScreenColor{1, 0, 0, 1};
    // A type that is not a string reads as empty, and names must match exactly in case and spaces.
    // Bad parts are handled differently by kind: samples skip an unreadable entry such as 4 and
    // keep the rest, while one wrong entry in ["a",1] empties the whole preview list. A revision
    // that is text, a fraction or too large becomes 0. A color without "a" gets alpha 1. A
    // message, video or health whose content can't be read turns into an unknown event of that
    // type.
    const std::vector<Case> cases = {
        {R"({})", {unknownOf("")}},
        {R"({"type":5})", {unknownOf("")}},
        {R"({"type":null})", {unknownOf("")}},
        {R"({"type":"Samples"})", {unknownOf("Samples")}},
        {R"({"type":" samples"})", {unknownOf(" samples")}},
        {R"({"type":"samples"})", {VistrelEvent::Samples{}}},
        {R"({"type":"samples","samples":"x"})", {VistrelEvent::Samples{}}},
        {R"({"type":"samples","samples":[{"id":"p1","color":{"r":1,"g":0,"b":0}},4]})", {VistrelEvent::Samples{{red}}}},
        {R"({"type":"layout"})", {VistrelEvent::Layout{0}}},
        {R"({"type":"layout","revision":"12"})", {VistrelEvent::Layout{0}}},
        {R"({"type":"layout","revision":1.5})", {VistrelEvent::Layout{0}}},
        {R"({"type":"layout","revision":1e300})", {VistrelEvent::Layout{0}}},
        {R"({"type":"layout","revision":12})", {VistrelEvent::Layout{12}}},
        {R"({"type":"preview","outputs":["a",1]})", {VistrelEvent::Preview{}}},
        {R"({"type":"preview","outputs":["a","b"]})", {VistrelEvent::Preview{{"a", "b"}}}},
        {R"({"type":"message","message":{}})", {unknownOf("message")}},
        {R"({"type":"video"})", {unknownOf("video")}},
        {R"({"type":"video","video":{"play":""}})", {unknownOf("video")}},
        {R"({"type":"health","health":{"app":"Vistrel"}})", {unknownOf("health")}},
        {R"({"type":"health","health":null})", {unknownOf("health")}},
        {R"({"type":"health","health":)" + std::string(healthJson) + "}",
         {VistrelEvent::Health{*std::get_if<VistrelEvent::Health>(&readVistrelEvent(QByteArray(R"({"type":"health","health":)") + healthJson + "}")->value)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto e = readVistrelEvent(QByteArray::fromStdString(c.json));
        // Stops the test here, because the next line dereferences the result.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(*e, c.want);
    }
    // The health row above takes its expected value from the reader itself, so the kind and a
    // field are checked here against values written by hand.
    const auto health = readVistrelEvent(QByteArray(R"({"type":"health","health":)") + healthJson + "}");
    ASSERT_TRUE(std::holds_alternative<VistrelEvent::Health>(health->value));
    EXPECT_EQ(std::get<VistrelEvent::Health>(health->value).health.host, QStringLiteral("Stage"));
    const auto video = readVistrelEvent(R"({"type":"video","video":{"play":"p1","asset":"ab"}})");
    ASSERT_TRUE(std::holds_alternative<VistrelEvent::Video>(video->value));
    EXPECT_EQ(std::get<VistrelEvent::Video>(video->value).video.play, QStringLiteral("p1"));
    // The key is "messages", and an empty object is enough. The row with "message" above stays
    // unknown.
    const auto message = readVistrelEvent(R"({"type":"message","messages":{}})");
    EXPECT_TRUE(std::holds_alternative<VistrelEvent::Message>(message->value));
}

TEST(VistrelEvent, OnlyANonObjectFails) {
    // The empty text and the lone brace are not valid JSON. The others are valid but hold a list,
    // a string, a number or null, and those have no type to read.
    for (const char* text : {"[]", "\"samples\"", "5", "", "{", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readVistrelEvent(QByteArray(text)).has_value());
    }
}

TEST(VistrelEvent, WritesWhatItReads) {
    const std::vector<VistrelEvent> events = {
        {VistrelEvent::Samples{}}, {VistrelEvent::Layout{7}}, {VistrelEvent::Preview{{"left"}}},
        {unknownOf("later")}, {unknownOf("")},
    };
    for (const auto& e : events) EXPECT_EQ(vistrelEventFromJson(toJson(e)), e);
    // The messages key is written even when there is nothing in it, since without it the reader
    // would not recognise the event as a message again.
    const QJsonObject message = toJson(VistrelEvent{VistrelEvent::Message{}}).toObject();
    EXPECT_TRUE(message.contains(QStringLiteral("messages")));
    // An unknown event writes its type and nothing more, as the rest of what was received is not
    // kept.
    EXPECT_EQ(toJson(VistrelEvent{unknownOf("x")}).toObject().keys(), QStringList{QStringLiteral("type")});
}

// Samples events are read by the fast parser; Qt's reading of the same text is the reference.
TEST(VistrelEvent, SamplesReadAsQtWouldReadThem) {
    // Each text is a spot where two parsers could easily disagree: repeated keys, a type that is
    // overridden later, escapes and a lone surrogate, numbers too large or too small for a double,
    // a trailing comma, text after the end and space around the object.
    const char* const texts[] = {
        R"({"type":"samples","samples":[{"id":"p1","color":{"r":1,"g":0.5,"b":0}},{"id":"p2","color":{"r":0.25,"g":1,"b":0,"a":0.5}}]})",
        R"({"type":"samples","samples":[{"id":"p1"},{"color":{"r":1}},{"id":7},{"id":"p2","color":"red"},null,[]]})",
        R"({"type":"samples","samples":[{"id":"p1","color":{"r":"1","g":null,"b":true}}]})",
        R"({"type":"samples","samples":[{"id":"p1","id":"p2","color":{"r":0.1,"r":0.9}}]})",
        R"({"type":"samples","type":"layout","revision":4,"samples":[{"id":"p1"}]})",
        R"({"type":"layout","type":"samples","samples":[{"id":"p1"}]})",
        R"({"type":"samples","samples":[{"id":"caf\u00e9 \ud83d\udca1","color":{"r":1e308,"g":-0.0,"b":1E-400}}]})",
        R"({"type":"samples","samples":[{"id":"p1","color":{"r":1e999}}]})",
        R"({"type":"samples","samples":[{"id":"\ud800","color":{"r":1}}]})",
        R"({"type":"samples","samples":{"id":"p1"}})",
        R"({"type":"samples","samples":[{"id":"p1"}],})",
        R"({"type":"samples","samples":[{"id":"p1"}]} trailing)",
        " \n{\"type\":\"samples\",\"samples\":[{\"id\":\"p1\"}]}\n ",
        "{\"type\":\"samples\",\"samples\":[{\"id\":\"p\0\"}]}",
        R"({"type":"SAMPLES","samples":[]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QByteArray bytes(text);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        // The reference is none unless Qt parses the whole text and finds an object. Both sides
        // give the same event type, so no expected values are written by hand, and a text that
        // both refuse counts as agreement.
        const std::optional<VistrelEvent> qt = error.error == QJsonParseError::NoError && doc.isObject()
                                                   ? std::optional(vistrelEventFromJson(doc.object()))
                                                   : std::nullopt;
        EXPECT_EQ(readVistrelEvent(bytes), qt);
    }
}
