#include "engine/DMXRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/Lanes.h"
#include "engine/RenderInput.h"
#include "engine/RenderPlan.h"
#include "engine/RenderSteps.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/FixtureState.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

using F = ChannelFunction;

// A colour clamped into 0...1 (c) and scaled to a largest component of 1 (n).
struct Shade {
    RGB c;
    RGB n{1, 1, 1};

    explicit Shade(const RGB& color)
        : c{num::clamp01(color.r), num::clamp01(color.g), num::clamp01(color.b)} {
        scaleBy(std::max({c.r, c.g, c.b}));
    }
    // Of a colour already clamped, whose largest component is `top`.
    Shade(const RGB& clamped, double top) : c(clamped) { scaleBy(top); }

private:
    void scaleBy(double top) {
        // Most colours have a component at full, and x / 1 is x: the divisions are the slow part.
        if (top == 1) n = c;
        else if (top > 0) n = {c.r / top, c.g / top, c.b / top};
    }
};

bool sameBits(const RGB& a, const RGB& b) { return std::memcmp(&a, &b, sizeof(RGB)) == 0; }

bool hazeAlike(const std::optional<DMXRenderer::Haze>& a, const std::optional<DMXRenderer::Haze>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (renderinput::same(a->output, b->output) && renderinput::same(a->fan, b->fan)));
}

// One render of one fixture: the slots start at their rest bytes, and each channel worked out
// writes its bytes straight into them.
class ChannelValues {
public:
    ChannelValues(const RenderPlan& plan, const FixtureState& state, const DMXRenderer::Patch& patch,
                  std::optional<DMXRenderer::Haze> haze, DMXRenderer::Scratch& scratch, std::optional<int> cct,
                  bool emissionOnly = false)
        : plan(plan), state(state), patch(patch), haze(haze), scratch(scratch), emissionOnly(emissionOnly),
          cct(cct), mixColor(cct ? RGB{1, 1, 1} : state.color), bytes(scratch.values.data()) {}

    // `emission`, where the plan lets the walk of the cells work out their emission and nothing is
    // set by hand over their bytes, takes its cells then. Whether it did.
    bool run(DMXRenderer::Emission* emission = nullptr) {
        if (plan.cellEmissionInWalk && state.raw.empty()) cellEmission = emission;
        // A profile without channels has no rest bytes, and memcpy must not see its null data.
        copyBytes(bytes, plan.restBytes.data(), plan.restBytes.size());
        light();
        others();
        for (const RenderPlan::Copy& c : plan.copies) bytes[c.slot] = bytes[c.from];
        if (!state.raw.empty()) setByHand();
        return cellEmission != nullptr;
    }

private:
    void setWide(const RenderPlan::Target& at, int value) { putWide(at, std::clamp(value, 0, 65535)); }
    // A value already in 0...65535.
    void putWide(const RenderPlan::Target& at, int value) {
        bytes[at.coarse] = uint8_t(value >> 8);
        bytes[at.fine] = uint8_t(value & 0xff);
    }
    void setByte(const RenderPlan::Target& at, int value) {
        bytes[at.coarse] = uint8_t(std::clamp(value, 0, 255));
        bytes[at.fine] = 0;
    }

