/*
 * Checks how a LightPreset is read and written. Reading fills missing keys with defaults; a bad
 * id, name or look throws, while the other bad values fall back to their default and leave one
 * entry in the ReadReport. Writing leaves out the empty optionals, and type names must match
 * exactly.
 */
#include "model/scenes/LightPreset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"

using namespace lumora;

namespace {

const QUuid kPresetFixture = QUuid::fromString(QStringLiteral("8d2f0a4e-1c3b-4e5f-9a6b-7c8d9e0f1a2b"));
const QUuid kPresetId = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

}  // namespace

TEST(LightPresetJson, AnEmptyObjectIsAPresetWithDefaults) {
    const LightPreset p = lightPresetFromJson(QJsonObject{});
    EXPECT_FALSE(p.id.isNull());
    LightPreset expected;
    // The id is copied over so that the comparison covers the other fields against a default
    // preset.
    expected.id = p.id;
    EXPECT_EQ(p, expected);
    EXPECT_EQ(p.name, "Preset");
    EXPECT_EQ(p.fadeSeconds, 2);
    EXPECT_TRUE(p.types.empty());
}

TEST(LightPresetJson, WritesEveryFieldAndReadsItBack) {
    LightPreset p;
    p.id = kPresetId;
    p.name = "Sunday base";
    p.look.states[kPresetFixture].intensity = 0.6;
    p.parentID = QUuid::createUuid();
    p.owned = OwnedAttributes{{kPresetFixture, {FixtureAttribute::color}}};
    p.ownsEffects = true;
    p.ownedBackdrops = {{"output:left", std::nullopt}};
    p.types = {SceneType::video, SceneType::worship};
    p.fadeSeconds = 0.5;
    p.madeFromSceneID = QUuid::createUuid();
    const QJsonObject o = toJson(p).toObject();
    // Seven keys are written even for a bare preset; parentID, owned and madeFromSceneID add the
    // other three because they are set here.
    EXPECT_EQ(o.size(), 10);
    EXPECT_EQ(o.value("types"), (QJsonArray{"video", "worship"}));
    EXPECT_EQ(lightPresetFromJson(o), p);

    LightPreset bare;
    bare.id = kPresetId;
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical.
    EXPECT_EQ(toJson(bare).toObject().keys(),
              (QStringList{"fadeSeconds", "id", "look", "name", "ownedBackdrops", "ownsEffects", "types"}));
}

TEST(LightPresetJson, OnlyIdNameAndLookFailThePreset) {
    // A missing look is fine, but one that is present must be valid: this one has effects and no
    // states, so the error reaches the preset.
    for (const auto& [key, bad] : std::vector<std::pair<const char*, QJsonValue>>{
             {"id", "preset-1"}, {"name", 3}, {"look", QJsonObject{{"effects", QJsonArray{}}}}}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(lightPresetFromJson(QJsonObject{{key, bad}}), JsonError);
    }

    // Two rows concern types. A number among the names loses the whole list, reported as "types"
    // and not "types[1]", whereas an unknown name costs only itself.
    struct Case {
        const char* key;
        QJsonValue bad;
    } forgiven[] = {
        {"parentID", 5},
        {"owned", "all"},
        {"ownsEffects", "yes"},
        {"ownedBackdrops", QJsonObject{}},
        {"types", "worship"},
        {"types", QJsonArray{"worship", 2}},
        {"fadeSeconds", "quick"},
        {"madeFromSceneID", "scene"},
    };
    for (const Case& c : forgiven) {
        SCOPED_TRACE(c.key);
        json::ReadReport report;
        LightPreset expected;
        expected.id = kPresetId;
        // The id is given so that the result can equal the expected preset.
        EXPECT_EQ(lightPresetFromJson(QJsonObject{{"id", json::uuidText(kPresetId)}, {c.key, c.bad}}), expected);
        ASSERT_EQ(report.dropped().size(), 1u);
        EXPECT_EQ(report.dropped()[0].path, QString::fromLatin1(c.key));
    }
}

TEST(LightPresetJson, KeepsOnlyExactTypeNamesInOrder) {
    json::ReadReport report;
    const LightPreset p = lightPresetFromJson(
        QJsonDocument::fromJson(R"({"types": ["worship", "Video", "speaking", "sermon", " video"]})").object());
    // There is no trimming or case folding: "Video" at 1, "sermon" at 3 and " video" at 4 are
    // dropped, and the two that remain keep their order.
    EXPECT_EQ(p.types, (std::vector<SceneType>{SceneType::worship, SceneType::speaking}));
    ASSERT_EQ(report.dropped().size(), 3u);
    EXPECT_EQ(report.dropped()[0].path, "types[1]");
    EXPECT_EQ(report.dropped()[2].path, "types[4]");
}
