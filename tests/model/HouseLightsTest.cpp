/*
 * Checks the records behind house lighting: the style names, the zones that group fixtures, and
 * the presets that set levels. Each record is written to JSON, compared with the expected keys and
 * read back, then read again with keys removed or spoiled, which must throw. The standard presets
 * are checked as one shared list that is the same object for every caller, whichever thread asks.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/rig/HousePreset.h"
#include "model/rig/HouseStyle.h"
#include "model/rig/HouseZone.h"
#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

TEST(HouseStyle, WritesCaseNamesAndTellsWallFixtures) {
    struct Case {
        HouseStyle style;
        const char* name;
        bool onWall;
    } cases[] = {{HouseStyle::can, "can", false},
                 {HouseStyle::pendant, "pendant", false},
                 {HouseStyle::sconce, "sconce", true},
                 {HouseStyle::cove, "cove", true}};
    // The index ties the table to kHouseStyles, so the order of that array is checked along with
    // the names.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kHouseStyles[i], c.style);
        EXPECT_EQ(toJson(c.style), QJsonValue(c.name));
        EXPECT_EQ(houseStyleFromJson(QJsonValue(c.name)), c.style);
        EXPECT_EQ(isSconceOrCove(c.style), c.onWall);
    }
    // Names must match in case; unlike a lenient field, an unknown one throws.
    EXPECT_THROW(houseStyleFromJson(QJsonValue("Can")), JsonError);
}

TEST(HouseZoneJson, WritesAllFourKeysAndNeedsThemAll) {
    const HouseZone zone{QUuid::createUuid(), "Nave", {QUuid::createUuid(), QUuid::createUuid()}, true};
    const QJsonObject o = toJson(zone).toObject();
    EXPECT_EQ(o.keys(), (QStringList{"fixtureIDs", "followsScenes", "id", "name"}));
    EXPECT_EQ(o.value("fixtureIDs").toArray().at(1), json::fromUuid(zone.fixtureIDs[1]));
    EXPECT_EQ(houseZoneFromJson(o), zone);

    for (const char* key : {"id", "name", "fixtureIDs", "followsScenes"}) {
        SCOPED_TRACE(key);
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_THROW(houseZoneFromJson(missing), JsonError);
        QJsonObject wrong = o;
        // An array holding a number is wrong for all four keys: it is no string or boolean, and as
        // a list of fixtures its element is no id.
        wrong.insert(key, QJsonArray{1});
        EXPECT_THROW(houseZoneFromJson(wrong), JsonError);
    }
}

TEST(HousePresetJson, LeavesOutAnAbsentAllAndReadsItBackAbsent) {
    const QUuid zone = QUuid::createUuid();
    const HousePreset withLevels{QUuid::createUuid(), "Prayer", {{zone, 0.25}}, std::nullopt};
    const QJsonObject o = toJson(withLevels).toObject();
    EXPECT_FALSE(o.contains("all"));
    // Levels are written as one flat array with each zone's id followed by its level, not as an
    // object.
    EXPECT_EQ(o.value("levels"), (QJsonArray{json::fromUuid(zone), 0.25}));
    EXPECT_EQ(housePresetFromJson(o), withLevels);

    const HousePreset allOff{QUuid::createUuid(), "Off", {}, 0.0};
    EXPECT_EQ(toJson(allOff).toObject().value("all"), QJsonValue(0.0));
    EXPECT_EQ(housePresetFromJson(toJson(allOff)), allOff);
    // A preset with all at 0 differs from one without all, so zero must not be treated as unset.
    EXPECT_NE(allOff, (HousePreset{allOff.id, "Off", {}, std::nullopt}));

    QJsonObject nullAll = o;
    nullAll.insert("all", QJsonValue::Null);
    // An explicit null reads like a missing key, whereas a value of the wrong type throws.
    EXPECT_EQ(housePresetFromJson(nullAll).all, std::nullopt);
}

TEST(HousePresetJson, NeedsIdNameAndLevels) {
    const QJsonObject o = toJson(HousePreset{QUuid::createUuid(), "Full", {}, 1.0}).toObject();
    // The key all is not in this list because it may be missing.
    for (const char* key : {"id", "name", "levels"}) {
        SCOPED_TRACE(key);
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_THROW(housePresetFromJson(missing), JsonError);
    }
    QJsonObject badAll = o;
    badAll.insert("all", "full");
    EXPECT_THROW(housePresetFromJson(badAll), JsonError);
    QJsonObject oddLevels = o;
    // An id without a level after it leaves the flat list with an odd length, which is refused.
    oddLevels.insert("levels", QJsonArray{json::fromUuid(QUuid::createUuid())});
    EXPECT_THROW(housePresetFromJson(oddLevels), JsonError);
}

TEST(HousePresetStandard, FourLooksMadeOnceWithFreshIds) {
    const auto& presets = HousePreset::standardPresets();
    ASSERT_EQ(presets.size(), 4u);
    struct Case {
        const char* name;
        double all;
    } cases[] = {{"Full", 1.0}, {"Walk-in", 0.7}, {"Service", 0.3}, {"Off", 0.0}};
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(presets[i].name, cases[i].name);
        EXPECT_EQ(presets[i].all, cases[i].all);
        EXPECT_TRUE(presets[i].levels.empty());
        EXPECT_FALSE(presets[i].id.isNull());
        for (size_t j = 0; j < i; ++j) EXPECT_NE(presets[i].id, presets[j].id);
    }
    // Comparing addresses shows that a second call returns the same list, so the fresh ids are not
    // made anew each time.
    EXPECT_EQ(&HousePreset::standardPresets(), &presets);
}

TEST(HousePresetStandard, EveryThreadSeesTheSameLooks) {
    // Sized before the threads start, so each one writes only its own slot and the vector never
    // moves; no lock is needed.
    std::vector<const std::vector<HousePreset>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &HousePreset::standardPresets(); });
    // Joining comes before the slots are read, which makes every write visible here.
    for (auto& t : threads) t.join();
    for (const auto* s : seen) EXPECT_EQ(s, &HousePreset::standardPresets());
}
