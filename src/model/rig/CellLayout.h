#pragma once

#include <variant>

#include "model/rig/CellShape.h"

namespace lumora {

// How a multi-cell fixture's cells lie, as the layout editor chooses it. Not stored as such: a
// profile's physical data holds it as its `columns` and `shape`.
struct CellLayout {
    // One straight row along the fixture's length.
    struct Row {
        bool operator==(const Row&) const = default;
    };
    // Rows of `columns` cells, left to right, top to bottom.
    struct Grid {
        int columns = 2;
        bool operator==(const Grid&) const = default;
    };

    std::variant<Row, Grid, CellShape> value;

    static CellLayout row() { return {Row{}}; }
    static CellLayout grid(int columns) { return {Grid{columns}}; }
    static CellLayout shape(CellShape shape) { return {std::move(shape)}; }

    bool isRow() const { return std::holds_alternative<Row>(value); }
    const Grid* asGrid() const { return std::get_if<Grid>(&value); }
    const CellShape* asShape() const { return std::get_if<CellShape>(&value); }

    bool operator==(const CellLayout&) const = default;
};

size_t qHash(const CellLayout& layout, size_t seed = 0);

}  // namespace lumora

template <>
struct std::hash<lumora::CellLayout> {
    size_t operator()(const lumora::CellLayout& layout) const { return lumora::qHash(layout); }
};
