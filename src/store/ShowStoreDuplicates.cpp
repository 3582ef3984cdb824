/*
 * Duplicates fixtures, with addresses of their own or sharing a leader's, and carries the undo and
 * redo of that step. makeDuplicates plans all copies first and hands them to insertCopies, which
 * adds them in one change. Undo goes through takeBackDuplicates, which records the copies and
 * their traces before removing them; redoDuplicates plans their places anew with replanCopies and
 * inserts them again. Each direction registers the next, so the pair can alternate as long as the
 * store and the registrar exist.
 */
#include "store/ShowStore.h"

#include <algorithm>

#include <QPointer>

#include "model/geometry/StageGeometry.h"
#include "model/rig/FixtureNumber.h"
#include "model/rig/Truss.h"
#include "store/FixtureTraces.h"
#include "store/StoreLog.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

// Copies that find no room now may once some is freed: their redo waits rather than goes.
struct CopiesWaitForRoom : RigEditRefused, UndoRegistrar::Waits {
    using RigEditRefused::RigEditRefused;
};

}  // namespace

// Takes the first free number above the given one: from 5, with 6 and 7 in use, it gives 8.
// Numbers in givenOut belong to copies that are planned but not yet in the show, and without them
// two copies could get the same number.
std::optional<int> ShowStore::nextFreeNumber(int number, const std::set<int>& givenOut) const {
    std::set<int> inUse = givenOut;
    for (const PatchedFixture& f : show().fixtures) inUse.insert(f.number);
    const auto firstFree = [&](qint64 from) -> std::optional<int> {
        // The count runs in 64 bits, so adding 1 to the largest int cannot overflow.
        for (qint64 n = std::max<qint64>(from, lowestFixtureNumber); n <= highestFixtureNumber; ++n)
            if (!inUse.contains(int(n))) return int(n);
        return std::nullopt;
    };
    // Past the top the copy takes the lowest free number rather than one the console can't keep.
    if (const std::optional<int> above = firstFree(qint64(std::max(number, 0)) + 1)) return above;
    return firstFree(lowestFixtureNumber);
}

// Counts up a number at the end of the name, or adds one: “Spot 7” becomes “Spot 8”, and “Spot”
// becomes “Spot 2”. Names already taken are passed over, so “Spot 7” becomes “Spot 9” if “Spot 8”
// exists. Leading zeros are not kept: “Par 007” gives “Par 8”.
QString ShowStore::copyName(const QString& name, const std::set<QString>& taken) {
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype first = 0, last = name.size();
    while (first < last && blank(name[first])) ++first;
    while (last > first && blank(name[last - 1])) --last;
    // A blank name comes back unchanged, even if other fixtures have it too.
    if (first == last) return name;
    const QString trimmed = name.mid(first, last - first);
    qsizetype digits = 0;
    while (digits < trimmed.size()) {
        const QChar c = trimmed[trimmed.size() - 1 - digits];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        ++digits;
    }
    QString stem;
    qint64 candidate = 2;
    // More than eight digits are read as part of the name, so “123456789” becomes “123456789 2”.
    if (digits >= 1 && digits <= 8) {
        stem = trimmed.left(trimmed.size() - digits);
        candidate = trimmed.right(digits).toLongLong() + 1;
    } else {
        stem = trimmed + QLatin1Char(' ');
    }
    QString made = stem + QString::number(candidate);
    while (taken.contains(made)) made = stem + QString::number(++candidate);
    return made;
}

// The width sets the spacing of copies and is at least 0.4. A known shape decides first; a length
// is used only for fixtures with two or more cells.
double ShowStore::fixtureWidth(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    if (!p) return 0.4;
    if (p->physical.shape) return std::max(p->physical.shape->diameter, 0.4);
    const int cells = p->highestCell(fixture.mode);
    if (cells < 2) return 0.4;
    if (!p->physical.length) {
        const int n = std::max(p->physical.columns.value_or(cells), 1);
        // Without a length, each column counts 0.08 up to a total of 1.2: 10 columns give 0.8, 20
        // are held to 1.2, and 4 are raised from 0.32 to 0.4.
        return std::max(std::min(n * 0.08, 1.2), 0.4);
    }
    return std::max(*p->physical.length, 0.4);
}

