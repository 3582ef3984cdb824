/*
 * Gives each channel function its display text and, for the additive colours, the light it adds at
 * full level. Both functions are plain lookups by switch and share no state. They treat gaps
 * differently: label names every enumerator and has no default branch, so a compiler that warns
 * about unhandled enumerators can point at a forgotten one, while lightColor quietly answers none
 * for whatever it does not list.
 */
#include "model/rig/ChannelFunction.h"

namespace lumora {

// The text is for display and is not the name in channelFunctionNames: intensity reads "Dimmer"
// here, shutter reads "Shutter / strobe" and fan reads "Haze fan". Do not use it as a key or try
// to read it back into a function.
QString label(ChannelFunction function) {
    switch (function) {
    case ChannelFunction::intensity: return QStringLiteral("Dimmer");
    case ChannelFunction::red: return QStringLiteral("Red");
    case ChannelFunction::green: return QStringLiteral("Green");
    case ChannelFunction::blue: return QStringLiteral("Blue");
    case ChannelFunction::white: return QStringLiteral("White");
    case ChannelFunction::warmWhite: return QStringLiteral("Warm white");
    case ChannelFunction::coldWhite: return QStringLiteral("Cold white");
    case ChannelFunction::amber: return QStringLiteral("Amber");
    case ChannelFunction::lime: return QStringLiteral("Lime");
    case ChannelFunction::uv: return QStringLiteral("UV");
    case ChannelFunction::cyan: return QStringLiteral("Cyan");
    case ChannelFunction::magenta: return QStringLiteral("Magenta");
    case ChannelFunction::yellow: return QStringLiteral("Yellow");
    case ChannelFunction::indigo: return QStringLiteral("Indigo");
    case ChannelFunction::hue: return QStringLiteral("Hue");
    case ChannelFunction::saturation: return QStringLiteral("Saturation");
    case ChannelFunction::colorTemperature: return QStringLiteral("Color temp");
    case ChannelFunction::colorWheel: return QStringLiteral("Color wheel");
    case ChannelFunction::colorMacro: return QStringLiteral("Color macro");
    case ChannelFunction::pan: return QStringLiteral("Pan");
    case ChannelFunction::tilt: return QStringLiteral("Tilt");
    case ChannelFunction::panTiltSpeed: return QStringLiteral("P/T speed");
    case ChannelFunction::gobo: return QStringLiteral("Gobo");
    case ChannelFunction::goboRotation: return QStringLiteral("Gobo rotation");
    case ChannelFunction::prism: return QStringLiteral("Prism");
    case ChannelFunction::prismRotation: return QStringLiteral("Prism rotation");
    case ChannelFunction::zoom: return QStringLiteral("Zoom");
    case ChannelFunction::focus: return QStringLiteral("Focus");
    case ChannelFunction::iris: return QStringLiteral("Iris");
    case ChannelFunction::frost: return QStringLiteral("Frost");
    case ChannelFunction::shutter: return QStringLiteral("Shutter / strobe");
    case ChannelFunction::speed: return QStringLiteral("Speed");
    case ChannelFunction::effect: return QStringLiteral("Effect");
    case ChannelFunction::control: return QStringLiteral("Control");
    case ChannelFunction::generic: return QStringLiteral("Generic");
    case ChannelFunction::unused: return QStringLiteral("Unused");
    case ChannelFunction::haze: return QStringLiteral("Haze output");
    case ChannelFunction::fan: return QStringLiteral("Haze fan");
    }
    // Reached only by a value that is no enumerator, for instance one cast from an integer; it
    // then reads like generic.
    return QStringLiteral("Generic");
}

// Cyan, magenta and yellow fall to the default although they are colours, because such channels
// take light away rather than add it. A new additive colour needs its own case, or callers get
// none for it.
std::optional<RGB> lightColor(ChannelFunction function) {
    switch (function) {
    case ChannelFunction::red: return RGB{1, 0, 0};
    case ChannelFunction::green: return RGB{0, 1, 0};
    case ChannelFunction::blue: return RGB{0, 0, 1};
    case ChannelFunction::white: return RGB{1, 1, 1};
    // Warm white is the one tinted white: full red, 0.82 of green and 0.6 of blue. White and cold
    // white both count as full on all three components.
    case ChannelFunction::warmWhite: return RGB{1, 0.82, 0.6};
    case ChannelFunction::coldWhite: return RGB{1, 1, 1};
    case ChannelFunction::amber: return RGB{1, 0.6, 0};
    case ChannelFunction::lime: return RGB{0.75, 1, 0};
    case ChannelFunction::uv: return RGB{0.35, 0, 1};
    case ChannelFunction::indigo: return RGB{0.35, 0, 1};
    default: return std::nullopt;
    }
}

}  // namespace lumora
