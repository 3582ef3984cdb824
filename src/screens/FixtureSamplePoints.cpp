/*
 * Projects fixtures and their cells onto the screen canvases to find the pixels they sample. A
 * fixture's own point picks the canvas, and its cells are then tried on that canvas alone, so one
 * fixture never spreads over two screens.
 */
#include "screens/FixtureSamplePoints.h"

#include <algorithm>

#include "fixtures/CellOffsets.h"
#include "fixtures/FixtureCellPositions.h"
#include "model/json/Json.h"
#include "model/screens/ScreenSampling.h"

namespace lumora {

std::vector<ScreenSamplePoint> fixtureSamplePoints(const std::vector<PatchedFixture>& fixtures,
                                                   const std::map<QString, FixtureProfile>& profiles,
                                                   const std::vector<ScreenCanvas>& canvases, double within, double radius) {
    std::vector<ScreenSamplePoint> points;
    const CanvasSampling sampling(canvases);
    for (const PatchedFixture& fixture : fixtures) {
        const std::optional<CanvasSampling::Hit> own = sampling.nearest(fixture.position, within);
        // Without a point of its own a fixture gives no cell points either, even if a cell lies
        // within reach.
        if (!own) continue;
        const QString id = json::uuidText(fixture.id);
        const QString& canvas = canvases[own->canvas].id;
        points.push_back({id, canvas, own->pixel.x, own->pixel.y, radius});

        const auto profile = profiles.find(fixture.profileID);
        if (profile == profiles.end()) continue;
        const int cells = profile->second.highestCell(fixture.mode);
        // A single cell would only repeat the fixture's own point.
        if (cells < 2) continue;
        const FixtureProfile::Physical& physical = profile->second.physical;
        const double spacing = cellSpacing(physical, cells);
        const std::vector<Vec3> at = cellPositions(fixture, cells, physical);
        for (size_t k = 0; k < at.size(); ++k) {
            const std::optional<CanvasSampling::Hit> hit = sampling.on(own->canvas, at[k], within);
            // A cell out of reach is left out while the others keep their numbers; the width check
            // keeps the division below from dividing by zero.
            if (!hit || !(hit->metreWidth > 0)) continue;
            // Half the spacing, turned from metres into pixels: 1000 pixels over 10 m with cells
            // 0.1 m apart give 1000 * 0.1 / 10 * 0.5 = 5.
            const double cellRadius = std::max(hit->pixelWidth * spacing / hit->metreWidth * 0.5, 1.0);
            points.push_back({id + u'#' + QString::number(k + 1), canvas, hit->pixel.x, hit->pixel.y, std::min(cellRadius, radius)});
        }
    }
    return points;
}

}  // namespace lumora
