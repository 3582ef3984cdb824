#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "model/look/FixtureState.h"
#include "model/core/Numbers.h"
#include "model/look/RGB.h"

// Shared by the renderer's own files only.
namespace lumora {

// Working storage of one renderer, grown to the largest plan it has seen and reused every frame.
struct DMXRenderer::Scratch {
    std::vector<uint8_t> values;  // the slots, and a spare byte after them
    uint64_t fitted = 0;          // the serial of the plan fit() last grew these for
    std::vector<RGB> cellSums;
    std::vector<double> cellDimmer;     // NaN: no dimmer read
    std::vector<double> cellShare;
    std::vector<RGB> cellColor;  // each cell's colour in the state, by dense index
    // Where the walk of the cells worked out their emission: the mix of the lit ones (above 0.01)
    // and the brightest level, in the emission's own order.
    RGB cellsMixed;
    double cellsBrightest = 0;

    // The last full render of a plan that aims: heads of a kind mostly render one after another
    // with the same look and differ only in where they point, as under a position effect.
    struct Aimed {
        uint64_t plan = 0;  // its serial; 0 for none yet
        DMXRenderer::Patch patch;
        std::optional<DMXRenderer::Haze> haze;
        FixtureState state;
        std::vector<uint8_t> bytes;
        DMXRenderer::Emission emission;
        // Keeping a render costs a copy of it: where heads all differ, only one render in eight is
        // kept until one is taken again.
        bool taken = false;  // since it was kept
        int passed = 0;      // renders not kept since
    };
    Aimed aimed;

    void fit(const RenderPlan& plan);
};

// byteUnit[b] is b / 255.0, looked up.
inline constexpr std::array<double, 256> byteUnit = [] {
    std::array<double, 256> t{};
    for (int b = 0; b < 256; ++b) t[size_t(b)] = b / 255.0;
    return t;
}();

// std::memcpy of a fixture's few bytes: most fixtures have at most 16 slots, and two copies of a
// fixed size that overlap cost less than a call.
inline void copyBytes(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0 && n < 4) {
        for (size_t k = 0; k < n; ++k) to[k] = from[k];
    } else if (n > 16) {
        std::memcpy(to, from, n);
    }
}

// `to.assign(from)`, reusing its storage: a fixture's byte count stays as it is.
inline void assignBytes(std::vector<uint8_t>& to, std::span<const uint8_t> from) {
    if (to.size() == from.size()) copyBytes(to.data(), from.data(), from.size());
    else to.assign(from.begin(), from.end());
}

// `to = from` for a gobo text, without touching the text's shared count where `to` already holds it:
// heads of a kind mostly show the same gobo, and the count is an atomic.
inline void assignText(std::optional<QString>& to, const std::optional<QString>& from) {
    if (!to && !from) return;
    if (to && from && to->isSharedWith(*from) && to->size() == from->size() && to->constData() == from->constData())
        return;
    to = from;
}

// `to = from`, reusing the storage of `to`: the frame copies thousands of emissions, most of them
// without cells or gobo. Every field of the emission: one added there belongs here.
inline void assignEmission(DMXRenderer::Emission& to, const DMXRenderer::Emission& from) {
    to.color = from.color;
    to.level = from.level;
    to.beamAngle = from.beamAngle;
    to.gobo = from.gobo;
    assignText(to.goboArt, from.goboArt);
    assignText(to.goboLabel, from.goboLabel);
    to.prism = from.prism;
    to.strobe = from.strobe;
    to.pan = from.pan;
    to.tilt = from.tilt;
    to.goboSpin = from.goboSpin;
    to.prismSpin = from.prismSpin;
    if (!to.cells.empty() || !from.cells.empty()) to.cells.assign(from.cells.begin(), from.cells.end());
}

// The emission's colour arithmetic, shared by the walk of the cells and the read-back.
inline double largest(const RGB& c) { return std::max({c.r, c.g, c.b}); }
inline RGB scaled(const RGB& c, double by) { return {c.r * by, c.g * by, c.b * by}; }
// Scaled to a largest component of 1; white when it has no light at all.
inline RGB normalised(const RGB& c) {
    const double m = largest(c);
    if (m == 1) return c;  // scaled by 1 / 1, exactly itself, without the division
    return m > 0 ? scaled(c, 1 / m) : RGB{1, 1, 1};
}

// DMXRenderer::panTiltValue(), inline: heads re-aim every frame under a position effect.
inline int panTiltWide(double degrees, double range) {
    // std::fmax(range, 1) without the library call: a range that is not a number counts as 1 degree too.
    const double r = range > 1 ? range : 1;
    return DMXRenderer::wideValue(num::clamp(degrees, -r / 2, r / 2) / r + 0.5);
}

// continuousValue() with the channel's continuous range already read.
int continuousWide(const ChannelDef& channel, const std::optional<std::pair<int, int>>& range, double x);

// The byte a capability's temperature range gives for a temperature.
int kelvinByte(const Capability& capability, const KelvinRange& range, double kelvin);
// A channel's usable temperature ranges, in capability order, as its plan keeps them.
std::vector<KelvinRange> kelvinRangesOf(const ChannelDef& channel);
// A channel's wheel colours (open and colour slots with exactly one readable colour), in capability
// order, as its plan keeps them.
std::vector<RenderPlan::Channel::WheelColor> wheelColorsOf(const ChannelDef& channel);
// The first of the channel's temperature ranges, as a byte; none without one.
std::optional<int> kelvinValue(const ChannelDef& channel, const std::vector<KelvinRange>& ranges, double kelvin);
// The wheel slot whose colour is nearest, by a distance weighted for the eye; the first of equals.
// Inline: a frame asks it for every wheel fixture.
inline const Capability* nearestWheel(const ChannelDef& channel,
                                      const std::vector<RenderPlan::Channel::WheelColor>& wheel, const RGB& color) {
    const Capability* best = nullptr;
    double bestDistance = 0;
    for (const auto& [capability, rgb] : wheel) {
        const double dr = rgb.r - color.r, dg = rgb.g - color.g, db = rgb.b - color.b;
        const double d = 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db;
        if (!best || d < bestDistance) {
            best = &channel.capabilities[size_t(capability)];
            bestDistance = d;
        }
    }
    return best;
}

// Rewrites a render's bytes (the mode's slots) for a state that differs from the one rendered in
// pan and tilt alone, where neither sets anything by hand (no raw values): only the pan and tilt
// channels and the slots copying them change.
void reaimBytes(const RenderPlan& plan, const FixtureState& state, const DMXRenderer::Patch& patch,
                std::span<uint8_t> bytes);

// The colour-temperature byte the state asks for when a colour-temperature channel follows it.
std::optional<int> cctValue(const RenderPlan& plan, const FixtureState& state);

// The light a channel of this function adds at full, when it is a light source.
std::optional<RGB> channelTint(ChannelFunction function);
// Whether the emission reads a channel of this function from its byte.
bool emissionReads(ChannelFunction function);
// Reads the emission from the coarse slots of the functions emissionReads() names; other slots
// may hold anything.
// `cctFollowed`: a colour-temperature channel follows the state's temperature (cctValue() gave a byte).
// `cellsDone`: the walk of the cells already wrote `out.cells` and the scratch's mix of them.
void computeEmission(const RenderPlan& plan, std::span<const uint8_t> values, const FixtureState& state,
                     const DMXRenderer::Patch& patch, bool cctFollowed, DMXRenderer::Scratch& scratch,
                     DMXRenderer::Emission& out, bool cellsDone = false);

}  // namespace lumora
