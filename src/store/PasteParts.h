#pragma once

#include <array>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/rig/ChannelFunction.h"
#include "model/rig/FixtureProfile.h"

// What a look paste can carry, and what each part needs of a fixture type.
namespace lumora {

enum class PastePart { color, intensity, position, beam, picks, spins, strobe, effects, everything };

inline constexpr std::array<PastePart, 9> allPasteParts{PastePart::color,  PastePart::intensity, PastePart::position,
                                                        PastePart::beam,   PastePart::picks,     PastePart::spins,
                                                        PastePart::strobe, PastePart::effects,   PastePart::everything};
// Every part but everything, in order.
const std::vector<PastePart>& singlePasteParts();

// "color", "intensity", ... (the attribute groups' names for the first seven).
QString rawName(PastePart part);
// "Color", "Gobos & wheels", ...
QString label(PastePart part);
// The part's symbol name ("paintpalette", "sun.max", ...), drawn from the console's own icons.
QString symbol(PastePart part);
// The predicate of a refusal: "has no color", "have no gobos or wheels to match", "can’t move".
QString lackPhrase(PastePart part, int count);

namespace paste {

const std::set<ChannelFunction>& colorFunctions();
const std::set<ChannelFunction>& beamFunctions();
const std::set<ChannelFunction>& pickFunctions();
const std::set<ChannelFunction>& spinFunctions();
const std::set<ChannelFunction>& wheelColorFunctions();
// The set of functions a part is matched by between two fixture types; empty for the others.
const std::set<ChannelFunction>& matchedFunctions(PastePart part);

// Whether the type, in that mode, has what the part needs; a hazer takes nothing. `functions` are
// the mode's, given when the caller has them already.
bool takes(const FixtureProfile& profile, PastePart part, const std::set<ChannelFunction>& functions);
bool takes(const FixtureProfile& profile, PastePart part, const QString& mode);
bool sharesAny(const std::set<ChannelFunction>& a, const std::set<ChannelFunction>& b, const std::set<ChannelFunction>& of);

// "nothing", "color", "color and beam", "color, intensity and beam".
QString joinedList(const std::vector<QString>& words, const QString& conjunction);

}  // namespace paste
}  // namespace lumora
