/*
 * Turns levels, angles and speeds into channel values. Two scales are in play: the continuous and
 * haze functions give 16-bit values up to 65535, whereas those that pick a place inside a
 * capability answer in the units of its min and max. Callers must not mix the two.
 */
#include "engine/DMXRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/RenderPlan.h"
#include "engine/RenderSteps.h"
#include "model/rig/Capability.h"
#include "model/rig/ChannelDef.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

using Kind = Capability::Kind;

// Capability ranges come from files, so the arithmetic runs wide and lands clamped.
int clampWide(int64_t v) { return int(std::clamp<int64_t>(v, 0, 65535)); }
int clampInt(int64_t v) {
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The channel's order decides, not that of kinds. To prefer one kind over another takes separate
// calls, as in shutterValue.
const Capability* firstOf(const ChannelDef& channel, std::initializer_list<Kind> kinds) {
    for (const Capability& c : channel.capabilities)
        if (std::find(kinds.begin(), kinds.end(), c.kind) != kinds.end()) return &c;
    return nullptr;
}

}  // namespace

int DMXRenderer::middle(const Capability& capability) {
    // The sum is taken in 64 bits so it cannot overflow. Halves are cut off: 10 to 15 gives 12.
    return clampInt((int64_t(capability.min) + int64_t(capability.max)) / 2);
}

// A pick is stored as the min of its capability: 20 for a range of 20 to 29 becomes 24. A number
// that matches no min passes through unchanged.
int DMXRenderer::pickedValue(const ChannelDef& channel, int picked) {
    for (const Capability& c : channel.capabilities)
        if (c.min == picked) return middle(c);
    return picked;
}

int DMXRenderer::fullRangeValue(const ChannelDef& channel, double x) {
    return channel.reversed ? int(std::round((1 - num::clamp01(x)) * 65535)) : wideValue(x);
}

int DMXRenderer::continuousValue(const ChannelDef& channel, double x) {
    return continuousWide(channel, channel.continuousRange(), x);
}

int continuousWide(const ChannelDef& channel, const std::optional<std::pair<int, int>>& range, double x) {
    const int64_t lo = range ? range->first : 0;
    const int64_t hi = range ? range->second : 255;
    if (lo == 0 && hi == 255) return DMXRenderer::fullRangeValue(channel, x);
    double a = num::clamp01(x);
    if (channel.reversed) a = 1 - a;
    // The top end includes the whole last coarse step. For 128 to 255 the span is 32767 above
    // 32768, so 0.5 gives 49152.
    const double span = double(hi * 256 + 255 - lo * 256);
    return clampWide(lo * 256 + int64_t(std::round(a * span)));
}

int DMXRenderer::panTiltValue(double degrees, double range) { return panTiltWide(degrees, range); }

int DMXRenderer::speedValue(const Capability& capability, double x) {
    const double steps = double(int64_t(capability.max) - int64_t(capability.min));
    const int64_t t = int64_t(std::round(steps * num::clamp01(x)));
    // With a range of 10 to 110, a speed of 0.25 gives 35 when the low end is slow and 85 when it
    // is fast.
    return clampInt(capability.slowAtMin ? int64_t(capability.min) + t : int64_t(capability.max) - t);
}

int DMXRenderer::shutterValue(const ChannelDef& channel, double strobe) {
    if (strobe > 0) {
        if (const Capability* c = firstOf(channel, {Kind::strobe})) return speedValue(*c, strobe);
        if (const Capability* c = firstOf(channel, {Kind::pulse, Kind::randomStrobe})) return speedValue(*c, strobe);
        // With no strobing capability the values 10 to 255 are used: 0.5 gives 132.
        return int(std::trunc(std::min(strobe, 1.0) * 245)) + 10;
    }
    // At rest the shutter must be open, or a fixture that does not strobe could stay dark.
    if (const Capability* c = firstOf(channel, {Kind::open})) return middle(*c);
    return channel.defaultValue;
}

int DMXRenderer::spinValue(const ChannelDef& channel, double speed) {
    // A speed that is not a number stands still rather than spinning one way at the slowest rate.
    if (std::isnan(speed) || std::abs(speed) < 0.01) {
        if (const Capability* c = firstOf(channel, {Kind::stop})) return middle(*c);
        if (const Capability* c = firstOf(channel, {Kind::index})) return c->min;
        return channel.defaultValue;
    }
    const double magnitude = std::abs(speed);
    if (const Capability* c = firstOf(channel, {speed > 0 ? Kind::rotateCW : Kind::rotateCCW}))
        return speedValue(*c, magnitude);
    // A counterclockwise spin falls back on clockwise if that is all the channel has. The reverse
    // does not hold: a clockwise spin without its capability gets the default.
    if (const Capability* c = firstOf(channel, {Kind::rotateCW})) return speedValue(*c, magnitude);
    return channel.defaultValue;
}

int DMXRenderer::hazeValue(const ChannelDef& channel, double x) {
    // The negated test sends NaN to off, along with zero and negatives.
    if (!(x > 0)) return channel.reversed ? 65535 : 0;
    if (channel.continuousRange()) return continuousValue(channel, x);
    double b = std::min(x, 1.0);
    if (channel.reversed) b = 1 - b;
    for (const Capability& c : channel.capabilities) {
        // Only an off range that begins at 0 counts, since output is placed above it.
        if (c.min != 0 || (c.kind != Kind::closed && c.kind != Kind::noFunction)) continue;
        // Any output above nothing starts just past the off range.
        const int64_t a = std::min<int64_t>(int64_t(c.max) + 1, 255);
        // With an off range of 0 to 9, output starts at 2560, and 0.5 gives 34048.
        return clampWide(a * 256 + int64_t(std::round(b * double(65535 - a * 256))));
    }
    return int(std::round(b * 65535));
}

int kelvinByte(const Capability& capability, const KelvinRange& range, double kelvin) {
    // Temperatures outside the range stop at its ends. For 2800 to 6800 over values 50 to 150,
    // 4800 gives 100.
    const double t = num::clamp01((kelvin - range.lo) / (range.hi - range.lo));
    const double steps = double(int64_t(capability.max) - int64_t(capability.min));
    return clampInt(int64_t(capability.min) + int64_t(std::round(steps * t)));
}

std::optional<int> kelvinValue(const ChannelDef& channel, const std::vector<KelvinRange>& ranges, double kelvin) {
    if (ranges.empty()) return std::nullopt;
    // Only the first range is used, and its capability is an index into this channel's list, so
    // the ranges must come from the same channel.
    const KelvinRange& range = ranges.front();
    return kelvinByte(channel.capabilities[size_t(range.capability)], range, kelvin);
}

// Outside a plan the channel is read here as a plan would read it, so both give the same bytes.
std::optional<int> DMXRenderer::kelvinValue(const ChannelDef& channel, double kelvin) {
    return lumora::kelvinValue(channel, kelvinRangesOf(channel), kelvin);
}

const Capability* DMXRenderer::nearestWheelCapability(const ChannelDef& channel, const RGB& color) {
    return nearestWheel(channel, wheelColorsOf(channel), color);
}

}  // namespace lumora
