/*
 * Works out what the shape form shows and what typing into it does, without touching any widget.
 * One group of functions picks the rows and their wording from the shape's kind, wiring and runs.
 * Another brings typed numbers into range, and the editing functions use those to return a changed
 * copy, leaving the shape they were given as it was. The footer functions add up the runs and
 * either warn or state the totals. No state is kept between calls, so a caller asks again after an
 * edit.
 */
#include "ui/shapes/logic/ShapeFieldRules.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace lumora::shapes {

namespace {

// NaN goes to the lower end: a typed value that is no number never lands in the middle of a range.
double clampShapeValue(double v, double low, double high) {
    if (std::isnan(v)) return low;
    return std::clamp(v, low, high);
}

// Clamps before cutting the fraction off, so the cast to int sees a value between low and high.
// With a range starting at 1, 0.4 gives 1, 7.9 gives 7 and NaN gives 1.
int wholeShapeCount(double v, int low, int high) {
    return int(std::trunc(clampShapeValue(v, low, high)));
}

}  // namespace

std::vector<ShapeRowPlan> shapeFieldRows(const CellShape& shape, std::optional<int> cells) {
    using K = CellShape::Kind;
    using W = CellShape::Wiring;
    std::vector<ShapeRowPlan> rows;
    // A donut with one run, or none yet, is treated as a single ring: its runs row is called
    // "Cells" and it gets no hole row.
    const bool severalRuns = shape.runs.size() >= 2;
    switch (shape.kind) {
    case K::circle:
        rows.push_back({ShapeRow::runs, QStringLiteral("Rings, from the middle out"), {}});
        rows.push_back({ShapeRow::across, QStringLiteral("Across"), {}});
        break;
    case K::donut:
        rows.push_back({ShapeRow::runs, severalRuns ? QStringLiteral("Rings, from the inside out") : QStringLiteral("Cells"), {}});
        rows.push_back({ShapeRow::across, QStringLiteral("Across"), {}});
        if (severalRuns) rows.push_back({ShapeRow::hole, QStringLiteral("Hole"), {}});
        rows.push_back({ShapeRow::around, QStringLiteral("Around"), QStringLiteral("360 is the whole way; 180 an arch")});
        break;
    case K::cone:
        rows.push_back({ShapeRow::cellsRunAs, QStringLiteral("Cells run as"), {}});
        switch (shape.wiring) {
        case W::spiral:
            // The fixed cell count matters to the rows just here: a spiral's length is then
            // already settled, so there is nothing to type.
            if (!cells) rows.push_back({ShapeRow::runs, QStringLiteral("Cells"), {}});
            rows.push_back({ShapeRow::turns, QStringLiteral("Times around"), {}});
            break;
        case W::strings:
            rows.push_back({ShapeRow::strings, QStringLiteral("Strings"), {}});
            rows.push_back({ShapeRow::cellsOnEach, QStringLiteral("Cells on each"), {}});
            rows.push_back({ShapeRow::zigzag, QStringLiteral("Every other one runs back"),
                            QStringLiteral("Strings wired up one and down the next")});
            break;
        case W::rings: rows.push_back({ShapeRow::runs, QStringLiteral("Rings, from the bottom up"), {}}); break;
        }
        rows.push_back({ShapeRow::acrossBase, QStringLiteral("Across the base"), {}});
        rows.push_back({ShapeRow::acrossTop, QStringLiteral("Across the top"), {}});
        rows.push_back({ShapeRow::height, QStringLiteral("Height"), {}});
        rows.push_back({ShapeRow::around, QStringLiteral("Around"), QStringLiteral("360 is the whole tree; 180 half of one, against a wall")});
        break;
    }
    const bool cone = shape.kind == K::cone;
    // A cone has a bottom and a top even with one run. A circle or donut needs two runs before
    // inside and outside differ, so with fewer the choice is left out.
    if (cone || shape.runs.size() > 1) rows.push_back({ShapeRow::cellOneIs, QStringLiteral("Cell 1 is"), {}});
    rows.push_back({ShapeRow::theyGo, QStringLiteral("They go"),
                    cone ? QStringLiteral("As they cross the front, seen from the audience") : QStringLiteral("Seen from in front")});
    // The same row sets the start in both cases; its label changes because on a partial sweep the
    // angle is described by the middle of the arc, not by cell 1.
    rows.push_back({ShapeRow::start, shape.isWholeSweep() ? QStringLiteral("Cell 1 at") : QStringLiteral("Middle at"),
                    cone ? QStringLiteral("Degrees from the front, to the audience\u2019s right")
                         : QStringLiteral("Degrees clockwise from the top")});
    return rows;
}

QStringList cellOneIsChoices(CellShape::Kind kind) {
    if (kind == CellShape::Kind::cone) return {QStringLiteral("At the bottom"), QStringLiteral("At the top")};
    return {QStringLiteral("On the inside"), QStringLiteral("On the outside")};
}

QStringList theyGoChoices(CellShape::Kind kind) {
    if (kind == CellShape::Kind::cone) return {QStringLiteral("To the right"), QStringLiteral("To the left")};
    return {QStringLiteral("Clockwise"), QStringLiteral("Counterclockwise")};
}

