/*
 * Writes a copied look onto a fixture of the same or another type, one part at a time. pastePart
 * checks that both profiles take the part, gathers their functions and cell counts into a
 * PairFunctions and hands it to writePart, which picks the helper for the part. A caller with many
 * parts for the same two fixtures can build the pair once with pairFunctions and call writePart
 * itself. The helpers change the target in place and leave what the part does not cover. The
 * returned notes name wheel slots that found no counterpart.
 */
#include "store/PasteMapping.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "fixtures/CellOffsets.h"
#include "fixtures/GoboArt.h"
#include "store/StateEdits.h"

namespace lumora::paste {

using CF = ChannelFunction;

namespace {

// A profile's cell layout, for telling whether two types lay their cells out alike.
bool sameCellLayout(const FixtureProfile::Physical& a, const FixtureProfile::Physical& b) {
    // A shape on one side only means different layouts; columns count only when neither has a
    // shape.
    if (a.shape || b.shape) return a.shape && b.shape && *a.shape == *b.shape;
    return a.columns == b.columns;
}

// Carries per-cell values from a source of `o` cells to a target of `t`, both numbered from 1. The
// result is empty when either has fewer than two cells, which pasteColor takes as the sign to
// average instead.
template <class V>
std::map<int, V> mapCells(const std::map<int, V>& values, const CopiedLook::Source& source,
                          const FixtureProfile& targetProfile, int o, int t) {
    std::map<int, V> out;
    if (values.empty()) return out;
    if (t <= 1 || o <= 1) return out;
    // Equal layouts copy number for number, without measuring. Values for cells above the count
    // are dropped.
    if (o == t && sameCellLayout(source.profile.physical, targetProfile.physical)) {
        for (const auto& [cell, v] : values)
            if (cell <= o) out.emplace(cell, v);
        return out;
    }
    // Otherwise each target cell takes the value of the source cell nearest to it. With source
    // cells at x 0, 0.5 and 1, a target cell at 0.7 is 0.7, 0.2 and 0.3 away and takes cell 2.
    const std::vector<Vec3> from = unitCellPositions(source.profile.physical, o);
    const std::vector<Vec3> to = unitCellPositions(targetProfile.physical, t);
    for (int k = 1; k <= t && size_t(k) <= to.size(); ++k) {
        int nearest = 1;
        // With fewer than two source positions there is nothing to compare, and cell 1 serves
        // every target cell.
        if (from.size() > 1) {
            double best = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < from.size(); ++i) {
                const Vec3& a = from[i];
                const Vec3& b = to[size_t(k - 1)];
                const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
                if (d < best) {  // the lower cell keeps a tie
                    best = d;
                    nearest = int(i) + 1;
                }
            }
        }
        // When the nearest cell holds no value the target cell gets none; the next nearest is not
        // tried.
        if (const auto v = values.find(nearest); v != values.end()) out.emplace(k, v->second);
    }
    return out;
}

// Makes labels comparable across profiles: "Dots - 3" and "dots 3" both become "dots3".
QString lettersAndDigits(const QString& text) {
    QString out;
    for (const QChar c : text.toLower())
        if (c.isLetterOrNumber()) out += c;
    return out;
}

// Art that is not recognised, or is of another kind than a shape, gives none.
std::optional<GoboShape> drawnShape(const Capability& c) {
    const std::optional<GoboArt> art = GoboArt::fromArt(c.art, c.label);
    if (!art || art->kind != GoboArt::Kind::shape) return std::nullopt;
    return art->shape;
}

// Only cells with a colour of their own are passed on; the fixture's whole colour is not filled in
// for the others.
std::map<int, RGB> pasteCellColors(const CopiedLook::Source& source, const FixtureProfile& targetProfile, int o, int t) {
    std::map<int, RGB> values;
    for (const auto& [cell, c] : source.state.cells)
        if (c.color) values.emplace(cell, *c.color);
    return mapCells(values, source, targetProfile, o, t);
}

std::map<int, double> pasteCellIntensities(const CopiedLook::Source& source, const FixtureProfile& targetProfile, int o, int t) {
    std::map<int, double> values;
    for (const auto& [cell, c] : source.state.cells)
        if (c.intensity) values.emplace(cell, *c.intensity);
    return mapCells(values, source, targetProfile, o, t);
}

// Sets the whole colour first, then the extra emitters, the gradient and the wheel picks, and last
// the cells. The cells come last because the averaging at the end replaces the whole colour set at
// the start.
void pasteColor(FixtureState& target, const CopiedLook::Source& source, const FixtureProfile& targetProfile,
                const PairFunctions& pair) {
    const std::set<ChannelFunction>& sourceFunctions = pair.from;
    const std::set<ChannelFunction>& targetFunctions = pair.to;
    const FixtureState& s = source.state;
    // Unless a wheel slot decides the colour, white and amber that the target lacks are already
    // mixed into it, so they can be cleared below.
    edits::setColor(target, shownColor(source, sourceFunctions, targetFunctions), s.cct);
    target.white = targetFunctions.contains(CF::white) ? s.white : std::nullopt;
    target.amber = targetFunctions.contains(CF::amber) ? s.amber : std::nullopt;
    // A target with indigo but no uv takes the uv level too; one with neither has it cleared.
    target.uv = targetFunctions.contains(CF::uv) || targetFunctions.contains(CF::indigo) ? s.uv : std::nullopt;
    target.gradient = s.gradient;
    // A pick is a raw value on a named channel and means the same slot only within one profile.
    // Another type gets the slot's colour through shownColor instead.
    if (source.profile.id == targetProfile.id)
        for (const auto& [name, value] : s.picks) {
            const auto channel = targetProfile.channels.find(name);
            if (channel != targetProfile.channels.end() && wheelColorFunctions().contains(channel->second.function))
                target.picks[name] = value;
        }
    // Once any cell colour maps, only the mapped cells are written and the averaging below is
    // skipped.
    const std::map<int, RGB> cells = pasteCellColors(source, targetProfile, pair.sourceCells, pair.targetCells);
    if (!cells.empty()) {
        for (const auto& [cell, color] : cells) target.cells[cell].color = color;
        return;
    }
    const bool ownColors = std::any_of(s.cells.begin(), s.cells.end(), [](const auto& c) { return c.second.color.has_value(); });
    if (!ownColors) return;
    const int count = pair.sourceCells;
    if (count <= 1) return;
    // A pixel fixture onto one without cells: the mean of the cells that show.
    std::vector<int> lit;
    for (int n = 1; n <= count; ++n) {
        const auto c = s.cells.find(n);
        // A cell's own level is scaled by the fixture's: 0.02 on a fixture at 0.4 gives 0.008,
        // which counts as dark.
        const double level = c != s.cells.end() && c->second.intensity ? *c->second.intensity * s.intensity : s.intensity;
        if (level > 0.01) lit.push_back(n);
    }
    // With every cell dark all of them count, so the mean still has a colour and its divisor is
    // not 0.
    if (lit.empty())
        for (int n = 1; n <= count; ++n) lit.push_back(n);
    RGB sum{0, 0, 0};
    for (int n : lit) {
        const RGB c = s.colorOfCell(n);
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
    }
    const double k = double(lit.size());
    // A red and a blue cell lit give {0.5, 0, 0.5}. The mean replaces the whole colour written
    // above.
    target.color = RGB{sum.r / k, sum.g / k, sum.b / k};
}

// Copies the whole level, then makes the target's cell levels match the copy, which includes
// removing levels the copy does not have.
void pasteIntensity(FixtureState& target, const CopiedLook::Source& source, const FixtureProfile& targetProfile,
                    const PairFunctions& pair) {
    target.intensity = source.state.intensity;
    const std::map<int, double> map = pasteCellIntensities(source, targetProfile, pair.sourceCells, pair.targetCells);
    // The cell numbers are gathered beforehand because the loop below erases from and adds to the
    // target's cells.
    std::set<int> cells;
    for (const auto& [cell, c] : target.cells) cells.insert(cell);
    for (const auto& [cell, v] : map) cells.insert(cell);
    for (int k : cells) {
        if (const auto v = map.find(k); v != map.end()) {
            target.cells[k].intensity = v->second;
            continue;
        }
        const auto c = target.cells.find(k);
        if (c == target.cells.end()) continue;
        // Without a colour the entry would hold nothing once its level is gone, so it is erased;
        // with one, only the level goes and the colour stays.
        if (!c->second.color)
            target.cells.erase(c);
        else
            c->second.intensity.reset();
    }
}

// Writes just the functions both fixtures have; the target's other beam values stay as they were.
void pasteBeam(FixtureState& target, const CopiedLook::Source& source, const FixtureProfile& targetProfile,
               const std::set<ChannelFunction>& common) {
    const FixtureState& s = source.state;
    if (common.contains(CF::zoom)) {
        const auto& from = source.profile.physical;
        const auto& to = targetProfile.physical;
        // Both ranges must be real ones, which also keeps the division below from dividing by 0.
        // Otherwise the zoom is copied as a plain share.
        if (from.beamMin < from.beamMax && to.beamMin < to.beamMax) {
            // The beam angle is kept, not the share: 0.5 of 10 to 50 degrees is 30 degrees, which
            // on 20 to 60 is 0.25. An angle of 10 degrees there would give -0.25 and is held at 0.
            const double angle = from.beamMin + (from.beamMax - from.beamMin) * s.zoom;
            target.zoom = std::clamp((angle - to.beamMin) / (to.beamMax - to.beamMin), 0.0, 1.0);
        } else {
            target.zoom = s.zoom;
        }
    }
    if (common.contains(CF::focus)) target.focus = s.focus;
    if (common.contains(CF::iris)) target.iris = s.iris;
    if (common.contains(CF::frost)) target.frost = s.frost;
}

// Matches wheels between different profiles by what their slots show, since the channel values
// themselves do not carry over. Returns one note for each slot the target cannot show.
std::vector<QString> pasteWheels(FixtureState& target, const CopiedLook::Source& source, const FixtureProfile& targetProfile,
                                 const QString& targetMode, const std::set<ChannelFunction>& functions) {
    std::vector<QString> notes;
    for (const ChannelFunction f : {CF::gobo, CF::prism, CF::effect}) {
        if (!functions.contains(f)) continue;
        const std::vector<ChannelDef> from = pickChannels(source.profile, source.fixture.mode, f);
        const std::vector<ChannelDef> to = pickChannels(targetProfile, targetMode, f);
        // The first wheel of a function goes to the first, the second to the second. Surplus
        // wheels on the target keep their picks, and surplus ones in the copy give no note.
        for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
            const ChannelDef& s = from[i];
            const ChannelDef& d = to[i];
            const auto picked = source.state.picks.find(s.name);
            const Capability* slot = picked != source.state.picks.end() ? s.capabilityAt(picked->second) : nullptr;
            // No pick in the copy, or a value outside every slot, clears the target's pick so that
            // an older choice does not remain.
            if (!slot) {
                target.picks.erase(d.name);
                continue;
            }
            // The target gets the lowest value of the matching slot, wherever in its slot the
            // source value lay. Without a match the old pick stays and the slot is noted.
            if (const std::optional<Capability> match = matchSlot(*slot, d.pickable()))
                target.picks[d.name] = match->min;
            else
                notes.push_back(QStringLiteral("the %1 “%2”").arg(label(f).toLower(), slot->label));
        }
    }
    return notes;
}