// Puts the copy one spacing beside the original, on the same truss or at the same height above the
// floor. It does not check whether another fixture is already there.
std::pair<Vec3, std::optional<FixtureMount>> ShowStore::placeCopy(const PatchedFixture& original) const {
    const FixtureMount m = effectiveMount(original, show().trusses);
    std::optional<FixtureMount> mount = m;
    // An original that has no stored mount and counts as free passes on no mount, rather than one
    // that was only worked out here.
    if (!original.mount && m.on == FixtureMount::On::free) mount.reset();
    const double spacing = std::max(fixtureWidth(original) + 0.1, 0.5);
    if (m.on == FixtureMount::On::truss)
        if (const Truss* t = truss(m.truss)) {
            const MountFrame frame = t->mountFrame(m.side);
            if (frame.range) {
                const double lo = frame.range->lower, hi = frame.range->upper;
                const MountPlace p = frame.place(original.position);
                double along = p.along + spacing;
                // Past the upper end the copy goes to the other side of the original, and if that
                // does not fit either, to the end further away. On a range from 0 to 0.8, with the
                // original at 0.3 and a spacing of 0.6, neither 0.9 nor -0.3 fits, so the copy
                // goes to 0.8.
                if (along > hi) {
                    if (p.along - spacing >= lo)
                        along = p.along - spacing;
                    else
                        along = p.along - lo <= hi - p.along ? hi : lo;
                }
                return {frame.point({along, p.out, p.across}), mount};
            }
        }
    const double w = show().stage.width * 0.5;
    const Vec3 at = original.position;
    Vec3 copy = at;
    copy.x = at.x + spacing;
    // The copy changes sides only if it then stays within the stage; otherwise it keeps its place
    // beyond the right edge.
    if (copy.x > w && at.x - spacing >= -w) copy.x = at.x - spacing;
    if (m.on == FixtureMount::On::ground) {
        // The floor may differ at the new x, so the height above it is kept rather than y itself.
        const double above = std::max(at.y - floorLevel(at.x, at.z), 0.0);
        copy.y = floorLevel(copy.x, at.z) + above;
    }
    return {copy, mount};
}

// Serves both the first duplicate and the redo. Without traces, copies start with a blank state
// and join the groups and zones of their originals; with traces, what the removal recorded is
// restored instead.
void ShowStore::insertCopies(const std::vector<std::pair<PatchedFixture, QUuid>>& copies,
                             const std::map<QString, FixtureProfile>& profiles, bool shareStates,
                             const FixtureTraces* traces) {
    changeShow([&](ShowFile& show) {
        // A profile the show already has under this ID stays as it is.
        for (const auto& [id, profile] : profiles) show.profiles.try_emplace(id, profile);
        std::set<QUuid> present;
        for (const PatchedFixture& f : show.fixtures) present.insert(f.id);
        const auto besideOriginal = [](std::vector<QUuid>& list, const QUuid& original, const QUuid& copy) {
            // The copy goes right behind its original, and a list without the original is left
            // alone. A copy already listed is not added twice.
            if (std::find(list.begin(), list.end(), copy) != list.end()) return;
            const auto at = std::find(list.begin(), list.end(), original);
            if (at != list.end()) list.insert(at + 1, copy);
        };
        std::vector<QUuid> added;
        for (const auto& [copy, original] : copies) {
            // Skipping IDs already present keeps a fixture from being stored twice.
            if (!present.insert(copy.id).second) continue;
            show.fixtures.push_back(copy);
            added.push_back(copy.id);
            if (traces) continue;
            show.live.states[copy.id] = FixtureState();
            for (FixtureGroup& g : show.groups) besideOriginal(g.fixtureIDs, original, copy.id);
            for (HouseZone& z : show.houseZones) besideOriginal(z.fixtureIDs, original, copy.id);
        }
        if (traces) {
            restoreTraces(show, *traces);
            // Only copies for which the traces held no live state get a blank one here.
            for (const QUuid& id : added) show.live.states.try_emplace(id, FixtureState());
        }
        // This comes last in the change, because the copies need to be in the show with their
        // states before they can take over a leader's.
        if (shareStates) shareLeaderStates(show);
    });
    if (traces && traces->blind)
        if (std::optional<LookState> blind = this->blind()) {
            // The blind look is read and set apart from the show, so its share of the traces is
            // restored outside the change above.
            restoreLookPart(*blind, *traces->blind, traces->ids);
            setBlind(std::move(blind));
        }
    std::set<QUuid> ids;
    for (const auto& [copy, original] : copies) ids.insert(copy.id);
    // The copies replace the selection, including any whose ID was already present.
    setSelection(std::move(ids));
    lookChanged(true, true, false);
}

