// A show whose house zones, house looks or house styles hold one bad element keeps the rest.
#include <QFile>
#include <gtest/gtest.h>

#include "model/show/ShowFile.h"

using namespace lumora;

namespace {

// A file that can't be opened marks the test as failed but still returns, with empty text, because
// a fatal gtest assertion can't be used in a function that returns a value.
QByteArray houseShowText() {
    QFile file(QStringLiteral(LUMORA_TEST_DATA "/house-one-bad-element.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

TEST(HouseReading, OneBadZoneOrLookIsDroppedAloneAndReported) {
    // Runs the same text through both ways of reading a show, which must keep the same elements
    // and report the same drops.
    for (const bool throughDocument : {false, true}) {
        SCOPED_TRACE(throughDocument ? "document" : "fast");
        const ShowRead read = throughDocument ? readShowThroughDocument(houseShowText()) : readShow(houseShowText());
        const ShowFile& show = read.show;
        ASSERT_EQ(show.houseZones.size(), 2u);
        EXPECT_EQ(show.houseZones[0].name, "Front");
        EXPECT_EQ(show.houseZones[1].name, "Back");
        ASSERT_EQ(show.housePresets.size(), 2u);
        EXPECT_EQ(show.housePresets[0].name, "Walk-in");
        // The surviving look still finds its level under the surviving zone's id; at() would throw
        // if that link were lost.
        EXPECT_EQ(show.housePresets[1].levels.at(show.houseZones[0].id), 0.4);

        // An unknown style leaves a fixture that is no house light, never a lost fixture.
        ASSERT_EQ(show.fixtures.size(), 2u);
        EXPECT_FALSE(show.fixtures[0].houseStyle);
        EXPECT_EQ(show.fixtures[1].houseStyle, HouseStyle::sconce);

        QStringList paths;
        for (const json::Dropped& d : read.dropped) paths << d.path;
        // Joining the paths asks only that each key turns up somewhere, not in which order or at
        // which index.
        EXPECT_TRUE(paths.join(u' ').contains(QStringLiteral("houseZones"))) << paths.join(u' ').toStdString();
        EXPECT_TRUE(paths.join(u' ').contains(QStringLiteral("housePresets")));
        EXPECT_TRUE(paths.join(u' ').contains(QStringLiteral("houseStyle")));
    }
}

TEST(HouseReading, AShowWithoutHouseLooksStartsWithTheStandardFour) {
    // With only a version in the text, looks fall back to the standard list while zones stay
    // empty.
    const ShowRead read = readShow(QByteArrayLiteral("{\"version\": 1}"));
    EXPECT_EQ(read.show.housePresets, HousePreset::standardPresets());
    EXPECT_TRUE(read.show.houseZones.empty());
}