// For two fixtures of one profile, where values carry over unchanged. Picks that choose a colour
// belong to the colour part and are neither removed nor copied here.
void pastePicks(FixtureState& target, const CopiedLook::Source& source, const FixtureProfile& targetProfile) {
    const auto wheelColor = [&](const QString& name) {
        const auto c = targetProfile.channels.find(name);
        return c != targetProfile.channels.end() && wheelColorFunctions().contains(c->second.function);
    };
    // Removing first makes a pick that the copy lacks disappear from the target too.
    std::erase_if(target.picks, [&](const auto& pick) { return !wheelColor(pick.first); });
    for (const auto& [name, value] : source.state.picks)
        if (!wheelColor(name)) target.picks[name] = value;
    target.raw = source.state.raw;
}

}  // namespace

// Prefers the same heading a full turn away over stopping at the limit. With a half range of 270,
// 300 becomes -60; with 90, 200 fits neither as -160 nor as 560 and stops at 90. `half` must not
// be negative.
double fitPan(double pan, double half) {
    if (std::abs(pan) <= half) return pan;
    if (std::abs(pan - 360) <= half) return pan - 360;
    if (std::abs(pan + 360) <= half) return pan + 360;
    return std::clamp(pan, -half, half);
}

RGB shownColor(const CopiedLook::Source& source, const std::set<ChannelFunction>& targetFunctions) {
    return shownColor(source, source.profile.functions(source.fixture.mode), targetFunctions);
}

