/*
 * Pins down how a cell count is divided into runs for circles, donuts and cones, and how the
 * resulting shape is turned into a key, text and JSON and read back. Most tests start from
 * CellShape::standard, change a few fields and compare whole shapes or run lists. JSON reading has
 * two outcomes for bad input: a JsonError, or a repaired value noted in a json::ReadReport that is
 * alive during the read. The closing test wraps shapes in CellLayout and checks equality and
 * hashing.
 */
#include "model/rig/CellShape.h"

#include <climits>
#include <numeric>

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/rig/CellLayout.h"

#include "support/Expect.h"

using namespace lumora;
using ShapeKind = CellShape::Kind;
using Wiring = CellShape::Wiring;

namespace {


// Expands count and value pairs into a flat list: {8, 8}, {4, 9} gives eight 8s and then four 9s,
// 100 in all.
std::vector<int> repeated(std::initializer_list<std::pair<int, int>> countAndValue) {
    std::vector<int> out;
    for (auto [count, value] : countAndValue) out.insert(out.end(), size_t(count), value);
    return out;
}

}  // namespace

TEST(CellShapeStandard, RunsOfEachKind) {
    struct Case {
        ShapeKind kind;
        int cells;
        std::vector<int> runs;
    };
    // The runs add up to the cell count even when it makes no regular ring series: 24 cells become
    // 3, 8 and 13. Zero cells still give one run of 1, so a standard shape has no empty run list.
    const Case cases[] = {
        {ShapeKind::circle, 7, {1, 6}},   {ShapeKind::circle, 19, {1, 6, 12}}, {ShapeKind::circle, 24, {3, 8, 13}},
        {ShapeKind::circle, 2, {2}},      {ShapeKind::circle, 1, {1}},         {ShapeKind::circle, 0, {1}},
        {ShapeKind::donut, 24, {24}},     {ShapeKind::cone, 100, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " of " << c.cells);
        EXPECT_EQ(CellShape::standard(c.kind, c.cells).runs, c.runs);
    }
}

TEST(CellShapeStandard, FieldsByKind) {
    const CellShape circle = CellShape::standard(ShapeKind::circle, 19);
    EXPECT_EQ(circle.diameter, 0.6);
    EXPECT_EQ(circle.inner, 0);
    EXPECT_EQ(circle.wiring, Wiring::rings);
    EXPECT_EQ(circle.turns, 8);
    EXPECT_EQ(circle.height, 2);

    const CellShape donut = CellShape::standard(ShapeKind::donut, 24);
    EXPECT_EQ(donut.diameter, 1.0);
    EXPECT_EQ(donut.inner, 0.8);

    const CellShape cone = CellShape::standard(ShapeKind::cone, 100);
    EXPECT_EQ(cone.diameter, 1.2);
    EXPECT_EQ(cone.inner, 0.1);
    EXPECT_EQ(cone.wiring, Wiring::spiral);
    EXPECT_EQ(cone.turns, 7);
    EXPECT_EQ(CellShape::standard(ShapeKind::cone, 30).turns, 3);  // the minimum
    EXPECT_EQ(cone.sweep, 360);
    EXPECT_FALSE(cone.reversed || cone.fromFarEnd || cone.zigzag);
}

