/*
 * Changes a fixture state in place by setting its colour, level and cell fields and by setting or
 * erasing entries in its picks, a map from channel name to value. The colour edits choose which
 * picks to erase by text found in the channel name. The gobo and prism edits instead look up
 * channels by function in the fixture's mode, then set or erase a pick under each one's name. No
 * edit keeps anything between calls.
 */
#include "store/StateEdits.h"

#include <algorithm>

#include "model/rig/ChannelDef.h"
#include "model/rig/FixtureProfile.h"
#include "model/core/Numbers.h"
#include "model/rig/PatchedFixture.h"

namespace lumora::edits {

namespace {

// Only the channel name is lower-cased, so `word` must already be lower case. "colo" matches both
// "Color Wheel" and "Colour 1".
bool nameHolds(const QString& channel, const char* word) {
    return channel.toLower().contains(QLatin1String(word));
}

void dropCellColors(FixtureState& state) {
    CellMap kept;
    kept.reserve(state.cells.size());
    // Tests whether a level is present, not its value, so a cell held at 0 keeps its entry and
    // stays dark.
    for (const auto& [n, cell] : state.cells)
        if (cell.intensity) kept.try_emplace(n, CellState{cell.intensity, std::nullopt});
    state.cells = std::move(kept);
}

template <class Drop>
void dropPicks(FixtureState& state, Drop drop) {
    std::erase_if(state.picks, [&](const auto& entry) { return drop(entry.first); });
}

}  // namespace

void setColor(FixtureState& state, const RGB& color, std::optional<double> kelvin) {
    state.color = color;
    state.white.reset();
    state.cct = kelvin;
    state.gradient.reset();
    dropCellColors(state);
    const bool correction = kelvin.has_value();
    // Without a temperature, correction picks survive here; setPaletteColor relies on that and
    // removes them in a second pass.
    dropPicks(state, [&](const QString& channel) {
        return nameHolds(channel, "colo") || (correction && nameHolds(channel, "cto"));
    });
}

void setPaletteColor(FixtureState& state, const RGB& color) {
    setColor(state, color, std::nullopt);
    dropPicks(state, isColorPick);
}

void lightOnlyCell(FixtureState& state, int cell, int cellCount) {
    if (state.intensity == 0) {
        state.intensity = 1;
        // Cells count from 1. Taking the larger number covers a `cell` beyond `cellCount`. For a
        // dark fixture with cell 2 of 3, cells 1 and 3 get level 0 unless they have their own.
        const int last = std::max(cell, cellCount);
        for (int i = 1; i <= last; ++i) {
            if (i == cell) continue;
            CellState& other = state.cells[i];
            if (!other.intensity) other.intensity = 0;
        }
    }
    // Runs for a lit fixture too. Using find() avoids creating an entry, and a cell without its
    // own level does not compare equal to 0.
    if (const auto found = state.cells.find(cell); found != state.cells.end() && found->second.intensity == 0.0)
        found->second.intensity = 1;
}

void resetToHome(FixtureState& state, const std::optional<std::vector<FixtureAttribute>>& groups,
                 const PatchedFixture& fixture) {
    static const std::vector<FixtureAttribute> all{FixtureAttribute::intensity, FixtureAttribute::color,
                                                   FixtureAttribute::position,  FixtureAttribute::beam,
                                                   FixtureAttribute::strobe,    FixtureAttribute::spins,
                                                   FixtureAttribute::picks};
    const FixtureState rest = fixture.restingState();
    // An empty list differs from none: it resets nothing.
    for (FixtureAttribute group : groups ? *groups : all) copy(group, rest, state);
}

void takeBackColor(FixtureState& state, const FixtureState& earlier) {
    state.color = earlier.color;
    state.white = earlier.white;
    state.amber = earlier.amber;
    state.uv = earlier.uv;
    state.cct = earlier.cct;
    state.gradient = earlier.gradient;
    state.copyCellColor(earlier);
    // Names are gathered from both states before any change, because erasing while walking the map
    // would break the iteration. A pick only in `state` is erased, one only in `earlier` comes
    // back, and a name listed twice just gets the same result again.
    std::vector<QString> channels;
    for (const auto& [channel, value] : state.picks)
        if (isColorPick(channel)) channels.push_back(channel);
    for (const auto& [channel, value] : earlier.picks)
        if (isColorPick(channel)) channels.push_back(channel);
    for (const QString& channel : channels) {
        if (const auto was = earlier.picks.find(channel); was != earlier.picks.end())
            state.picks[channel] = was->second;
        else
            state.picks.erase(channel);
    }
}

double percentLevel(double value) {
    // Exactly 1 means full, not one percent: 50 gives 0.5, 1.5 gives 0.015, and 250 gives 2.5,
    // which is clamped to 1.
    if (value > 1) value /= 100;
    return num::clamp(value, 0, 1);
}

bool isColorPick(const QString& channel) { return nameHolds(channel, "colo") || nameHolds(channel, "cto"); }

namespace {

// The coarse channels of the mode with the function, in slot order.
std::vector<const ChannelDef*> channelsDoing(const FixtureProfile* profile, const QString& modeName, ChannelFunction function) {
    std::vector<const ChannelDef*> found;
    const FixtureProfile::ModeDef* mode = profile ? profile->mode(modeName) : nullptr;
    // An empty list makes goboPick return false and prismPick change nothing.
    if (!mode) return found;
    for (const auto& slot : mode->channels) {
        if (!slot) continue;
        const auto channel = profile->channels.find(*slot);
        if (channel != profile->channels.end() && channel->second.function == function && !channel->second.fineOf)
            found.push_back(&channel->second);
    }
    // The pointers refer into the profile's own channels, so they hold only while the profile
    // lives unchanged.
    return found;
}

}  // namespace

bool goboPick(FixtureState& state, const FixtureProfile* profile, const QString& mode, const QString& word) {
    const QString lower = word.toLower();
    const bool open = lower == QLatin1String("open") || lower == QLatin1String("none") || lower == QLatin1String("off") ||
                      lower == QLatin1String("no gobo");
    for (const ChannelDef* channel : channelsDoing(profile, mode, ChannelFunction::gobo)) {
        if (open) {
            state.picks.erase(channel->name);
            continue;
        }
        const std::vector<Capability> pickable = channel->pickable();
        const auto gobo = [&](auto&& fits) {
            return std::find_if(pickable.begin(), pickable.end(),
                                [&](const Capability& c) { return c.kind == Capability::Kind::gobo && fits(c.label.toLower()); });
        };
        // Equality is tried over the whole channel first, so "dots" finds "Dots" even when "Big
        // Dots" comes earlier.
        auto match = gobo([&](const QString& label) { return label == lower; });
        if (match == pickable.end()) match = gobo([&](const QString& label) { return label.contains(lower); });
        if (match != pickable.end()) {
            state.picks[channel->name] = match->min;
            return true;
        }
    }
    // Also reached after an opening word, so false does not mean that the state is unchanged.
    return false;
}

void prismPick(FixtureState& state, const FixtureProfile* profile, const QString& mode, bool in) {
    for (const ChannelDef* channel : channelsDoing(profile, mode, ChannelFunction::prism)) {
        const auto& caps = channel->capabilities;
        const auto prism = std::find_if(caps.begin(), caps.end(), [](const Capability& c) { return c.kind == Capability::Kind::prism; });
        // A channel without a prism capability loses its pick even when `in` is true.
        if (in && prism != caps.end())
            state.picks[channel->name] = prism->min;
        else
            state.picks.erase(channel->name);
    }
}

}  // namespace lumora::edits