    // The split between dimmer and colour, fixture group first, then each cell.
    void light() {
        const RenderPlan::Group& group = plan.fixtureGroup;
        const double intensity = state.intensity;
        const double level = DMXRenderer::brightness(mixColor, intensity);
        const double emitterLevel = group.light ? level : 0;
        if (!group.dimmer && !plan.cellGroups.empty()) {
            // No fixture dimmer: each cell's level is its own, known as the walk reaches it.
            mix(group, mixColor, level, 0);
            if (!plan.primaryCells.empty()) {
                if (plan.primaryCellsWhite) cellEmission ? primaryCells<true, true>(intensity) : primaryCells<true, false>(intensity);
                else cellEmission ? primaryCells<false, true>(intensity) : primaryCells<false, false>(intensity);
            } else if (cellEmission) {
                cellsAlone<true>(intensity);
            } else {
                cellsAlone<false>(intensity);
            }
            return;
        }

        std::vector<double>& share = scratch.cellShare;
        double brightestCell = 0;
        // The plan's cells ascend, so one walk of the state's cells finds them all.
        auto at = state.cells.begin();
        for (size_t i = 0; i < plan.cellGroups.size(); ++i) {
            const int cell = plan.cells[i];
            while (at != state.cells.end() && at->first < cell) ++at;
            const CellState* own = at != state.cells.end() && at->first == cell ? &at->second : nullptr;
            const double ownLevel = own && own->intensity ? *own->intensity : 1;
            scratch.cellColor[i] = own && own->color ? *own->color : state.color;
            share[i] = DMXRenderer::brightness(scratch.cellColor[i], ownLevel * intensity);
            brightestCell = std::max(brightestCell, share[i]);
        }

        if (!group.dimmer) {
            mix(group, mixColor, level, 0);
            for (size_t i = 0; i < plan.cellGroups.size(); ++i) share[i] = std::min(share[i], 1.0);
        } else if (!plan.cellGroups.empty()) {
            const double dimmer = std::max(emitterLevel, brightestCell);
            mix(group, mixColor, dimmer > 0 ? std::min(level / dimmer, 1.0) : 0, dimmer);
            for (size_t i = 0; i < plan.cellGroups.size(); ++i)
                share[i] = dimmer > 0 ? std::min(share[i] / dimmer, 1.0) : 0;
        } else {
            mix(group, mixColor, 1, level);
        }

        Shares shares;
        RGB splitColor;
        int splitKind = -1;
        for (size_t i = 0; i < plan.cellGroups.size(); ++i) {
            const RenderPlan::Group& cellGroup = plan.cellGroups[i];
            const RGB& color = scratch.cellColor[i];
            // Cells mostly share their colour with the one before, and then their split too.
            if (cellGroup.splitKind != splitKind || !sameBits(color, splitColor)) {
                split(cellGroup, color, shares);
                splitKind = cellGroup.splitKind;
                splitColor = color;
            }
            if (cellGroup.dimmer) send(cellGroup, shares, 1, share[i]);
            else send(cellGroup, shares, share[i], 0);
        }
    }

    // What each light source of a group takes of a colour, by RenderPlan::Group::Source.
    using Shares = std::array<double, 8>;