// Plans a copy for each chosen original and returns those that were made. An original for which no
// number or address is left is skipped while the others go on, so the result can be shorter than
// the selection.
std::vector<PatchedFixture> ShowStore::makeDuplicates(const std::set<QUuid>& ids, bool sharing,
                                                      const std::shared_ptr<UndoRegistrar>& undo) {
    std::vector<PatchedFixture> originals;
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id)) originals.push_back(f);
    // Sorting by number gives the copies their numbers in the same order: originals 1, 2 and 3
    // become 4, 5 and 6 if those are free, whatever order the show lists them in.
    std::stable_sort(originals.begin(), originals.end(),
                     [](const PatchedFixture& a, const PatchedFixture& b) { return a.number < b.number; });
    if (originals.empty()) return {};
    ChannelMap used = channelsInUse();
    std::set<int> givenOut;
    std::set<QString> names;
    // The show does not change until all copies are planned, so numbers and names given out in the
    // loop are collected here and in givenOut.
    for (const PatchedFixture& f : show().fixtures) names.insert(f.name);
    std::vector<std::pair<PatchedFixture, QUuid>> pairs;
    for (const PatchedFixture& original : originals) {
        const std::optional<int> number = nextFreeNumber(original.number, givenOut);
        if (!number) continue;
        PatchedFixture copy = original;
        if (!sharing) {
            const auto slot = nextFreeAddress(original, footprint(original), used);
            if (!slot) continue;
            copy.universe = slot->first;
            copy.address = slot->second;
            copy.follows.reset();
        } else {
            // A copy of a follower follows that follower's leader, so sharing an address does not
            // build a chain.
            const PatchedFixture* leader = original.leader(show().fixtures);
            const PatchedFixture& root = leader ? *leader : original;
            copy.universe = root.universe;
            copy.address = root.address;
            copy.follows = root.id;
        }
        copy.id = QUuid::createUuid();
        copy.number = *number;
        copy.name = copyName(original.name, names);
        // A copy of a disabled fixture starts out enabled.
        copy.held.reset();
        const auto [position, mount] = placeCopy(original);
        copy.position = position;
        copy.mount = mount;
        givenOut.insert(copy.number);
        names.insert(copy.name);
        pairs.emplace_back(std::move(copy), original.id);
    }
    if (pairs.empty()) return {};
    // Shared copies show their leader's state from the start: one change, one hand-over.
    insertCopies(pairs, {}, sharing);
    QStringList entries;
    std::vector<std::pair<QUuid, QUuid>> idPairs;
    std::vector<PatchedFixture> copies;
    for (const auto& [copy, originalID] : pairs) {
        const PatchedFixture* original = fixture(originalID);
        entries << QStringLiteral("%1→%2 at %3/%4")
                       .arg(original ? original->number : 0)
                       .arg(copy.number)
                       .arg(copy.universe)
                       .arg(copy.address);
        idPairs.emplace_back(copy.id, originalID);
        const PatchedFixture* stored = fixture(copy.id);
        copies.push_back(stored ? *stored : copy);
    }
    qCInfo(lcStoreShow).noquote() << "duplicated fixtures" << entries.join(QStringLiteral(", "));
    registerDuplicateUndo(idPairs, undo);
    return copies;
}

