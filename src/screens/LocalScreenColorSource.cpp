#include "screens/LocalScreenColorSource.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "model/core/Numbers.h"

namespace lumora {

namespace {

// Only the screens app knows what these show at a point.
bool needsScreensApp(ScreenMedia::Kind kind) {
    return kind != ScreenMedia::Kind::color && kind != ScreenMedia::Kind::gradient;
}

// The cosine and sine of a gradient's angle. A frame reads every point against the same few
// gradients, so each thread keeps the last angles it turned: the same angle gives the same pair.
struct Turn {
    double cos = 1;
    double sin = 0;
};

Turn turnOf(double degrees) {
    if (degrees == 0) return {};
    struct Kept {
        double degrees = 0;
        Turn turn;
    };
    // Initial-exec: a plain load from the thread's block, where the default model calls the
    // dynamic linker on every use (the libraries are linked into programs, never loaded later).
    [[gnu::tls_model("initial-exec")]] thread_local std::array<Kept, 16> kept{};
    // The angle's bits, mixed so that the usual whole and half degrees spread over the slots.
    const uint64_t bits = std::bit_cast<uint64_t>(degrees) * 0x9E3779B97F4A7C15ull;
    Kept& slot = kept[size_t(bits >> 60)];
    if (!(slot.degrees == degrees)) {
        const double theta = degrees * std::numbers::pi / 180;
        slot = {degrees, {std::cos(theta), std::sin(theta)}};
    }
    return slot.turn;
}

// Equal canvas or area ids, compared as plain UTF-16 (ids are matched exactly); ids copied from
// one another share their text, which settles it at once.
inline bool sameID(const QString& a, const QString& b) {
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    if (x == y) return true;
    // Ids are short: a plain loop beats a library call, and ids of one kind mostly differ at the end.
    for (qsizetype i = n - 1; i >= 0; --i)
        if (x[i] != y[i]) return false;
    return true;
}

ScreenColor layerOwnColor(const ScreenLayer& layer, const ScreenRect& r, double px, double py) {
    const ScreenMedia& m = layer.media;
    if (m.kind == ScreenMedia::Kind::color) return m.color.value_or(ScreenColor{0, 0, 0, 1});
    if (!m.colors || m.colors->empty()) return {0, 0, 0, 1};
    const Turn turn = turnOf(m.angle.value_or(0));
    const double c = turn.cos;
    const double s = turn.sin;
    const double span = std::abs(r.width * c) + std::abs(r.height * s);
    double t = 0;
    if (span > 0) t = num::clamp01(((px - (r.x + r.width / 2)) * c + (py - (r.y + r.height / 2)) * s) / span + 0.5);
    return ScreenColor::sampleGradient(*m.colors, t);
}

// The layer's colour blended with what lies below, channel by channel.
ScreenColor blended(ScreenLayer::Blend blend, const ScreenColor& layer, const ScreenColor& below) {
    switch (blend) {
    case ScreenLayer::Blend::normal: break;
    case ScreenLayer::Blend::add:
        return {std::min(layer.r + below.r, 1.0), std::min(layer.g + below.g, 1.0), std::min(layer.b + below.b, 1.0), 0};
    case ScreenLayer::Blend::multiply: return {layer.r * below.r, layer.g * below.g, layer.b * below.b, 0};
    case ScreenLayer::Blend::screen:
        return {1 - (1 - layer.r) * (1 - below.r), 1 - (1 - layer.g) * (1 - below.g), 1 - (1 - layer.b) * (1 - below.b), 0};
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
        if (!sameID(layer.canvas, canvas->id)) continue;
        const ScreenRect* rect = &whole;
        if (layer.area) {
            const auto a = std::find_if(canvas->areas.begin(), canvas->areas.end(),
                                        [&](const ScreenArea& x) { return sameID(x.id, *layer.area); });
            if (a == canvas->areas.end()) continue;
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
        const double alpha = c.a * num::clamp01(layer.opacity);
        // An opaque normal layer hides whatever the screens app would have drawn below it.
        if (!local) local = alpha >= 0.999 && layer.blend == ScreenLayer::Blend::normal;
        const double a = num::clamp01(alpha);
        const ScreenColor mixed = blended(layer.blend, c, running);
        running.r += a * (mixed.r - running.r);
        running.g += a * (mixed.g - running.g);
        running.b += a * (mixed.b - running.b);
    }
    if (!covered) return ScreenColorReading::nothing();
    if (!local) return ScreenColorReading::needsVistrel();
    return ScreenColorReading::color({num::clamp01(running.r), num::clamp01(running.g), num::clamp01(running.b), 1});
}

}  // namespace lumora
