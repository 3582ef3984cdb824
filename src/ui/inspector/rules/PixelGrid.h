#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "model/rig/CellRef.h"
#include "model/rig/PatchedFixture.h"

namespace lumora {

// The grid of a bar's or a matrix's cells in the Pixels card.
struct PixelGrid {
    int count = 0;
    int perRow = 1;
    int rows = 1;

    static PixelGrid of(int count, std::optional<int> columns);
    // Points of grid height: rows of 18 with gaps of 2.
    double height() const { return rows * 18 + (rows - 1) * 2; }
    // The cell (from 1) under a point of a grid this size; outside points take the nearest edge.
    int cellAt(QPointF p, QSizeF size) const;
    // Cells from..through on one fixture, or on every fixture when alike, each up to its own count.
    static std::set<CellRef> run(int from, int through, const QUuid& fixture, bool alike,
                                 const std::vector<std::pair<QUuid, int>>& counts);
    // These cell numbers on one fixture, or on every fixture when alike, each up to its own count
    // (the cells a shape's click, box or double-click grabs).
    static std::set<CellRef> refs(const std::set<int>& cells, const QUuid& fixture, bool alike,
                                  const std::vector<std::pair<QUuid, int>>& counts);
    // Grabbing on a shape: the nearest cell alone, the cells inside the dragged box once the drag is
    // longer than 4 points, or the whole ring, string or turn on a double click.
    static constexpr double boxAfter = 4;
    // "All", "Odd", "Even": cells 1…m of every fixture (m at least 1).
    enum class Pick { all, odd, even };
    static std::set<CellRef> pick(Pick which, const std::vector<std::pair<QUuid, int>>& counts);
};

}  // namespace lumora