    // The cells of a fixture without a dimmer of its own, each worked out and sent in one step: a
    // pixel bar running an effect across its cells renders them all every frame. What light()
    // does for them, in the same order; the walk keeps what it reads in locals, for every byte
    // written may alias anything read through a pointer. Kept out of line, so light() stays small
    // enough to fold into the render of every other fixture.
    // `withEmission`: each cell's emission is worked out from the bytes as they are written, as
    // computeEmission() would read it back from them (RenderPlan::cellEmissionInWalk).
    template <bool withEmission>
    [[gnu::noinline]] void cellsAlone(double intensity) {
        const RenderPlan::Group* const groups = plan.cellGroups.data();
        const int* const numbers = plan.cells.data();
        const size_t count = plan.cellGroups.size();
        auto at = state.cells.begin();
        const auto end = state.cells.end();
        const RGB fixtureColor = state.color;
        uint8_t* const out = bytes;
        Shares shares{};
        RGB splitColor;
        int splitKind = -1;
        DMXRenderer::Emission::Cell* cellsOut = nullptr;
        RGB mixed;
        double brightest = 0;
        if constexpr (withEmission) {
            cellEmission->cells.resize(count);
            cellsOut = cellEmission->cells.data();
        }
        for (size_t i = 0; i < count; ++i) {
            const int cell = numbers[i];
            while (at != end && at->first < cell) ++at;
            const CellState* own = at != end && at->first == cell ? &at->second : nullptr;
            const double ownLevel = own && own->intensity ? *own->intensity : 1;
            const RGB color = own && own->color ? *own->color : fixtureColor;
            // DMXRenderer::brightness(), its clamped colour kept for the split.
            const RGB clamped{num::clamp01(color.r), num::clamp01(color.g), num::clamp01(color.b)};
            const double top = std::max({clamped.r, clamped.g, clamped.b});
            const double share = std::min(num::clamp01(ownLevel * intensity) * top, 1.0);
            const RenderPlan::Group& cellGroup = groups[i];
            if (cellGroup.splitKind != splitKind || !sameBits(color, splitColor)) {
                split(cellGroup, Shade(clamped, top), shares);
                splitKind = cellGroup.splitKind;
                splitColor = color;
            }
            if (!withEmission && cellGroup.dimmer) {
                send(cellGroup, shares, 1, share);
                continue;
            }
            // Only light channels: a cell's dimmer is in its group.
            double r = 0, g = 0, b = 0;
            for (const RenderPlan::Group::Mixed& x : cellGroup.mixed) {
                const int value = DMXRenderer::wideValue(shares[size_t(x.source)] * share);
                const uint8_t coarse = uint8_t(value >> 8);
                out[x.at.coarse] = coarse;
                out[x.at.fine] = uint8_t(value & 0xff);
                if constexpr (withEmission) {
                    const double v = byteUnit[coarse];
                    r += x.tint.r * v;
                    g += x.tint.g * v;
                    b += x.tint.b * v;
                }
            }
            if constexpr (withEmission) {
                // No dimmer and no shutter reach a cell here: its level is its light's alone.
                const RGB sum{r, g, b};
                const double level = std::min(largest(sum), 1.0);
                const RGB color = normalised(sum);
                cellsOut[i] = {color, level};
                if (level > 0.01)
                    mixed = {mixed.r + color.r * level, mixed.g + color.g * level, mixed.b + color.b * level};
                brightest = std::max(brightest, level);
            }
        }
        if constexpr (withEmission) {
            scratch.cellsMixed = mixed;
            scratch.cellsBrightest = brightest;
        }
    }

