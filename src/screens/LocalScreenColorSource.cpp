#include "screens/LocalScreenColorSource.h"

#include <cmath>
#include <numbers>

#include "model/core/Numbers.h"

namespace lumora {

namespace {

// Only the screens app knows what these show at a point.
bool needsScreensApp(ScreenMedia::Kind kind) {
    return kind != ScreenMedia::Kind::color && kind != ScreenMedia::Kind::gradient;
}

ScreenColor layerOwnColor(const ScreenLayer& layer, const ScreenRect& r, double px, double py) {
    const ScreenMedia& m = layer.media;
    if (m.kind == ScreenMedia::Kind::color) return m.color.value_or(ScreenColor{0, 0, 0, 1});
    if (!m.colors || m.colors->empty()) return {0, 0, 0, 1};
    const double theta = m.angle.value_or(0) * std::numbers::pi / 180;
    const double c = theta == 0 ? 1 : std::cos(theta);
    const double s = theta == 0 ? 0 : std::sin(theta);
    const double span = std::abs(r.width * c) + std::abs(r.height * s);
    double t = 0;
    if (span > 0) t = num::clamp(((px - (r.x + r.width / 2)) * c + (py - (r.y + r.height / 2)) * s) / span + 0.5, 0, 1);
    return ScreenColor::sampleGradient(*m.colors, t);
}

double blended(ScreenLayer::Blend blend, double layer, double below) {
    switch (blend) {
    case ScreenLayer::Blend::normal: return layer;
    case ScreenLayer::Blend::add: return std::min(layer + below, 1.0);
    case ScreenLayer::Blend::multiply: return layer * below;
    case ScreenLayer::Blend::screen: return 1 - (1 - layer) * (1 - below);
    }
    return layer;
}

}  // namespace

ScreenColorReading LocalScreenColorSource::reading(const ScreenSamplePoint& point, const std::vector<ScreenLayer>& layers,
                                                   const ScreenLayout& layout, double beats) const {
    const ScreenCanvas* canvas = layout.canvas(point.canvas);
    if (!canvas || !canvas->backdrop || layers.empty()) return ScreenColorReading::nothing();

    ScreenColor running = canvas->background;
    bool covered = false;
    bool local = true;
    const ScreenRect whole{0, 0, double(canvas->size.width), double(canvas->size.height)};
    for (size_t i = 0; i < layers.size(); ++i) {
        const ScreenLayer& layer = layers[i];
        if (layer.canvas != canvas->id) continue;
        const ScreenRect* rect = &whole;
        if (layer.area) {
            const ScreenArea* a = canvas->area(*layer.area);
            if (!a) continue;
            rect = &a->rect;
        }
        if (!(point.x >= rect->x && point.x <= rect->x + rect->width && point.y >= rect->y && point.y <= rect->y + rect->height))
            continue;
        covered = true;
        if (needsScreensApp(layer.media.kind)) {
            if (i + 1 == layers.size()) return ScreenColorReading::needsVistrel();
            local = false;
            continue;
        }
        const ScreenColor c = ScreenEffect::apply(layer.effects, layerOwnColor(layer, *rect, point.x, point.y), beats);
        const double alpha = c.a * num::clamp(layer.opacity, 0, 1);
        // An opaque normal layer hides whatever the screens app would have drawn below it.
        if (!local) local = alpha >= 0.999 && layer.blend == ScreenLayer::Blend::normal;
        const double a = num::clamp(alpha, 0, 1);
        running.r += a * (blended(layer.blend, c.r, running.r) - running.r);
        running.g += a * (blended(layer.blend, c.g, running.g) - running.g);
        running.b += a * (blended(layer.blend, c.b, running.b) - running.b);
    }
    if (!covered) return ScreenColorReading::nothing();
    if (!local) return ScreenColorReading::needsVistrel();
    return ScreenColorReading::color({num::clamp(running.r, 0, 1), num::clamp(running.g, 0, 1), num::clamp(running.b, 0, 1), 1});
}

}  // namespace lumora
