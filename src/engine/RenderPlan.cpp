/*
 * Turns one mode of a fixture profile into tables that can be indexed by number, with names
 * resolved and labels and colour texts already read. RenderPlan::compile resolves the mode's
 * entries into slots, channels and name keys, then finds where each key's bytes land, then groups
 * the coarse channels by cell and derives the lists the emission reads. The helpers before it read
 * labels, colours and idle bytes, and two predicates decide whether the cells are regular enough
 * for cellEmissionInWalk and primaryCells. Each stage reads what earlier ones filled, so their
 * order matters. Between calls only an atomic plan counter and a per-thread regular expression are
 * shared.
 */
#include "engine/RenderPlan.h"

#include <algorithm>
#include <atomic>
#include <map>

#include <QHash>
#include <QRegularExpression>

#include "engine/DMXRenderer.h"
#include "engine/RenderSteps.h"

namespace lumora {

bool isLightFunction(ChannelFunction f) {
    using F = ChannelFunction;
    // Cyan, magenta, yellow and hue give false: they count for colorBlending in compile but never
    // make a group lit. A function added here also needs a case in mixSource, or its channels get
    // no share of the mix.
    switch (f) {
    case F::red: case F::green: case F::blue: case F::white: case F::warmWhite: case F::coldWhite:
    case F::amber: case F::lime: case F::uv: case F::indigo:
        return true;
    default:
        return false;
    }
}

std::optional<KelvinRange> kelvinRangeOf(const QString& label) {
    // Compiled once per thread: plans are compiled wherever a rig is taken in.
    thread_local const QRegularExpression range(QStringLiteral(u"(\\d{4,5})\\s*K?\\s*[-\u2013~to]+\\s*(\\d{4,5})\\s*K"));
    // The match may sit anywhere in the label, and only the second number must carry a K:
    // "2700-6500K" gives 2700 and 6500, while "2700K - 6500" gives nothing.
    const QRegularExpressionMatch m = range.match(label);
    if (!m.hasMatch()) return std::nullopt;
    bool okLo = false, okHi = false;
    const double lo = m.captured(1).toDouble(&okLo);
    const double hi = m.captured(2).toDouble(&okHi);
    // Equal ends span no range. Ends in falling order are kept as written, so "6500K - 2700K"
    // gives lo 6500 and hi 2700; code using the range may not assume lo < hi.
    if (!okLo || !okHi || lo == hi) return std::nullopt;
    // The 0 is a placeholder, as a label alone does not tell its capability; kelvinRangesOf fills
    // in the index.
    return KelvinRange{0, lo, hi};
}

namespace {

RenderPlan::Group::Source mixSource(ChannelFunction f) {
    using F = ChannelFunction;
    using S = RenderPlan::Group::Source;
    switch (f) {
    case F::intensity: return S::dimmer;
    case F::red: return S::red;
    case F::green: return S::green;
    case F::blue: return S::blue;
    case F::warmWhite: return S::warm;
    // White and cold white draw on one share, as do uv and indigo below, so a group with both
    // channels of a pair sends them the same share.
    case F::white:
    case F::coldWhite: return S::cool;
    case F::amber: return S::amber;
    case F::uv:
    case F::indigo: return S::uv;
    default: return S::none;  // lime: no share of the mix drives it
    }
}

int idleByte(const ChannelDef& def) {
    using F = ChannelFunction;
    switch (def.function) {
    case F::shutter: return DMXRenderer::shutterValue(def, 0);
    case F::goboRotation:
    case F::prismRotation: return DMXRenderer::spinValue(def, 0);
    case F::colorWheel:
    case F::gobo:
    case F::prism:
        // The first open capability in list order wins, and a channel without one rests at its
        // default.
        for (const Capability& c : def.capabilities)
            if (c.kind == Capability::Kind::open) return DMXRenderer::middle(c);
        return def.defaultValue;
    default: return def.defaultValue;
    }
}

void readChannel(RenderPlan::Channel& ch) {
    const auto& caps = ch.def.capabilities;
    ch.kelvin = kelvinRangesOf(ch.def);
    ch.wheel = wheelColorsOf(ch.def);
    std::vector<int> goboCaps;
    for (size_t i = 0; i < caps.size(); ++i) {
        const Capability& c = caps[i];
        // One entry per capability, empty where there is no colour or it can't be read, so the
        // list stays indexable by capability number.
        ch.firstColor.push_back(c.colors.isEmpty() ? std::nullopt : RGB::fromHex(c.colors.front()));
        if (c.kind == Capability::Kind::gobo) goboCaps.push_back(int(i));
    }
    ch.goboCount = int(goboCaps.size());
    // Capabilities that are neither gobo nor gobo shake keep -1.
    ch.goboIndex.assign(caps.size(), -1);
    for (size_t i = 0; i < caps.size(); ++i) {
        const Capability& c = caps[i];
        if (c.kind != Capability::Kind::gobo && c.kind != Capability::Kind::goboShake) continue;
        int index = 0;
        for (size_t g = 0; g < goboCaps.size(); ++g) {
            const Capability& entry = caps[size_t(goboCaps[g])];
            // A shake entry takes the number of the gobo it shakes, found by label or by equal
            // start of range. With open, gobo A, gobo B and a shake labelled B, goboCaps is {1, 2}
            // and goboIndex becomes {-1, 0, 1, 1}. The first match wins, so gobos with one label
            // share the earlier number though goboCount counts both; an entry without a match gets
            // 0.
            if (entry.label == c.label || entry.min == c.min) {
                index = int(g);
                break;
            }
        }
        ch.goboIndex[i] = index;
    }
}

// See RenderPlan::cellEmissionInWalk.
bool emissionInWalk(const RenderPlan& plan) {
    // Reads the groups' mixed lists, readSlots, tintedSlots and cellDimmersRead, so compile may
    // call it only once those are filled.
    if (!plan.hasMode || plan.fixtureGroup.dimmer || plan.cellGroups.empty() || plan.cellDimmersRead) return false;
    for (const RenderPlan::Read& read : plan.readSlots) {
        const ChannelDef& def = plan.channels[size_t(read.channel)].def;
        if (def.function != ChannelFunction::shutter) continue;
        for (const Capability& c : def.capabilities)
            if (c.kind == Capability::Kind::closed) return false;
    }
    // A channel writes under its own name: where a slot's name is not it, or two slots share one,
    // a slot may end up with another channel's byte.
    std::vector<int> coarseSlots(size_t(plan.keyCount), 0);
    for (const RenderPlan::Slot& slot : plan.modeSlots) {
        if (slot.channel < 0 || slot.fine) continue;
        if (plan.channels[size_t(slot.channel)].key != slot.key) return false;
        ++coarseSlots[size_t(slot.key)];
    }
    // The walk adds each cell's light in the order the emission's runs would.
    std::vector<std::vector<const RenderPlan::Tinted*>> tinted(plan.cells.size());
    for (const RenderPlan::Tinted& t : plan.tintedSlots)
        if (t.cellIndex >= 0) tinted[size_t(t.cellIndex)].push_back(&t);
    for (size_t i = 0; i < plan.cellGroups.size(); ++i) {
        const RenderPlan::Group& g = plan.cellGroups[i];
        // Unequal sizes mean that some light channel of the cell is not added up by the emission,
        // so the two lists can't be paired one to one.
        if (g.dimmer || !g.light || g.mixed.size() != tinted[i].size()) return false;
        for (size_t k = 0; k < g.mixed.size(); ++k) {
            const RenderPlan::Group::Mixed& x = g.mixed[k];
            const RenderPlan::Tinted& t = *tinted[i][k];
            const int key = plan.channels[size_t(x.channel)].key;
            // The k-th light the walk writes must be the k-th one the emission adds, on the same
            // slot with the same tint. Floating-point sums depend on their order, so the same
            // lights in another order would not be enough.
            if (coarseSlots[size_t(key)] != 1 || t.slot != x.at.coarse || !(t.tint == x.tint)) return false;
        }
    }
    return true;
}

// See RenderPlan::primaryCells. Gives whether the cells are such, filling `out` and `white` if so.
bool primaryCellsOf(const RenderPlan& plan, std::vector<RenderPlan::PrimaryCell>& out, bool& white) {
    using S = RenderPlan::Group::Source;
    if (plan.cellGroups.empty()) return false;
    std::vector<RenderPlan::PrimaryCell> lanes;
    std::optional<bool> withWhite;
    for (const RenderPlan::Group& g : plan.cellGroups) {
        RenderPlan::PrimaryCell lane;
        // Indexed by Source: red 0, green 1, blue 2, warm 3, cool 4. Index 3 stays 0, because a
        // warm light matches none of the tests below and ends the search.
        int seen[5] = {};
        for (const RenderPlan::Group::Mixed& x : g.mixed) {
            const auto is = [&](S source, RGB tint, RenderPlan::Target& to) {
                if (x.source != source || !(x.tint == tint)) return false;
                to = x.at;
                ++seen[size_t(source)];
                return true;
            };
            if (!is(S::red, {1, 0, 0}, lane.red) && !is(S::green, {0, 1, 0}, lane.green) &&
                !is(S::blue, {0, 0, 1}, lane.blue) && !is(S::cool, {1, 1, 1}, lane.white))
                return false;
        }
        // Where seen[4] is 0 the lane's white target keeps its default of slot 0, which is a real
        // slot: primaryCellsWhite has to be checked before that target is used.
        if (seen[0] != 1 || seen[1] != 1 || seen[2] != 1 || seen[4] > 1 || g.dimmer || !g.rgb || g.warmAndCool) return false;
        // The walk writes red, green, blue, white: where two of them share a slot, the one the mode
        // lists last must win it, so they may not.
        const int spare = int(plan.slotCount());
        std::vector<int> taken;
        for (const RenderPlan::Group::Mixed& x : g.mixed) {
            taken.push_back(x.at.coarse);
            // Eight-bit lights all have the spare byte as their fine target, so it must not count
            // as a shared slot.
            if (x.at.fine != spare) taken.push_back(x.at.fine);
        }
        std::sort(taken.begin(), taken.end());
        if (std::adjacent_find(taken.begin(), taken.end()) != taken.end()) return false;
        // The first cell settles whether white is present, and each later one must agree, so one
        // flag can speak for the whole fixture.
        if (withWhite && *withWhite != (seen[4] == 1)) return false;
        withWhite = seen[4] == 1;
        lanes.push_back(lane);
    }
    // Written only on success; after a refusal the plan's primaryCells stays empty, which is how
    // compile, ignoring the result, records it.
    out = std::move(lanes);
    white = *withWhite;
    return true;
}

}  // namespace

std::vector<KelvinRange> kelvinRangesOf(const ChannelDef& channel) {
    std::vector<KelvinRange> ranges;
    for (size_t i = 0; i < channel.capabilities.size(); ++i)
        if (auto k = kelvinRangeOf(channel.capabilities[i].label)) {
            // Labels without a range are skipped, so a place in this list is not a capability
            // number: usable labels at 0 and 2 give two entries, with capability 0 and 2.
            k->capability = int(i);
            ranges.push_back(*k);
        }
    return ranges;
}

std::vector<RenderPlan::Channel::WheelColor> wheelColorsOf(const ChannelDef& channel) {
    std::vector<RenderPlan::Channel::WheelColor> wheel;
    for (size_t i = 0; i < channel.capabilities.size(); ++i) {
        const Capability& c = channel.capabilities[i];
        // A slot with two colours has no single colour to stand for it and is left out, as is one
        // whose text can't be read.
        if ((c.kind == Capability::Kind::open || c.kind == Capability::Kind::color) && c.colors.size() == 1)
            if (auto rgb = RGB::fromHex(c.colors.front())) wheel.push_back({int(i), *rgb});
    }
    return wheel;
}

std::shared_ptr<const RenderPlan> RenderPlan::compile(const FixtureProfile& profile, const QString& mode) {
    static std::atomic<uint64_t> compiled{0};
    auto plan = std::make_shared<RenderPlan>();
    // The first plan gets 1, so 0 is never the serial of a compiled plan. The atomic increment
    // keeps serials distinct when several threads compile at once.
    plan->serial = ++compiled;
    plan->profile = profile;
    plan->modeAsked = mode;
    // Refers to the plan's own copy, so the definitions used as map keys below live as long as the
    // compilation.
    const FixtureProfile& p = plan->profile;
    const FixtureProfile::ModeDef* m = p.mode(mode);
    // An unknown mode still gives a plan, never null: hasMode is false and the slot and channel
    // lists are empty.
    if (!m) return plan;
    plan->hasMode = true;

    QHash<QString, int> keys;
    // Numbers names from 0 in the order they are first asked for, so keys are dense and can index
    // targets directly.
    auto keyOf = [&](const QString& name) {
        auto it = keys.find(name);
        if (it == keys.end()) it = keys.insert(name, int(keys.size()));
        return it.value();
    };
    // Keyed by the definition's address: slots that resolve to one definition share one Channel.
    std::map<const ChannelDef*, int> channelIndex;
    std::map<int, int> cellIndex;  // cell number → dense index, filled after the slots

    for (const auto& entry : m->channels) {
        Slot slot;
        if (entry) slot.name = *entry;
        // An entry that is empty or names no channel still takes a slot, with channel -1, so that
        // the slots after it keep their positions.
        if (const ChannelDef* def = p.channel(entry)) {
            auto [it, fresh] = channelIndex.try_emplace(def, int(plan->channels.size()));
            if (fresh) {
                Channel ch;
                ch.def = *def;
                ch.key = keyOf(def->name);
                ch.emissionRead = emissionReads(def->function);
                ch.tint = channelTint(def->function);
                ch.continuous = def->continuousRange();
                readChannel(ch);
                plan->channels.push_back(std::move(ch));
            }
            slot.channel = it->second;
            slot.fine = def->fineOf.has_value();
            // A fine slot reads its coarse channel's key. For "Red" and "Red Fine", each slot
            // named as its channel, Red is key 0 and Red Fine key 1, but both slots get key 0, and
            // key 1 is read by no slot.
            slot.key = keyOf(slot.fine ? *def->fineOf : slot.name);
            slot.takesRaw = def->function != ChannelFunction::haze && def->function != ChannelFunction::fan;
            if (!slot.fine) {
                plan->functions.insert(def->function);
                if (def->cell) cellIndex.try_emplace(*def->cell, 0);
                if (def->function == ChannelFunction::colorTemperature && plan->cctChannel < 0)
                    plan->cctChannel = slot.channel;
            }
        }
        plan->modeSlots.push_back(std::move(slot));
    }
    plan->keyCount = int(keys.size());
    const int spare = int(plan->modeSlots.size());
    // Keys that no slot reads keep pointing at the spare byte, so a writer needs no test for them
    // but its buffer needs slotCount() + 1 bytes. In the two-slot Red example, targets[0] becomes
    // {0, 1} and targets[1] stays {2, 2}.
    plan->targets.assign(size_t(plan->keyCount), {spare, spare});
    for (size_t i = 0; i < plan->modeSlots.size(); ++i) {
        const Slot& slot = plan->modeSlots[i];
        // An empty slot reads nothing and stays 0; a fine one is 0 too until its coarse key is set.
        const int rest = slot.channel < 0 || slot.fine ? 0 : plan->channels[size_t(slot.channel)].def.defaultValue;
        plan->restBytes.push_back(uint8_t(std::clamp(rest, 0, 255)));
        if (slot.channel < 0) continue;
        int& first = slot.fine ? plan->targets[size_t(slot.key)].fine : plan->targets[size_t(slot.key)].coarse;
        if (first == spare) first = int(i);
        else plan->copies.push_back({int(i), first});
    }

    // The map is sorted by cell number, so cells 5, 2 and 9 get the dense indices 1, 0 and 2
    // whatever their order in the mode.
    for (auto& [cell, index] : cellIndex) {
        index = int(plan->cells.size());
        plan->cells.push_back(cell);
        Group g;
        g.cellIndex = index;
        plan->cellGroups.push_back(std::move(g));
    }
    for (Channel& ch : plan->channels) {
        // A fine channel's cell may be one no coarse channel has; only coarse channels are grouped.
        if (!ch.def.cell) continue;
        // Runs after the numbering above, since until then each index in the map is a placeholder
        // 0.
        if (const auto it = cellIndex.find(*ch.def.cell); it != cellIndex.end()) ch.cellIndex = it->second;
    }
    for (const Slot& slot : plan->modeSlots) {
        if (slot.channel < 0 || slot.fine) continue;
        const Channel& ch = plan->channels[size_t(slot.channel)];
        Group& g = ch.cellIndex < 0 ? plan->fixtureGroup : plan->cellGroups[size_t(ch.cellIndex)];
        // Added per slot, not per channel: a channel the mode lists twice appears twice here, and
        // so twice in the group's mixed list.
        g.channels.push_back(slot.channel);
        g.functions.insert(ch.def.function);
    }

    using F = ChannelFunction;
    // The keys the emission's slots read. A channel that is not read itself but writes one of these
    // keys (a profile may give two channels one name) must run in the emission-only render too, or
    // that render would differ from the full one.
    std::vector<uint8_t> keyRead(size_t(plan->keyCount), 0);
    for (const Slot& slot : plan->modeSlots)
        if (slot.channel >= 0 && !slot.fine && plan->channels[size_t(slot.channel)].emissionRead)
            keyRead[size_t(slot.key)] = 1;
    std::vector<uint8_t> cellLit(plan->cells.size(), 0);
    for (size_t i = 0; i < plan->modeSlots.size(); ++i) {
        const Slot& slot = plan->modeSlots[i];
        if (slot.channel < 0 || slot.fine) continue;
        const Channel& ch = plan->channels[size_t(slot.channel)];
        if (ch.emissionRead) {
            plan->emissionSlots.push_back(int(i));
            // The tint alone decides the list: a read channel with one is light to add up, one
            // without is kept for its byte.
            if (ch.tint) {
                plan->tintedSlots.push_back({int(i), ch.cellIndex, *ch.tint});
                if (ch.cellIndex >= 0) cellLit[size_t(ch.cellIndex)] = 1;
                else plan->fixtureLit = true;
            } else {
                plan->readSlots.push_back({int(i), slot.channel});
                if (ch.def.function == F::intensity && ch.cellIndex >= 0) plan->cellDimmersRead = true;
            }
        }
        // Dimmer and light channels get their bytes through the groups' mixed lists, so they are
        // kept out of the other lists.
        if (ch.def.function == F::intensity || isLightFunction(ch.def.function)) continue;
        const Other other{slot.channel, plan->targets[size_t(ch.key)], ch.def.function, idleByte(ch.def)};
        plan->otherChannels.push_back(other);
        if (other.function == F::pan || other.function == F::tilt) plan->aimChannels.push_back(other);
        if (ch.emissionRead || keyRead[size_t(ch.key)]) plan->otherEmissionChannels.push_back(other);
    }
    for (size_t i = 0; i < cellLit.size(); ++i)
        if (cellLit[i]) plan->litCells.push_back(int(i));
    for (size_t k = 0; k < plan->tintedSlots.size(); ++k) {
        const int cell = plan->tintedSlots[k].cellIndex;
        const int sum = cell >= 0 ? cell : int(plan->cells.size());
        // A run grows while neighbours add into the same sum. With two cells, slots of cells 0, 0,
        // 0, 1, 1 and then the fixture give {0, 0, 3}, {1, 3, 5} and {2, 5, 6}, the end being
        // exclusive. Slots of one cell that are not neighbours make several runs, so a run must
        // add to its sum, not replace it.
        if (plan->tintRuns.empty() || plan->tintRuns.back().sum != sum) plan->tintRuns.push_back({sum, int(k), int(k)});
        plan->tintRuns.back().end = int(k) + 1;
    }
    for (const TintRun& run : plan->tintRuns)
        if (size_t(run.sum) == plan->cells.size()) plan->fixtureTintRuns.push_back(run);
    for (const Read& read : plan->readSlots) {
        Channel& ch = plan->channels[size_t(read.channel)];
        const ChannelFunction f = ch.def.function;
        // A channel read through two slots gets its table once. Other functions are left without
        // one, so capabilityAt must be checked before it is indexed by a byte.
        if (!ch.capabilityAt.empty() || (f != F::colorWheel && f != F::prism && f != F::gobo && f != F::shutter)) continue;
        ch.capabilityAt.resize(256);
        for (int byte = 0; byte < 256; ++byte) {
            const Capability* c = ch.def.capabilityAt(byte);
            ch.capabilityAt[size_t(byte)] = c ? int(c - ch.def.capabilities.data()) : -1;
        }
    }
    const auto readGroup = [&plan](Group& g) {
        for (const int index : g.channels) {
            const ChannelFunction function = plan->channels[size_t(index)].def.function;
            if (function == F::intensity || isLightFunction(function))
                g.mixed.push_back({plan->targets[size_t(plan->channels[size_t(index)].key)], mixSource(function), index,
                                   plan->channels[size_t(index)].tint.value_or(RGB{0, 0, 0})});
        }
        const FunctionSet& f = g.functions;
        g.rgb = f.containsAny({F::red, F::green, F::blue});
        g.light = g.rgb || f.containsAny({F::white, F::warmWhite, F::coldWhite, F::amber, F::lime, F::uv, F::indigo});
        g.anyWhite = f.containsAny({F::white, F::warmWhite, F::coldWhite});
        // Only a group without red, green and blue qualifies: with them, warm and cold white leave
        // this false.
        g.warmAndCool = !g.rgb && f.contains(F::warmWhite) && f.contains(F::coldWhite);
        g.dimmer = f.contains(F::intensity);
        // Red, green, blue and white give 1 | 2 = 3; warm and cold white alone give 2 | 4 = 6.
        g.splitKind = uint8_t((g.rgb ? 1 : 0) | (g.anyWhite ? 2 : 0) | (g.warmAndCool ? 4 : 0));
    };
    readGroup(plan->fixtureGroup);
    for (Group& g : plan->cellGroups) readGroup(g);
    // Both predicates read the mixed lists that readGroup has just filled; called earlier, they
    // would find the lists empty and refuse.
    plan->cellEmissionInWalk = emissionInWalk(*plan);
    primaryCellsOf(*plan, plan->primaryCells, plan->primaryCellsWhite);
    // The cells are distinct and ascending, so the span alone tells: 3, 4, 5 spans 3 numbers for 3
    // cells, while 1, 2, 4 spans 4 for 3. The 64-bit subtraction keeps far-apart cell numbers from
    // overflowing.
    plan->cellsContiguous =
        !plan->cells.empty() && int64_t(plan->cells.back()) - plan->cells.front() + 1 == int64_t(plan->cells.size());
    plan->colorBlending = plan->functions.containsAny({F::red, F::green, F::blue, F::cyan, F::magenta, F::yellow, F::hue});
    plan->aims = plan->functions.containsAny({F::pan, F::tilt});
    return plan;
}

}  // namespace lumora
