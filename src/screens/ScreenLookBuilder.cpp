/*
 * Turns a look's backdrops into ordered screen layers, and the fixtures that follow a screen into
 * sample points. For layers, look() picks the backdrops that count on each canvas, finds their
 * media items and hands each pair to layer(), which names the result through layerID(). For
 * points, samplePoints() does the geometry, and the two engine methods key its results by the ids
 * written into them. The builder keeps no state between calls beyond constant prefixes.
 */
#include "screens/ScreenLookBuilder.h"

#include <algorithm>

#include "model/json/Json.h"
#include "model/show/ShowFile.h"
#include "screens/FixtureSamplePoints.h"

namespace lumora {

namespace {

// How far from a screen a fixture still samples it (metres), and the largest sample radius (pixels).
constexpr double sampleReach = 0.5;
constexpr double largestSampleRadius = 8;
constexpr qsizetype layerHashLength = 16;

bool isPlainTrim(const ScreenVideoTrim& trim) { return trim == ScreenVideoTrim(); }

// A fixture whose colorFromScreen is absent counts as off.
std::vector<PatchedFixture> screenColouredFixtures(const std::vector<PatchedFixture>& fixtures) {
    std::vector<PatchedFixture> kept;
    std::copy_if(fixtures.begin(), fixtures.end(), std::back_inserter(kept),
                 [](const PatchedFixture& f) { return f.colorFromScreen.value_or(false); });
    return kept;
}

}  // namespace

// Inserting a hash already present replaces its item, so swapping these loops would let held old
// versions win.
ScreenMediaLookup::ScreenMediaLookup(const ShowFile& show) {
    for (const MediaHold& hold : show.heldMedia) items.insert(hold.old.sha256, hold.old);
    for (const MediaItem& item : show.media) items.insert(item.sha256, item);
}

// The pointer leads into the lookup's own table, so it must not be used after the lookup is gone.
const MediaItem* ScreenMediaLookup::find(const QString& hash) const {
    const auto it = items.constFind(hash);
    return it == items.constEnd() ? nullptr : &*it;
}

// Opacity, blend, fit, effects and colours are not part of the id, so a layer keeps its id while
// they change. Canvas "main" with area "left" starts as "lumora:main/left:".
QString ScreenLookBuilder::layerID(const Backdrop& backdrop) {
    // Built in one buffer: the engine makes these ids on every frame.
    static const QString prefix = QStringLiteral("lumora:");
    const ScreenMedia& media = backdrop.media;
    const QLatin1StringView kind(json::enumToName(media.kind, screenMediaKindNames));
    const QStringView hash = media.asset ? QStringView(*media.asset).left(layerHashLength) : QStringView();
    QString id;
    // Each 1 is a separator; keep this sum in step with the appends below, or the buffer may have
    // to grow.
    id.reserve(prefix.size() + backdrop.canvas.size() + (backdrop.area ? backdrop.area->size() + 1 : 0) + 1 + kind.size() +
               (media.asset ? hash.size() + 1 : 0) + (media.input ? media.input->size() + 1 : 0));
    id.append(prefix).append(backdrop.canvas);
    if (backdrop.area) id.append(u'/').append(*backdrop.area);
    id.append(u':').append(kind);
    if (media.asset) id.append(u':').append(hash);
    if (media.input) id.append(u':').append(*media.input);
    return id;
}

// With no item, a video goes out without a trim and the transform stays at its default.
ScreenLayer ScreenLookBuilder::layer(const Backdrop& backdrop, const MediaItem* item) {
    ScreenLayer l;
    l.id = layerID(backdrop);
    l.canvas = backdrop.canvas;
    l.area = backdrop.area;
    l.media = backdrop.media;
    const ScreenMedia::Kind kind = backdrop.media.kind;
    if (kind == ScreenMedia::Kind::video) {
        l.media.trim.reset();
        // A trim equal to the default is left absent, as if the item had none.
        if (item && item->trim && !isPlainTrim(*item->trim)) l.media.trim = item->trim;
    }
    if ((kind == ScreenMedia::Kind::image || kind == ScreenMedia::Kind::video) && item && item->crop)
        l.transform = cropTransform(std::nullopt, *item->crop);
    l.opacity = backdrop.opacity;
    l.blend = backdrop.blend;
    l.fit = backdrop.fit;
    l.effects = backdrop.effects;
    return l;
}

// Layers come out bottom first, since a later layer is drawn over an earlier one. With areas A and
// B in the canvas, backdrops given as B, whole, A, A become whole, A, B, and the second A is
// dropped.
std::vector<ScreenLayer> ScreenLookBuilder::look(const std::vector<Backdrop>& backdrops,
                                                 const std::vector<ScreenCanvas>& canvases, const ScreenMediaLookup* media) {
    std::vector<ScreenLayer> layers;
    if (backdrops.empty() || canvases.empty()) return layers;
    layers.reserve(backdrops.size());
    const auto make = [&](const Backdrop& b) {
        const MediaItem* item = media && b.media.asset ? media->find(*b.media.asset) : nullptr;
        layers.push_back(layer(b, item));
    };
    // Points into `backdrops` and keeps their order, which is what makes "first" below mean first
    // in the look.
    std::vector<const Backdrop*> onCanvas;
    for (const ScreenCanvas& canvas : canvases) {
        if (!canvas.backdrop) continue;
        onCanvas.clear();
        for (const Backdrop& b : backdrops)
            if (b.canvas == canvas.id) onCanvas.push_back(&b);
        if (onCanvas.empty()) continue;
        const auto whole = std::find_if(onCanvas.begin(), onCanvas.end(), [](const Backdrop* b) { return !b->area; });
        if (whole != onCanvas.end()) make(**whole);
        for (const ScreenArea& area : canvas.areas) {
            // A canvas-wide backdrop has no area and so never equals an area's id.
            const auto first = std::find_if(onCanvas.begin(), onCanvas.end(), [&](const Backdrop* b) { return b->area == area.id; });
            if (first != onCanvas.end()) make(**first);
        }
    }
    return layers;
}

std::optional<std::map<QString, ScreenIdle>> ScreenLookBuilder::idle(const std::vector<ScreenOutput>& outputs,
                                                                     const std::vector<Backdrop>& backdrops) {
    static const QString prefix = QStringLiteral("output:");
    std::map<QString, ScreenIdle> idle;
    for (const Backdrop& b : backdrops) {
        // Only a backdrop over the whole output counts; "output:x" then leads to the output with
        // id "x".
        if (b.area || !b.canvas.startsWith(prefix)) continue;
        const QString id = b.canvas.mid(prefix.size());
        const auto output = std::find_if(outputs.begin(), outputs.end(), [&](const ScreenOutput& o) { return o.id == id; });
        if (output != outputs.end() && output->isFilledWithVideo()) idle.emplace(id, ScreenIdle::black);
    }
    if (idle.empty()) return std::nullopt;
    return idle;
}

std::vector<ScreenSamplePoint> ScreenLookBuilder::samplePoints(const std::vector<ScreenCanvas>& canvases,
                                                               const std::vector<PatchedFixture>& fixtures,
                                                               const std::map<QString, FixtureProfile>& profiles) {
    return fixtureSamplePoints(screenColouredFixtures(fixtures), profiles, canvases, sampleReach, largestSampleRadius);
}

// Passing no profiles stops the sampling after each fixture's own point, so every id here is a
// plain fixture id and no cell can replace it.
std::map<QUuid, ScreenSamplePoint> ScreenLookBuilder::enginePoints(const std::vector<ScreenCanvas>& canvases,
                                                                   const std::vector<PatchedFixture>& fixtures) {
    std::map<QUuid, ScreenSamplePoint> byFixture;
    for (ScreenSamplePoint& p : samplePoints(canvases, fixtures, {})) {
        const QUuid id = QUuid::fromString(p.id);
        // Fixtures without a readable id would otherwise all share the null key.
        if (!id.isNull()) byFixture.insert_or_assign(id, std::move(p));
    }
    return byFixture;
}

// Runs the sampling with profiles, then sorts the points by the fixture and cell number read back
// from ids such as "<fixture>#3". A fixture with no cell points gets no entry, and a repeated cell
// keeps the last point.
std::map<QUuid, std::map<int, ScreenSamplePoint>> ScreenLookBuilder::engineCellPoints(
    const std::vector<ScreenCanvas>& canvases, const std::vector<PatchedFixture>& fixtures,
    const std::map<QString, FixtureProfile>& profiles) {
    std::map<QUuid, std::map<int, ScreenSamplePoint>> byCell;
    for (ScreenSamplePoint& p : samplePoints(canvases, fixtures, profiles)) {
        const std::optional<ScreenLayout::CellSampleID> cell = ScreenLayout::parseCellSampleID(p.id);
        if (!cell) continue;
        byCell[cell->fixture].insert_or_assign(cell->cell, std::move(p));
    }
    return byCell;
}

}  // namespace lumora