// Gives the one colour that stands for the fixture on a target with the given functions. A picked
// colour slot wins over the mixed colour; several are tried in name order until one has a readable
// colour.
RGB shownColor(const CopiedLook::Source& source, const std::set<ChannelFunction>& own,
               const std::set<ChannelFunction>& targetFunctions) {
    const FixtureState& s = source.state;
    // Picks in channel-name order: a wheel slot's listed colour is what the audience sees.
    for (const auto& [name, value] : s.picks) {
        const auto channel = source.profile.channels.find(name);
        if (channel == source.profile.channels.end()) continue;
        if (channel->second.function != CF::colorWheel && channel->second.function != CF::colorMacro) continue;
        const Capability* slot = channel->second.capabilityAt(value);
        if (!slot || slot->colors.isEmpty()) continue;
        // Only the first listed colour is used; one that cannot be read lets the next pick try.
        if (const std::optional<RGB> color = RGB::fromHex(slot->colors.front())) return *color;
    }
    RGB c = s.color;
    // White is mixed in only when the target has no white of its own, since pasteColor copies the
    // level otherwise and it would count twice. With white at 0.3, {0.5, 0.2, 0} becomes {0.8,
    // 0.5, 0.3}.
    if (s.white && own.contains(CF::white) && !targetFunctions.contains(CF::white)) {
        c.r += *s.white;
        c.g += *s.white;
        c.b += *s.white;
    }
    // Amber follows the same rule as red with some green: 0.5 adds 0.5 red and 0.3 green.
    if (s.amber && own.contains(CF::amber) && !targetFunctions.contains(CF::amber)) {
        c.r += *s.amber;
        c.g += 0.6 * *s.amber;
    }
    // The additions can pass 1, as 0.9 and 0.3 do, and are cut off there.
    return RGB{std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)};
}

