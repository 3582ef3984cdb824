/*
 * Works out the light a fixture gives from its slot bytes: color, level, aim, beam, gobo, prism
 * and strobe, with a color and level per lit cell. computeEmission first adds up the tinted slots,
 * then reads the other slots by function, and lastly joins the two. The scratch buffers carry the
 * sums and cell dimmers between these steps. With cellsDone set, the cells in out and the mixed
 * color and brightest level in scratch must already be filled.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "engine/RenderSteps.h"
#include "model/look/FixtureState.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

using F = ChannelFunction;

RGB times(const RGB& a, const RGB& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

}  // namespace

DMXRenderer::Emission DMXRenderer::neutralEmission() { return {}; }

// An empty result marks a channel that adds no light. Cyan, magenta and yellow belong there, since
// computeEmission treats them as filters that take light away.
std::optional<RGB> channelTint(F f) {
    switch (f) {
    case F::red: return RGB{1, 0, 0};
    case F::green: return RGB{0, 1, 0};
    case F::blue: return RGB{0, 0, 1};
    case F::white:
    case F::coldWhite: return RGB{1, 1, 1};
    case F::warmWhite: return RGB{1, 0.82, 0.6};
    case F::amber: return RGB{1, 0.6, 0};
    case F::lime: return RGB{0.75, 1, 0};
    case F::uv:
    case F::indigo: return RGB{0.35, 0, 1};
    default: return std::nullopt;
    }
}

// The listed cases match those of the switch in computeEmission, and the default adds the tinted
// channels it sums. The two must stay in step when a function is added to either.
bool emissionReads(F function) {
    switch (function) {
    case F::intensity:
    case F::cyan:
    case F::magenta:
    case F::yellow:
    case F::hue:
    case F::saturation:
    case F::colorWheel:
    case F::prism:
    case F::gobo:
    case F::shutter: return true;
    default: return channelTint(function).has_value();
    }
}

void DMXRenderer::aimEmission(const RenderPlan& plan, const FixtureState& state, const Patch& patch,
                              Emission& out) {
    if (!plan.hasMode) return;  // the neutral emission points nowhere in particular
    const auto& physical = plan.profile.physical;
    // One positive range is enough to count as moving. With a pan range of 540 and no tilt range,
    // pan is held within -270 to 270 and tilt at 0.
    if (physical.panRange > 0 || physical.tiltRange > 0) {
        const double halfPan = std::max(physical.panRange, 0.0) / 2;
        const double halfTilt = std::max(physical.tiltRange, 0.0) / 2;
        out.pan = num::clamp(state.pan, -halfPan, halfPan);
        out.tilt = num::clamp(state.tilt, -halfTilt, halfTilt);
    } else {
        // Without any range the state's aim means nothing, so the patch's rest position is used.
        out.pan = patch.restPan;
        out.tilt = patch.restTilt;
    }
}

void computeEmission(const RenderPlan& plan, std::span<const uint8_t> values, const FixtureState& state,
                     const DMXRenderer::Patch& patch, bool cctFollowed, DMXRenderer::Scratch& scratch,
                     DMXRenderer::Emission& out, bool cellsDone) {
    if (!cellsDone) out.cells.clear();
    if (!plan.hasMode) {
        // The reset would wipe the cells, and with cellsDone they are the caller's result, so they
        // are moved aside and put back.
        std::vector<DMXRenderer::Emission::Cell> keep = std::move(out.cells);
        out = DMXRenderer::neutralEmission();
        out.cells = std::move(keep);
        return;
    }

    RGB sums;
    const bool lightSeen = plan.fixtureLit;
    std::optional<double> dimmer;
    RGB filters{1, 1, 1};
    std::optional<double> hue, saturation;
    std::optional<RGB> wheel;
    std::optional<int> gobo;
    std::optional<QString> goboLabel, goboArt;
    int goboOffset = 0;
    bool prism = false;
    double strobe = 0;
    bool closed = false;
    const size_t cellCount = plan.cells.size();
    // The fixture's own sum follows the cells'; where the walk summed the cells, it alone is left.
    const size_t firstSum = cellsDone ? cellCount : 0;
    // The sums need one entry more than there are cells, the last being the fixture's own.
    std::fill(scratch.cellSums.begin() + std::ptrdiff_t(firstSum), scratch.cellSums.begin() + std::ptrdiff_t(cellCount + 1), RGB{});
    // NaN marks a cell whose dimmer was not read. Zero would not do, as it is a valid dimmer
    // reading.
    if (plan.cellDimmersRead)
        std::fill_n(scratch.cellDimmer.begin(), cellCount, std::numeric_limits<double>::quiet_NaN());

    for (const RenderPlan::TintRun& run : cellsDone ? plan.fixtureTintRuns : plan.tintRuns) {
        RGB& sum = scratch.cellSums[size_t(run.sum)];
        // Adding starts from the stored sum, so several runs can feed the same cell.
        double r = sum.r, g = sum.g, b = sum.b;
        for (int k = run.begin; k < run.end; ++k) {
            const RenderPlan::Tinted& light = plan.tintedSlots[size_t(k)];
            const double v = byteUnit[values[size_t(light.slot)]];
            r += light.tint.r * v;
            g += light.tint.g * v;
            b += light.tint.b * v;
        }
        sum = {r, g, b};
    }
    sums = scratch.cellSums[cellCount];

    for (const RenderPlan::Read& read : plan.readSlots) {
        const RenderPlan::Channel& ch = plan.channels[size_t(read.channel)];
        const ChannelDef& def = ch.def;
        const int byte = values[size_t(read.slot)];
        const double v = byteUnit[byte];

        // Only the channels that read a capability have its table.
        const int at = ch.capabilityAt.empty() ? -1 : ch.capabilityAt[size_t(byte)];
        const Capability* cap = at >= 0 ? &def.capabilities[size_t(at)] : nullptr;
        // Index 0 also stands for no capability, so it may be used only after cap has been tested.
        const size_t capIndex = at >= 0 ? size_t(at) : 0;
        switch (def.function) {
        case F::intensity: {
            const auto& range = ch.continuous;
            const int lo = range ? range->first : 0;
            const int hi = range ? range->second : 255;
            // With a range of 8 to 208, byte 108 gives 0.5, while bytes outside it pass 0 or 1 and
            // are clamped below. The floor of 1 avoids dividing by zero on a range of a single
            // value.
            double f = (double(byte) - lo) / std::max(double(hi) - double(lo), 1.0);
            if (def.reversed) f = 1 - f;
            f = num::clamp01(f);
            // A cell's dimmer is kept apart from the fixture's, because a cell's level is
            // multiplied by both.
            if (ch.cellIndex >= 0) scratch.cellDimmer[size_t(ch.cellIndex)] = f;
            else dimmer = f;
            break;
        }
        case F::cyan: filters.r = 1 - v; break;
        case F::magenta: filters.g = 1 - v; break;
        case F::yellow: filters.b = 1 - v; break;
        case F::hue: hue = v; break;
        case F::saturation: saturation = v; break;
        case F::colorWheel:
            // A wheel position without a color leaves the light as it is.
            if (cap && ch.firstColor[capIndex]) wheel = ch.firstColor[capIndex];
            break;
        case F::prism:
            if (cap && cap->kind == Capability::Kind::prism) prism = true;
            break;
        case F::gobo:
            // Gobos of a second wheel are numbered after those of the first.
            if (cap && (cap->kind == Capability::Kind::gobo || cap->kind == Capability::Kind::goboShake)) {
                gobo = goboOffset + ch.goboIndex[capIndex];
                goboLabel = cap->label;
                goboArt = cap->art;
            }
            // The offset grows even when this wheel shows no gobo, so numbers on the next wheel do
            // not shift. After a wheel of 7, index 2 becomes 9. If two wheels show a gobo, the
            // later one wins.
            goboOffset += ch.goboCount;
            break;
        case F::shutter:
            if (!cap) break;
            if (cap->kind == Capability::Kind::strobe || cap->kind == Capability::Kind::pulse || cap->kind == Capability::Kind::randomStrobe) {
                double t = (double(byte) - cap->min) / std::max(double(cap->max) - double(cap->min), 1.0);
                // For a range of 10 to 110 that is fastest at its low end, byte 35 gives 0.25 and
                // turns into 0.75.
                if (!cap->slowAtMin) t = 1 - t;
                // The slowest strobe would otherwise come out as 0, which means no strobe.
                strobe = std::max(t, 0.05);
            } else if (cap->kind == Capability::Kind::closed) {
                closed = true;
            }
            break;
        default: break;
        }
    }

    RGB color;
    double level;
    // The color comes from the fixture's own light channels if it has them, else from hue and
    // saturation, else from the lamp. Only the lamp case falls back on the state's intensity when
    // no dimmer was read.
    if (lightSeen) {
        const double m = largest(sums);
        color = normalised(sums);
        // Sums can pass 1: red and amber both full give a red of 2, so the level is capped.
        level = dimmer.value_or(1) * std::min(m, 1.0);
    } else if (hue) {
        color = RGB::fromHSV(*hue, saturation.value_or(1), 1);
        level = dimmer.value_or(1);
    } else {
        color = DMXRenderer::lampColor;
        level = dimmer ? *dimmer : state.intensity;
    }
    using FF = ChannelFunction;
    if (plan.functions.containsAny({FF::cyan, FF::magenta, FF::yellow})) color = times(color, filters);
    if (wheel) color = times(color, *wheel);
    // The caller may set cctFollowed only when the state has a cct, as it is read here without a
    // test.
    if (cctFollowed) color = times(color, RGB::fromKelvin(*state.cct));
    if (closed) level = 0;

    if (cellsDone) {
        // A fixture with no light channels of its own is shown as the mix of its cells, replacing
        // the color and level found above.
        if (!lightSeen) {
            color = normalised(scratch.cellsMixed);
            level = scratch.cellsBrightest;
        }
    } else if (!plan.litCells.empty()) {
        RGB mixed;
        double brightest = 0;
        for (const int i : plan.litCells) {
            const RGB& s = scratch.cellSums[size_t(i)];
            const double d = scratch.cellDimmer[size_t(i)];
            const double own = !plan.cellDimmersRead || std::isnan(d) ? 1 : d;
            // A largest sum of 0.8 with cell and fixture dimmers both at 0.5 gives 0.2.
            const double cellLevel = std::min(largest(s), 1.0) * own * (closed ? 0 : 1) * dimmer.value_or(1);
            const RGB cellColor = normalised(s);
            out.cells.push_back({cellColor, cellLevel});
            // Each cell weighs in by its level, and nearly dark ones are left out of the mix. They
            // still get an entry in out.cells, which keeps to the order of litCells.
            if (cellLevel > 0.01) mixed = {mixed.r + cellColor.r * cellLevel, mixed.g + cellColor.g * cellLevel,
                                           mixed.b + cellColor.b * cellLevel};
            brightest = std::max(brightest, cellLevel);
        }
        if (!lightSeen) {
            color = normalised(mixed);
            level = brightest;
        }
    }

    const double top = largest(color);
    // Filters can cancel all light, as full cyan does over pure red. White at level 0 then avoids
    // a division by zero, and a NaN also ends up here.
    if (!(top > 0)) {
        color = {1, 1, 1};
        level = 0;
    } else {
        color = scaled(color, 1 / top);
        level = num::clamp01(level);
    }
    out.color = color;
    out.level = level;

    const auto& physical = plan.profile.physical;
    // Equal limits mean a fixed beam, for which the patch may give its own angle. Otherwise zoom
    // runs between the limits: 10 to 50 degrees at 0.25 gives 20.
    if (physical.beamMin == physical.beamMax)
        out.beamAngle = num::clamp(patch.beamAngle.value_or(physical.beamMin), 1, 150);
    else
        out.beamAngle = physical.beamMin + (physical.beamMax - physical.beamMin) * num::clamp01(state.zoom);

    DMXRenderer::aimEmission(plan, state, patch, out);
    out.goboSpin = state.goboSpin;
    out.prismSpin = state.prismSpin;
    out.gobo = gobo;
    out.goboLabel = goboLabel;
    out.goboArt = goboArt;
    out.prism = prism;
    out.strobe = strobe;
}

}  // namespace lumora
