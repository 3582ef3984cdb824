/*
 * Checks how a Stage is read from and written to JSON, when its drawings can be used, and how it
 * changes between box and drawn room. Reading is lenient with shapes, drawings and stored sizes,
 * which fall back and are reported, but strict with numbers, where a wrong type throws. Missing
 * room sizes are derived from the stage's sizes, so the writer puts them out in full to make a
 * round trip equal.
 */
#include "model/geometry/Stage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "support/Expect.h"

using namespace lumora;

namespace {

// The depth is twice the side, which lets the tests tell the x and y scales apart.
std::vector<PlanPoint> square(double side) { return {{0, 0}, {side, 0}, {side, side * 2}, {0, side * 2}}; }
}  // namespace

TEST(StageJson, EmptyObjectGivesTheDefaultStage) {
    const Stage s = stageFromJson(QJsonObject{});
    EXPECT_EQ(s, Stage{});
    EXPECT_EQ(s.width, 12);
    EXPECT_EQ(s.depth, 8);
    EXPECT_EQ(s.height, 6);
    EXPECT_EQ(s.shape, Stage::Shape::rectangle);
    EXPECT_EQ(s.thrustWidth, 4);
    EXPECT_EQ(s.thrustDepth, 3);
    EXPECT_EQ(s.frontCurve, 1.5);
    EXPECT_EQ(s.deckHeight, 0);
    EXPECT_EQ(s.roomWidth, 18);
    EXPECT_EQ(s.houseDepth, 12);
    EXPECT_EQ(s.roomHeight, 7);
    EXPECT_EQ(s.room, Stage::Room::box);
    EXPECT_TRUE(s.roomDrawing.empty() && s.deckDrawing.empty());
    EXPECT_EQ(s.roomLength, 20);
    EXPECT_EQ(s.rake, 0);
    EXPECT_EQ(s.pitDepth, 2);
    EXPECT_FALSE(s.otherSizes);
}

