#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/look/RGB.h"
#include "model/screens/ScreenColor.h"
#include "model/screens/ScreenSample.h"

namespace lumora {

struct ScreenLayer;
struct ScreenLayout;

// What a screen shows at a sample point.
struct ScreenColorReading {
    enum class Kind {
        color,         // worked out from the program's own layers
        fromVistrel,   // sampled by the screens app
        needsVistrel,  // a picture, video or input that only the screens app can sample
        nothing,       // nothing is shown there
    };
    Kind kind = Kind::nothing;
    ScreenColor value;  // for color and fromVistrel

    static ScreenColorReading color(ScreenColor c) { return {Kind::color, c}; }
    static ScreenColorReading fromVistrel(ScreenColor c) { return {Kind::fromVistrel, c}; }
    static ScreenColorReading needsVistrel() { return {Kind::needsVistrel, {}}; }
    static ScreenColorReading nothing() { return {Kind::nothing, {}}; }

    // The colour the reading gives, alpha left out; none for needsVistrel and nothing.
    std::optional<RGB> rgb() const {
        if (kind != Kind::color && kind != Kind::fromVistrel) return std::nullopt;
        return RGB{value.r, value.g, value.b};
    }
    bool operator==(const ScreenColorReading&) const = default;
};

// Answers what colour the screens show at a sample point. Called by the engine with its lock
// held, on the engine's thread or the store's: it must not take the engine's lock.
class ScreenColorSource {
public:
    virtual ~ScreenColorSource() = default;
    virtual ScreenColorReading reading(const ScreenSamplePoint& point, const std::vector<ScreenLayer>& layers,
                                       const ScreenLayout& layout, double beats) const = 0;
};

// The engine's source until the screens link gives it one: no screen shows anything.
class NoScreenColors : public ScreenColorSource {
public:
    ScreenColorReading reading(const ScreenSamplePoint&, const std::vector<ScreenLayer>&, const ScreenLayout&,
                               double) const override {
        return ScreenColorReading::nothing();
    }
};

}  // namespace lumora
