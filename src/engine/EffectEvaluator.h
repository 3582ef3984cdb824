#pragma once

#include <map>
#include <vector>

#include <QUuid>

#include "model/look/RGB.h"

namespace lumora {

struct FixtureState;
struct LightEffect;

// Runs a look's beat effects over its fixture states at a beat count, changing the states in
// place. Effects apply in list order, each to what the ones before left. Allocates nothing but
// the pixel cells a pixel effect adds.
void applyEffects(const std::vector<LightEffect>& effects, std::map<QUuid, FixtureState>& states,
                  const std::map<QUuid, int>& cellCounts, double beats);

// One fixture an effect runs over: its id in the effect's list, its state and its pixel cells when
// they matter.
struct EffectTarget {
    const QUuid* id;
    FixtureState* state;
    int cells;
};
using EffectTargets = std::vector<std::vector<EffectTarget>>;  // by effect, in list order

// The fixtures each effect runs over, found in `states` once: they hold while the effects, the map's
// entries and the cell counts stay as they are.
void findEffectTargets(const std::vector<LightEffect>& effects, std::map<QUuid, FixtureState>& states,
                       const std::map<QUuid, int>& cellCounts, EffectTargets& out);
// applyEffects() over targets found before for the same effects.
void applyEffects(const std::vector<LightEffect>& effects, const EffectTargets& targets, double beats);

// The pixel form of a dimmer or colour effect: it runs over every cell of the effect's fixtures
// that have more than one cell, and over each other fixture as a whole, in effect order.
void applyEffectToCells(const LightEffect& effect, std::map<QUuid, FixtureState>& states,
                        const std::map<QUuid, int>& cellCounts, double beats);

// Full colour of a hue in turns: 0 red, 1/3 green, 2/3 blue.
RGB rainbowColor(double hue);

}  // namespace lumora
