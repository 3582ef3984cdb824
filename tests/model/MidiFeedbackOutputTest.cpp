/*
 * Pins the JSON form of the MIDI feedback settings: first the styles with their names and
 * colour-pad flags, then the output record that holds a destination, a style and an exact-colours
 * flag. The writer is compared with literal JSON as well as read back, so a key renamed in both
 * reader and writer would still be caught.
 */
#include "model/busking/MidiFeedbackOutput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

TEST(MidiFeedbackStyle, WritesItsCaseNamesAndKnowsColourPads) {
    struct Case {
        MidiFeedbackStyle style;
        const char* name;
        bool colorPads;
    } cases[] = {{MidiFeedbackStyle::off, "off", false},
                 {MidiFeedbackStyle::generic, "generic", false},
                 {MidiFeedbackStyle::apcMiniMK2, "apcMiniMK2", true},
                 {MidiFeedbackStyle::launchpadX, "launchpadX", true},
                 {MidiFeedbackStyle::launchpadMiniMK3, "launchpadMiniMK3", true}};
    // The loop indexes both lists together, so a style added without a row here stops the test
    // before an index can run past the end.
    ASSERT_EQ(std::size(cases), kMidiFeedbackStyles.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kMidiFeedbackStyles[i], c.style);
        EXPECT_EQ(toJson(c.style), QJsonValue(c.name));
        EXPECT_EQ(midiFeedbackStyleFromJson(QJsonValue(c.name)), c.style);
        EXPECT_EQ(hasColorPads(c.style), c.colorPads);
    }
    EXPECT_THROW(midiFeedbackStyleFromJson(QJsonValue("launchpadPro")), JsonError);
}

TEST(MidiFeedbackOutputJson, RoundTripsEveryField) {
    const MidiFeedbackOutput out{"LPX MIDI", MidiFeedbackStyle::launchpadX, true};
    EXPECT_EQ(toJson(out), test::jsonObject(R"({"destination": "LPX MIDI", "style": "launchpadX", "exactColors": true})"));
    EXPECT_EQ(midiFeedbackOutputFromJson(toJson(out)), out);
}

TEST(MidiFeedbackOutputJson, ExactColoursFallBackToFalseAndTheRestIsRequired) {
    struct Case {
        const char* json;
        bool reported;
    } lenient[] = {{R"({"destination": "A", "style": "generic"})", false},
                   {R"({"destination": "A", "style": "generic", "exactColors": null})", false},
                   {R"({"destination": "A", "style": "generic", "exactColors": "yes"})", true}};
    for (const auto& c : lenient) {
        SCOPED_TRACE(c.json);
        // The report is not passed to the reader; it gathers what is dropped while it is in scope.
        // A new one per row keeps counts apart: an absent or null flag leaves 0 entries, the
        // string "yes" leaves 1.
        json::ReadReport report;
        EXPECT_EQ(midiFeedbackOutputFromJson(test::jsonObject(c.json)), (MidiFeedbackOutput{"A", MidiFeedbackStyle::generic, false}));
        EXPECT_EQ(report.dropped().size(), c.reported ? 1u : 0u);
    }
    // Destination and style have no fallback, so a missing key, an unknown style or a numeric
    // destination throws.
    for (const char* bad : {R"({"style": "generic"})", R"({"destination": "A"})",
                            R"({"destination": "A", "style": "rainbow"})", R"({"destination": 1, "style": "off"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(midiFeedbackOutputFromJson(test::jsonObject(bad)), JsonError);
    }
}
