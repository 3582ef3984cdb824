#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/look/RGB.h"

namespace lumora {

// The vocabulary and the colour lookup shared by every gradient of the console.
namespace ColorGradient {

// How a target's place along the gradient becomes a colour.
enum class Style { blend, bands, alternate };

// Which way a gradient runs over the targets it is spread across.
enum class Direction { leftToRight, frontToBack, bottomToTop, centerOut, middleOut, around, selectionOrder };

inline constexpr std::array<json::EnumName<Style>, 3> styleNames{{
    {Style::blend, "blend"},
    {Style::bands, "bands"},
    {Style::alternate, "alternate"},
}};

inline constexpr std::array<json::EnumName<Direction>, 7> directionNames{{
    {Direction::leftToRight, "leftToRight"},
    {Direction::frontToBack, "frontToBack"},
    {Direction::bottomToTop, "bottomToTop"},
    {Direction::centerOut, "centerOut"},
    {Direction::middleOut, "middleOut"},
    {Direction::around, "around"},
    {Direction::selectionOrder, "selectionOrder"},
}};

// The menu text of a direction.
QString label(Direction d);

// The smooth colour at a position along the stops: linear between neighbours, no gamma. Without
// wrapping the position is clamped to 0...1; with it the last stop runs back to the first.
// No stops give white.
RGB color(const std::vector<RGB>& stops, double position, bool wraps);

// Equal bands over 0...1, one per stop; the position is clamped first. No stops give white.
RGB bandColor(const std::vector<RGB>& stops, double position);

// The stops in turn by a target's index in the order. No stops give white.
RGB alternateColor(const std::vector<RGB>& stops, size_t index);

}  // namespace ColorGradient

QJsonValue toJson(ColorGradient::Style s);
QJsonValue toJson(ColorGradient::Direction d);
// Text that names no case fails the read.
ColorGradient::Style gradientStyleFromJson(const QJsonValue& v);
ColorGradient::Direction gradientDirectionFromJson(const QJsonValue& v);

}  // namespace lumora
