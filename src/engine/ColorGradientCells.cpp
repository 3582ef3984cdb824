#include "engine/ColorGradientCells.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fixtures/CellOffsets.h"
#include "fixtures/PlaceCache.h"

namespace lumora::ColorGradient {

std::vector<double> cellPlaces(const FixtureProfile::Physical& physical, int cells, Direction direction) {
    // Cell counts come from bounded reads; one built in code still never makes this unbounded.
    cells = std::clamp(cells, 0, CellShape::maxCells);
    const bool around = direction == Direction::around;
    std::vector<double> out;
    if (const auto shape = cellShape(physical, cells)) {
        const PlaceCache::Places places = cachedPlaces(*shape);
        out.reserve(places->size());
        for (const CellShape::Place& place : *places) out.push_back(around ? place.around : place.radial);
        return out;
    }

    const std::vector<Vec3> offsets = cellOffsets(physical, cells);
    out.reserve(offsets.size());
    if (around) {
        const bool flat = std::all_of(offsets.begin(), offsets.end(), [](const Vec3& v) { return std::abs(v.y) <= 1e-6; });
        if (flat) {
            // A straight row has no way round: the cells are spread evenly, never reaching 1.
            const double count = cells < 2 ? 1 : double(cells);
            for (size_t i = 0; i < offsets.size(); ++i) out.push_back(double(i) / count);
        } else {
            // Measured from +y towards +x.
            for (const Vec3& v : offsets) {
                const double a = std::atan2(v.x, v.y) / (2 * std::numbers::pi);
                const double turn = a - std::floor(a);
                out.push_back(turn < 1 ? turn : 0);  // a hair below 0 rounds up to a whole turn
            }
        }
        return out;
    }
    double farthest = 0;
    for (const Vec3& v : offsets) farthest = std::max(farthest, v.length());
    for (const Vec3& v : offsets) out.push_back(farthest > 0 ? v.length() / farthest : 0);
    return out;
}

RGB styledColor(const std::vector<RGB>& stops, Style style, Direction direction, double position, size_t index) {
    switch (style) {
    case Style::blend: return color(stops, position, direction == Direction::around);
    case Style::bands: return bandColor(stops, position);
    case Style::alternate: return alternateColor(stops, index);
    }
    return {1, 1, 1};
}

}  // namespace lumora::ColorGradient
