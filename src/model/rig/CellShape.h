#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"

namespace lumora {

// The three-dimensional layout of a multi-cell fixture's cells: a circle, donut or cone whose cells
// are wired in runs (rings, strings or one spiral). Lengths in metres, angles in degrees.
struct CellShape {
    enum class Kind { circle, donut, cone };
    enum class Wiring { spiral, strings, rings };

    // Where one cell lies and how it sits on a flat drawing; defined with the place computations.
    struct FlatPoint;
    struct Place;

    // Bounds of a runs list: any shape that reaches the places stays within them.
    static constexpr int maxRuns = 64;
    static constexpr int maxRunLength = 512;
    static constexpr int maxCells = maxRuns * maxRunLength;
    static constexpr double minTurns = 0.25;
    static constexpr double maxTurns = 200;

    Kind kind = Kind::circle;
    std::vector<int> runs;
    double diameter = 1.0;
    double inner = 0.0;
    double height = 2.0;
    Wiring wiring = Wiring::rings;
    double turns = 8.0;
    double sweep = 360.0;
    double start = 0.0;
    bool reversed = false;
    bool fromFarEnd = false;
    bool zigzag = false;

    bool operator==(const CellShape&) const = default;

    bool isWholeSweep() const { return sweep >= 359.5; }

    // The shape with its runs worked out afresh when they do not add up to `cells`.
    CellShape fitted(int cells) const;
    // The default shape of a kind for that many cells.
    static CellShape standard(Kind kind, int cells);
    // A runs list that adds up to `cells` (at least 1); `current` is the number of runs now.
    static std::vector<int> defaultRuns(Kind kind, Wiring wiring, int cells, int current, bool standard);
    // Positive integers adding up to `total`, one per weight, or the single entry [total].
    static std::vector<int> apportion(int total, const std::vector<double>& weights);

    // Short text naming the shape, part of generic profile ids ("circle-1.6.12-d0.6").
    QString key() const;
    QString runsText(const QString& separator) const;
    // Numbers separated by anything that is not a digit; none unless 1 to 64 numbers of 1 to 512.
    static std::optional<std::vector<int>> parseRuns(const QString& text);
};

// Halves away from zero, as every count and key of the cell shapes rounds.
double roundHalfAway(double v);

inline constexpr std::array<json::EnumName<CellShape::Kind>, 3> cellShapeKindNames{{
    {CellShape::Kind::circle, "circle"},
    {CellShape::Kind::donut, "donut"},
    {CellShape::Kind::cone, "cone"},
}};

inline constexpr std::array<json::EnumName<CellShape::Wiring>, 3> cellShapeWiringNames{{
    {CellShape::Wiring::spiral, "spiral"},
    {CellShape::Wiring::strings, "strings"},
    {CellShape::Wiring::rings, "rings"},
}};

QJsonValue toJson(const CellShape& shape);
CellShape cellShapeFromJson(const QJsonValue& v);

size_t qHash(const CellShape& shape, size_t seed = 0);

}  // namespace lumora

template <>
struct std::hash<lumora::CellShape> {
    size_t operator()(const lumora::CellShape& shape) const { return lumora::qHash(shape); }
};
