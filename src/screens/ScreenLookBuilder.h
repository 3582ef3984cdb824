#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QUuid>

#include "engine/EngineLayerBuilder.h"
#include "model/media/MediaItem.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenSample.h"

namespace lumora {

struct ShowFile;

// The show's media items by hash: held old versions first, then the show's own, which win.
class ScreenMediaLookup {
public:
    ScreenMediaLookup() = default;
    explicit ScreenMediaLookup(const ShowFile& show);
    const MediaItem* find(const QString& hash) const;

private:
    QHash<QString, MediaItem> items;
};

// Builds what a look sends to the screens app from the show's backdrops. Pure functions over
// values, callable from any thread; as the engine's layer builder it works with no media items.
class ScreenLookBuilder final : public EngineLayerBuilder {
public:
    // "lumora:", the canvas (and "/" area), ":" the media kind, then ":" the first 16 characters
    // of an asset's hash and ":" an input's id: equal backdrops give equal ids.
    static QString layerID(const Backdrop& backdrop);
    // A video takes the item's trim (never its own); a picture or video the item's crop.
    static ScreenLayer layer(const Backdrop& backdrop, const MediaItem* item);
    // Per backdrop canvas in layout order, its first canvas-wide backdrop, then the first of each
    // area in the canvas's area order; every other backdrop gives no layer. `media` none: no items.
    static std::vector<ScreenLayer> look(const std::vector<Backdrop>& backdrops, const std::vector<ScreenCanvas>& canvases,
                                         const ScreenMediaLookup* media);
    std::vector<ScreenLayer> engineLayers(const std::vector<Backdrop>& backdrops,
                                          const std::vector<ScreenCanvas>& canvases) const override {
        return look(backdrops, canvases, nullptr);
    }

    // The outputs that go black between videos: each output a video fills whose "output:"
    // backdrop the look holds. None when there is no such output, so the look goes without.
    static std::optional<std::map<QString, ScreenIdle>> idle(const std::vector<ScreenOutput>& outputs,
                                                             const std::vector<Backdrop>& backdrops);

    // Where the fixtures that take their colour from a screen sample it: per fixture, and per cell
    // of a fixture with two or more cells.
    static std::vector<ScreenSamplePoint> samplePoints(const std::vector<ScreenCanvas>& canvases,
                                                       const std::vector<PatchedFixture>& fixtures,
                                                       const std::map<QString, FixtureProfile>& profiles);
    // One point per whole fixture, for the engine's rig.
    static std::map<QUuid, ScreenSamplePoint> enginePoints(const std::vector<ScreenCanvas>& canvases,
                                                           const std::vector<PatchedFixture>& fixtures);
    // The cells' points by fixture and cell number (from 1); ids that do not read are skipped.
    static std::map<QUuid, std::map<int, ScreenSamplePoint>> engineCellPoints(
        const std::vector<ScreenCanvas>& canvases, const std::vector<PatchedFixture>& fixtures,
        const std::map<QString, FixtureProfile>& profiles);
};

}  // namespace lumora