// The action holds the registrar weakly, since a strong reference from an action it stores would
// keep the registrar alive through itself. If the store is gone by then, the action does nothing.
void ShowStore::registerDuplicateUndo(const std::vector<std::pair<QUuid, QUuid>>& pairs,
                                      const std::weak_ptr<UndoRegistrar>& undo) {
    const std::shared_ptr<UndoRegistrar> registrar = undo.lock();
    if (!registrar) return;
    QPointer<ShowStore> store(this);
    registrar->registerUndo(tr("Duplicate"), [store, pairs, undo] {
        if (store) store->takeBackDuplicates(pairs, undo);
    });
}

// Takes the copies as they are now, so changes made to them since the duplicate come back with the
// redo. Copies deleted in the meantime are left out.
void ShowStore::takeBackDuplicates(const std::vector<std::pair<QUuid, QUuid>>& pairs,
                                   const std::weak_ptr<UndoRegistrar>& undo) {
    std::vector<std::pair<PatchedFixture, QUuid>> kept;
    std::map<QString, FixtureProfile> profiles;
    std::set<QUuid> ids;
    for (const auto& [copyID, originalID] : pairs)
        if (const PatchedFixture* copy = fixture(copyID)) {
            kept.emplace_back(*copy, originalID);
            ids.insert(copyID);
            // The profile is kept along with the copy, so that the redo can supply it if the show
            // no longer has it.
            if (const FixtureProfile* p = profile(*copy)) profiles.try_emplace(copy->profileID, *p);
        }
    // Everything the removal lets go of, so that the redo gives back the show the duplicate made.
    const FixtureTraces traces = tracesOf(show(), blind(), ids);
    removeFixtures(ids);
    qCInfo(lcStoreShow).noquote() << "took back" << kept.size() << "duplicated fixtures";
    const std::shared_ptr<UndoRegistrar> registrar = undo.lock();
    if (!registrar) return;
    QPointer<ShowStore> store(this);
    registrar->registerUndo(tr("Duplicate"), [store, kept, profiles, traces, pairs, undo] {
        if (store) store->redoDuplicates(kept, profiles, traces, pairs, undo);
    });
}

