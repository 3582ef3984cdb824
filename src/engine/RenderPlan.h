#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "model/rig/ChannelDef.h"
#include "model/rig/ChannelFunction.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/RGB.h"

namespace lumora {

// A set of channel functions as bits, so a frame tests membership without a lookup.
class FunctionSet {
public:
    void insert(ChannelFunction f) { bits |= bit(f); }
    bool contains(ChannelFunction f) const { return bits & bit(f); }
    bool containsAny(std::initializer_list<ChannelFunction> fs) const {
        for (ChannelFunction f : fs)
            if (contains(f)) return true;
        return false;
    }
    bool operator==(const FunctionSet&) const = default;

private:
    static uint64_t bit(ChannelFunction f) { return uint64_t(1) << unsigned(f); }
    uint64_t bits = 0;
};

// Functions whose channels emit light of their own colour.
bool isLightFunction(ChannelFunction f);

// A colour-temperature range read from a capability's label ("2700K - 6500K").
struct KelvinRange {
    int capability = 0;  // index into the channel's capabilities
    double lo = 0;
    double hi = 0;
};
// The two temperatures a label names, when it names a usable range.
std::optional<KelvinRange> kelvinRangeOf(const QString& label);

// One profile mode compiled for rendering: slots resolved to channels, channel names to table keys,
// channels grouped by pixel cell, and every label and colour text read once. Built at rig intake;
// read-only afterwards, so frames on any thread may share it.
class RenderPlan {
public:
    struct Channel {
        ChannelDef def;
        int key = -1;       // working-table key of the channel's own name
        int cellIndex = -1; // dense index into `cells`; -1 for a fixture-wide channel
        std::vector<KelvinRange> kelvin;             // usable labels, in capability order
        std::vector<std::optional<RGB>> firstColor;  // per capability: its first colour text, read
        struct WheelColor {
            int capability = 0;
            RGB color;
        };
        std::vector<WheelColor> wheel;  // open and colour slots with exactly one readable colour
        std::vector<int> goboIndex;     // per capability: its place in the gobo list, or -1
        int goboCount = 0;
        bool emissionRead = false;  // emissionReads() of its function, asked once
        std::optional<RGB> tint;     // channelTint() of its function
        std::optional<std::pair<int, int>> continuous;  // the def's continuousRange()
        // By byte, for a channel whose capability the emission reads: the index of the def's
        // capabilityAt() that byte, -1 for none.
        std::vector<int> capabilityAt;
    };

    struct Slot {
        QString name;      // the name the mode gives the slot; raw values are looked up by it
        int channel = -1;  // index into `channels`; -1 for an empty slot
        int key = -1;      // where its value is read: its own name, or a fine channel's coarse name
        bool fine = false;
        bool takesRaw = false;  // a value set by hand replaces it (not a hazer's haze or fan)
    };

    // Where a key's bytes land: the first coarse and the first fine slot that read it, or the spare
    // byte after the slots (at slotCount()) where none does. A later slot reading the same key, coarse
    // or fine alike, copies the first, for it always holds the same byte.
    struct Target {
        int coarse = 0;
        int fine = 0;
    };

    struct Group {
        int cellIndex = -1;         // -1 for the fixture group
        std::vector<int> channels;  // indices into `channels`, one per coarse slot, slot order
        // What a mixed channel sends: a dimmer channel its dimmer level, a light channel one of
        // the mix's shares times the light's level.
        enum class Source : uint8_t { red, green, blue, warm, cool, amber, uv, none, dimmer };
        struct Mixed {
            Target at;
            Source source = Source::none;
            int channel = -1;
            RGB tint{0, 0, 0};  // channelTint() of a light channel; none for the dimmer
        };
        std::vector<Mixed> mixed;  // the dimmer and light channels of `channels`, in order
        FunctionSet functions;
        // Read off `functions` once, for the mix of every frame.
        bool light = false;        // any light channel
        bool rgb = false;          // red, green or blue
        bool anyWhite = false;     // white, warm white or cold white
        bool warmAndCool = false;  // warm and cold white without red, green or blue
        bool dimmer = false;       // an intensity channel
        uint8_t splitKind = 0;     // rgb, anyWhite and warmAndCool as bits: alike groups split a colour alike
    };