TEST(StageJson, MissingRoomSizesFollowTheStageSizes) {
    // Room width follows 1.5 × width in whole metres: 10 gives 15, and 9 gives 13.5, stored as 14.
    // Room length is depth plus house depth, as in 10 + 3 = 13. Sizes present in the JSON are
    // kept, even a room lower than the stage, and null counts as missing.
    struct Case {
        const char* json;
        double roomWidth, houseDepth, roomLength, roomHeight;
    } cases[] = {
        {R"({"width": 9})", 14, 12, 20, 7},
        {R"({"width": 10, "depth": 4})", 15, 6, 10, 7},
        {R"({"depth": 10})", 18, 10, 20, 7},
        {R"({"depth": 10, "houseDepth": 3})", 18, 3, 13, 7},
        {R"({"height": 9})", 18, 12, 20, 9},
        {R"({"width": 9, "roomWidth": 30, "roomLength": 1, "roomHeight": 2})", 30, 12, 1, 2},
        {R"({"width": null, "depth": null})", 18, 12, 20, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Stage s = stageFromJson(test::jsonObject(c.json));
        EXPECT_EQ(s.roomWidth, c.roomWidth);
        EXPECT_EQ(s.houseDepth, c.houseDepth);
        EXPECT_EQ(s.roomLength, c.roomLength);
        EXPECT_EQ(s.roomHeight, c.roomHeight);
    }
}

TEST(StageJson, BadValuesFallBackExceptWrongTypedNumbers) {
    // Not passed to the reader, so it must exist before the read to collect what is dropped.
    json::ReadReport report;
    const Stage s = stageFromJson(test::jsonObject(R"({"shape": "oval", "room": 3,
        "roomDrawing": [{"x": 1, "y": 2}, {"x": 1}], "deckDrawing": {"x": 1},
        "otherSizes": {"width": 5, "depth": 4}})"));
    EXPECT_EQ(s.shape, Stage::Shape::rectangle);
    EXPECT_EQ(s.room, Stage::Room::box);
    // One point without y discards the whole drawing instead of leaving a shorter outline.
    EXPECT_TRUE(s.roomDrawing.empty());
    EXPECT_TRUE(s.deckDrawing.empty());
    // The stored sizes lack roomWidth, and a partial set is not kept.
    EXPECT_FALSE(s.otherSizes);
    std::vector<QString> paths;
    for (const auto& d : report.dropped()) paths.push_back(d.path);
    EXPECT_EQ(paths, (std::vector<QString>{"shape", "room", "roomDrawing", "deckDrawing", "otherSizes"}));

    for (const char* key : {"width", "depth", "height", "thrustWidth", "thrustDepth", "frontCurve", "deckHeight",
                            "roomWidth", "houseDepth", "roomHeight", "roomLength", "rake", "pitDepth"}) {
        EXPECT_THROW(stageFromJson(QJsonObject{{key, "12"}}), JsonError) << key;
    }
    EXPECT_THROW(stageFromJson(QJsonArray{}), JsonError);
}

TEST(StageJson, WritesEveryKeyAndReadsBackEqual) {
    Stage s;
    s.shape = Stage::Shape::rounded;
    s.room = Stage::Room::drawn;
    s.roomDrawing = {{0, 0}, {10, 0}, {10, 20.5}};
    s.deckDrawing = {{1, 1}, {9, 1}, {5, 4}};
    s.rake = 7.5;
    QJsonObject o = toJson(s).toObject();
    // The optional otherSizes is left out while unset, which reads back as unset.
    EXPECT_EQ(o.size(), 17);
    EXPECT_FALSE(o.contains("otherSizes"));
    EXPECT_EQ(o["shape"], "rounded");
    EXPECT_EQ(o["roomDrawing"].toArray().at(2), (QJsonObject{{"x", 10}, {"y", 20.5}}));
    EXPECT_EQ(stageFromJson(o), s);

    s.otherSizes = StageSizes{5, 4, 9};
    o = toJson(s).toObject();
    EXPECT_EQ(o["otherSizes"], (QJsonObject{{"width", 5}, {"depth", 4}, {"roomWidth", 9}}));
    EXPECT_EQ(stageFromJson(o), s);
    EXPECT_NE(s, Stage{});
}

TEST(Stage, DrawnRoomAppliesOnlyWithTwoUsableOutlines) {
    Stage s;
    s.room = Stage::Room::drawn;
    s.roomDrawing = square(10);
    s.deckDrawing = square(4);
    EXPECT_TRUE(s.usesDrawnRoom());
    s.roomWidth = 18;
    s.roomLength = 30;
    // The room drawing is 10 × 20 units, giving 18/10 and 30/20; the deck's size does not enter.
    EXPECT_EQ(s.drawingScale(), (Stage::PlanScale{1.8, 1.5}));
    s.roomWidth = 0;  // never below 0.1 m
    EXPECT_EQ(s.drawingScale()->x, 0.01);

    struct Case {
        const char* what;
        std::vector<PlanPoint> deck;
    } cases[] = {
        {"two points", {{0, 0}, {4, 4}}},
        {"a line", {{0, 0}, {4, 0}, {2, 0}}},
        {"no width", {{1, 0}, {1, 4}, {1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copied stage has a usable room drawing, so the deck alone causes the refusal.
        Stage bad = s;
        bad.deckDrawing = c.deck;
        EXPECT_FALSE(bad.usesDrawnRoom());
        EXPECT_FALSE(bad.drawingScale());
    }
    s.room = Stage::Room::box;
    EXPECT_FALSE(s.usesDrawnRoom());
}

TEST(Stage, SwitchingRoomKindTradesTheSizes) {
    Stage s;
    EXPECT_FALSE(s.switchRoom(Stage::Room::drawn));  // no drawing yet: the wizard opens instead
    // A refused switch leaves the stage unchanged.
    EXPECT_EQ(s, Stage{});

    s.roomDrawing = square(10);
    s.deckDrawing = square(4);
    ASSERT_TRUE(s.switchRoom(Stage::Room::drawn));
    EXPECT_EQ(s.room, Stage::Room::drawn);
    EXPECT_EQ(s.width, 12);  // nothing stored: the sizes stay
    // The sizes used by the box are put away before the drawn room takes over.
    EXPECT_EQ(s.otherSizes, (StageSizes{12, 8, 18}));

    // Different sizes make the swap visible: going back to the box restores 12, 8, 18 and stores
    // 20, 10, 30, and the next switch reverses that.
    s.width = 20;
    s.depth = 10;
    s.roomWidth = 30;
    ASSERT_TRUE(s.switchRoom(Stage::Room::box));
    EXPECT_EQ((StageSizes{s.width, s.depth, s.roomWidth}), (StageSizes{12, 8, 18}));
    EXPECT_EQ(s.otherSizes, (StageSizes{20, 10, 30}));
    ASSERT_TRUE(s.switchRoom(Stage::Room::drawn));
    EXPECT_EQ((StageSizes{s.width, s.depth, s.roomWidth}), (StageSizes{20, 10, 30}));
}

TEST(Stage, EnumerationNamesAndLabels) {
    EXPECT_EQ(label(Stage::Shape::rounded), "Rounded front");
    EXPECT_EQ(label(Stage::Shape::thrust), "Thrust");
    EXPECT_EQ(label(Stage::Room::drawn), "Drawn");
    EXPECT_EQ(json::enumToJson(Stage::Shape::thrust, stageShapeNames), "thrust");
    // Equal points must hash alike for Qt's hash containers to find them.
    EXPECT_EQ(qHash(PlanPoint{1, 2}), qHash(PlanPoint{1, 2}));
    // Read on their own, an incomplete point or set of sizes throws; inside a stage it just drops
    // the field.
    EXPECT_THROW(planPointFromJson(QJsonObject{{"x", 1}}), JsonError);
    EXPECT_THROW(stageSizesFromJson(QJsonObject{{"width", 1}, {"depth", 2}}), JsonError);
}
