#pragma once

#include <array>
#include <optional>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"

namespace lumora {

struct PanTilt;
struct PanTiltBox;

// The paths a position animation can run.
enum class PositionPattern { circle, square, triangle, diamond, star, figureEight, ballyhoo, sineWave, spiral, panSweep, tiltSweep };

inline constexpr std::array<json::EnumName<PositionPattern>, 11> positionPatternNames{{
    {PositionPattern::circle, "circle"},
    {PositionPattern::square, "square"},
    {PositionPattern::triangle, "triangle"},
    {PositionPattern::diamond, "diamond"},
    {PositionPattern::star, "star"},
    {PositionPattern::figureEight, "figureEight"},
    {PositionPattern::ballyhoo, "ballyhoo"},
    {PositionPattern::sineWave, "sineWave"},
    {PositionPattern::spiral, "spiral"},
    {PositionPattern::panSweep, "panSweep"},
    {PositionPattern::tiltSweep, "tiltSweep"},
}};

// The menu text and the one-line description of a pattern.
QString label(PositionPattern p);
QString summary(PositionPattern p);

// A point of a path; each coordinate in -1...1, x towards pan max, y towards tilt max.
struct PatternPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PatternPoint&) const = default;
};

// The point of the path at a phase in turns; only the phase's fraction counts. Allocates nothing.
PatternPoint patternPoint(PositionPattern p, double phase);

// The phase whose point, placed in the box, lies nearest the target. With a hint, a point near
// enough to the best is preferred close to the hint, so a fixture keeps its place in a chase.
double nearestPhase(PositionPattern p, const PanTiltBox& box, const PanTilt& target, std::optional<double> hint);

QJsonValue toJson(PositionPattern p);
// Text that names no pattern reads as a circle; a value that is not text fails.
PositionPattern positionPatternFromJson(const QJsonValue& v);

}  // namespace lumora