    // cellsAlone() for cells of red, green and blue light with white in each or in none
    // (RenderPlan::primaryCells), as it splits and sends them, two cells side by side: each light's
    // share is known without looking up its source, and its tint without multiplying. A tint of 0
    // adds +0, which leaves a sum of bytes as it was, and no sum takes more than two bytes, so the
    // sums are those of the walk bit for bit. A colour is split whether or not the cell before had
    // it: x / 1 is x, so a division stands in for each test of a 1 that skips one.
    template <bool white, bool withEmission>
    [[gnu::noinline]] void primaryCells(double intensity) {
        const RenderPlan::PrimaryCell* const lanes = plan.primaryCells.data();
        const int* const numbers = plan.cells.data();
        const size_t count = plan.primaryCells.size();
        auto at = state.cells.begin();
        const auto end = state.cells.end();
        const RGB fixtureColor = state.color;
        const bool whiteSet = state.white.has_value();
        const Lanes whiteLevel = Lanes::all(whiteSet ? num::clamp01(*state.white) : 0);
        uint8_t* const out = bytes;
        DMXRenderer::Emission::Cell* cellsOut = nullptr;
        RGB mixed;
        double brightest = 0;
        if constexpr (withEmission) {
            cellEmission->cells.resize(count);
            cellsOut = cellEmission->cells.data();
        }
        // The state mostly holds exactly the plan's cells (a pixel effect gives it them all): then
        // each cell's entry lies at its own place, and no walk finds it.
        const bool exact = state.cells.size() == count && plan.cellsContiguous && count > 0 &&
                           at->first == numbers[0] && std::prev(end)->first == numbers[count - 1];
        const auto cellAt = [&](size_t i) -> const CellState* {
            if (exact) return &at[std::ptrdiff_t(i)].second;
            const int cell = numbers[i];
            while (at != end && at->first < cell) ++at;
            return at != end && at->first == cell ? &(at++)->second : nullptr;
        };
        const Lanes zero = Lanes::all(0), one = Lanes::all(1), wide = Lanes::all(65535);
        const Lanes level = Lanes::all(intensity);
        // Shares and levels lie in 0...1, so the product needs no clamp before wideValue().
        const auto put = [out](const RenderPlan::Target& to, int value) {
            const uint8_t coarse = uint8_t(value >> 8);
            out[to.coarse] = coarse;
            out[to.fine] = uint8_t(value & 0xff);
            return byteUnit[coarse];
        };
        for (size_t i = 0; i < count; i += 2) {
            // A last cell alone takes its own inputs on both sides, and only the first side is kept.
            const bool pair = i + 1 < count;
            const CellState* ownA = cellAt(i);
            const CellState* ownB = pair ? cellAt(i + 1) : ownA;
            const RGB& a = ownA && ownA->color ? *ownA->color : fixtureColor;
            const RGB& b = ownB && ownB->color ? *ownB->color : fixtureColor;
            const Lanes ownLevel = Lanes::of(ownA && ownA->intensity ? *ownA->intensity : 1,
                                             ownB && ownB->intensity ? *ownB->intensity : 1);
            // DMXRenderer::brightness(), its clamped colour kept for the split.
            const Lanes r = clamp01(Lanes::of(a.r, b.r)), g = clamp01(Lanes::of(a.g, b.g)), bl = clamp01(Lanes::of(a.b, b.b));
            const Lanes top = max(max(r, g), bl);
            const Lanes share = min(clamp01(ownLevel * level) * top, one);
            // Shade: scaled to a largest component of 1, white without light.
            const LaneMask lit = top > zero;
            Lanes mr = choose(lit, r / top, one), mg = choose(lit, g / top, one), mb = choose(lit, bl / top, one);
            Lanes w = zero;
            if constexpr (white) {
                if (whiteSet) {
                    w = whiteLevel;
                } else {
                    // White is taken out of the colour and the rest scaled back up.
                    const Lanes k = min(min(mr, mg), mb);
                    const Lanes restR = mr - k, restG = mg - k, restB = mb - k;
                    const Lanes s = max(max(max(restR, restG), restB), k);
                    const LaneMask scale = s > zero;
                    mr = choose(scale, restR / s, restR);
                    mg = choose(scale, restG / s, restG);
                    mb = choose(scale, restB / s, restB);
                    w = choose(scale, k / s, k);
                }
            }
            int rA, rB, gA, gB, bA, bB;
            roundHalfUp(mr * share * wide, rA, rB);
            roundHalfUp(mg * share * wide, gA, gB);
            roundHalfUp(mb * share * wide, bA, bB);
            const RenderPlan::PrimaryCell& laneA = lanes[i];
            RGB sumA{put(laneA.red, rA), put(laneA.green, gA), put(laneA.blue, bA)};
            RGB sumB;
            if (pair) {
                const RenderPlan::PrimaryCell& laneB = lanes[i + 1];
                sumB = {put(laneB.red, rB), put(laneB.green, gB), put(laneB.blue, bB)};
            }
            if constexpr (white) {
                int wA, wB;
                roundHalfUp(w * share * wide, wA, wB);
                const double vA = put(laneA.white, wA);
                sumA = {sumA.r + vA, sumA.g + vA, sumA.b + vA};
                if (pair) {
                    const double vB = put(lanes[i + 1].white, wB);
                    sumB = {sumB.r + vB, sumB.g + vB, sumB.b + vB};
                }
            }
            if constexpr (withEmission) {
                // largest() and normalised() of the sums: x * (1 / 1) is x.
                const Lanes sr = Lanes::of(sumA.r, sumB.r), sg = Lanes::of(sumA.g, sumB.g), sb = Lanes::of(sumA.b, sumB.b);
                const Lanes most = max(max(sr, sg), sb);
                const Lanes shownLevel = min(most, one);
                const LaneMask any = most > zero;
                const Lanes by = one / most;
                const Lanes cr = choose(any, sr * by, one), cg = choose(any, sg * by, one), cb = choose(any, sb * by, one);
                const auto storeCell = [&](size_t k, const RGB& shown, double cellLevel) {
                    cellsOut[k] = {shown, cellLevel};
                    if (cellLevel > 0.01)
                        mixed = {mixed.r + shown.r * cellLevel, mixed.g + shown.g * cellLevel, mixed.b + shown.b * cellLevel};
                    brightest = std::max(brightest, cellLevel);
                };
                storeCell(i, {cr.first(), cg.first(), cb.first()}, shownLevel.first());
                if (pair) storeCell(i + 1, {cr.second(), cg.second(), cb.second()}, shownLevel.second());
            }
        }
        if constexpr (withEmission) {
            scratch.cellsMixed = mixed;
            scratch.cellsBrightest = brightest;
        }
    }