QStringList wiringChoices() { return {QStringLiteral("Spiral"), QStringLiteral("Strings up it"), QStringLiteral("Rings")}; }

double clampShapeLength(double metres) { return clampShapeValue(metres, 0, maxShapeLength); }
double clampSweep(double degrees) { return clampShapeValue(degrees, 10, 360); }
// Angles stop at the ends and do not wrap: 400 becomes 360, not 40. NaN becomes -360.
double clampStart(double degrees) { return clampShapeValue(degrees, -360, 360); }
double clampTurns(double turns) { return clampShapeValue(turns, CellShape::minTurns, CellShape::maxTurns); }
int clampStringCount(double count) { return wholeShapeCount(count, 1, CellShape::maxRuns); }
int clampCellsOnEach(double count) { return wholeShapeCount(count, 1, CellShape::maxRunLength); }

long long runsTotal(const CellShape& shape) {
    long long sum = 0;
    for (int run : shape.runs) sum += run;
    return sum;
}

// Keeps the total and drops how it was split: the lengths come from defaultRuns, so switching to
// another wiring and back does not bring typed runs back. The total is clamped to 0 to maxCells
// while still 64 bits wide, before it is narrowed to int. The defaults asked for are a cone's
// whatever the shape's kind, so this is meant for cones.
CellShape withWiring(const CellShape& shape, CellShape::Wiring wiring) {
    CellShape edited = shape;
    edited.wiring = wiring;
    const int cells = int(std::clamp<long long>(runsTotal(shape), 0, CellShape::maxCells));
    edited.runs = CellShape::defaultRuns(CellShape::Kind::cone, wiring, cells, 0, true);
    return edited;
}

CellShape withStringCount(const CellShape& shape, double count, std::optional<int> cells, int eachShown) {
    const int n = clampStringCount(count);
    CellShape edited = shape;
    // Without fixed cells the total is free to change: 5 strings at 20 shown become five runs of
    // 20, and any uneven lengths from before are lost.
    if (!cells) {
        edited.runs.assign(size_t(n), std::clamp(eachShown, 1, CellShape::maxRunLength));
        return edited;
    }
    const int c = std::max(*cells, 1);
    // No more strings than cells, so that a string need not be empty: 12 typed for a fixture of 5
    // cells gives 5 strings. A count below 1 is taken as 1, which keeps at least one string. The
    // equal weights ask for as even a share as whole cells allow.
    const int k = std::min(n, c);
    edited.runs = CellShape::apportion(c, std::vector<double>(size_t(k), 1.0));
    return edited;
}

CellShape withCellsOnEach(const CellShape& shape, double count) {
    CellShape edited = shape;
    // The number of strings stays as it is; a shape without runs has nothing to fill and comes
    // back unchanged.
    std::fill(edited.runs.begin(), edited.runs.end(), clampCellsOnEach(count));
    return edited;
}

int cellsOnEachShown(const CellShape& shape) { return shape.runs.empty() ? 1 : shape.runs.front(); }

QString cellsOnEachText(const CellShape& shape) {
    // The set both sorts and drops repeats, so runs of 3, 3, 2, 2 read "2 or 3". Without runs the
    // text is empty.
    const std::set<int> distinct(shape.runs.begin(), shape.runs.end());
    QStringList parts;
    for (int run : distinct) parts << QString::number(run);
    return parts.join(QStringLiteral(" or "));
}

// The mismatch is tested first, so runs that are both wrong in number and too many for a universe
// get the mismatch text alone. Runs of 1, 6, 12 on a 24-cell fixture give "19 cells; this fixture
// has 24", the second number filling both places marked %2. An absent cell count or channel count
// skips its own test.
std::optional<QString> shapeFieldsWarning(const CellShape& shape, std::optional<int> cells, std::optional<int> channelsPerCell) {
    const long long sum = runsTotal(shape);
    if (cells && sum != *cells)
        return QStringLiteral("That\u2019s %1 cells; this fixture has %2. Until they match, the rings are worked out from the %2.")
            .arg(sum)
            .arg(*cells);
    // Multiplied as long long, since two large ints could overflow. At 4 channels a cell, 128
    // cells make 512 and pass, while 129 make 516 and warn.
    if (channelsPerCell && (long long)(*channelsPerCell) * sum >= 513)
        return QStringLiteral("%1 channels: more than a universe\u2019s 512. Use fewer cells, or make it as several fixtures, "
                              "each part of the way around.")
            .arg((long long)(*channelsPerCell) * sum);
    return std::nullopt;
}

std::optional<ShapeFooter> shapeFieldsFooter(const CellShape& shape, std::optional<int> cells, std::optional<int> channelsPerCell) {
    // A warning takes the place of the totals, and the mismatch one shows even when the channels
    // per cell are unknown. Otherwise 19 cells of 3 channels read "19 cells, 57 channels".
    if (const auto warning = shapeFieldsWarning(shape, cells, channelsPerCell)) return ShapeFooter{*warning, true};
    if (!channelsPerCell) return std::nullopt;
    const long long sum = runsTotal(shape);
    return ShapeFooter{QStringLiteral("%1 cells, %2 channels").arg(sum).arg(sum * *channelsPerCell), false};
}

}  // namespace lumora::shapes
