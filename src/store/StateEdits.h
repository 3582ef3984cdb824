#pragma once

#include <map>
#include <optional>
#include <vector>

#include "model/rig/FixtureAttribute.h"
#include "model/look/FixtureState.h"
#include "model/look/GradientLink.h"
#include "model/look/RGB.h"
#include "store/Painted.h"

// The edits the look setters make to one fixture state. Pure functions on a state in place.
namespace lumora {

struct FixtureProfile;
struct PatchedFixture;

namespace edits {

// A colour: white, temperature (then `kelvin`), gradient link and every cell's own colour go
// (cells left with nothing are dropped), and so do colour-wheel picks, and colour-correction picks
// too when a temperature is given.
void setColor(FixtureState& state, const RGB& color, std::optional<double> kelvin);
// A palette's colour: as setColor without a temperature, but colour-correction picks go as well.
void setPaletteColor(FixtureState& state, const RGB& color);
// Brings a dark fixture up so that only cell `cell` of `cellCount` shows; a cell whose own level
// is exactly 0 comes up to 1.
void lightOnlyCell(FixtureState& state, int cell, int cellCount);
// The listed groups (all seven when none) taken from the fixture's resting state.
void resetToHome(FixtureState& state, const std::optional<std::vector<FixtureAttribute>>& groups,
                 const PatchedFixture& fixture);
// Takes back from `earlier` everything that makes the colour (colour, whites, temperature,
// gradient link, cell colours, colour picks); intensity and the rest stay.
void takeBackColor(FixtureState& state, const FixtureState& earlier);
// The control API's gobo: among the gobo channels of the fixture's mode, the first with a gobo
// the word names (its label, lower-cased, equal to the lower-cased word, else containing it) is
// set to that gobo; "open", "none", "off" and "no gobo" open every gobo channel. Nothing without
// the profile or its mode. Whether a gobo was set.
bool goboPick(FixtureState& state, const FixtureProfile* profile, const QString& mode, const QString& word);
// Every prism channel of the fixture's mode in (at its first prism capability, when it has one)
// or out.
void prismPick(FixtureState& state, const FixtureProfile* profile, const QString& mode, bool in);
// A busking paint worked out for one fixture.
using lumora::Painted;
inline void applyPainted(FixtureState& state, const Painted& paint) { paint.apply(state); }
// An outside level given as a fraction or a percentage: above 1 counts as percent; then 0...1,
// NaN giving 0.
double percentLevel(double value);
// Whether a channel name belongs to a colour wheel ("colo") or colour correction ("cto").
bool isColorPick(const QString& channel);

}  // namespace edits
}  // namespace lumora
