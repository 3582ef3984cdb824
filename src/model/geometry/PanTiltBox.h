#pragma once

#include <array>
#include <optional>

#include <QJsonValue>

#include "model/json/Json.h"

namespace lumora {

// Where a fixture points, in degrees of its pan and tilt.
struct PanTilt {
    double pan = 0;
    double tilt = 0;
    bool operator==(const PanTilt&) const = default;
};

// A fixture's full pan and tilt travel in degrees, centred on 0, as its profile gives it.
struct PanTiltTravel {
    double panRange = 0;
    double tiltRange = 0;
};

// The pan and tilt rectangle one fixture's position path runs in. Nothing forces min below max:
// a box whose min exceeds its max runs its path mirrored.
struct PanTiltBox {
    double panMin = 0;
    double panMax = 0;
    double tiltMin = 0;
    double tiltMax = 0;

    bool operator==(const PanTiltBox&) const = default;

    // The edges the position editor drags.
    enum class Edge { panMin, panMax, tiltMin, tiltMax };

    // A path point (x, y in -1...1; x drives pan, y tilt) placed in the box. Every user of the
    // paths places points with exactly this arithmetic so they agree to the last bit.
    PanTilt place(double x, double y) const {
        return {(x + 1) * (panMax - panMin) * 0.5 + panMin, (y + 1) * (tiltMax - tiltMin) * 0.5 + tiltMin};
    }

    // A box of the given half sizes round a centre, kept inside the fixture's travel when known.
    static PanTiltBox centered(double pan, double tilt, double halfPan, double halfTilt,
                               const std::optional<PanTiltTravel>& travel);
};

inline constexpr std::array<json::EnumName<PanTiltBox::Edge>, 4> panTiltEdgeNames{{
    {PanTiltBox::Edge::panMin, "panMin"},
    {PanTiltBox::Edge::panMax, "panMax"},
    {PanTiltBox::Edge::tiltMin, "tiltMin"},
    {PanTiltBox::Edge::tiltMax, "tiltMax"},
}};

QJsonValue toJson(const PanTiltBox& box);
// All four keys are required.
PanTiltBox panTiltBoxFromJson(const QJsonValue& v);

}  // namespace lumora
