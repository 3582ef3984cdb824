// Where new house fixtures go: a grid over the house for ceiling fixtures, facing pairs on the
// side walls for wall fixtures.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "model/rig/HouseLightPositions.h"
#include "model/geometry/Stage.h"
#include "model/geometry/StageGeometry.h"

using namespace lumora;

namespace {

// The default stage's house: the deck's front at z 4, the back wall at 16, the side walls at ±9
// and the ceiling 7 m up; so rows run from z 5.2 to 15 with 10.1 between.
constexpr double front = 5.2, mid = 10.1, back = 15.0;

void expectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST(HouseLightPositions, NoneBelowOneFixture) {
    for (int count : {0, -1, -100})
        for (HouseStyle style : kHouseStyles) EXPECT_TRUE(houseLightPositions(Stage{}, count, style).empty());
}

TEST(HouseLightPositions, CeilingFixturesFillAGridWhoseRowsSpanTheSameWidth) {
    struct Case {
        const char* what;
        double roomWidth;
        int count;
        std::vector<Vec3> want;  // y ignored here
    } cases[] = {
        {"one can: the middle of the house", 18, 1, {{0, 0, mid}}},
        // 80 % of an 18 m room, three across; the short last row spans the same width.
        {"eight cans in rows of 3, 3 and 2", 18, 8,
         {{-7.2, 0, front}, {0, 0, front}, {7.2, 0, front}, {-7.2, 0, mid}, {0, 0, mid}, {7.2, 0, mid},
          {-7.2, 0, back}, {7.2, 0, back}}},
        // A 12 m room gives two columns; the one fixture of the last row stands in the middle.
        {"five cans in rows of 2, 2 and 1", 12, 5,
         {{-4.8, 0, front}, {4.8, 0, front}, {-4.8, 0, mid}, {4.8, 0, mid}, {0, 0, back}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        stage.roomWidth = c.roomWidth;
        const std::vector<HousePlacement> got = houseLightPositions(stage, c.count, HouseStyle::can);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].position.x, c.want[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].position.z, c.want[i].z, 1e-9) << i;
            EXPECT_NEAR(got[i].position.y, 7 - 0.05, 1e-9) << i;  // under the ceiling
            EXPECT_EQ(got[i].yaw, 0);
        }
    }
}

TEST(HouseLightPositions, WallFixturesFaceEachOtherAcrossTheRoom) {
    struct Case {
        const char* what;
        int count;
        std::vector<HousePlacement> want;
    } cases[] = {
        {"one sconce: the wall at −x, half way back", 1, {{{-8.92, 2.1, mid}, 90}}},
        {"two sconces face each other", 2, {{{-8.92, 2.1, mid}, 90}, {{8.92, 2.1, mid}, 270}}},
        {"three: a pair at the front, one at the back on −x", 3,
         {{{-8.92, 2.1, front}, 90}, {{8.92, 2.1, front}, 270}, {{-8.92, 2.1, back}, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<HousePlacement> got = houseLightPositions(Stage{}, c.count, HouseStyle::sconce);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            expectNear(got[i].position, c.want[i].position);
            EXPECT_NEAR(got[i].yaw, c.want[i].yaw, 1e-9);
        }
    }
    // Coves hang just under the top, whatever the floor.
    for (const HousePlacement& p : houseLightPositions(Stage{}, 4, HouseStyle::cove)) EXPECT_NEAR(p.position.y, 6.7, 1e-9);
}

TEST(HouseLightPositions, AShallowHouseStillGetsAMetreOfDepth) {
    Stage stage;
    stage.houseDepth = 0.5;
    const std::vector<HousePlacement> got = houseLightPositions(stage, 4, HouseStyle::sconce);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0].position.z, front, 1e-9);
    EXPECT_NEAR(got[2].position.z, front + 1, 1e-9);
}

