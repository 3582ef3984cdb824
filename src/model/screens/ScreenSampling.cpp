/*
 * Finds the canvas pixel that a point in the room falls on, turns fixtures near a screen into
 * sample points, and takes cell sample ids apart. The constructor works out the area planes once,
 * because nearest goes through all canvases again for every fixture. A canvas with placed areas is
 * searched plane by plane, another one as a whole through its own placement. Hits name their
 * canvas by index, so the list must not change while a sampling is in use.
 */
#include "model/screens/ScreenSampling.h"

#include <cmath>
#include <limits>

#include "model/json/Json.h"
#include "model/rig/PatchedFixture.h"

namespace lumora {

CanvasSampling::CanvasSampling(const std::vector<ScreenCanvas>& canvases) : list(canvases) {
    // Both vectors run parallel to the list and are sized only here; a canvas added later would
    // have no entry, and a moved area would keep its old plane.
    areaPlanes.resize(list.size());
    usesAreas.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        usesAreas[i] = list[i].hasPlacedAreas();
        if (!usesAreas[i]) continue;
        for (const ScreenCanvas::AreaPlane& entry : list[i].planes()) areaPlanes[i].push_back(entry.plane);
    }
}

std::optional<CanvasSampling::Hit> CanvasSampling::on(size_t i, const Vec3& at, double within) const {
    const ScreenCanvas& canvas = list[i];
    if (!usesAreas[i]) {
        // A canvas with neither placed areas nor a placement of its own has no spot in the room
        // and can't be hit.
        if (!canvas.placement) return std::nullopt;
        const std::optional<ScreenPixel> p = canvas.placement->pixel(at, within, canvas.size);
        if (!p) return std::nullopt;
        // The two widths together give the pixel density: 2304 pixels over 9 metres are 256 pixels
        // a metre.
        return Hit{i, *p, double(canvas.size.width), canvas.placement->width};
    }
    std::optional<Hit> best;
    for (const ScreenPlane& plane : areaPlanes[i]) {
        const std::optional<ScreenPixel> p = plane.pixel(at, within);
        // Distance counts by size, whatever its sign: −0.2 beats 0.5.
        if (p && (!best || std::abs(p->distance) < std::abs(best->pixel.distance)))
            best = Hit{i, *p, plane.rect.width, plane.width};
    }
    return best;
}

std::optional<CanvasSampling::Hit> CanvasSampling::nearest(const Vec3& at, double within) const {
    std::optional<Hit> best;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::optional<Hit> hit = on(i, at, within);
        if (!hit) continue;
        // The first hit must be finite because a NaN distance, once taken as best, could never be
        // displaced: every comparison with it is false. Later NaN or infinite distances lose the
        // comparison by themselves.
        const bool first = !best && std::isfinite(hit->pixel.distance);
        if (first || (best && std::abs(hit->pixel.distance) < std::abs(best->pixel.distance))) best = hit;
    }
    return best;
}

std::vector<ScreenSamplePoint> ScreenLayout::samplePoint(const std::vector<PatchedFixture>& fixtures,
                                                         const std::vector<ScreenCanvas>& canvases, double within,
                                                         double radius) {
    std::vector<ScreenSamplePoint> points;
    const CanvasSampling sampling(canvases);
    for (const PatchedFixture& fixture : fixtures) {
        const std::optional<CanvasSampling::Hit> hit = sampling.nearest(fixture.position, within);
        // Fixtures out of reach of all screens are left out, so the result can be shorter than the
        // fixture list and must be matched by id, not by position.
        if (!hit) continue;
        points.push_back({json::uuidText(fixture.id), canvases[hit->canvas].id, hit->pixel.x, hit->pixel.y, radius});
    }
    return points;
}

std::optional<ScreenLayout::CellSampleID> ScreenLayout::parseCellSampleID(const QString& id) {
    // A plain fixture id gives one piece and is no cell. Empty pieces are dropped, so a doubled
    // "#" still reads as one separator.
    const QStringList pieces = id.split(u'#', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    // Length 36 admits only the form without braces. A null UUID is the answer both to unreadable
    // text and to all zeros, so the zeros are compared as text.
    const QUuid fixture = pieces[0].size() == 36 ? QUuid::fromString(pieces[0]) : QUuid();
    if (fixture.isNull() && pieces[0] != QLatin1String("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    // Whole and within a cell number's range: twenty digits are no cell.
    const std::optional<qint64> cell = decimalInteger(pieces[1]);
    if (!cell || *cell < std::numeric_limits<int>::min() || *cell > std::numeric_limits<int>::max()) return std::nullopt;
    return CellSampleID{fixture, int(*cell)};
}

}  // namespace lumora
