#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/DMXRenderer.h"
#include "engine/LightingEngine.h"

namespace lumora {

class RenderPlan;

// What fillTargetStates() learns of the states it fills for the frame, by place in the map, kept
// while the map stays keyed for the same rig and look. Lets the render skip comparing states that
// are known to be unchanged or known to be another fixture's.
struct LightingEngine::FillNotes {
    std::vector<uint8_t> alike;    // the source state is that of the entry before
    // Written again after the fill (effects, screens, disabled, lightless, followers) or read by
    // another fixture's (leaders).
    std::vector<uint8_t> touched;
    // Of those, what is written after the fill from what was there, as Footprint bits: an entry
    // written so only where it points or in its intensity is given back just those from its source
    // each frame, while it holds its source in all else.
    enum Footprint : uint8_t { aim = 1, level = 2, whole = 4 };
    std::vector<uint8_t> footprint;
    // Written after the fill, if at all, only where it points: two such entries, one copied from the
    // other, differ only there.
    std::vector<uint8_t> aimOnly;
    // From one fill to the next: the entry holds its source but for what its footprint writes (a
    // plain fill with nothing faded in, then written only there).
    std::vector<uint8_t> restorable;
    // By place: the fill in which the entry last began to hold its source that way. Renderings
    // made from it while it still does were made from its source but for the footprint.
    std::vector<uint64_t> restoredSince;
    uint64_t fills = 0;  // every fill with these notes, counted across keyings
    std::vector<uint8_t> plain;    // holds what the fill gave it in an earlier frame, nothing faded in
    // This frame's: left as it was (and so last frame's state), or the state of the entry before
    // (-1 for none): copied, or, when `deferred`, left for the render to copy from the entry at
    // `madeFrom` when it needs more than the other's rendering.
    std::vector<uint8_t> kept;
    std::vector<int> copiedFrom;
    std::vector<uint8_t> deferred;
    std::vector<int> madeFrom;
    // By place, looked up once per keying: the id, the map's entry, the state it starts from (null
    // for the dark state), its preposition, and its fades while those stay as they are.
    std::vector<const QUuid*> ids;
    std::vector<FixtureState*> entries;
    std::vector<const FixtureState*> sources;
    std::vector<const FixtureState*> moves;
    std::vector<const FadeGroups*> groups;
    std::vector<uint8_t> fadesAlike;  // the fades are those of the entry before
    uint64_t groupsFor = 0;  // the engine's fadesGeneration the groups were looked up at
    bool groupsKnown = false;

    void clear() {
        ids.clear();
        entries.clear();
        sources.clear();
        moves.clear();
        groups.clear();
        groupsKnown = false;
        alike.clear();
        touched.clear();
        footprint.clear();
        aimOnly.clear();
        restorable.clear();
        restoredSince.clear();
        plain.clear();
        kept.clear();
        copiedFrom.clear();
        deferred.clear();
        madeFrom.clear();
    }
};

// The frame's working storage, kept from frame to frame so that a warm frame allocates nothing.
// Only the tick touches it, on the engine's thread; the state maps are filled under the engine's
// lock and read by the render after it is released.
struct LightingEngine::FrameWork {
    // A universe's slots as bits, marked a run at a time.
    struct SlotMarks {
        std::array<uint64_t, 8> words{};
        void clear() { words.fill(0); }
        bool any() const;
        bool test(size_t slot) const { return words[slot / 64] >> (slot % 64) & 1; }
        // Marks slots first...first+count-1 (all below 512), marking in `twice` those already marked.
        void mark(size_t first, size_t count, SlotMarks& twice);
    };

