/*
 * Changes the stage and, when the room moves, shifts the whole rig with it. Both public entries,
 * updateStage and setRoom, run inside keepingStandersDown, so fixtures on the ground keep their
 * height above whatever floor they end up over.
 */
#include "store/ShowStore.h"

#include <cmath>

#include "model/geometry/StageGeometry.h"

namespace lumora {

namespace {

// Inside the deck's outline the floor is at 0; elsewhere it depends on the depth position.
double floorUnder(const Stage& stage, double x, double z) {
    return polygonContains(deckOutline(stage), x, z) ? 0.0 : floorHeight(stage, z);
}

}  // namespace

void ShowStore::setStage(Stage stage) {
    changeShow([&](ShowFile& show) { show.stage = std::move(stage); });
}

void ShowStore::shiftRig(const Stage& stage, const Vec3& move) {
    // Without a real shift only the stage changes, which spares the fixtures, members and screens
    // an edit.
    if (move.length() <= 1e-9) {
        setStage(stage);
        return;
    }
    // The fixtures, members and group handles in one change of the show; the screens as a change
    // of their layout, which the screens app follows by its revision.
    changeShow([&](ShowFile& show) {
        for (PatchedFixture& f : show.fixtures) f.position = f.position + move;
        for (Truss& t : show.trusses) {
            t.start = t.start + move;
            t.end = t.end + move;
        }
        for (FixtureGroup& g : show.groups)
            if (g.position) g.position = *g.position + move;
    });
    shiftScreens(move);
    rigEdited();
    setStage(stage);
}

namespace {

// Notes heights above the floor, makes the change, then puts the heights back. A fixture at 0.1 on
// the deck, left over a floor at -0.6 when the deck shrinks, ends at -0.5.
template <class Change>
void keepingStandersDown(ShowStore& store, Change&& change) {
    std::vector<std::pair<QUuid, double>> heights;
    {
        const ShowFile& show = store.show();
        // Who stands on the ground is settled before the change, since afterwards the floor may
        // have left them hanging.
        for (const PatchedFixture& f : show.fixtures)
            if (store.effectiveMount(f, show.trusses).on == FixtureMount::On::ground)
                heights.emplace_back(f.id, f.position.y - floorUnder(show.stage, f.position.x, f.position.z));
    }
    change();
    std::map<QUuid, double> lifted;
    {
        const ShowFile& show = store.show();
        for (const auto& [id, h] : heights)
            if (const PatchedFixture* f = store.fixture(id)) {
                const double y = h + floorUnder(show.stage, f->position.x, f->position.z);
                if (std::abs(y - f->position.y) > 1e-9) lifted[id] = y;
            }
    }
    if (lifted.empty()) return;
    store.changeShow([&](ShowFile& show) {
        for (PatchedFixture& f : show.fixtures)
            if (const auto y = lifted.find(f.id); y != lifted.end()) {
                f.position.y = y->second;
                lifted.erase(y);  // the first fixture of an id only
            }
    });
    store.syncFollowerAddresses();
    store.pushRig();
    store.pushScreens();
    store.scheduleSave();
}

}  // namespace

void ShowStore::updateStage(const Stage& stage) {
    keepingStandersDown(*this, [&] { setStage(stage); });
}

void ShowStore::setRoom(const Stage& stage, const Vec3& move) {
    keepingStandersDown(*this, [&] { shiftRig(stage, move); });
}

}  // namespace lumora