// Works out both cell counts from the profiles, where the paste itself brings them along in its
// PairFunctions.
std::map<int, RGB> cellColors(const CopiedLook::Source& source, const FixtureProfile& targetProfile, const QString& targetMode) {
    return pasteCellColors(source, targetProfile, source.profile.highestCell(source.fixture.mode), targetProfile.highestCell(targetMode));
}

std::map<int, double> cellIntensities(const CopiedLook::Source& source, const FixtureProfile& targetProfile,
                                      const QString& targetMode) {
    return pasteCellIntensities(source, targetProfile, source.profile.highestCell(source.fixture.mode),
                                targetProfile.highestCell(targetMode));
}

// Lists a mode's pickable channels of one function in the order of the mode, which pasteWheels
// relies on to pair first with first. An unknown mode gives none.
std::vector<ChannelDef> pickChannels(const FixtureProfile& profile, const QString& mode, ChannelFunction function) {
    std::vector<ChannelDef> out;
    const FixtureProfile::ModeDef* m = profile.mode(mode);
    if (!m) return out;
    for (const std::optional<QString>& entry : m->channels) {
        const ChannelDef* c = profile.channel(entry);
        // Fine channels and channels without slots are left out; counted in, they would shift the
        // pairing by position.
        if (c && c->function == function && !c->fineOf && !c->pickable().empty()) out.push_back(*c);
    }
    return out;
}

// Looks for the closest slot of the same kind, from the surest sign to the weakest: equal art,
// equal label, equal drawn shape. Within each step the first candidate in the list wins, so the
// order of the steps decides the result.
std::optional<Capability> matchSlot(const Capability& source, const std::vector<Capability>& candidates) {
    std::vector<const Capability*> k;
    // The pointers lead into the caller's list, which is why the match is returned as a copy.
    for (const Capability& c : candidates)
        if (c.kind == source.kind) k.push_back(&c);
    if (k.empty()) return std::nullopt;
    if (source.kind == Capability::Kind::open) return *k.front();
    if (source.art)
        for (const Capability* c : k)
            if (c->art == source.art) return *c;
    const QString name = lettersAndDigits(source.label);
    for (const Capability* c : k)
        if (lettersAndDigits(c->label) == name) return *c;
    // The shape is worked out from art and label together, so gobos with different names can still
    // match when both are recognised as the same shape.
    if (source.kind == Capability::Kind::gobo || source.kind == Capability::Kind::goboShake)
        if (const std::optional<GoboShape> shape = drawnShape(source))
            for (const Capability* c : k)
                if (drawnShape(*c) == shape) return *c;
    // A prism falls back to the first prism slot. What is left unmatched, such as an unknown gobo,
    // gives none, and pasteWheels notes it.
    if (source.kind == Capability::Kind::prism) return *k.front();
    return std::nullopt;
}

