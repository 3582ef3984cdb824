/*
 * Takes fixtures out of the show together with the references to them, and puts them back on undo.
 * The undoable removal first records what will be lost, then calls the plain one, which edits the
 * show in one change and after that cleans the blind look and the selection. Undo hands the record
 * to the put-back, which registers the removal again, so that undo and redo can alternate. The
 * record has to be taken before the change, because positions, leaders and references are read
 * from the show as it still stands.
 */
#include "store/ShowStore.h"

#include <algorithm>

#include <QPointer>

#include "store/FixtureTraces.h"
#include "store/StoreLog.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

void dropIDs(std::vector<QUuid>& list, const std::set<QUuid>& ids) {
    std::erase_if(list, [&](const QUuid& id) { return ids.contains(id); });
}

void scrubLook(LookState& look, const std::set<QUuid>& ids) {
    for (const QUuid& id : ids) look.states.erase(id);
    for (LightEffect& effect : look.effects) dropIDs(effect.fixtureIDs, ids);
    // An effect that is left with no fixture has nothing to act on, so it goes as well.
    std::erase_if(look.effects, [](const LightEffect& e) { return e.fixtureIDs.empty(); });
}

}  // namespace

// Must run while the removed fixtures are still in the list, since the leaders are read from it.
// If 1 leads 2, 3 and 4, and 1 and 2 are removed, 3 becomes a leader and 4 follows 3.
void ShowStore::handOnFollowers(const std::set<QUuid>& ids, std::vector<PatchedFixture>& fixtures) {
    const std::map<QUuid, QUuid> leaders = PatchedFixture::leaders(fixtures);
    if (leaders.empty()) return;
    std::map<QUuid, std::optional<QUuid>> follows;  // fixture id → its new leader (none: leads)
    for (const QUuid& gone : ids) {
        // A removed fixture that follows another one has no followers to hand on here.
        if (leaders.contains(gone)) continue;
        std::vector<const PatchedFixture*> staying;
        for (const PatchedFixture& f : fixtures) {
            const auto leader = leaders.find(f.id);
            if (leader != leaders.end() && leader->second == gone && !ids.contains(f.id)) staying.push_back(&f);
        }
        if (staying.empty()) continue;
        // The lowest number inherits; the stable sort lets equal numbers keep their patch order,
        // so the choice is the same each time.
        std::stable_sort(staying.begin(), staying.end(),
                         [](const PatchedFixture* a, const PatchedFixture* b) { return a->number < b->number; });
        const QUuid heir = staying.front()->id;
        // An entry without a value makes the heir a leader, while a fixture with no entry at all
        // keeps the leader it has.
        follows[heir] = std::nullopt;
        for (size_t i = 1; i < staying.size(); ++i) follows[staying[i]->id] = heir;
    }
    for (PatchedFixture& f : fixtures)
        if (const auto found = follows.find(f.id); found != follows.end()) f.follows = found->second;
}

void ShowStore::removeFixtures(const std::set<QUuid>& ids) {
    // One change of the show: the hand-over, the patch and every reference to the fixtures it names.
    changeShow([&](ShowFile& show) {
        handOnFollowers(ids, show.fixtures);
        std::erase_if(show.fixtures, [&](const PatchedFixture& f) { return ids.contains(f.id); });
        scrubLook(show.live, ids);
        for (VazarIcene& scene : show.scenes) {
            scrubLook(scene.look, ids);
            // The set stays in place even when this empties it. Without it baseLook would take the
            // scene's own look as the whole and put no preset under it.
            if (scene.owned)
                for (const QUuid& id : ids) scene.owned->erase(id);
        }
        for (LightPreset& preset : show.presets) scrubLook(preset.look, ids);
        for (FixtureGroup& group : show.groups) dropIDs(group.fixtureIDs, ids);
        for (HouseZone& zone : show.houseZones) dropIDs(zone.fixtureIDs, ids);
        // A mapping that acts on one removed fixture would act on nothing.
        std::erase_if(show.buskMappings, [&](const BuskMapping& m) {
            const auto* one = std::get_if<BuskTarget::Fixture>(&m.target.value);
            return one && ids.contains(one->id);
        });
        // Has to come after the fixtures are erased, or the removed ones would still count as
        // users of their profiles.
        std::set<QString> used;
        for (const PatchedFixture& f : show.fixtures) used.insert(f.profileID);
        std::erase_if(show.profiles, [&](const auto& entry) { return !used.contains(entry.first); });
    });
    // The blind look is not part of the show file, so the change above doesn't reach it; a copy is
    // scrubbed and set back.
    if (std::optional<LookState> blind = this->blind()) {
        scrubLook(*blind, ids);
        setBlind(std::move(blind));
    }
    std::set<QUuid> selected = selection();
    for (const QUuid& id : ids) selected.erase(id);
    setSelection(std::move(selected));
    lookChanged(true, true, false);
    qCInfo(lcStoreShow).noquote() << "removed" << ids.size() << "fixtures";
}