    void split(const RenderPlan::Group& group, const RGB& color, Shares& out) const { split(group, Shade(color), out); }
    [[gnu::always_inline]] void split(const RenderPlan::Group& group, const Shade& shade, Shares& out) const {
        const bool rgb = group.rgb;
        double w = 0;
        RGB m = shade.n;
        if (!group.anyWhite) {
            w = 0;
        } else if (rgb && state.white) {
            w = num::clamp01(*state.white);
        } else if (rgb) {
            // White is taken out of the colour and the rest scaled back up.
            const double k = std::min({m.r, m.g, m.b});
            const RGB rest{m.r - k, m.g - k, m.b - k};
            const double s = std::max({rest.r, rest.g, rest.b, k});
            // Dividing by 1 changes nothing, and saturated colours give 1.
            const bool scale = s > 0 && s != 1;
            m = scale ? RGB{rest.r / s, rest.g / s, rest.b / s} : rest;
            w = scale ? k / s : k;
        } else {
            w = state.white.value_or(1);
        }
        // Warm and cold white without red, green and blue tint the white by the colour's warmth.
        double warmShare = w;
        double coolShare = w;
        if (group.warmAndCool) {
            const double warm = (shade.c.r - shade.c.b + 1) / 2;
            const double cool = 1 - warm;
            const double top = std::max(warm, cool);
            warmShare = warm / top;
            coolShare = cool / top;
        }
        // wideValue() of nothing times any level is 0, as lime sends.
        out = {m.r, m.g, m.b, warmShare, coolShare, state.amber.value_or(0), state.uv.value_or(0), 0};
    }

    // The dimmer and light channels of one group.
    void send(const RenderPlan::Group& group, const Shares& shares, double level, double dimmer) {
        for (const RenderPlan::Group::Mixed& x : group.mixed) {
            if (x.source == RenderPlan::Group::Source::dimmer) {
                const RenderPlan::Channel& ch = plan.channels[size_t(x.channel)];
                setWide(x.at, continuousWide(ch.def, ch.continuous, dimmer));
            } else {
                putWide(x.at, DMXRenderer::wideValue(shares[size_t(x.source)] * level));
            }
        }
    }

    void mix(const RenderPlan::Group& group, const RGB& color, double level, double dimmer) {
        Shares shares{};
        if (group.light) split(group, color, shares);  // a dimmer alone takes no share
        send(group, shares, level, dimmer);
    }

    std::optional<int> pick(const ChannelDef& def) const {
        if (state.picks.empty()) return std::nullopt;
        const auto it = state.picks.find(def.name);
        if (it == state.picks.end()) return std::nullopt;
        return DMXRenderer::pickedValue(def, it->second);
    }

    // A rotation's byte; standing still is the channel's idle byte.
    static int spin(const RenderPlan::Other& o, const ChannelDef& def, double speed) {
        return std::isnan(speed) || std::abs(speed) < 0.01 ? o.idle : DMXRenderer::spinValue(def, speed);
    }