std::vector<QString> pastePart(FixtureState& target, PastePart part, const CopiedLook::Source& source,
                               const FixtureProfile& targetProfile, const QString& targetMode) {
    return pastePart(target, part, source, targetProfile, targetMode, source.profile.functions(source.fixture.mode),
                     targetProfile.functions(targetMode));
}

std::vector<QString> pastePart(FixtureState& target, PastePart part, const CopiedLook::Source& source,
                               const FixtureProfile& targetProfile, const QString& targetMode,
                               const std::set<ChannelFunction>& from, const std::set<ChannelFunction>& to) {
    // When either fixture does not take the part, the target stays untouched and no note is given.
    if (!takes(source.profile, part, from) || !takes(targetProfile, part, to)) return {};
    PairFunctions pair;
    pair.from = from;
    pair.to = to;
    // Only the beam, the wheels and the spins are matched function by function.
    if (!matchedFunctions(part).empty())
        std::set_intersection(from.begin(), from.end(), to.begin(), to.end(), std::inserter(pair.common, pair.common.end()));
    pair.sourceCells = source.profile.highestCell(source.fixture.mode);
    pair.targetCells = targetProfile.highestCell(targetMode);
    return writePart(target, part, source, targetProfile, targetMode, pair);
}

// Unlike pastePart, this fills the common functions whatever the part, so one pair serves every
// part between the same two fixtures.
PairFunctions pairFunctions(const CopiedLook::Source& source, const FixtureProfile& targetProfile, const QString& targetMode) {
    PairFunctions pair;
    pair.from = source.profile.functions(source.fixture.mode);
    pair.to = targetProfile.functions(targetMode);
    std::set_intersection(pair.from.begin(), pair.from.end(), pair.to.begin(), pair.to.end(),
                          std::inserter(pair.common, pair.common.end()));
    pair.sourceCells = source.profile.highestCell(source.fixture.mode);
    pair.targetCells = targetProfile.highestCell(targetMode);
    return pair;
}

// Does not check whether the profiles take the part; pastePart does that first. The pair must
// belong to these two fixtures and have its common functions filled for beam, spins and wheels of
// different profiles, or nothing is written for them.
std::vector<QString> writePart(FixtureState& target, PastePart part, const CopiedLook::Source& source,
                               const FixtureProfile& targetProfile, const QString& targetMode, const PairFunctions& pair) {
    const std::set<ChannelFunction>& common = pair.common;
    const bool sameProfile = source.profile.id == targetProfile.id;
    const auto commonHolds = [&](const std::set<ChannelFunction>& of) {
        return std::any_of(of.begin(), of.end(), [&](ChannelFunction f) { return common.contains(f); });
    };
    const FixtureState& s = source.state;
    switch (part) {
    case PastePart::intensity: pasteIntensity(target, source, targetProfile, pair); break;
    case PastePart::color: pasteColor(target, source, targetProfile, pair); break;
    case PastePart::position:
        // The limits lie evenly around 0, so a pan range of 540 allows -270 to 270. Pan may move
        // by a full turn to fit, while tilt is only held at its limits.
        target.pan = fitPan(s.pan, targetProfile.physical.panRange / 2);
        target.tilt = std::clamp(s.tilt, -targetProfile.physical.tiltRange / 2, targetProfile.physical.tiltRange / 2);
        break;
    case PastePart::beam:
        if (!commonHolds(beamFunctions())) return {};
        pasteBeam(target, source, targetProfile, common);
        break;
    case PastePart::picks: {
        // One profile means the same channels and slots, so the raw values are copied without
        // matching and no notes arise.
        if (sameProfile) {
            pastePicks(target, source, targetProfile);
            break;
        }
        std::set<ChannelFunction> wheels;
        for (ChannelFunction f : pickFunctions())
            if (common.contains(f)) wheels.insert(f);
        // With no wheel function in common the target's picks stay as they are.
        if (wheels.empty()) return {};
        return pasteWheels(target, source, targetProfile, targetMode, wheels);
    }
    case PastePart::spins:
        if (!commonHolds(spinFunctions())) return {};
        // Each spin is copied only when both fixtures have its function; the other keeps the
        // target's value.
        if (common.contains(CF::goboRotation)) target.goboSpin = s.goboSpin;
        if (common.contains(CF::prismRotation)) target.prismSpin = s.prismSpin;
        break;
    case PastePart::strobe: target.strobe = s.strobe; break;
    // Neither of these two writes to the target's state here.
    case PastePart::effects:
    case PastePart::everything: break;
    }
    return {};
}

}  // namespace lumora::paste
