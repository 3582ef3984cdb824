#pragma once

#include <vector>

#include <QString>

#include "engine/EngineLayerBuilder.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"

// Screens for the screens tests: a wall in the room and the layers a look's backdrops put on it.
namespace lumora::test {

// A 1920 × 1080 wall, 6 m wide, centred 3 m up at the back (z −4), facing the house, with a
// 200-pixel column at its right edge.
inline ScreenLayout wallLayout() {
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    wall.name = QStringLiteral("Wall");
    wall.placement = ScreenPlacement{{0, 3, -4}, 6, 0};
    ScreenArea column;
    column.id = QStringLiteral("right-column");
    column.name = QStringLiteral("Right column");
    column.rect = {1720, 0, 200, 1080};
    wall.areas = {column};
    ScreenLayout layout;
    layout.canvases = {wall};
    return layout;
}

inline Backdrop backdropOf(const char* canvas, ScreenColor color, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.area = std::move(area);
    b.media = ScreenMedia::colorMedia(color);
    return b;
}

// Each backdrop on a canvas that takes backdrops becomes one layer, in the look's order.
class BackdropLayers final : public EngineLayerBuilder {
public:
    std::vector<ScreenLayer> engineLayers(const std::vector<Backdrop>& backdrops,
                                          const std::vector<ScreenCanvas>& canvases) const override {
        std::vector<ScreenLayer> layers;
        for (const Backdrop& b : backdrops) {
            const auto canvas = std::find_if(canvases.begin(), canvases.end(), [&](const ScreenCanvas& c) { return c.id == b.canvas; });
            if (canvas == canvases.end() || !canvas->backdrop) continue;
            ScreenLayer l;
            l.id = b.canvas + u'/' + b.area.value_or(QString());
            l.canvas = b.canvas;
            l.area = b.area;
            l.media = b.media;
            l.opacity = b.opacity;
            l.blend = b.blend;
            l.fit = b.fit;
            l.effects = b.effects;
            layers.push_back(std::move(l));
        }
        return layers;
    }
};

}  // namespace lumora::test