    static std::shared_ptr<const RenderPlan> compile(const FixtureProfile& profile, const QString& mode);

    // Different for every plan compiled in this process: a renderer remembers a plan by it, where
    // an address could come back for another plan.
    uint64_t serial = 0;
    FixtureProfile profile;  // what the plan was compiled from
    QString modeAsked;
    bool hasMode = false;
    std::vector<Slot> modeSlots;
    std::vector<Target> targets;  // by key
    struct Copy {
        int slot = 0;
        int from = 0;
    };
    std::vector<Copy> copies;
    std::vector<uint8_t> restBytes;  // by slot: its byte while nothing sets its key
    std::vector<int> emissionSlots;  // the coarse slots the emission reads, ascending
    // Of those, the light slots the emission adds up, and the rest it reads.
    struct Tinted {
        int slot = 0;
        int cellIndex = -1;  // -1 for a fixture-wide channel
        RGB tint;
    };
    std::vector<Tinted> tintedSlots;
    // Runs of neighbouring tinted slots that add into one sum: a cell's (its dense index), or the
    // fixture's (the number of cells).
    struct TintRun {
        int sum = 0;
        int begin = 0;  // into tintedSlots
        int end = 0;
    };
    std::vector<TintRun> tintRuns;
    std::vector<TintRun> fixtureTintRuns;  // those of them that add into the fixture's sum
    struct Read {
        int slot = 0;
        int channel = 0;  // index into `channels`
    };
    std::vector<Read> readSlots;
    std::vector<int> litCells;     // dense indices of the cells a light channel of which is read
    bool cellDimmersRead = false;  // the emission reads a cell's dimmer channel
    // The cells' emission can be worked out as the walk of the cells writes their bytes: every cell
    // has light channels and no dimmer, neither has the fixture, no shutter read can close, and each
    // light slot of a cell is the only slot of its name, so what the walk writes there stays.
    bool cellEmissionInWalk = false;
    bool fixtureLit = false;       // a fixture-wide light channel is read
    // Channels of the coarse slots that are neither dimmer nor light, in slot order; and those of
    // them the emission reads.
    struct Other {
        int channel = 0;  // index into `channels`
        Target at;
        ChannelFunction function = ChannelFunction::generic;
        // The byte of the input most frames give: a shutter's without strobe, a rotation's standing
        // still, a wheel's or gobo's first open slot, else the default.
        int idle = 0;
    };
    std::vector<Other> otherChannels;
    std::vector<Other> otherEmissionChannels;
    std::vector<Other> aimChannels;  // the pan and tilt ones, in slot order
    std::vector<Channel> channels;
    int keyCount = 0;
    FunctionSet functions;      // of the coarse slot channels
    bool colorBlending = false;
    Group fixtureGroup;
    std::vector<Group> cellGroups;  // ascending cell
    // Where every cell's light is red, green and blue, once each, and white (or cold white) in every
    // cell or in none, with no dimmer and no other light (the usual pixel bar): where each cell's
    // lights land, by dense index; empty otherwise.
    struct PrimaryCell {
        Target red, green, blue, white;
    };
    std::vector<PrimaryCell> primaryCells;
    bool primaryCellsWhite = false;
    bool cellsContiguous = false;  // `cells` runs without a gap from its first number
    std::vector<int> cells;          // dense index → cell number, ascending
    int cctChannel = -1;             // the first coarse colour-temperature slot's channel
    bool aims = false;               // a pan or tilt channel

    size_t slotCount() const { return modeSlots.size(); }
};

}  // namespace lumora
