/*
 * Lets several fixtures share one universe and address by following a leader, and moves a single
 * fixture from an old address to a new one with undo. Followers hold copies of their leader's
 * address and of its states in the live look, the scenes and the presets, so those copies have to
 * be renewed when links or leader states change. Joining writes links, addresses and states in one
 * change of the show; leaving clears the link and looks for a free address.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <tuple>

#include <QPointer>

#include "store/StoreLog.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

// Absence is copied as well: where the leader has no state in this look, the follower's entry is
// erased, so the two can't differ.
void copyLeaderStates(LookState& look, const std::map<QUuid, QUuid>& leaders) {
    for (const auto& [follower, leader] : leaders) {
        const auto found = look.states.find(leader);
        if (found != look.states.end())
            look.states[follower] = found->second;
        else
            look.states.erase(follower);
    }
}

void copyLeaderStatesEverywhere(ShowFile& show, const std::map<QUuid, QUuid>& leaders) {
    copyLeaderStates(show.live, leaders);
    for (VazarIcene& scene : show.scenes) copyLeaderStates(scene.look, leaders);
    for (LightPreset& preset : show.presets) copyLeaderStates(preset.look, leaders);
}

// Followers take their leader's universe and address.
void copyLeaderAddresses(std::vector<PatchedFixture>& fixtures, const std::map<QUuid, QUuid>& leaders) {
    // Collected up front so that a leader can be looked up by id wherever it stands in the list.
    std::map<QUuid, std::pair<int, int>> addressOf;
    for (const PatchedFixture& f : fixtures) addressOf.try_emplace(f.id, f.universe, f.address);
    for (PatchedFixture& f : fixtures)
        if (const auto leader = leaders.find(f.id); leader != leaders.end())
            if (const auto at = addressOf.find(leader->second); at != addressOf.end())
                std::tie(f.universe, f.address) = at->second;
}

}  // namespace

// Works directly on the show it is given, whereas syncFollowerStates makes the same copies in the
// store's own show through changeShow.
void ShowStore::shareLeaderStates(ShowFile& show) {
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(show.fixtures);
    if (!leaders.empty()) copyLeaderStatesEverywhere(show, leaders);
}

void ShowStore::syncFollowerStates() {
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(show().fixtures);
    if (leaders.empty()) return;
    changeShow([&](ShowFile& show) { copyLeaderStatesEverywhere(show, leaders); });
}

void ShowStore::putOnOneAddress(const std::set<QUuid>& ids) {
    std::vector<const PatchedFixture*> chosen;
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id)) chosen.push_back(&f);
    if (chosen.size() < 2) return;
    // An existing group wins: the first chosen fixture that has a leader makes that leader the
    // keeper, even if the leader isn't among the ids. Otherwise it is the lowest number without a
    // link, so 7, 3 and 5, all unlinked, join 3.
    std::optional<QUuid> keeper;
    for (const PatchedFixture* f : chosen)
        if (const PatchedFixture* leader = f->leader(show().fixtures)) {
            keeper = leader->id;
            break;
        }
    if (!keeper) {
        const PatchedFixture* lowest = nullptr;
        for (const PatchedFixture* f : chosen)
            if (!f->follows && (!lowest || f->number < lowest->number)) lowest = f;
        if (!lowest) return;
        keeper = lowest->id;
    }
    std::set<QUuid> joining = ids;
    joining.erase(*keeper);
    joinAddress(joining, *keeper);
}

void ShowStore::joinAddress(const std::set<QUuid>& ids, const QUuid& keeperID) {
    const PatchedFixture* keeper = fixture(keeperID);
    if (!keeper) return;
    const PatchedFixture* leader = keeper->leader(show().fixtures);
    // Links stay one level deep. A keeper that follows another fixture passes the joiners on to
    // its own leader.
    const QUuid root = leader ? leader->id : keeper->id;
    std::set<QUuid> joiners = ids;
    joiners.erase(root);
    if (joiners.empty()) return;
    // The links, the followers' addresses and their states in one change of the show.
    changeShow([&](ShowFile& show) {
        for (PatchedFixture& f : show.fixtures) {
            if (f.id == root) continue;
            // Followers of a joiner move along, or they would be following a follower. If B
            // follows A and A joins C, both A and B end up following C.
            if (joiners.contains(f.id) || (f.follows && (joiners.contains(*f.follows) || *f.follows == keeperID)))
                f.follows = root;
        }
        // Worked out after the links are rewritten, so addresses and states come from the new
        // root.
        const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(show.fixtures);
        copyLeaderAddresses(show.fixtures, leaders);
        copyLeaderStatesEverywhere(show, leaders);
    });
    lookChanged(true, true, false);
}

void ShowStore::giveOwnAddress(const std::set<QUuid>& ids) {
    ChannelMap used = channelsInUse();
    std::vector<PatchedFixture> fixtures = show().fixtures;
    bool any = false;
    for (PatchedFixture& f : fixtures) {
        if (!ids.contains(f.id) || !f.follows) continue;
        any = true;
        f.follows.reset();
        // If no free address is found, the link is still gone and the fixture stays at the address
        // it had shared.
        if (const auto slot = nextFreeAddress(f, footprint(f), used)) {
            f.universe = slot->first;
            f.address = slot->second;
        }
    }
    if (!any) return;
    changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    rigEdited();
}

// Moves a fixture only if it is the one match at the old address. None gives nonePatched, and two
// or more give several with their count; a leader and its follower on one address count as two.
// Equal old and new addresses report moved without changing the show.
AddressFollow ShowStore::followAddressChange(int universe, int oldAddress, int newAddress) {
    std::vector<size_t> matches;
    for (size_t i = 0; i < show().fixtures.size(); ++i)
        if (show().fixtures[i].universe == universe && show().fixtures[i].address == oldAddress) matches.push_back(i);
    if (matches.empty()) return {AddressFollow::Outcome::nonePatched, std::nullopt, 0};
    if (matches.size() > 1) return {AddressFollow::Outcome::several, std::nullopt, int(matches.size())};
    const size_t index = matches.front();
    if (oldAddress != newAddress) {
        changeShow([&](ShowFile& show) { show.fixtures[index].address = newAddress; });
        rigEdited();
    }
    return {AddressFollow::Outcome::moved, show().fixtures[index], 1};
}

AddressFollow ShowStore::followAddressChange(int universe, int oldAddress, int newAddress,
                                             const std::shared_ptr<UndoRegistrar>& undo) {
    const AddressFollow result = followAddressChange(universe, oldAddress, newAddress);
    if (result.outcome == AddressFollow::Outcome::moved && result.fixture && oldAddress != newAddress && undo) {
        const QUuid id = result.fixture->id;
        // The entry may outlive the store, so it holds a QPointer that turns null when the store
        // is destroyed. The weak pointer keeps an entry held by the registrar from keeping that
        // registrar alive in turn.
        const std::weak_ptr<UndoRegistrar> weak = undo;
        QPointer<ShowStore> store(this);
        undo->registerUndo(tr("Readdress"), [store, id, oldAddress, weak] {
            if (store) store->moveFollowedFixture(id, oldAddress, weak);
        });
    }
    return result;
}

void ShowStore::moveFollowedFixture(const QUuid& id, int address, const std::weak_ptr<UndoRegistrar>& undo) {
    const PatchedFixture* stored = fixture(id);
    if (!stored) return;
    // Read before the update, since the entry registered below needs the address being left. Each
    // run registers its own reverse: moving from 21 back to 1 leaves an entry that returns to 21.
    const int was = stored->address;
    PatchedFixture moved = *stored;
    moved.address = address;
    updateFixture(moved);
    if (const std::shared_ptr<UndoRegistrar> registrar = undo.lock()) {
        QPointer<ShowStore> store(this);
        registrar->registerUndo(tr("Readdress"), [store, id, was, undo] {
            if (store) store->moveFollowedFixture(id, was, undo);
        });
    }
}

}  // namespace lumora
