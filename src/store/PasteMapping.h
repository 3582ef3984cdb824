#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/look/FixtureState.h"
#include "model/rig/Capability.h"
#include "model/rig/ChannelDef.h"
#include "model/rig/FixtureProfile.h"
#include "store/CopiedLook.h"
#include "store/PasteParts.h"

// One part of a copied fixture's look written into another fixture's state, translated between
// the two fixture types. Pure functions.
namespace lumora::paste {

// What a pair of fixture types has, worked out once for every target of one type: a paste onto
// hundreds of fixtures asks the profiles nothing per target.
struct PairFunctions {
    std::set<ChannelFunction> from;    // the source's, in its mode
    std::set<ChannelFunction> to;      // the target's, in its mode
    std::set<ChannelFunction> common;  // both sides'
    int sourceCells = 0;               // highest cell number of each side
    int targetCells = 0;
};
PairFunctions pairFunctions(const CopiedLook::Source& source, const FixtureProfile& targetProfile, const QString& targetMode);
// Writes a part that the caller has found the pair to carry (both sides take it, and share a
// function where the part is matched by them); the notes as pastePart gives them.
std::vector<QString> writePart(FixtureState& target, PastePart part, const CopiedLook::Source& source,
                               const FixtureProfile& targetProfile, const QString& targetMode, const PairFunctions& pair);

// Writes the part into the target state; the notes name wheel slots that found no match ("the
// gobo “Star”"). Nothing changes when the pair cannot carry the part.
std::vector<QString> pastePart(FixtureState& target, PastePart part, const CopiedLook::Source& source,
                               const FixtureProfile& targetProfile, const QString& targetMode);
// The same with both sides' functions given: a paste onto hundreds of fixtures works them out once.
std::vector<QString> pastePart(FixtureState& target, PastePart part, const CopiedLook::Source& source,
                               const FixtureProfile& targetProfile, const QString& targetMode,
                               const std::set<ChannelFunction>& from, const std::set<ChannelFunction>& to);

// The colour the source shows, for a target with these functions: a wheel slot's colour first,
// else its colour with the whites and amber the target lacks mixed in.
RGB shownColor(const CopiedLook::Source& source, const std::set<ChannelFunction>& targetFunctions);
RGB shownColor(const CopiedLook::Source& source, const std::set<ChannelFunction>& sourceFunctions,
               const std::set<ChannelFunction>& targetFunctions);

// The source's own cell colours (intensities) placed on the target's cells: one to one for the
// same count and layout, else each target cell from the nearest source cell.
std::map<int, RGB> cellColors(const CopiedLook::Source& source, const FixtureProfile& targetProfile, const QString& targetMode);
std::map<int, double> cellIntensities(const CopiedLook::Source& source, const FixtureProfile& targetProfile,
                                      const QString& targetMode);

// The mode's pickable channels of one function in slot order, coarse channels only.
std::vector<ChannelDef> pickChannels(const FixtureProfile& profile, const QString& mode, ChannelFunction function);

// The slot among the candidates that shows what the source slot shows: by kind, then art, label
// or drawn shape.
std::optional<Capability> matchSlot(const Capability& source, const std::vector<Capability>& candidates);

// Pan moved by whole turns into ±half, else clamped.
double fitPan(double pan, double half);

}  // namespace lumora::paste
