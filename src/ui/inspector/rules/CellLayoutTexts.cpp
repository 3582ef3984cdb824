/*
 * Turns a fixture's cell layout into the titles, labels and starting values shown when editing it.
 * These are pure functions that guard against zero or negative counts where they calculate.
 */
#include "ui/inspector/rules/CellLayoutTexts.h"

#include <algorithm>
#include <cmath>

namespace lumora::inspector {

// A shape wins over columns when both are set, and a row is the fallback.
CellLayout currentCellLayout(const FixtureProfile::Physical& physical) {
    if (physical.shape) return CellLayout::shape(*physical.shape);
    if (physical.columns) return CellLayout::grid(*physical.columns);
    return CellLayout::row();
}

QString cellLayoutTitle(const CellLayout& layout) {
    if (const CellShape* shape = layout.asShape()) {
        switch (shape->kind) {
        case CellShape::Kind::circle: return QStringLiteral("Circle…");
        case CellShape::Kind::donut: return QStringLiteral("Donut…");
        case CellShape::Kind::cone: return QStringLiteral("Cone…");
        }
    }
    if (const CellLayout::Grid* grid = layout.asGrid()) return QStringLiteral("%1 across…").arg(grid->columns);
    return QStringLiteral("Row…");
}

QString cellLayoutPopoverTitle(const QString& model, int count) {
    const QString cells = QStringLiteral("%1 cells").arg(count);
    // A model name that already ends in, say, "12 cells" does not get the count twice.
    return model.endsWith(cells) ? model : model + QStringLiteral(": ") + cells;
}

// Aims at a square: 10 cells give 3 columns. Two is the least, so 1 cell also gives 2.
int freshGridColumns(int count) {
    return std::max(int(roundHalfAway(std::sqrt(double(std::max(count, 0))))), 2);
}

QString gridStepperLabel(int columns, int count) {
    // A part-filled last row counts: 10 cells at 4 across make 3 down.
    const int down = int(std::ceil(double(std::max(count, 0)) / std::max(columns, 1)));
    return QStringLiteral("%1 across, %2 down").arg(columns).arg(down);
}

double shownCellLength(const FixtureProfile::Physical& physical, int count) {
    if (physical.length) return *physical.length;
    const int n = physical.columns.value_or(count);
    // Without a stored length, 0.08 is allowed for each cell along the row, up to 1.2, which 15
    // cells reach.
    return std::min(0.08 * std::max(n, 1), 1.2);
}

}  // namespace lumora::inspector