    // States, keyed like the maps the frame's parts take.
    States live;           // every id of fixtureIDs()
    States base;           // the effects cross-fade's working copy
    States previewStates;  // every rig fixture's id
    std::vector<FixtureState*> liveByIndex;     // by rig index, into `live`; the first fixture of an id
    std::vector<FixtureState*> previewByIndex;  // likewise into `previewStates`
    std::shared_ptr<const RigData> liveRig;     // what `live` is keyed for
    uint64_t liveTarget = 0;
    bool liveKeyed = false;
    FillNotes liveNotes;  // fillTargetStates()'s notes on `live`, while it stays keyed
    EffectTargets liveEffects;  // the look's effects' fixtures in `live`, while it stays keyed
    std::vector<int> livePosition;  // by rig index: the entry's place in `live`; -1 for none
    std::vector<int> liveIndex;     // by place in `live`: the rig index rendered from it; -1 for none
    std::shared_ptr<const RigData> previewRig;  // what `previewStates` is keyed for
    FixtureState lightlessState;  // what a fixture without light previews: always the dark default
    std::map<QUuid, ScreenColorReading> readings;
    std::vector<std::optional<DMXRenderer::Haze>> haze;  // by rig index
    std::shared_ptr<const RigData> hazeRig;              // what `haze` is laid out for
    // Rig indices, for the rig `live` is keyed for: fixtures lightless or disabled, followers, hazers.
    std::vector<size_t> settling;
    std::vector<size_t> following;
    std::vector<size_t> hazing;

    // The render, outside the lock.
    DMXRenderer renderer;
    std::shared_ptr<const RigData> renderRig;  // what the tables below were made for
    std::vector<std::shared_ptr<const RenderPlan>> plans;  // by rig index; none when not rendered
    std::vector<DMXRenderer::Patch> patches;
    // By rig index: where the fixture's bytes go, kept beside each other rather than read off its
    // patch record each frame.
    struct Placement {
        int universe = -1;  // into `universes`; -1 when the fixture writes no DMX
        int address = 0;    // 1-based
    };
    std::vector<Placement> placements;
    std::vector<int> universeNumbers;  // ascending
    std::vector<DMXRenderer::Universe> universes;
    std::vector<SlotMarks> written;
    std::vector<SlotMarks> overlapped;
    std::vector<size_t> placedSize;  // by rig index: the byte count last placed, which the marks are of
    bool marksMade = false;
    std::vector<QUuid> renderedIDs;  // ascending: the keys of a frame's emissions
    std::map<int, std::vector<OffSlot>> hazeOff;
    bool hazeOffChanged = false;

    // What a fixture was last rendered from and what that gave. Most fixtures of a steady look,
    // and fixtures patched alike that a look sets alike, render the same input frame after frame:
    // they take the bytes and emission already made instead of rendering again.
    // A fixture whose input is that of another rendering takes that one, not a copy of it.
    // What every fixture's frame reads comes first, in one cache line: a frame that renders few
    // fixtures leaves the states and emissions of the others where they are.
    struct alignas(64) Rendering {
        uint64_t generation = 0;  // changes with every new bytes and emission; 0 before the first
        int borrowed = -1;        // the rig index whose rendering the fixture shows instead; -1 its own
        uint64_t borrowedGeneration = 0;  // of that rendering when it was taken
        std::optional<DMXRenderer::Haze> haze;
        std::vector<uint8_t> bytes;
        // A fixture whose input changes frame after frame (a pixel bar under a chase) would copy
        // its state only for a comparison that fails: its copy is kept now and then, so that it is
        // reused again soon after its input settles. Without it the rendering is reused only where
        // its input is known otherwise, or, in the frame it was made, compared with the live state
        // it was made from.
        bool stateKept = false;
        uint32_t streak = 0;  // frames in a row its own rendering was made anew from a changed input
        // FillNotes::restoredSince of the entry it was made or last found alike from, while that
        // entry held its source but for its footprint; 0 otherwise.
        uint64_t restoredSince = 0;
        DMXRenderer::Emission emission;
        FixtureState state;  // as rendered, the grand master applied, while `stateKept`
    };
    std::vector<Rendering> renderings;  // by rig index
    // By rig index: equal for fixtures with the same plan and the same patch, bit for bit.
    std::vector<int> kind;
    // By rig index: the nearest fixture before it of its kind, whose rendering fits it whenever
    // their inputs are the same; -1 for none.
    std::vector<int> twin;
    uint64_t renderingsMade = 0;
    uint64_t renderedMaster = ~uint64_t(0);  // the bits of the last frame's master
    // This frame's: renderings made after `frameStart` were made in it, and its master.
    uint64_t frameStart = 0;
    double frameMaster = 1;

