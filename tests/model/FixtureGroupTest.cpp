/*
 * Checks the JSON form of a fixture group by writing one, reading it back and then spoiling single
 * keys. The position is optional, while the id, name and fixture list must be present and well
 * formed.
 */
#include "model/rig/FixtureGroup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"

using namespace lumora;

TEST(FixtureGroupJson, WritesPositionOnlyWhenSetAndKeepsFixtureOrder) {
    FixtureGroup g{QUuid::createUuid(), "Front wash", {QUuid::createUuid(), QUuid::createUuid()}, std::nullopt};
    QJsonObject o = toJson(g).toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical and does not show the
    // order of writing.
    EXPECT_EQ(o.keys(), (QStringList{"fixtureIDs", "id", "name"}));
    EXPECT_EQ(o.value("fixtureIDs").toArray().at(0), json::fromUuid(g.fixtureIDs[0]));
    EXPECT_EQ(fixtureGroupFromJson(o), g);

    g.position = Vec3{0, 0, 2};
    EXPECT_EQ(fixtureGroupFromJson(toJson(g)), g);
    std::swap(g.fixtureIDs[0], g.fixtureIDs[1]);
    EXPECT_NE(fixtureGroupFromJson(o), g);

    // An explicit null reads the same as a missing position.
    o.insert("position", QJsonValue::Null);
    EXPECT_EQ(fixtureGroupFromJson(o).position, std::nullopt);
}

TEST(FixtureGroupJson, FailsOnAMissingOrBadKey) {
    const FixtureGroup g{QUuid::createUuid(), "Movers", {QUuid::createUuid()}, Vec3{1, 2, 3}};
    for (const char* key : {"id", "name", "fixtureIDs", "position"}) {
        SCOPED_TRACE(key);
        QJsonObject wrong = toJson(g).toObject();
        // A number is the wrong type for each of these four keys, including the optional position.
        wrong.insert(key, 7);
        EXPECT_THROW(fixtureGroupFromJson(wrong), JsonError);
        if (QLatin1String(key) == QLatin1String("position")) continue;
        QJsonObject missing = toJson(g).toObject();
        missing.remove(key);
        EXPECT_THROW(fixtureGroupFromJson(missing), JsonError);
    }
    QJsonObject badMember = toJson(g).toObject();
    // One good id beside a bad one still fails the group; the bad member is not skipped.
    badMember.insert("fixtureIDs", QJsonArray{json::uuidText(g.id), "nope"});
    EXPECT_THROW(fixtureGroupFromJson(badMember), JsonError);
}
