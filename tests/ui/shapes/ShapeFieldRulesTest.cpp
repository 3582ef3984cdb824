// The shape fields form's rules: rows and labels by kind and wiring, the clamps of typed values,
// the runs a wiring or a string count gives, and the footer's texts.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/shapes/logic/ShapeFieldRules.h"

using namespace lumora;
using namespace lumora::shapes;

namespace {

// Fields not set here keep CellShape's own defaults, and the expected rows depend on them: a donut
// built this way counts as going the whole way around.
CellShape shapeOf(CellShape::Kind kind, std::vector<int> runs, CellShape::Wiring wiring = CellShape::Wiring::rings) {
    CellShape s;
    s.kind = kind;
    s.runs = std::move(runs);
    s.wiring = wiring;
    return s;
}

// Keeps the rows in form order, so a comparison checks their order as well as their presence.
// Without a value, cells means the fixture does not fix how many there are.
QStringList labelsOf(const CellShape& shape, std::optional<int> cells) {
    QStringList out;
    for (const ShapeRowPlan& row : shapeFieldRows(shape, cells)) out << row.label;
    return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(ShapeFieldRules, RowsFollowTheKindTheWiringAndTheRuns) {
    using K = CellShape::Kind;
    using W = CellShape::Wiring;
    CellShape arch = shapeOf(K::donut, {24});
    // The two sweeps sit on either side of the point where a shape counts as whole: 359.4 still
    // gets "Middle at", while 359.5 gets "Cell 1 at".
    arch.sweep = 359.4;
    CellShape whole = arch;
    whole.sweep = 359.5;
    // The cases come in pairs that differ in one thing. A circle of one ring loses "Cell 1 is",
    // since there is no inner or outer ring to choose, but a cone of one ring keeps it. A donut of
    // one run has a plain "Cells" row and no "Hole". A spiral drops "Cells" when the fixture
    // already fixes the number.
    struct Case {
        const char* name;
        CellShape shape;
        std::optional<int> cells;
        QStringList labels;
    } cases[] = {
        {"circle", shapeOf(K::circle, {1, 6, 12}), std::nullopt,
         {"Rings, from the middle out", "Across", "Cell 1 is", "They go", "Cell 1 at"}},
        {"circle of one ring", shapeOf(K::circle, {8}), std::nullopt, {"Rings, from the middle out", "Across", "They go", "Cell 1 at"}},
        {"donut of one run", shapeOf(K::donut, {24}), std::nullopt, {"Cells", "Across", "Around", "They go", "Cell 1 at"}},
        {"donut of two rings", shapeOf(K::donut, {8, 16}), 24,
         {"Rings, from the inside out", "Across", "Hole", "Around", "Cell 1 is", "They go", "Cell 1 at"}},
        {"spiral, no fixed cells", shapeOf(K::cone, {100}, W::spiral), std::nullopt,
         {"Cells run as", "Cells", "Times around", "Across the base", "Across the top", "Height", "Around", "Cell 1 is",
          "They go", "Cell 1 at"}},
        {"spiral, fixed cells", shapeOf(K::cone, {100}, W::spiral), 100,
         {"Cells run as", "Times around", "Across the base", "Across the top", "Height", "Around", "Cell 1 is", "They go",
          "Cell 1 at"}},
        {"strings", shapeOf(K::cone, {10, 10}, W::strings), std::nullopt,
         {"Cells run as", "Strings", "Cells on each", "Every other one runs back", "Across the base", "Across the top",
          "Height", "Around", "Cell 1 is", "They go", "Cell 1 at"}},
        {"rings up a cone of one ring", shapeOf(K::cone, {30}), 30,
         {"Cells run as", "Rings, from the bottom up", "Across the base", "Across the top", "Height", "Around",
          "Cell 1 is", "They go", "Cell 1 at"}},
        {"a sweep short of whole", arch, std::nullopt, {"Cells", "Across", "Around", "They go", "Middle at"}},
        {"a whole sweep", whole, std::nullopt, {"Cells", "Across", "Around", "They go", "Cell 1 at"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelsOf(c.shape, c.cells), c.labels);
    }
}

TEST(ShapeFieldRules, HelpAndChoicesSpeakOfTheKind) {
    // Finds the help of one row. A row that is absent gives "(no row)", so a failed comparison
    // says what went wrong instead of showing an empty text.
    const auto helpOf = [](const CellShape& shape, ShapeRow row) {
        for (const ShapeRowPlan& r : shapeFieldRows(shape, std::nullopt))
            if (r.row == row) return r.help;
        return QStringLiteral("(no row)");
    };
    // Wired in strings because the zigzag row checked below belongs to that wiring alone.
    const CellShape cone = shapeOf(CellShape::Kind::cone, {10, 10}, CellShape::Wiring::strings);
    const CellShape donut = shapeOf(CellShape::Kind::donut, {8, 16});
    EXPECT_EQ(helpOf(cone, ShapeRow::around), "360 is the whole tree; 180 half of one, against a wall");
    EXPECT_EQ(helpOf(donut, ShapeRow::around), "360 is the whole way; 180 an arch");
    EXPECT_EQ(helpOf(cone, ShapeRow::theyGo), "As they cross the front, seen from the audience");
    EXPECT_EQ(helpOf(donut, ShapeRow::theyGo), "Seen from in front");
    EXPECT_EQ(helpOf(cone, ShapeRow::start), "Degrees from the front, to the audience\u2019s right");
    EXPECT_EQ(helpOf(donut, ShapeRow::start), "Degrees clockwise from the top");
    EXPECT_EQ(helpOf(cone, ShapeRow::zigzag), "Strings wired up one and down the next");
    // The choices are compared in order: bottom before top for a cone, inside before outside for a
    // donut.
    EXPECT_EQ(cellOneIsChoices(CellShape::Kind::cone), QStringList({"At the bottom", "At the top"}));
    EXPECT_EQ(cellOneIsChoices(CellShape::Kind::donut), QStringList({"On the inside", "On the outside"}));
    EXPECT_EQ(theyGoChoices(CellShape::Kind::cone), QStringList({"To the right", "To the left"}));
    EXPECT_EQ(theyGoChoices(CellShape::Kind::circle), QStringList({"Clockwise", "Counterclockwise"}));
    EXPECT_EQ(wiringChoices(), QStringList({"Spiral", "Strings up it", "Rings"}));
}

// The pairs bracket each range: 10 to 360 for the sweep, -360 to 360 for the start, 0 to 60 for
// lengths and 0.25 to 200 for turns. NaN needs a rule of its own, because its comparisons with a
// bound are all false and a plain clamp would let it through.
TEST(ShapeFieldRules, TypedValuesAreClampedAndNonNumbersGoToTheLowerEnd) {
    struct Case {
        const char* name;
        double (*clamp)(double);
        double typed;
        double stored;
    } cases[] = {
        {"around 5", clampSweep, 5, 10},         {"around 400", clampSweep, 400, 360},
        {"around 180", clampSweep, 180, 180},    {"around NaN", clampSweep, kNaN, 10},
        {"start -400", clampStart, -400, -360},  {"start 400", clampStart, 400, 360},
        {"start NaN", clampStart, kNaN, -360},   {"length 75", clampShapeLength, 75, 60},
        {"length -1", clampShapeLength, -1, 0},  {"length NaN", clampShapeLength, kNaN, 0},
        {"turns 0.1", clampTurns, 0.1, 0.25},    {"turns 500", clampTurns, 500, 200},
        {"turns NaN", clampTurns, kNaN, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison is enough, as the bounds are returned unchanged. A NaN that got through
        // would fail, since it equals nothing.
        EXPECT_EQ(c.clamp(c.typed), c.stored);
    }
    // Counts take a double and give an int, dropping the fraction: 3.9 becomes 3. Strings run from
    // 1 to 64 and cells on each from 1 to 512. NaN and infinity have to be dealt with before the
    // conversion, because turning them into an int is undefined.
    struct CountCase {
        const char* name;
        int (*clamp)(double);
        double typed;
        int stored;
    } counts[] = {
        {"strings 0", clampStringCount, 0, 1},         {"strings 3.9", clampStringCount, 3.9, 3},
        {"strings 100", clampStringCount, 100, 64},    {"strings NaN", clampStringCount, kNaN, 1},
        {"each 600", clampCellsOnEach, 600, 512},      {"each -3", clampCellsOnEach, -3, 1},
        {"each NaN", clampCellsOnEach, kNaN, 1},       {"each infinite", clampCellsOnEach, INFINITY, 512},
    };
    for (const CountCase& c : counts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.clamp(c.typed), c.stored);
    }
}

// With a fixed number of cells, the strings share them and the extra ones go to the first strings:
// 30 over 4 is 7 each with 2 left, so 8, 8, 7, 7. No string is left empty, so 40 strings over 30
// cells become 30 strings of 1. Without a fixed number, each string repeats the shown length of
// 10.
TEST(ShapeFieldRules, StringCountsShareTheCellsOrRepeatTheShownString) {
    const CellShape cone = shapeOf(CellShape::Kind::cone, {10, 10}, CellShape::Wiring::strings);
    struct Case {
        const char* name;
        double typed;
        std::optional<int> cells;
        std::vector<int> runs;
    } cases[] = {
        {"four over 30 cells", 4, 30, {8, 8, 7, 7}},
        {"more strings than cells", 40, 30, std::vector<int>(30, 1)},
        {"no strings", 0, 30, {30}},
        {"three without fixed cells", 3, std::nullopt, {10, 10, 10}},
        {"no strings without fixed cells", 0, std::nullopt, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cone itself has 20 cells. Where the fixture's 30 is given, that number is shared out
        // and the cone's own total plays no part.
        EXPECT_EQ(withStringCount(cone, c.typed, c.cells, cellsOnEachShown(cone)).runs, c.runs);
    }
    // The length is clamped for each string, not for the total: 600 becomes 512 on all three.
    EXPECT_EQ(withCellsOnEach(withStringCount(cone, 3, std::nullopt, 10), 600).runs, std::vector<int>({512, 512, 512}));
    // With no runs there is no string to resize, so the list stays empty; the shown length still
    // falls back to 1, the low end of its range.
    EXPECT_EQ(withCellsOnEach(shapeOf(CellShape::Kind::cone, {}, CellShape::Wiring::strings), 5).runs, std::vector<int>());
    EXPECT_EQ(cellsOnEachShown(shapeOf(CellShape::Kind::cone, {}, CellShape::Wiring::strings)), 1);
    // Uneven strings show both lengths, smaller first, even though the first run here is 9.
    EXPECT_EQ(cellsOnEachText(shapeOf(CellShape::Kind::cone, {9, 8, 8, 9}, CellShape::Wiring::strings)), "8 or 9");
}

// Rewiring keeps the total. The 60 cells become 12 strings of 5, or rings of 20, 16, 12, 8 and 4,
// which also add up to 60.
TEST(ShapeFieldRules, ANewWiringRunsTheSameCellsItsOwnWay) {
    const CellShape spiral = shapeOf(CellShape::Kind::cone, {60}, CellShape::Wiring::spiral);
    const CellShape strings = withWiring(spiral, CellShape::Wiring::strings);
    EXPECT_EQ(strings.wiring, CellShape::Wiring::strings);
    EXPECT_EQ(strings.runs, std::vector<int>(12, 5));
    const CellShape rings = withWiring(spiral, CellShape::Wiring::rings);
    // Rings are listed from the bottom up, so the largest comes first, at the wide end of the
    // cone.
    EXPECT_EQ(rings.runs, std::vector<int>({20, 16, 12, 8, 4}));
    // Going back adds the strings up into one run: 12 times 5 is 60.
    EXPECT_EQ(withWiring(strings, CellShape::Wiring::spiral).runs, std::vector<int>({60}));
    // Everything but the wiring and runs stays.
    CellShape tall = spiral;
    tall.height = 3;
    tall.sweep = 180;
    EXPECT_EQ(withWiring(tall, CellShape::Wiring::rings).height, 3);
    EXPECT_EQ(withWiring(tall, CellShape::Wiring::rings).sweep, 180);
}

TEST(ShapeFieldRules, TheFooterWarnsOfMismatchedCellsThenOfAFullUniverse) {
    // Here cells is the fixture's own number and channels is what one cell takes, so the total is
    // the sum of the runs times channels. Either may be unknown: without cells there is no
    // mismatch to report, and without channels there is no total to show.
    struct Case {
        const char* name;
        std::vector<int> runs;
        std::optional<int> cells;
        std::optional<int> channels;
        // The flag marks a warning. A total that fits is shown as plain information: 170 cells of
        // 3 channels make 510, while 171 make 513, one over the 512 limit.
        std::optional<ShapeFooter> footer;
    } cases[] = {
        {"runs short of the cells", {10, 10}, 24, std::nullopt,
         ShapeFooter{"That\u2019s 20 cells; this fixture has 24. Until they match, the rings are worked out from the 24.", true}},
        {"no runs", {}, 24, std::nullopt,
         ShapeFooter{"That\u2019s 0 cells; this fixture has 24. Until they match, the rings are worked out from the 24.", true}},
        {"matching cells, no channels", {12, 12}, 24, std::nullopt, std::nullopt},
        {"513 channels", {171}, std::nullopt, 3,
         ShapeFooter{"513 channels: more than a universe\u2019s 512. Use fewer cells, or make it as several fixtures, each "
                     "part of the way around.",
                     true}},
        {"510 channels", {170}, std::nullopt, 3, ShapeFooter{"170 cells, 510 channels", false}},
        {"nothing known", {170}, std::nullopt, std::nullopt, std::nullopt},
        {"the count before the channels", {100, 100}, 24, 4,
         ShapeFooter{"That\u2019s 200 cells; this fixture has 24. Until they match, the rings are worked out from the 24.", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mismatch is checked first: 200 cells of 4 channels would be 800, well over a
        // universe, yet the footer speaks only of the 200 against 24.
        EXPECT_EQ(shapeFieldsFooter(shapeOf(CellShape::Kind::donut, c.runs), c.cells, c.channels), c.footer);
    }
}