    // Every coarse channel that is not light, in slot order.
    void others() {
        const auto& physical = plan.profile.physical;
        std::optional<RGB::HSV> hsv;
        const auto fixture = [this]() -> const Shade& {
            if (!fixtureShade) fixtureShade.emplace(mixColor);
            return *fixtureShade;
        };
        for (const RenderPlan::Other& o : emissionOnly ? plan.otherEmissionChannels : plan.otherChannels) {
            const RenderPlan::Channel& ch = plan.channels[size_t(o.channel)];
            const ChannelDef& def = ch.def;
            const RenderPlan::Target& at = o.at;
            switch (o.function) {
            case F::cyan: setWide(at, DMXRenderer::wideValue(1 - fixture().n.r)); break;
            case F::magenta: setWide(at, DMXRenderer::wideValue(1 - fixture().n.g)); break;
            case F::yellow: setWide(at, DMXRenderer::wideValue(1 - fixture().n.b)); break;
            case F::hue:
            case F::saturation:
                if (!hsv) hsv = fixture().c.hsv();
                setWide(at, DMXRenderer::wideValue(o.function == F::hue ? hsv->hue : hsv->saturation));
                break;
            case F::colorTemperature:
                if (const auto p = pick(def)) setByte(at, *p);
                else if (state.cct) setByte(at, kelvinValue(def, ch.kelvin, *state.cct).value_or(def.defaultValue));
                else setByte(at, def.defaultValue);
                break;
            case F::colorWheel:
                if (const auto p = pick(def)) setByte(at, *p);
                else if (plan.colorBlending) setByte(at, o.idle);
                else if (const Capability* c = nearestWheel(def, ch.wheel, fixture().n)) setByte(at, DMXRenderer::middle(*c));
                else setByte(at, def.defaultValue);
                break;
            case F::gobo:
            case F::prism:
                if (const auto p = pick(def)) setByte(at, *p);
                else setByte(at, o.idle);
                break;
            case F::goboRotation: setByte(at, pick(def).value_or(spin(o, def, state.goboSpin))); break;
            case F::prismRotation: setByte(at, pick(def).value_or(spin(o, def, state.prismSpin))); break;
            case F::colorMacro: case F::panTiltSpeed: case F::speed: case F::effect:
            case F::control: case F::generic: case F::unused:
                setByte(at, pick(def).value_or(o.idle));
                break;
            case F::shutter:
                setByte(at, state.strobe > 0 ? DMXRenderer::shutterValue(def, state.strobe) : o.idle);
                break;
            case F::pan:
                putWide(at, panTiltWide(patch.invertPan ? -state.pan : state.pan, physical.panRange));
                break;
            case F::tilt:
                putWide(at, panTiltWide(patch.invertTilt ? -state.tilt : state.tilt, physical.tiltRange));
                break;
            case F::zoom: setWide(at, continuousWide(def, ch.continuous, state.zoom)); break;
            case F::focus: setWide(at, continuousWide(def, ch.continuous, state.focus)); break;
            case F::iris: setWide(at, continuousWide(def, ch.continuous, 1 - state.iris)); break;
            case F::frost: setWide(at, continuousWide(def, ch.continuous, state.frost)); break;
            case F::haze: setWide(at, DMXRenderer::hazeValue(def, haze ? haze->output : 0)); break;
            case F::fan: setWide(at, DMXRenderer::hazeValue(def, haze ? haze->fan : 0)); break;
            default: break;  // the dimmer and light channels were mixed above
            }
        }
    }

