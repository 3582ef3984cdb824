/*
 * Lays numbered cells out row by row and turns clicks, runs and menu picks into sets of cell
 * references. A grid comes from of(), whose minimums keep cellAt() clear of division by zero rows
 * or columns. The set builders need no grid, and number cells from 1 within each fixture.
 */
#include "ui/inspector/rules/PixelGrid.h"

#include <algorithm>
#include <cmath>

#include "model/core/Numbers.h"

namespace lumora {

PixelGrid PixelGrid::of(int count, std::optional<int> columns) {
    PixelGrid g;
    g.count = std::max(count, 0);
    // No column count means one row; the inner maximum keeps the clamp's bounds in order when
    // there are no cells.
    g.perRow = std::clamp(columns.value_or(g.count), 1, std::max(g.count, 1));
    // Rounds up, so 10 cells at 4 per row make 3 rows.
    g.rows = std::max(1, (g.count + g.perRow - 1) / g.perRow);
    return g;
}

int PixelGrid::cellAt(QPointF p, QSizeF size) const {
    const double cellWidth = size.width() / perRow, cellHeight = size.height() / rows;
    const int column = int(num::clampToInt(std::trunc(p.x() / cellWidth), 0, perRow - 1));
    const int row = int(num::clampToInt(std::trunc(p.y() / cellHeight), 0, rows - 1));
    // The last row may be short: with 10 cells at 4 per row, its fourth column would be 12 and
    // gives 10.
    return std::min(row * perRow + column + 1, count);
}

std::set<CellRef> PixelGrid::run(int from, int through, const QUuid& fixture, bool alike,
                                 const std::vector<std::pair<QUuid, int>>& counts) {
    const int lo = std::min(from, through), hi = std::max(from, through);
    std::set<CellRef> refs;
    for (const auto& [id, cells] : counts) {
        if (!alike && id != fixture) continue;
        for (int c = std::max(lo, 1); c <= std::min(hi, cells); ++c) refs.insert(CellRef{id, c});
    }
    return refs;
}

std::set<CellRef> PixelGrid::refs(const std::set<int>& cells, const QUuid& fixture, bool alike,
                                  const std::vector<std::pair<QUuid, int>>& counts) {
    std::set<CellRef> refs;
    for (const auto& [id, own] : counts) {
        if (!alike && id != fixture) continue;
        for (int c : cells)
            if (c >= 1 && c <= own) refs.insert(CellRef{id, c});
    }
    return refs;
}

std::set<CellRef> PixelGrid::pick(Pick which, const std::vector<std::pair<QUuid, int>>& counts) {
    std::set<CellRef> refs;
    for (const auto& [id, cells] : counts)
        for (int c = 1; c <= std::max(cells, 1); ++c)
            if (which == Pick::all || (which == Pick::odd) == (c % 2 == 1)) refs.insert(CellRef{id, c});
    return refs;
}

}  // namespace lumora
