#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/rig/CellShape.h"

namespace lumora::shapes {

// The rows of the shape fields form, each shown only where it matters for the kind and wiring.
enum class ShapeRow {
    runs,         // a runs field
    across,       // diameter
    hole,         // inner, a donut's
    acrossBase,   // diameter, a cone's
    acrossTop,    // inner, a cone's
    height,
    around,       // sweep
    cellsRunAs,   // a cone's wiring
    turns,        // a spiral's
    strings,      // how many strings
    cellsOnEach,  // cells a string: a count, or a text when the fixture's cells are fixed
    zigzag,
    cellOneIs,    // fromFarEnd
    theyGo,       // reversed
    start,
};

struct ShapeRowPlan {
    ShapeRow row;
    QString label;
    QString help;
    bool operator==(const ShapeRowPlan&) const = default;
};

// The rows a shape shows, in order; `cells` is the fixture's fixed number of cells, if it has one.
std::vector<ShapeRowPlan> shapeFieldRows(const CellShape& shape, std::optional<int> cells);

// The two choices of the "Cell 1 is" (fromFarEnd false, true) and "They go" (reversed false, true) pickers.
QStringList cellOneIsChoices(CellShape::Kind kind);
QStringList theyGoChoices(CellShape::Kind kind);
// "Spiral", "Strings up it", "Rings", in the wiring's order.
QStringList wiringChoices();

// What typing gives: values that are not numbers give the lower end of the range.
inline constexpr double maxShapeLength = 60;
double clampShapeLength(double metres);
double clampSweep(double degrees);
double clampStart(double degrees);
double clampTurns(double turns);
int clampStringCount(double count);
int clampCellsOnEach(double count);

// The shape with a new cone wiring: the same number of cells, run as that wiring runs them by default.
CellShape withWiring(const CellShape& shape, CellShape::Wiring wiring);
// "Strings" typed: without fixed cells, that many strings of `eachShown` cells; with them, the
// fixture's cells shared out over that many strings (never more strings than cells).
CellShape withStringCount(const CellShape& shape, double count, std::optional<int> cells, int eachShown);
// "Cells on each" typed: every string gets that many.
CellShape withCellsOnEach(const CellShape& shape, double count);

// The "Cells on each" count shown: the first run, or 1 without runs.
int cellsOnEachShown(const CellShape& shape);
// The "Cells on each" text when the cells are fixed: the distinct runs, ascending, joined by " or ".
QString cellsOnEachText(const CellShape& shape);

// The sum of the runs (0 without runs), never overflowing.
long long runsTotal(const CellShape& shape);

// The footer's warning: runs that do not add up to the fixture's cells, or more than a universe.
std::optional<QString> shapeFieldsWarning(const CellShape& shape, std::optional<int> cells, std::optional<int> channelsPerCell);

// What the footer shows, and whether it warns; none: no footer.
struct ShapeFooter {
    QString text;
    bool warning = false;
    bool operator==(const ShapeFooter&) const = default;
};
std::optional<ShapeFooter> shapeFieldsFooter(const CellShape& shape, std::optional<int> cells, std::optional<int> channelsPerCell);

}  // namespace lumora::shapes