    // Values set by hand replace the slots' own; only the slots the emission reads when that is all
    // that is wanted.
    void setByHand() {
        const auto setSlot = [this](size_t i) {
            const RenderPlan::Slot& slot = plan.modeSlots[i];
            // The hazer's own channels stay with the haze programme whatever is set by hand.
            if (slot.channel < 0 || !slot.takesRaw) return;
            const auto it = state.raw.find(slot.name);
            if (it != state.raw.end()) bytes[i] = uint8_t(std::clamp(it->second, 0, 255));
        };
        if (emissionOnly) {
            for (const int i : plan.emissionSlots) setSlot(size_t(i));
        } else {
            for (size_t i = 0; i < plan.modeSlots.size(); ++i) setSlot(i);
        }
    }

    const RenderPlan& plan;
    const FixtureState& state;
    const DMXRenderer::Patch& patch;
    std::optional<DMXRenderer::Haze> haze;
    DMXRenderer::Scratch& scratch;
    bool emissionOnly;
    std::optional<int> cct;
    RGB mixColor;
    std::optional<Shade> fixtureShade;  // of mixColor, once a channel asks
    DMXRenderer::Emission* cellEmission = nullptr;  // takes the cells' emission in the walk
    uint8_t* bytes;  // the slots, then the spare byte that takes what no slot reads
};

}  // namespace

std::optional<int> cctValue(const RenderPlan& plan, const FixtureState& state) {
    if (!state.cct || plan.cctChannel < 0) return std::nullopt;
    const RenderPlan::Channel& ch = plan.channels[size_t(plan.cctChannel)];
    if (state.picks.count(ch.def.name)) return std::nullopt;
    return kelvinValue(ch.def, ch.kelvin, *state.cct);
}

void DMXRenderer::Scratch::fit(const RenderPlan& plan) {
    // The storage only grows, so a plan it was fitted to once still fits.
    if (fitted == plan.serial) return;
    fitted = plan.serial;
    if (values.size() < plan.slotCount() + 1) values.resize(plan.slotCount() + 1);
    const size_t cells = plan.cells.size();
    if (cellSums.size() < cells + 1) {
        cellSums.resize(cells + 1);
        cellDimmer.resize(cells);
        cellShare.resize(cells);
        cellColor.resize(cells);
    }
}

DMXRenderer::DMXRenderer() : scratch(std::make_unique<Scratch>()) {}
DMXRenderer::~DMXRenderer() = default;

DMXRenderer::Rendered DMXRenderer::render(const FixtureState& state, const FixtureProfile& profile, const Patch& patch,
                                          std::optional<Haze> haze) {
    DMXRenderer renderer;
    const auto plan = RenderPlan::compile(profile, patch.mode);
    Rendered out;
    const auto values = renderer.render(*plan, state, patch, haze, out.emission);
    out.values.assign(values.begin(), values.end());
    return out;
}

std::shared_ptr<const RenderPlan> DMXRenderer::plan(const FixtureProfile& profile, const QString& mode) {
    auto& cached = plans[{profile.id, mode}];
    if (!cached || !(cached->profile == profile)) cached = RenderPlan::compile(profile, mode);
    scratch->fit(*cached);
    return cached;
}

void DMXRenderer::dropUnusedPlans() {
    std::erase_if(plans, [](const auto& entry) { return entry.second.use_count() == 1; });
}

namespace {

using Aimed = DMXRenderer::Scratch::Aimed;

// Out of line, so the render of a fixture that never aims stays as small as it was.
[[gnu::noinline]] bool reuseAimed(Aimed& aimed, const RenderPlan& plan, const FixtureState& state,
                                  const DMXRenderer::Patch& patch, const std::optional<DMXRenderer::Haze>& haze,
                                  std::span<uint8_t> values, DMXRenderer::Emission& emission) {
    if (aimed.plan != plan.serial || !sameRenderInputButAim(aimed.state, state) || !(aimed.patch == patch) ||
        !hazeAlike(aimed.haze, haze))
        return false;
    // What it rendered then, pointed anew.
    std::copy(aimed.bytes.begin(), aimed.bytes.end(), values.begin());
    reaimBytes(plan, state, patch, values);
    assignEmission(emission, aimed.emission);
    DMXRenderer::aimEmission(plan, state, patch, emission);
    aimed.taken = true;
    return true;
}

[[gnu::noinline]] void keepAimed(Aimed& aimed, const RenderPlan& plan, const FixtureState& state,
                                 const DMXRenderer::Patch& patch, const std::optional<DMXRenderer::Haze>& haze,
                                 std::span<const uint8_t> values, const DMXRenderer::Emission& emission) {
    if (aimed.plan != 0 && !aimed.taken && ++aimed.passed < 8) return;
    aimed.taken = false;
    aimed.passed = 0;
    aimed.plan = plan.serial;
    aimed.patch = patch;
    aimed.haze = haze;
    aimed.state = state;
    aimed.bytes.assign(values.begin(), values.end());
    assignEmission(aimed.emission, emission);
}

}  // namespace

