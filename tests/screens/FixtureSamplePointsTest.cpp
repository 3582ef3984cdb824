/*
 * Works out where fixtures in front of a screen sample its colour: one point for the fixture
 * itself, then one per cell if its profile has several. The tests hang a bar before the wall and
 * vary the scale, the position and the profile. The barOf profile, the barAt fixture and the map
 * key have to agree on the name "bar".
 */
#include "screens/FixtureSamplePoints.h"

#include <gtest/gtest.h>

#include "ScreenWall.h"
#include "engine/EngineRigs.h"
#include "model/json/Json.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// A bar of `cells` RGB cells, `length` metres long.
FixtureProfile barOf(int cells, double length) {
    // One red channel per cell is enough to give the profile its cells, which are numbered from 1.
    std::vector<ChannelDef> channels;
    for (int c = 1; c <= cells; ++c) {
        const QByteArray name = "r" + QByteArray::number(c);
        channels.push_back(inCell(channel(name.constData(), F::red), c));
    }
    FixtureProfile p = named(profileOf(channels), "bar", FixtureKind::bar);
    p.physical.length = length;
    return p;
}

PatchedFixture barAt(Vec3 position) {
    PatchedFixture f = patched(7, "bar");
    f.position = position;
    return f;
}

}  // namespace

TEST(FixtureSamplePoints, OnePointForTheFixtureThenOnePerCell) {
    ScreenLayout layout = wallLayout();
    const std::map<QString, FixtureProfile> profiles{{"bar", barOf(4, 1.2)}};
    const PatchedFixture bar = barAt({0, 3, -3.8});
    const QString id = json::uuidText(bar.id);
    struct Case {
        const char* name;
        qint64 pixelsWide;  // of the 6 m wall
        double radius;      // of each cell's point
    } cases[] = {
        {"cells 0.4 m apart on 320 pixels a metre: held to the fixture's 8", 1920, 8},
        {"on 20 pixels a metre: half of 8 pixels", 120, 4},
        {"on 2 pixels a metre: never below 1", 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wall is 6 m wide, so this sets the pixels per metre. A cell's radius is half the
        // spacing, kept between 1 and the fixture's 8: at 120 pixels, 0.4 m is 8 pixels and the
        // radius 4; at 1920, half of 128 is held to 8; at 12, half of 0.8 is raised to 1.
        layout.canvases[0].size = {c.pixelsWide, 1080};
        layout.canvases[0].areas.clear();
        const auto points = fixtureSamplePoints({bar}, profiles, layout.canvases, 0.5, 8);
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(points[0].id, id);
        EXPECT_EQ(points[0].radius, 8);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(points[size_t(k)].id, id + "#" + QString::number(k));
            EXPECT_EQ(points[size_t(k)].canvas, "wall");
            EXPECT_DOUBLE_EQ(points[size_t(k)].radius, c.radius);
            EXPECT_EQ(ScreenLayout::parseCellSampleID(points[size_t(k)].id), (ScreenLayout::CellSampleID{bar.id, k}));
        }
        // The cells lie 0.4 m apart along the bar, across the wall.
        const double perMetre = double(c.pixelsWide) / 6;
        // Which way the cells run is left open, hence the absolute distance. Four cells over 1.2 m
        // leave three gaps of 0.4 m.
        EXPECT_NEAR(std::abs(points[2].x - points[1].x), 0.4 * perMetre, 1e-6);
    }
}

TEST(FixtureSamplePoints, CellsOffTheScreenAreSkippedAndTheRestKeepTheirNumbers) {
    const ScreenLayout layout = wallLayout();
    const std::map<QString, FixtureProfile> profiles{{"bar", barOf(4, 1.2)}};
    // The bar's middle hangs 0.1 m inside the wall's edge: the cells on the far side are off it.
    const auto points = fixtureSamplePoints({barAt({2.9, 3, -3.8})}, profiles, layout.canvases, 0.5, 8);
    QStringList cells;
    // What follows the # is the cell number; the fixture's own id has none and gives an empty
    // string.
    for (const ScreenSamplePoint& p : points) cells.push_back(p.id.section(u'#', 1));
    EXPECT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0], "");
    // Two cells lie at 2.3 and 2.7 m on the wall, two at 3.1 and 3.5 m past its edge at 3 m.
    // Either end of the bar may be the one that stays.
    EXPECT_TRUE(cells == (QStringList{"", "1", "2"}) || cells == (QStringList{"", "3", "4"})) << cells.join(',').toStdString();
}

TEST(FixtureSamplePoints, WithoutCellsOrAScreenNearby) {
    const ScreenLayout layout = wallLayout();
    const PatchedFixture bar = barAt({0, 3, -3.8});
    struct Case {
        const char* name;
        std::map<QString, FixtureProfile> profiles;
        PatchedFixture fixture;
        size_t points;
    } cases[] = {
        {"no such profile: its own point", {}, bar, 1},
        {"one cell: its own point", {{"bar", barOf(1, 0.5)}}, bar, 1},
        {"far from every screen: none", {{"bar", barOf(4, 1.2)}}, barAt({0, 3, 0}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixtureSamplePoints({c.fixture}, c.profiles, layout.canvases, 0.5, 8).size(), c.points);
    }
    // Without profiles the result has to equal the layout's own sampling of whole fixtures, called
    // with the same limits.
    EXPECT_EQ(ScreenLayout::samplePoint({bar}, layout.canvases, 0.5, 8),
              (std::vector<ScreenSamplePoint>{fixtureSamplePoints({bar}, {}, layout.canvases, 0.5, 8)}));
}
