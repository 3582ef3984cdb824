// Where new house fixtures go: a grid over the house for ceiling fixtures, facing pairs on the
// side walls for wall fixtures.
#include <gtest/gtest.h>

#include "model/HouseLightPositions.h"
#include "model/Stage.h"
#include "model/StageGeometry.h"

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

}  // namespace
