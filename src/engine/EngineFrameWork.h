#pragma once

#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/DMXRenderer.h"
#include "engine/LightingEngine.h"

namespace lumora {

class RenderPlan;

// The frame's working storage, kept from frame to frame so that a warm frame allocates nothing.
// Only the tick touches it, on the engine's thread; the state maps are filled under the engine's
// lock and read by the render after it is released.
struct LightingEngine::FrameWork {
    // States, keyed like the maps the frame's parts take.
    States live;           // every id of fixtureIDs()
    States base;           // the effects cross-fade's working copy
    States previewStates;  // every rig fixture's id
    std::vector<FixtureState*> liveByIndex;     // by rig index, into `live`; the first fixture of an id
    std::vector<FixtureState*> previewByIndex;  // likewise into `previewStates`
    std::shared_ptr<const RigData> liveRig;     // what `live` is keyed for
    uint64_t liveTarget = 0;
    bool liveKeyed = false;
    std::shared_ptr<const RigData> previewRig;  // what `previewStates` is keyed for
    FixtureState lightlessState;  // what a fixture without light previews: always the dark default
    std::map<QUuid, ScreenColorReading> readings;
    std::vector<std::optional<DMXRenderer::Haze>> haze;  // by rig index

    // The render, outside the lock.
    DMXRenderer renderer;
    std::shared_ptr<const RigData> renderRig;  // what the tables below were made for
    std::vector<std::shared_ptr<const RenderPlan>> plans;  // by rig index; none when not rendered
    std::vector<DMXRenderer::Patch> patches;
    std::vector<int> universeSlot;  // by rig index: into `universes`; -1 when the fixture writes no DMX
    std::vector<int> universeNumbers;  // ascending
    std::vector<DMXRenderer::Universe> universes;
    std::vector<std::bitset<512>> written;
    std::vector<std::bitset<512>> overlapped;
    std::vector<QUuid> renderedIDs;  // ascending: the keys of a frame's emissions
    std::map<int, std::vector<OffSlot>> hazeOff;
    bool hazeOffChanged = false;

    // What a frame's keyed maps are keyed for, and where each rig index's emissions lie in them.
    struct Keys {
        std::shared_ptr<const RigData> rig;
        bool preview = false;
        std::vector<DMXRenderer::Emission*> emissions;         // by rig index
        std::vector<DMXRenderer::Emission*> previewEmissions;  // by rig index
        // The state each preview emission was rendered from, by rig index. A Blind look mostly
        // stands still, so an emission whose state has not changed is kept as it is.
        std::vector<std::optional<FixtureState>> previewDrawn;
    };
    // The frame being built; it and `latest` trade places each tick, keeping their storage (a
    // map's entries stay where they are when the map moves), and their keys trade with them.
    Frame building;
    Keys buildingKeys;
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
    void render(const RigData& r, double master, bool previewRendered);
    void layUniverses();
};

}  // namespace lumora
