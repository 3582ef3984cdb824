/*
 * Prepares what is needed to hold a fixture at a forced intensity: a copy of its state stripped of
 * raw values and picks that could keep it lit, and the list of haze and fan slots with their off
 * bytes. Both walks follow the channels of the patch's mode and end early when the profile lacks
 * it.
 */
#include <cmath>

#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/FixtureState.h"

namespace lumora {

namespace {

// A fine channel acts as the coarse channel it belongs to.
const ChannelDef& coarseOf(const FixtureProfile& profile, const ChannelDef& def) {
    if (!def.fineOf) return def;
    const auto it = profile.channels.find(*def.fineOf);
    // A fine channel naming an absent coarse one stands for itself.
    return it == profile.channels.end() ? def : it->second;
}

}  // namespace

FixtureState DMXRenderer::dimmedState(const FixtureState& state, const FixtureProfile& profile, const Patch& patch,
                                      double intensity) {
    FixtureState out = state;
    out.intensity = intensity;
    const FixtureProfile::ModeDef* mode = profile.mode(patch.mode);
    if (!mode) return out;
    bool dimmable = false;
    for (const auto& entry : mode->channels) {
        const ChannelDef* def = profile.channel(entry);
        if (!def) continue;
        const ChannelFunction f = coarseOf(profile, *def).function;
        if (f == ChannelFunction::intensity || isLightFunction(f)) {
            out.raw.erase(def->name);
            dimmable = true;
        } else if (f == ChannelFunction::colorMacro || f == ChannelFunction::effect) {
            // A macro or effect could light the fixture past the fade.
            out.picks.erase(def->name);
            out.raw.erase(def->name);
        }
    }
    // A shutter cannot go partway, so it serves only for full dark, and only where no channel of
    // the mode can dim.
    if (intensity <= 0 && !dimmable) {
        for (const auto& entry : mode->channels) {
            const ChannelDef* def = profile.channel(entry);
            // Fine channels are passed over because the raw value goes under the coarse channel's
            // name.
            if (!def || def->fineOf || def->function != ChannelFunction::shutter) continue;
            for (const Capability& c : def->capabilities) {
                if (c.kind != Capability::Kind::closed) continue;
                out.raw[def->name] = middle(c);
                break;
            }
        }
    }
    return out;
}

std::vector<DMXRenderer::OffSlot> DMXRenderer::hazerOffSlots(const FixtureProfile& profile, const Patch& patch) {
    std::vector<OffSlot> out;
    const FixtureProfile::ModeDef* mode = profile.mode(patch.mode);
    if (!mode) return out;
    for (size_t i = 0; i < mode->channels.size(); ++i) {
        const ChannelDef* def = profile.channel(mode->channels[i]);
        if (!def || (def->function != ChannelFunction::haze && def->function != ChannelFunction::fan)) continue;
        // The direction comes from the coarse channel, so both slots of a reversed pair get 255.
        out.push_back({int(i), uint8_t(coarseOf(profile, *def).reversed ? 255 : 0)});
    }
    return out;
}

}  // namespace lumora