// Everything a removal let go of: the fixtures where they stood in the patch, their profiles, the
// leaders the removal changed, every reference to them and the selection.
struct ShowStore::RemovedFixtures {
    std::set<QUuid> ids;
    std::vector<std::pair<size_t, PatchedFixture>> fixtures;
    std::map<QString, FixtureProfile> profiles;
    std::map<QUuid, std::optional<QUuid>> follows;  // the staying fixtures' leaders before
    FixtureTraces traces;
    std::set<QUuid> selection;
};

void ShowStore::removeFixtures(const std::set<QUuid>& ids, const std::shared_ptr<UndoRegistrar>& undo) {
    auto removed = std::make_shared<RemovedFixtures>();
    for (size_t i = 0; i < show().fixtures.size(); ++i) {
        const PatchedFixture& f = show().fixtures[i];
        if (ids.contains(f.id)) {
            // Only ids found in the patch are recorded. When none is found, the call ends below
            // without a change or an undo step.
            removed->ids.insert(f.id);
            removed->fixtures.emplace_back(i, f);
            if (const FixtureProfile* p = profile(f)) removed->profiles.try_emplace(f.profileID, *p);
        } else {
            // Recorded for every staying fixture, because the hand-over may give some of them a
            // new leader.
            removed->follows[f.id] = f.follows;
        }
    }
    if (removed->ids.empty()) return;
    removed->traces = tracesOf(show(), blind(), removed->ids);
    removed->selection = selection();
    removeFixtures(removed->ids);
    if (!undo) return;
    // The undo step holds the registrar weakly, so it doesn't keep its own owner alive, and the
    // store through a QPointer, so the step does nothing once the store is gone.
    const std::weak_ptr<UndoRegistrar> weak = undo;
    QPointer<ShowStore> store(this);
    const std::shared_ptr<const RemovedFixtures> record = removed;
    undo->registerUndo(tr("Remove"), [store, record, weak] {
        if (store) store->putBackRemoved(record, weak);
    });
}

void ShowStore::putBackRemoved(const std::shared_ptr<const RemovedFixtures>& removed,
                               const std::weak_ptr<UndoRegistrar>& undo) {
    changeShow([&](ShowFile& show) {
        // A profile that is in the show again under the same id is kept as it is now.
        for (const auto& [id, p] : removed->profiles) show.profiles.try_emplace(id, p);
        std::set<QUuid> present;
        for (const PatchedFixture& f : show.fixtures) present.insert(f.id);
        // The positions are those in the full patch, in rising order. Removing 1 and 3 from A B C
        // D E leaves A C E; B goes in at 1, then D at 3, and the old order is back.
        for (const auto& [index, f] : removed->fixtures) {
            if (present.contains(f.id)) continue;
            // If the patch has become shorter since, a position past its end becomes the end.
            show.fixtures.insert(show.fixtures.begin() + std::ptrdiff_t(std::min(index, show.fixtures.size())), f);
        }
        // Reverses the hand-over, so an heir follows its old leader again. Fixtures patched since
        // the removal have no entry and keep theirs.
        for (PatchedFixture& f : show.fixtures)
            if (const auto was = removed->follows.find(f.id); was != removed->follows.end()) f.follows = was->second;
        restoreTraces(show, removed->traces);
    });
    // Needs both a recorded blind part and a blind look now; undo doesn't open a blind look of its
    // own.
    if (removed->traces.blind)
        if (std::optional<LookState> blind = this->blind()) {
            restoreLookPart(*blind, *removed->traces.blind, removed->ids);
            setBlind(std::move(blind));
        }
    setSelection(removed->selection);
    lookChanged(true, true, false);
    qCInfo(lcStoreShow).noquote() << "put back" << removed->ids.size() << "removed fixtures";
    if (const std::shared_ptr<UndoRegistrar> registrar = undo.lock()) {
        QPointer<ShowStore> store(this);
        // The ids are enough for the redo, because the undoable removal takes a fresh record of
        // the show at that time.
        const std::set<QUuid> ids = removed->ids;
        registrar->registerUndo(tr("Remove"), [store, ids, undo] {
            if (store) store->removeFixtures(ids, undo.lock());
        });
    }
}

}  // namespace lumora