// Finds places for copies that come back into a show that may have changed since. It works on its
// own list and throws if one copy finds no room, so either all of them return or the show stays
// untouched.
std::vector<std::pair<PatchedFixture, QUuid>> ShowStore::replanCopies(
    std::vector<std::pair<PatchedFixture, QUuid>> copies) const {
    std::set<QUuid> present;
    for (const PatchedFixture& f : show().fixtures) present.insert(f.id);
    // Copies already back in the show are dropped from the plan.
    std::erase_if(copies, [&](const auto& pair) { return present.contains(pair.first.id); });
    std::vector<PatchedFixture> patch = show().fixtures;
    // The copies join the patch before leaders are looked up, so a copy can follow another copy
    // that comes back with it.
    for (const auto& [copy, original] : copies) patch.push_back(copy);
    std::set<int> numbers;
    for (const PatchedFixture& f : show().fixtures) numbers.insert(f.number);

    // First every copy that can keep its channels and number does, then the others find new ones.
    ChannelMap used = channelsInUse();
    std::set<int> givenOut;
    std::vector<size_t> moving, renumbering;
    for (size_t i = 0; i < copies.size(); ++i) {
        PatchedFixture& copy = copies[i].first;
        // A copy whose leader went since stands on its own channels again.
        if (copy.follows && !copy.leader(patch)) copy.follows.reset();
        if (!copy.follows) {
            const int channels = footprint(copy);
            // The old address is kept only if the search from there returns that same address,
            // which means that the whole footprint is free. Its channels are then marked, so
            // copies later in the loop see them as taken.
            if (firstFreeStart(copy.universe, copy.address, used, channels) == copy.address) {
                std::vector<bool>& flags = used[copy.universe];
                // One entry more than dmxSlots makes the highest address a valid index.
                flags.resize(size_t(dmxSlots) + 1, false);
                for (int c = copy.address; c < copy.address + channels; ++c) flags[size_t(c)] = true;
            } else {
                moving.push_back(i);
            }
        }
        // The number is entered in givenOut only once the first two tests pass. If two copies
        // carry the same number, the first keeps it and the second is renumbered.
        if (isFixtureNumber(copy.number) && !numbers.contains(copy.number) && givenOut.insert(copy.number).second)
            continue;
        renumbering.push_back(i);
    }
    // Copies that lost their place search only now; done in the loop above, they could take
    // channels that a later copy was able to keep.
    for (size_t i : moving) {
        PatchedFixture& copy = copies[i].first;
        const PatchedFixture* original = fixture(copies[i].second);
        const auto slot = nextFreeAddress(original ? *original : copy, footprint(copy), used);
        if (!slot) throw CopiesWaitForRoom("The copies can’t come back: no universe up to 64 has room for them now.");
        copy.universe = slot->first;
        copy.address = slot->second;
    }
    for (size_t i : renumbering) {
        PatchedFixture& copy = copies[i].first;
        const PatchedFixture* original = fixture(copies[i].second);
        // The search starts from the original's present number, or from the copy's old one if the
        // original is gone.
        const std::optional<int> number = nextFreeNumber(original ? original->number : copy.number, givenOut);
        if (!number)
            throw CopiesWaitForRoom(
                QStringLiteral("The copies can’t come back: every fixture number from %1 to %2 is in use.")
                    .arg(lowestFixtureNumber)
                    .arg(highestFixtureNumber)
                    .toStdString());
        copy.number = *number;
        givenOut.insert(*number);
    }
    return copies;
}

void ShowStore::redoDuplicates(const std::vector<std::pair<PatchedFixture, QUuid>>& copies,
                               const std::map<QString, FixtureProfile>& profiles, const FixtureTraces& traces,
                               const std::vector<std::pair<QUuid, QUuid>>& pairs,
                               const std::weak_ptr<UndoRegistrar>& undo) {
    // Planning comes first because it can throw, and nothing has been changed up to this point.
    const std::vector<std::pair<PatchedFixture, QUuid>> planned = replanCopies(copies);
    QStringList moved;
    for (const auto& [copy, original] : planned) {
        // The planned copies are a subset of the given ones with the same IDs, so this search
        // finds a match.
        const auto was = std::find_if(copies.begin(), copies.end(), [&copy = copy](const auto& c) { return c.first.id == copy.id; });
        if (was->first.number != copy.number || was->first.universe != copy.universe ||
            was->first.address != copy.address)
            moved << QStringLiteral("%1 at %2/%3→%4 at %5/%6")
                         .arg(was->first.number)
                         .arg(was->first.universe)
                         .arg(was->first.address)
                         .arg(copy.number)
                         .arg(copy.universe)
                         .arg(copy.address);
    }
    // A single following copy is enough to ask for the leaders' states to be shared.
    const bool following = std::any_of(planned.begin(), planned.end(), [](const auto& c) { return bool(c.first.follows); });
    // A copy on a shared address shows what its leader shows now, as the duplicate made it.
    insertCopies(planned, profiles, following, &traces);
    qCInfo(lcStoreShow).noquote() << "put back" << planned.size() << "duplicated fixtures";
    if (!moved.isEmpty())
        qCInfo(lcStoreShow).noquote() << "put duplicated fixtures where the patch had room:" << moved.join(QStringLiteral(", "));
    // The full list of pairs is registered again; on the next undo, IDs that are not in the show
    // are passed over.
    registerDuplicateUndo(pairs, undo);
}

}  // namespace lumora
