/*
 * Keeps the patch and everything drawn from it in step after an edit to the rig. Fixtures that
 * follow another one take over its universe and address before the rig and the screens are pushed
 * and a save is scheduled. It also works out where a group's marker stands in the room.
 */
#include "store/ShowStore.h"
#include "model/geometry/StageGeometry.h"

#include <algorithm>

namespace lumora {

bool ShowStore::syncFollowerAddresses() {
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(show().fixtures);
    if (leaders.empty()) return false;
    std::map<QUuid, const PatchedFixture*> byID;
    for (const PatchedFixture& f : show().fixtures) byID.emplace(f.id, &f);  // the first of an id counts
    std::vector<PatchedFixture> fixtures = show().fixtures;
    bool changed = false;
    for (PatchedFixture& f : fixtures) {
        const auto leader = leaders.find(f.id);
        if (leader == leaders.end()) continue;
        const auto root = byID.find(leader->second);
        if (root == byID.end()) continue;
        // Only a real difference counts, so a rig already in step leaves the show untouched and
        // returns false.
        if (f.universe != root->second->universe || f.address != root->second->address) {
            f.universe = root->second->universe;
            f.address = root->second->address;
            changed = true;
        }
    }
    if (changed) changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    return changed;
}

Vec3 ShowStore::groupCenter(const FixtureGroup& group) const {
    if (group.position) return *group.position;
    const Stage& stage = show().stage;
    Vec3 sum;
    int count = 0;
    for (const QUuid& id : group.fixtureIDs)
        if (const PatchedFixture* f = fixture(id)) {
            sum = sum + f->position;
            ++count;
        }
    // None of the listed fixtures is in the patch; returning here also keeps the division below
    // from a count of zero.
    if (count == 0) return Vec3{0, stage.height, 0};
    const Vec3 mean = sum * (1.0 / count);
    // The marker floats above its fixtures, but stays clear of the top of the stage or the room.
    const double top = ceilingHeight(stage) - 0.2;
    // With a ceiling of 6 the top is 5.8: a mean height of 2 gives 2.9, while 5.5 would give 6.4
    // and is held at 5.8.
    return Vec3{mean.x, std::min(mean.y + 0.9, top), mean.z};
}

void ShowStore::rigEdited() {
    // Comes first, so that the steps after it work with the followers' new addresses.
    syncFollowerAddresses();
    pushRig();
    pushScreens();
    scheduleSave();
}

}  // namespace lumora