std::span<const uint8_t> DMXRenderer::render(const RenderPlan& plan, const FixtureState& state, const Patch& patch,
                                             std::optional<Haze> haze, Emission& emission) {
    scratch->fit(plan);
    const std::span<uint8_t> values(scratch->values.data(), plan.slotCount());
    const bool aims = plan.aims && plan.hasMode && state.raw.empty();
    if (aims && reuseAimed(scratch->aimed, plan, state, patch, haze, values, emission)) return values;
    const std::optional<int> cct = cctValue(plan, state);
    const bool cellsDone = plan.hasMode && ChannelValues(plan, state, patch, haze, *scratch, cct).run(&emission);
    computeEmission(plan, values, state, patch, cct.has_value(), *scratch, emission, cellsDone);
    if (aims) keepAimed(scratch->aimed, plan, state, patch, haze, values, emission);
    return values;
}

void DMXRenderer::renderEmission(const RenderPlan& plan, const FixtureState& state, const Patch& patch,
                                 Emission& emission) {
    scratch->fit(plan);
    const std::span<uint8_t> values(scratch->values.data(), plan.slotCount());
    // Haze and fan slots never reach the emission.
    const std::optional<int> cct = cctValue(plan, state);
    const bool cellsDone =
        plan.hasMode && ChannelValues(plan, state, patch, std::nullopt, *scratch, cct, true).run(&emission);
    computeEmission(plan, values, state, patch, cct.has_value(), *scratch, emission, cellsDone);
}

void reaimBytes(const RenderPlan& plan, const FixtureState& state, const DMXRenderer::Patch& patch,
                std::span<uint8_t> bytes) {
    const auto& physical = plan.profile.physical;
    const auto put = [&](size_t at, uint8_t byte) {
        // A fine part no slot reads goes to the spare byte after the slots: here, nowhere.
        if (at < bytes.size()) bytes[at] = byte;
    };
    for (const RenderPlan::Other& o : plan.aimChannels) {
        const bool pan = o.function == F::pan;  // else tilt
        const double degrees = pan ? (patch.invertPan ? -state.pan : state.pan) : (patch.invertTilt ? -state.tilt : state.tilt);
        const double range = pan ? physical.panRange : physical.tiltRange;
        const int value = panTiltWide(degrees, range);  // already in 0...65535
        put(size_t(o.at.coarse), uint8_t(value >> 8));
        put(size_t(o.at.fine), uint8_t(value & 0xff));
    }
    for (const RenderPlan::Copy& c : plan.copies) bytes[size_t(c.slot)] = bytes[size_t(c.from)];
}

void DMXRenderer::place(std::span<const uint8_t> values, int address, Universe& universe, std::bitset<512>& written,
                        std::bitset<512>& overlapped) {
    for (size_t k = 0; k < values.size(); ++k) {
        const int64_t slot = int64_t(address) - 1 + int64_t(k);
        if (slot < 0 || slot > 511) continue;
        if (written.test(size_t(slot))) overlapped.set(size_t(slot));
        written.set(size_t(slot));
        universe[size_t(slot)] = values[k];
    }
}

}  // namespace lumora
