#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QUuid>

#include "engine/LightingEngine.h"
#include "model/geometry/Vec3.h"

namespace lumora {

// A rig as the engine took it, with every table derived from it. Immutable once made, so the
// frame keeps a pointer to it while it renders outside the lock.
struct LightingEngine::RigData {
    Rig rig;
    States defaults;  // every fixture's dark default with its home applied
    std::set<QUuid> lightless;
    std::set<QUuid> hazers;
    std::map<QUuid, QUuid> leaders;
    std::map<QUuid, const PatchedFixture*> fixturesByID;  // into `rig`; the first of an id counts
    std::map<QUuid, int> cellCounts;
    std::vector<Vec3> deck;  // the stage's deck outline, when there is a stage

    // By rig index.
    std::vector<const FixtureProfile*> profiles;  // null when the rig lacks the fixture's profile
    std::vector<int> leaderIndex;                 // the leader's rig index; -1 for a fixture of its own
    std::vector<char> isLightless;
    std::vector<char> isHazer;
    std::vector<char> firstOfID;  // the frame renders only the first fixture of an id
    // Rig indices in id order (the first of an id only), for walking id-keyed maps alongside.
    std::vector<size_t> byID;

    static std::shared_ptr<const RigData> make(Rig rig);
};

}  // namespace lumora