    // What a frame's keyed maps are keyed for, and where each rig index's emissions lie in them.
    struct Keys {
        std::shared_ptr<const RigData> rig;
        bool preview = false;
        std::vector<DMXRenderer::Emission*> emissions;         // by rig index
        std::vector<DMXRenderer::Emission*> previewEmissions;  // by rig index
        // By rig index: the generation of the rendering the frame's emission was copied from.
        std::vector<uint64_t> emissionGenerations;
        // The state each preview emission was rendered from, by rig index. A Blind look mostly
        // stands still, so an emission whose state has not changed is kept as it is.
        std::vector<std::optional<FixtureState>> previewDrawn;
    };
    // The frame being built; it and `latest` trade places each tick, keeping their storage (a
    // map's entries stay where they are when the map moves), and their keys trade with them.
    Frame building;
    Keys buildingKeys;
    // What the frame being built is made from; it trades places with the engine's, keeping storage.
    Inputs inputs;
    Keys latestKeys;

    // The steps of a frame, in the order the tick takes them. Those taking the engine run with its
    // lock held; the others run after it is released.
    void keyLiveStates(const LightingEngine& engine, const std::shared_ptr<const RigData>& data);
    void settleFixtures(const LightingEngine& engine, const RigData& r, double t);
    std::vector<ScreenLayer> previewLook(const LightingEngine& engine, const std::shared_ptr<const RigData>& data,
                                         double t);
    void takeHazeLevels(const LightingEngine& engine, const RigData& r, double t);
    void prepareRender(const std::shared_ptr<const RigData>& data);
    void keyFrame(const std::shared_ptr<const RigData>& data, bool previewRendered);
    // Fixture i shows the rendering of fixture `from` from now on; gives it.
    const Rendering& borrow(size_t i, const Rendering& from) {
        Rendering& own = renderings[i];
        own.borrowed = int(&from - renderings.data());
        own.borrowedGeneration = from.generation;
        return from;
    }
    // The rendering fixture i stands for: its own, or the one it borrowed while that is unchanged.
    const Rendering* madeFor(size_t i) const {
        const Rendering& own = renderings[i];
        if (own.borrowed < 0) return own.generation != 0 ? &own : nullptr;
        const Rendering& from = renderings[size_t(own.borrowed)];
        return from.generation == own.borrowedGeneration ? &from : nullptr;
    }
    // Whether rendering `made` was made from an input that renders as `s` does (`butAim`: but for
    // pan and tilt); false when that input is no longer known.
    bool madeFrom(const Rendering& made, const FixtureState& s, bool butAim);
    // The state `made` was made from, when known: its copy, or the live state of this frame (whose
    // intensity lacks the master, which neither pan nor tilt take).
    const FixtureState* inputOf(const Rendering& made) const {
        if (made.stateKept) return &made.state;
        if (made.generation > frameStart) return liveByIndex[size_t(&made - renderings.data())];
        return nullptr;
    }
    // Fixture i's rendering for state `s`; `twinButAim`: s is known to be its twin's state but for
    // pan and tilt; `restoredSince`: the entry's, while it holds its source but for its footprint
    // (0 otherwise); `ownButAim`: s is known to be its own rendering's input but for pan and tilt,
    // where that rendering keeps its state.
    const Rendering& renderingOf(size_t i, const FixtureState& s, bool twinButAim, uint64_t restoredSince,
                                 bool ownButAim);
    void render(const RigData& r, double master, bool previewRendered);
    void layUniverses();
};

}  // namespace lumora
