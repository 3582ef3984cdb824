/*
 * Pins the JSON name, label, sizes and floor flag of each practical, and checks that reading a
 * name is strict.
 */
#include "model/rig/Practical.h"

#include <gtest/gtest.h>

#include "model/json/Json.h"

using namespace lumora;

TEST(Practical, CaseNamesLabelsAndSizes) {
    struct Case {
        Practical p;
        const char* name;
        const char* label;
        double height, halo;
        bool onFloor;
    } cases[] = {
        {Practical::tree, "tree", "Christmas tree", 2.1, 1.1, true},
        {Practical::wreath, "wreath", "Wreath", 0.6, 0, false},
        {Practical::tableLamp, "tableLamp", "Table lamp", 0.6, 0.47, true},
        {Practical::floorLamp, "floorLamp", "Floor lamp", 1.65, 1.5, true},
        {Practical::edisonBulb, "edisonBulb", "Edison bulb", 0.14, 0, false},
    };
    // The loop below compares by position, so the table must have the same length and order as
    // kPracticals; a new practical needs a row here at the same place.
    ASSERT_EQ(std::size(cases), kPracticals.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kPracticals[i], c.p);
        EXPECT_EQ(toJson(c.p), QJsonValue(c.name));
        EXPECT_EQ(practicalFromJson(QJsonValue(c.name)), c.p);
        EXPECT_EQ(label(c.p), c.label);
        EXPECT_EQ(overallHeight(c.p), c.height);
        EXPECT_EQ(haloHeight(c.p), c.halo);
        EXPECT_EQ(standsOnFloor(c.p), c.onFloor);
    }
}

TEST(Practical, OtherTextDoesNotRead) {
    // Unlike pattern names there is no fallback: wrong case, an unknown word, empty text and a
    // number all throw.
    for (const char* bad : {"Tree", "lamp", ""}) EXPECT_THROW(practicalFromJson(QJsonValue(bad)), JsonError) << bad;
    EXPECT_THROW(practicalFromJson(QJsonValue(0)), JsonError);
}