TEST(CellShapeRuns, DefaultRunsOfCones) {
    // With the last argument true, a string count of 0 picks a count by itself, here twelve
    // strings for 100 cells. With it false, as in the last check of this test, 0 means a single
    // string.
    EXPECT_EQ(CellShape::defaultRuns(ShapeKind::cone, Wiring::strings, 100, 0, true), repeated({{8, 8}, {4, 9}}));
    EXPECT_EQ(CellShape::defaultRuns(ShapeKind::cone, Wiring::rings, 100, 0, true),
              (std::vector<int>{25, 21, 18, 14, 11, 7, 4}));
    // A spiral is one continuous run, so the count of 5 has no effect.
    EXPECT_EQ(CellShape::defaultRuns(ShapeKind::cone, Wiring::spiral, 100, 5, false), std::vector<int>{100});
    // More strings than cells gives one cell a string; no strings gives one.
    EXPECT_EQ(CellShape::defaultRuns(ShapeKind::cone, Wiring::strings, 3, 10, false), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(CellShape::defaultRuns(ShapeKind::cone, Wiring::strings, 30, 0, false), std::vector<int>{30});
}

TEST(CellShapeRuns, FittingKeepsMatchingRunsAndRefitsOthers) {
    CellShape donut = CellShape::standard(ShapeKind::donut, 15);
    donut.runs = {5, 5, 5};
    // The number of runs is kept but not their proportions: equal shares of 24 would be 8, 8, 8,
    // while the refit grows from 6 to 10.
    EXPECT_EQ(donut.fitted(24).runs, (std::vector<int>{6, 8, 10}));
    // A total that already matches, or a cell count of 0, returns the shape unchanged.
    EXPECT_EQ(donut.fitted(15), donut);
    EXPECT_EQ(donut.fitted(0), donut);

    CellShape cone = CellShape::standard(ShapeKind::cone, 40);
    cone.wiring = Wiring::strings;
    cone.runs = {10, 10, 10, 10};
    cone.zigzag = true;
    const CellShape refitted = cone.fitted(50);
    // For strings the cells are shared evenly: 50 over 4 is 12 each, and the 2 left over go to the
    // first strings.
    EXPECT_EQ(refitted.runs, (std::vector<int>{13, 13, 12, 12}));
    CellShape expected = cone;
    expected.runs = refitted.runs;
    EXPECT_EQ(refitted, expected);  // nothing else changes

    CellShape empty = CellShape::standard(ShapeKind::circle, 7);
    // Without runs there is no old division to keep, so fitting falls back to the circle's
    // standard runs.
    empty.runs.clear();
    EXPECT_EQ(empty.fitted(7).runs, (std::vector<int>{1, 6}));
}

TEST(CellShapeRuns, ApportionsATotalOverWeights) {
    struct Case {
        int total;
        std::vector<double> weights;
        std::vector<int> result;
    };
    // Equal shares are rounded down and the cells left over go to the last entries: 10 over three
    // weights is 3 each, and the spare cell makes the last one 4. Where no split is possible the
    // whole total comes back as one run.
    const Case cases[] = {
        {10, {1, 1, 1}, {3, 3, 4}},
        {100, std::vector<double>(12, 1.0), repeated({{8, 8}, {4, 9}})},
        {7, {}, {7}},
        {7, {3}, {7}},
        {2, {1, 1, 1}, {2}},        // fewer cells than weights
        {9, {0, 0}, {9}},           // weights add up to nothing
        {5, {100, 0.001}, {4, 1}},  // every entry keeps at least 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " over " << c.weights.size());
        EXPECT_EQ(CellShape::apportion(c.total, c.weights), c.result);
    }
}

TEST(CellShapeRuns, HugeCellCountsStayBounded) {
    for (ShapeKind kind : {ShapeKind::circle, ShapeKind::donut, ShapeKind::cone}) {
        for (Wiring wiring : {Wiring::spiral, Wiring::strings, Wiring::rings}) {
            // Both the cell count and the string count are as large as an int allows, so the limit
            // has to apply before runs are built. The sum is taken in 64 bits so that a broken
            // limit shows as a wrong total instead of an overflow.
            const auto runs = CellShape::defaultRuns(kind, wiring, INT_MAX, INT_MAX, false);
            EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), int64_t(0)), CellShape::maxCells);
        }
    }
}

