/*
 * Defines the set of channel functions, the table that pairs each with a fixed text name, and the
 * two lookups that turn a function into a display text or a light colour. The enum, the table and
 * the switch in label must grow together. The table has the form that the json enum helpers take,
 * so its names are separate from what the operator reads.
 */
#pragma once

#include <array>
#include <optional>

#include <QString>

#include "model/json/Json.h"
#include "model/look/RGB.h"

namespace lumora {

// What a DMX channel of a fixture controls.
enum class ChannelFunction {
    // The enumerator order matters beyond this list: FixtureProfile::functions returns a std::set
    // of these values, which iterates in this order. The table below follows the same order, so a
    // reordering has to be made in both to keep them alike.
    intensity, red, green, blue, white, warmWhite,
    coldWhite, amber, lime, uv, cyan, magenta,
    yellow, indigo, hue, saturation, colorTemperature, colorWheel,
    colorMacro, pan, tilt, panTiltSpeed, gobo, goboRotation,
    prism, prismRotation, zoom, focus, iris, frost,
    shutter, speed, effect, control, generic, unused,
    // A new enumerator also needs a row in the table and a larger array size. A row too many for
    // the size does not compile, but an enumerator without a row goes unnoticed by the table.
    haze, fan,
};

// Also the order in which functions are listed.
inline constexpr std::array<json::EnumName<ChannelFunction>, 38> channelFunctionNames{{
    {ChannelFunction::intensity, "intensity"},
    {ChannelFunction::red, "red"},
    {ChannelFunction::green, "green"},
    {ChannelFunction::blue, "blue"},
    {ChannelFunction::white, "white"},
    {ChannelFunction::warmWhite, "warmWhite"},
    {ChannelFunction::coldWhite, "coldWhite"},
    {ChannelFunction::amber, "amber"},
    {ChannelFunction::lime, "lime"},
    {ChannelFunction::uv, "uv"},
    {ChannelFunction::cyan, "cyan"},
    {ChannelFunction::magenta, "magenta"},
    {ChannelFunction::yellow, "yellow"},
    {ChannelFunction::indigo, "indigo"},
    {ChannelFunction::hue, "hue"},
    {ChannelFunction::saturation, "saturation"},
    {ChannelFunction::colorTemperature, "colorTemperature"},
    {ChannelFunction::colorWheel, "colorWheel"},
    {ChannelFunction::colorMacro, "colorMacro"},
    {ChannelFunction::pan, "pan"},
    {ChannelFunction::tilt, "tilt"},
    {ChannelFunction::panTiltSpeed, "panTiltSpeed"},
    {ChannelFunction::gobo, "gobo"},
    {ChannelFunction::goboRotation, "goboRotation"},
    {ChannelFunction::prism, "prism"},
    {ChannelFunction::prismRotation, "prismRotation"},
    {ChannelFunction::zoom, "zoom"},
    {ChannelFunction::focus, "focus"},
    {ChannelFunction::iris, "iris"},
    {ChannelFunction::frost, "frost"},
    {ChannelFunction::shutter, "shutter"},
    {ChannelFunction::speed, "speed"},
    {ChannelFunction::effect, "effect"},
    {ChannelFunction::control, "control"},
    {ChannelFunction::generic, "generic"},
    {ChannelFunction::unused, "unused"},
    {ChannelFunction::haze, "haze"},
    {ChannelFunction::fan, "fan"},
}};

// The text shown for the function ("Warm white").
QString label(ChannelFunction function);
// The light an additive colour channel adds at full level; none for every other function.
std::optional<RGB> lightColor(ChannelFunction function);

}  // namespace lumora
