#pragma once

#include <optional>

#include <QString>

#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"

namespace lumora::stagebeam {

// Whether the stage-beam card covers the fixture: a light of its own type whose beam does not zoom,
// neither a practical, a house light nor a hazer; an effect only with movement or without a shape.
bool applies(const PatchedFixture& fixture, const FixtureProfile* profile);
// "Beam", or "Beam (2 of them)" when only some of the selection is covered.
QString title(int covered, int selected);
// "25°": whole degrees, halves away from zero.
QString spreadText(double degrees);
// "None" below half a percent, else whole percent.
QString falloffText(double amount);
// The fixture's drawn angle for a spread: none (the type's own) within half a degree of it.
std::optional<double> spreadOverride(double value, const FixtureProfile* profile);
// The stored falloff: none below half a percent, else the value itself.
std::optional<double> falloffValue(double value);
QString asItsTypeTip(double typeAngle);

}  // namespace lumora::stagebeam