TEST(CellShapeKey, ShortTexts) {
    CellShape busy = CellShape::standard(ShapeKind::cone, 100);
    busy.wiring = Wiring::strings;
    busy.runs = CellShape::defaultRuns(ShapeKind::cone, Wiring::strings, 100, 0, true);
    busy.zigzag = true;
    busy.sweep = 180;
    busy.start = -90;
    busy.reversed = true;
    CellShape far = CellShape::standard(ShapeKind::donut, 24);
    far.runs = {8, 16};
    far.fromFarEnd = true;
    far.diameter = 1.23456;

    struct Case {
        CellShape shape;
        const char* key;
    };
    // A key carries only what matters to its kind: circles omit the inner size, and only the
    // spiral cone shows its turns. Flags and the sweep or start angle appear in the keys of shapes
    // that changed them. Lengths are rounded to three decimals, so 1.23456 reads 1.235, and two
    // shapes closer than that can share a key.
    const Case cases[] = {
        {CellShape::standard(ShapeKind::circle, 19), "circle-1.6.12-d0.6"},
        {CellShape::standard(ShapeKind::donut, 24), "donut-24-d1-i0.8"},
        {CellShape::standard(ShapeKind::cone, 100), "cone-100-d1.2-i0.1-h2-spiral-t7"},
        {busy, "cone-8.8.8.8.8.8.8.8.9.9.9.9-d1.2-i0.1-h2-strings-z-s180-a-90-r"},
        {far, "donut-8.16-d1.235-i0.8-f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.shape.key(), QString::fromUtf8(c.key));
    }
}

TEST(CellShapeRuns, TextBothWays) {
    CellShape s;
    s.runs = {1, 6, 12};
    EXPECT_EQ(s.runsText(", "), "1, 6, 12");
    EXPECT_EQ(s.runsText("."), "1.6.12");

    struct Case {
        QString text;
        std::optional<std::vector<int>> runs;
    };
    QStringList sixtyFive;
    for (int i = 0; i < 65; ++i) sixtyFive << "1";
    QStringList sixtyFour = sixtyFive.mid(1);
    // Anything but the digits 0 to 9 can separate numbers, which is why "-5" reads as 5 and "3.5"
    // as 3 and 5. One bad number rejects the whole text: each must be from 1 to 512, and there may
    // be at most 64 of them.
    const Case cases[] = {
        {"1, 6, 12", std::vector<int>{1, 6, 12}},
        {"1 6 12", std::vector<int>{1, 6, 12}},
        {"1.6.12", std::vector<int>{1, 6, 12}},
        {"12 cells", std::vector<int>{12}},
        {"-5", std::vector<int>{5}},
        {"3.5", std::vector<int>{3, 5}},
        {"512", std::vector<int>{512}},
        {sixtyFour.join(' '), std::vector<int>(64, 1)},
        {"", std::nullopt},
        {"cells", std::nullopt},
        {"0, 6", std::nullopt},
        {"600", std::nullopt},
        {"513", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {QString::fromUtf8("4½"), std::nullopt},
        {QString::fromUtf8("٣"), std::nullopt},  // a digit, but not one of 0 to 9
        {sixtyFive.join(", "), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(CellShape::parseRuns(c.text), c.runs);
    }
}

TEST(CellShapeJson, RoundTripsEveryField) {
    CellShape s = CellShape::standard(ShapeKind::cone, 60);
    s.wiring = Wiring::strings;
    s.runs = {20, 20, 20};
    s.height = 3.5;
    s.sweep = 180;
    s.start = -45;
    s.reversed = s.fromFarEnd = s.zigzag = true;
    s.turns = 4.5;
    // One key is written for each of the twelve fields. Wiring, height, sweep and turns were moved
    // off their defaults above, so a field lost on the way would make the shapes differ.
    const QJsonObject o = toJson(s).toObject();
    EXPECT_EQ(o.size(), 12);
    EXPECT_EQ(o["kind"], "cone");
    EXPECT_EQ(o["wiring"], "strings");
    EXPECT_EQ(cellShapeFromJson(o), s);
}

TEST(CellShapeJson, MissingKeysTakeDefaults) {
    // A null counts as a missing key, so inner takes the default of a plain CellShape.
    const CellShape s = cellShapeFromJson(test::jsonObject(R"({"kind": "donut", "runs": [8, 16], "inner": null})"));
    CellShape expected;
    expected.kind = ShapeKind::donut;
    expected.runs = {8, 16};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.diameter, 1.0);
    EXPECT_EQ(s.height, 2.0);
    EXPECT_EQ(s.turns, 8.0);
    EXPECT_EQ(s.sweep, 360.0);
    EXPECT_EQ(s.wiring, Wiring::rings);
}

TEST(CellShapeJson, ReadFailures) {
    // Kind and runs are required, and runs must be an array of whole numbers. Optional fields may
    // be left out, but one of the wrong type fails the read instead of falling back to its
    // default.
    const char* bad[] = {
        R"({"runs": [1]})",
        R"({"kind": "cone"})",
        R"({"kind": "star", "runs": [1]})",
        R"({"kind": "circle", "runs": [1.5]})",
        R"({"kind": "circle", "runs": ["1"]})",
        R"({"kind": "circle", "runs": 5})",
        R"({"kind": "circle", "runs": [1], "diameter": "big"})",
        R"({"kind": "circle", "runs": [1], "turns": true})",
        R"({"kind": "circle", "runs": [1], "zigzag": 1})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(cellShapeFromJson(test::jsonObject(text)), JsonError);
    }
}

TEST(CellShapeJson, BadWiringGivesRingsAndIsReported) {
    for (const char* text : {R"({"kind": "cone", "runs": [5], "wiring": "zigzag"})",
                             R"({"kind": "cone", "runs": [5], "wiring": 3})"}) {
        SCOPED_TRACE(text);
        // The reader is not handed the report, so it has to exist before the read and outlive it.
        // A new one for each text keeps the counts apart.
        json::ReadReport report;
        EXPECT_EQ(cellShapeFromJson(test::jsonObject(text)).wiring, Wiring::rings);
        ASSERT_EQ(report.dropped().size(), 1u);
        EXPECT_EQ(report.dropped()[0].path, "wiring");
    }
}

TEST(CellShapeJson, RunsAreKeptWithinBoundsAndEveryChangeIsReported) {
    json::ReadReport report;
    const CellShape s = cellShapeFromJson(test::jsonObject(R"({"kind": "circle", "runs": [0, 6, -2, 1e12, 12]})"));
    // Runs below 1 are removed and larger ones are cut to 512. Report paths use positions in the
    // written array, so the cut value is runs[3] although it ends up second.
    EXPECT_EQ(s.runs, (std::vector<int>{6, 512, 12}));
    ASSERT_EQ(report.dropped().size(), 3u);
    EXPECT_EQ(report.dropped()[0].path, "runs[0]");
    EXPECT_EQ(report.dropped()[1].path, "runs[2]");
    EXPECT_EQ(report.dropped()[2].path, "runs[3]");

    QJsonArray many;
    for (int i = 0; i < 70; ++i) many.append(2);
    // The first report is still alive here, so the newest one must receive the entry. Cutting 70
    // runs to 64 is reported once for the whole array, not once per lost run.
    json::ReadReport manyReport;
    EXPECT_EQ(cellShapeFromJson(QJsonObject{{"kind", "donut"}, {"runs", many}}).runs, std::vector<int>(64, 2));
    ASSERT_EQ(manyReport.dropped().size(), 1u);
    EXPECT_EQ(manyReport.dropped()[0].path, "runs");
}

TEST(CellShapeJson, TurnsAreClampedAndReported) {
    struct Case {
        double written;
        double read;
        size_t reports;
    };
    // Turns are held between 0.25 and 200, and only a value that had to change is reported.
    const Case cases[] = {{4.5, 4.5, 0}, {0.1, 0.25, 1}, {-3, 0.25, 1}, {1e9, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        json::ReadReport report;
        EXPECT_EQ(cellShapeFromJson(QJsonObject{{"kind", "cone"}, {"runs", QJsonArray{5}}, {"turns", c.written}}).turns,
                  c.read);
        EXPECT_EQ(report.dropped().size(), c.reports);
    }
}

TEST(CellLayout, EqualWhenCaseAndPayloadAreEqual) {
    EXPECT_EQ(CellLayout::row(), CellLayout::row());
    EXPECT_EQ(CellLayout::grid(4), CellLayout::grid(4));
    EXPECT_NE(CellLayout::grid(4), CellLayout::grid(5));
    EXPECT_NE(CellLayout::row(), CellLayout::grid(4));
    const CellShape ring = CellShape::standard(ShapeKind::circle, 7);
    EXPECT_EQ(CellLayout::shape(ring), CellLayout::shape(ring));
    // Refitting 7 cells to 8 changes the runs, which is enough to make two layouts differ.
    EXPECT_NE(CellLayout::shape(ring), CellLayout::shape(ring.fitted(8)));
    // Equal layouts must hash alike, or a lookup in a hash container would miss them.
    EXPECT_EQ(qHash(CellLayout::shape(ring)), qHash(CellLayout::shape(ring)));
    EXPECT_EQ(CellLayout::grid(3).asGrid()->columns, 3);
}