TEST(HouseLightPositions, OnARakedFloorPendantsAndSconcesRiseAndCansStay) {
    Stage stage;
    stage.rake = 8;
    const auto heights = [&](HouseStyle style, int count) {
        std::vector<double> ys;
        for (const HousePlacement& p : houseLightPositions(stage, count, style)) ys.push_back(p.position.y);
        return ys;
    };
    const std::vector<double> sconces = heights(HouseStyle::sconce, 6);
    EXPECT_LT(sconces.front(), sconces.back());
    for (size_t i = 0; i < sconces.size(); ++i)
        EXPECT_NEAR(sconces[i], floorHeight(stage, houseLightPositions(stage, 6, HouseStyle::sconce)[i].position.z) + 2.1, 1e-9);
    const std::vector<double> pendants = heights(HouseStyle::pendant, 9);
    EXPECT_LE(pendants.front(), pendants.back());
    for (double y : pendants) {
        EXPECT_LE(y, 7 - 0.3 + 1e-9);
        EXPECT_GE(y, 7 - 1.5 - 1e-9);
    }
    for (double y : heights(HouseStyle::can, 9)) EXPECT_NEAR(y, 6.95, 1e-9);
}

// A drawn room 20 m wide upstage narrowing to 8 m at the back, 40 m long.
Stage narrowingRoom() {
    Stage s;
    s.room = Stage::Room::drawn;
    s.roomWidth = 20;
    s.roomLength = 40;
    s.roomDrawing = {{0, 0}, {100, 0}, {70, 200}, {30, 200}};
    s.deckDrawing = {{40, 10}, {80, 10}, {80, 50}, {40, 50}};
    return s;
}

TEST(HouseLightPositions, GridPointsOutsideADrawnRoomComeJustInside) {
    const Stage stage = narrowingRoom();
    ASSERT_TRUE(stage.usesDrawnRoom());
    const std::vector<Vec3> outline = roomCorners(stage);
    const std::vector<HousePlacement> got = houseLightPositions(stage, 9, HouseStyle::can);
    ASSERT_EQ(got.size(), 9u);
    // Two columns over 80 % of the room's 20 m (x −12 ... 8), five rows. The front row, where the
    // room is wide, keeps the grid's places exactly; so does the last row's single fixture.
    EXPECT_NEAR(got[0].position.x, -10, 1e-9);
    EXPECT_NEAR(got[1].position.x, 6, 1e-9);
    EXPECT_NEAR(got[0].position.z, 5.2, 1e-9);
    EXPECT_NEAR(got[8].position.x, -2, 1e-9);
    for (const HousePlacement& p : got) EXPECT_TRUE(polygonContains(outline, p.position.x, p.position.z));
    // Further back both ends of a row were outside the slanting walls and moved in.
    EXPECT_GT(got[6].position.x, -9);
    EXPECT_LT(got[7].position.x, 5);
}

TEST(HouseLightPositions, WallFixturesFollowASlantingWall) {
    const Stage stage = narrowingRoom();
    for (const HousePlacement& p : houseLightPositions(stage, 6, HouseStyle::sconce)) {
        // 8 cm in from the nearest wall, facing into the room across it.
        double nearest = 1e9;
        Vec3 normal;
        for (const Wall& w : roomWalls(stage)) {
            const Vec3 d = w.end - w.start;
            const Vec3 plan{p.position.x, 0, p.position.z};
            const double along = std::clamp((plan - w.start).dot(d) / d.dot(d), 0.0, 1.0);
            const double gap = (plan - (w.start + d * along)).length();
            if (gap < nearest) {
                nearest = gap;
                normal = w.normal;
            }
        }
        EXPECT_NEAR(nearest, 0.08, 1e-6);
        EXPECT_NE(p.yaw, 90);
        EXPECT_NE(p.yaw, 270);
        EXPECT_NEAR(std::sin(p.yaw * std::numbers::pi / 180), normal.x, 1e-9);
    }
}

}  // namespace
