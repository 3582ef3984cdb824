#pragma once

#include <map>
#include <vector>

#include <QUuid>

#include "model/RGB.h"

namespace lumora {

struct FixtureState;
struct LightEffect;

// Runs a look's beat effects over its fixture states at a beat count, changing the states in
// place. Effects apply in list order, each to what the ones before left. Allocates nothing but
// the pixel cells a pixel effect adds.
void applyEffects(const std::vector<LightEffect>& effects, std::map<QUuid, FixtureState>& states,
                  const std::map<QUuid, int>& cellCounts, double beats);

// The pixel form of a dimmer or colour effect: it runs over every cell of the effect's fixtures
// that have more than one cell, and over each other fixture as a whole, in effect order.
void applyEffectToCells(const LightEffect& effect, std::map<QUuid, FixtureState>& states,
                        const std::map<QUuid, int>& cellCounts, double beats);

// Full colour of a hue in turns: 0 red, 1/3 green, 2/3 blue.
RGB rainbowColor(double hue);

}  // namespace lumora
