/*
 * Adds fixtures to the rig and places them on the ground, on a truss or free in space. addFixtures
 * checks the count, plans addresses, numbers the fixtures and gives them a first row across the
 * stage; placedOnMount then moves them to their mount, and the whole batch goes into the show in
 * one change. placeOnMount uses the same placing for fixtures already patched. clearPlaces and
 * evenSlots work on plain numbers along a line, so they serve both stage rows and trusses.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <cmath>

#include "model/rig/FixtureNumber.h"
#include "model/rig/MountFrame.h"
#include "model/rig/Truss.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {

// Serves both as the limit for one batch and as the last universe the planner searches, unless it
// is asked to begin above it.
constexpr int plannedUniverses = 64;
// New fixtures keep this far (metres) from those already there, so no view draws one on another.
constexpr double addClearance = 0.5;
// A row of new fixtures that finds no room moves a row on, upstage first.
constexpr double addRowStep = 1.0;

// Where fixtures near a member lie along it, in the frame of the side new ones go on.
std::vector<double> placesAlongMember(const MountFrame& frame, const std::vector<PatchedFixture>& there) {
    std::vector<double> along;
    for (const PatchedFixture& f : there) {
        // Closeness decides, not the mount a fixture has stored: less than 1 m from the member's
        // line, measured out and across, counts as being on it.
        const MountPlace p = frame.place(f.position);
        if (std::hypot(p.out, p.across) < 2 * addClearance) along.push_back(p.along);
    }
    return along;
}

// Flags are indexed by channel number, so slot 0 stays unused and the size is one more than
// dmxSlots. The range is clipped at both ends: 6 channels from 510 mark just 510 to 512.
void markPlanned(ChannelMap& used, int universe, qint64 start, int footprint) {
    std::vector<bool>& flags = used[universe];
    if (flags.size() < size_t(ShowStore::dmxSlots) + 1) flags.resize(size_t(ShowStore::dmxSlots) + 1, false);
    const qint64 end = std::min<qint64>(start + footprint, ShowStore::dmxSlots + 1);
    for (qint64 c = std::max<qint64>(start, 1); c < end; ++c) flags[size_t(c)] = true;
}

// The places (x, z) of a new row of n across the stage: the middle 80 % of its width, a little
// upstage when hanging and well upstage when standing, clear of the fixtures there above or below
// it. A row without room for them all moves on a row, upstage first, then downstage; where none
// has room, the first row as it is.
std::vector<std::pair<double, double>> rowAcross(const std::vector<PatchedFixture>& there, const Stage& stage, int n,
                                                 bool standing) {
    // On a stage 10 m wide, five fixtures get x = -4, -2, 0, 2 and 4. A single one goes to the
    // middle, which also avoids dividing by n - 1 = 0.
    std::vector<double> preferred;
    for (int k = 0; k < n; ++k)
        preferred.push_back(n == 1 ? 0.0 : k * (0.8 * stage.width) / (n - 1) - 0.4 * stage.width);
    // Upstage is negative z. With a depth of 10 m, standing fixtures start at -3.5 and hanging
    // ones at -1.
    const double first = -stage.depth * (standing ? 0.35 : 0.1);
    std::vector<double> depths{first};
    // For that standing row the depths tried are -3.5, -4.5, then -2.5 and on to 4.5. Rows stay
    // within the stage, with at most 64 steps each way.
    for (int r = 1; r <= 64 && first - r * addRowStep >= -stage.depth / 2; ++r) depths.push_back(first - r * addRowStep);
    for (int r = 1; r <= 64 && first + r * addRowStep <= stage.depth / 2; ++r) depths.push_back(first + r * addRowStep);
    const auto atDepth = [](const std::vector<double>& xs, double z) {
        std::vector<std::pair<double, double>> places;
        for (double x : xs) places.emplace_back(x, z);
        return places;
    };
    for (double z : depths) {
        // Only fixtures less than 0.5 m from this row's depth block places in it; their height
        // plays no part.
        std::vector<double> taken;
        for (const PatchedFixture& f : there)
            if (std::abs(f.position.z - z) < addClearance) taken.push_back(f.position.x);
        if (const auto xs = ShowStore::clearPlaces(preferred, -stage.width / 2, stage.width / 2, taken, addClearance))
            return atDepth(*xs, z);
    }
    return atDepth(preferred, first);
}

// The fixtures of `list` as the mount places them; stores nothing. Fresh fixtures spaced along a
// member keep clear of the fixtures `there` on it.
std::vector<PatchedFixture> placedOnMount(const ShowStore& store, std::vector<PatchedFixture> list,
                                          const FixtureMount& mount, bool fresh,
                                          const std::vector<PatchedFixture>& there = {}) {
    const ShowFile& show = store.show();
    switch (mount.on) {
    case FixtureMount::On::free:
        for (PatchedFixture& f : list) f.mount = FixtureMount::freeInSpace();
        return list;
    case FixtureMount::On::ground:
        for (PatchedFixture& f : list) {
            // Read before the fixture is altered, since the side it came from decides about its
            // tilt further down.
            const FixtureMount before = store.effectiveMount(f, show.trusses);
            const bool wasOnSide = before.on == FixtureMount::On::truss && isSide(before.side);
            if (store.orientation(f) == Orientation::sideways) f = store.unturnedSideways(f);
            f.mounting = PatchedFixture::Mounting::standing;
            // A flat unit that was turned 90 degrees for the side of a truss gets the tilt
            // addFixtures gives standing fixtures.
            if (store.profile(f) && store.isFlatUnit(f) && wasOnSide && f.restTilt == 90) f.restTilt = 20;
            const double floor = store.floorLevel(f.position.x, f.position.z);
            double h = f.position.y - floor;
            // The list may hold edited copies, so the stored fixture tells whether it stood on the
            // ground before. One not yet in the show is judged by itself.
            const PatchedFixture* stored = store.fixture(f.id);
            const bool storedOnGround =
                store.effectiveMount(stored ? *stored : f, show.trusses).on == FixtureMount::On::ground;
            // The present height survives only for a fixture that already stood on the ground,
            // isn't fresh and lies between 5 cm below and 1 m above the floor. The negated test
            // also replaces a height that isn't a number.
            if (!(h >= -0.05 && h <= 1.0 && storedOnGround && !fresh)) h = store.groundHeight(f);
            f.position.y = floor + h;
            f.mount = FixtureMount::onGround();
        }
        return list;
    case FixtureMount::On::truss:
        break;
    }
    const Truss* truss = store.truss(mount.truss);
    // With an unknown truss the list comes back as it was, mounts included.
    if (!truss) return list;
    const MountSide side = truss->validSide(mount.side);
    const MountFrame frame = truss->mountFrame(side);
    const bool vertical = truss->length() <= 1e-9 || truss->isVertical();
    // Each fixture is projected onto the member and clamped to its usable range. A frame without a
    // range leaves everything at 0, the frame's origin.
    std::vector<double> along(list.size(), 0.0);
    if (frame.range)
        for (size_t i = 0; i < list.size(); ++i)
            along[i] = std::clamp(frame.place(list[i].position).along, frame.range->lower, frame.range->upper);
    if (frame.range) {
        // Fixtures already patched keep their places along the member unless two of them would sit
        // less than 10 cm apart; then the whole list is spaced evenly.
        std::vector<double> sorted = along;
        std::sort(sorted.begin(), sorted.end());
        bool crowded = false;
        for (size_t i = 1; i < sorted.size(); ++i) crowded = crowded || sorted[i] - sorted[i - 1] < 0.1;
        if (fresh || crowded) {
            std::vector<size_t> order(list.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                if (std::abs(along[a] - along[b]) > 0.1) return along[a] < along[b];
                if (list[a].position.x != list[b].position.x) return list[a].position.x < list[b].position.x;
                return list[a].number < list[b].number;
            });
            const std::vector<double> even =
                ShowStore::evenSlots(int(list.size()), frame.range->lower, frame.range->upper);
            // Fresh fixtures avoid those already there. If the free length doesn't suffice, they
            // take the even spots regardless, so a full truss doesn't stop the adding.
            const std::vector<double> spots =
                fresh ? ShowStore::clearPlaces(even, frame.range->lower, frame.range->upper,
                                               placesAlongMember(frame, there), addClearance)
                            .value_or(even)
                      : even;
            std::vector<double> spaced(list.size());
            // Spot k goes to the fixture that came k-th along the member, written back at its
            // index in the list. The list keeps its order, which callers rely on when they match
            // results by index.
            for (size_t k = 0; k < order.size(); ++k) spaced[order[k]] = spots[k];
            along = std::move(spaced);
        }
    }
    const FixtureMount target = FixtureMount::onTruss(truss->id, side);
    for (size_t i = 0; i < list.size(); ++i) {
        PatchedFixture& f = list[i];
        const MountPlace place = frame.place(f.position);
        // A fixture already on this side, and no more than 2 cm behind its mounting line, keeps
        // its own distance out and across and moves only along the member. Others are turned for
        // the side and set at its standard offset.
        if (!fresh && store.effectiveMount(f, show.trusses) == target && place.out > -0.02) {
            if (along[i] != place.along) f.position = frame.point({along[i], place.out, place.across});
        } else {
            f = store.orient(f, side, frame);
            const double off = store.outOffset(f, side, vertical);
            f.position = frame.origin + frame.along * along[i] + frame.out * off;
        }
        f.mount = target;
    }
    return list;
}

}  // namespace

// An upper bound by channels alone. A fixture doesn't straddle universes, so addressPlan can place
// fewer: at 100 channels the bound is 327, but with 5 to a universe 64 empty universes hold 320.
// The maximum with 1 guards against dividing by zero.
int ShowStore::maxAddCount(int footprint) {
    return plannedUniverses * dmxSlots / std::max(footprint, 1);
}

// Gives the reason for a refusal, or nothing when the count is allowed. Zero is allowed.
std::optional<QString> ShowStore::addFixturesRefusal(const FixtureProfile& profile, const QString& mode, int count) {
    if (count < 0) return QStringLiteral("A number of fixtures can’t be below zero.");
    const int most = maxAddCount(footprint(profile, mode));
    if (count <= most) return std::nullopt;
    return QStringLiteral("%1 fixtures of this mode don’t fit in 64 universes; add at most %2 at once.")
        .arg(count)
        .arg(most);
}

// Plans without storing anything. The result can be shorter than count, which addFixtures reports
// as the shortfall, and it is empty for a count or footprint below 1 or a footprint larger than a
// universe.
std::vector<DMXSpot> ShowStore::addressPlan(int count, int footprint, int universe, std::optional<int> start) const {
    std::vector<DMXSpot> plan;
    if (count < 1 || footprint < 1 || footprint > dmxSlots) return plan;
    // Followers count here: the planner never puts a new fixture over any patched channel.
    ChannelMap used;
    for (const PatchedFixture& f : show().fixtures) markPlanned(used, f.universe, f.address, this->footprint(f));
    // A spot is marked as soon as it is given, so the next search passes over it.
    const auto take = [&](int u, qint64 s) {
        plan.push_back({u, s});
        markPlanned(used, u, s, footprint);
    };
    std::optional<qint64> blockStart;
    if (!start) {
        // Without a start, the planner first looks for one free stretch that holds the whole
        // batch, so its addresses stay together. The product is 64 bits wide, so a large count
        // can't overflow it.
        const qint64 run = qint64(count) * footprint;
        if (run <= dmxSlots)
            if (const std::optional<int> s = firstFreeStart(universe, 1, used, int(run))) blockStart = *s;
    } else {
        // A block that would run past channel 512 is never given, not even to the first fixture.
        const qint64 s0 = std::clamp(*start, 1, dmxSlots);
        if (s0 + footprint - 1 <= dmxSlots) blockStart = s0;
    }
    if (blockStart) {
        take(universe, *blockStart);
        // The block goes on until the next fixture would pass the end of the universe. From 400
        // with 50 channels it gives 400 and 450; the next would end at 549, so it stops.
        for (qint64 c = 1; qint64(plan.size()) < count; ++c) {
            if (*blockStart + qint64(footprint) * (c + 1) - 1 > dmxSlots) break;
            take(universe, *blockStart + qint64(footprint) * c);
        }
    }
    // A first universe above the planned range is searched alone, instead of not at all.
    const int lastUniverse = universe > plannedUniverses ? universe : plannedUniverses;
    for (int v = universe; v <= lastUniverse && qint64(plan.size()) < count; ++v) {
        // With a given start, the rest of that universe isn't filled: what the block couldn't hold
        // goes on in the next one.
        if (start && v == universe) continue;
        while (qint64(plan.size()) < count) {
            const std::optional<int> s = firstFreeStart(v, 1, used, footprint);
            if (!s) break;
            take(v, *s);
        }
    }
    return plan;
}

// Refusals are thrown before the show is touched. With addNothing, an incomplete plan returns just
// the shortfall and changes nothing; otherwise as many fixtures are added as have addresses.
AddedFixtures ShowStore::addFixtures(const FixtureProfile& given, const QString& mode, int count, int universe,
                                     std::optional<int> start, std::optional<QString> baseName,
                                     std::optional<FixtureMount> mount, AddShortfall shortfall) {
    if (const std::optional<QString> refusal = addFixturesRefusal(given, mode, count)) throw RigEditRefused(refusal->toStdString());
    // A cell layout drawn in this show outlives a fresh copy of the type from the library.
    FixtureProfile profile = given;
    if (const auto kept = show().profiles.find(given.id); kept != show().profiles.end()) {
        const FixtureProfile::Physical& stored = kept->second.physical;
        // A stored shape wins over the given profile, while stored columns only fill in where the
        // given one has none. Setting either clears the other, so the two don't compete.
        if (stored.shape) {
            profile.physical.shape = stored.shape;
            profile.physical.columns.reset();
        } else if (stored.columns && !profile.physical.columns) {
            profile.physical.columns = stored.columns;
            profile.physical.shape.reset();
        }
    }
    const int f = footprint(profile, mode);
    const std::vector<DMXSpot> plan = addressPlan(count, f, universe, start);
    AddedFixtures result;
    result.shortfall = count - int(plan.size());
    if (result.shortfall > 0 && shortfall == AddShortfall::addNothing) return result;
    const int n = int(plan.size());

    // Numbers go on from the highest in use and gaps aren't filled: after 3 and 12, the next is
    // 13. The wider type keeps the sum below from overflowing before it is compared with the
    // limit.
    qint64 next = lowestFixtureNumber;
    for (const PatchedFixture& fixture : show().fixtures) next = std::max(next, qint64(fixture.number) + 1);
    if (n > 0 && next + n - 1 > highestFixtureNumber)
        throw RigEditRefused(QStringLiteral("Fixture numbers stop at %1, and new fixtures are numbered on from the "
                                            "highest in the patch (%2): renumber the patch to make room.")
                                 .arg(highestFixtureNumber)
                                 .arg(next - 1)
                                 .toStdString());
    const QString base = baseName.value_or(profile.model);
    const FixtureMount batchMount = mount.value_or(defaultMount(profile));
    // On top of a truss counts as standing too, which affects the row's depth, the mounting and
    // the rest tilt.
    const bool standing = batchMount.on == FixtureMount::On::ground ||
                          (batchMount.on == FixtureMount::On::truss && batchMount.side == MountSide::top);
    const Stage& stage = show().stage;
    const std::vector<std::pair<double, double>> row = rowAcross(show().fixtures, stage, n, standing);
    std::vector<PatchedFixture> made;
    made.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        PatchedFixture fx;
        fx.id = QUuid::createUuid();
        fx.name = n == 1 ? base : base + QLatin1Char(' ') + QString::number(k + 1);
        fx.number = int(next++);
        fx.profileID = profile.id;
        fx.mode = mode;
        fx.universe = int(plan[size_t(k)].universe);
        fx.address = int(plan[size_t(k)].address);
        // A first position, half a metre below the stage height. Free fixtures keep it; for ground
        // and truss it is what placedOnMount starts from.
        fx.position = Vec3{row[size_t(k)].first, stage.height - 0.5, row[size_t(k)].second};
        fx.mounting = standing ? PatchedFixture::Mounting::standing : PatchedFixture::Mounting::hanging;
        fx.restTilt = standing ? 20 : 25;
        fx.mount = FixtureMount::freeInSpace();
        made.push_back(std::move(fx));
    }

    // One change of the show for the whole batch. Placement reads the type, so it runs once the
    // type is in.
    changeShow([&](ShowFile& show) {
        show.profiles[profile.id] = profile;
        if (batchMount.on != FixtureMount::On::free)
            made = placedOnMount(*this, std::move(made), batchMount, true, show.fixtures);
        show.fixtures.insert(show.fixtures.end(), made.begin(), made.end());
        for (const PatchedFixture& fx : made) show.live.states[fx.id] = FixtureState();
    });
    lookChanged(true, true, false);
    std::set<QUuid> ids;
    for (const PatchedFixture& fx : made) ids.insert(fx.id);
    setSelection(std::move(ids));
    qCInfo(lcStoreShow).noquote() << "added" << n << "fixtures of" << profile.id;
    result.fixtures = std::move(made);
    return result;
}

// An unknown ID is ignored. The number check and the corrected mount both use the fixture as
// stored, so they come before the change.
void ShowStore::updateFixture(const PatchedFixture& edited) {
    const auto& fixtures = show().fixtures;
    const auto at = std::find_if(fixtures.begin(), fixtures.end(), [&](const PatchedFixture& f) { return f.id == edited.id; });
    if (at == fixtures.end()) return;
    refuseNumber(*at, edited);
    const size_t index = size_t(at - fixtures.begin());
    PatchedFixture honest = keepMountHonest(*at, edited);
    changeShow([&](ShowFile& show) { show.fixtures[index] = std::move(honest); });
    rigEdited();
}

void ShowStore::moveFixtures(const std::map<QUuid, Vec3>& positions) {
    // If an ID occurs twice, the first fixture in the patch is the one moved, as try_emplace
    // doesn't overwrite.
    std::map<QUuid, size_t> firstOf;
    for (size_t i = 0; i < show().fixtures.size(); ++i) firstOf.try_emplace(show().fixtures[i].id, i);
    std::vector<std::pair<size_t, Vec3>> moves;
    for (const auto& [id, position] : positions)
        if (const auto found = firstOf.find(id); found != firstOf.end()) moves.emplace_back(found->second, position);
    if (!moves.empty())
        changeShow([&](ShowFile& show) {
            for (const auto& [index, position] : moves) {
                show.fixtures[index].position = position;
                // The stored mount described the old position, so it is dropped with the move.
                show.fixtures[index].mount.reset();
            }
        });
    rigEdited();
}

// Bars, blinders and shaped fixtures that neither pan nor tilt stand on the ground. Others hang
// under the first truss that is neither vertical nor without length, or float free if there is
// none.
FixtureMount ShowStore::defaultMount(const FixtureProfile& profile) const {
    const FixtureProfile::Physical& p = profile.physical;
    if (p.panRange <= 0 && p.tiltRange <= 0 &&
        (p.shape || profile.kind == FixtureKind::bar || profile.kind == FixtureKind::blinder))
        return FixtureMount::onGround();
    for (const Truss& t : show().trusses)
        if (!(t.length() <= 1e-9 || t.isVertical())) return FixtureMount::onTruss(t.id, MountSide::bottom);
    return FixtureMount::freeInSpace();
}

void ShowStore::placeOnMount(const std::vector<QUuid>& ids, const FixtureMount& mount, bool fresh) {
    std::map<QUuid, size_t> firstOf;
    for (size_t i = 0; i < show().fixtures.size(); ++i) firstOf.try_emplace(show().fixtures[i].id, i);
    // These two lists run in parallel: placed[i] goes back to indices[i]. IDs not in the patch
    // enter neither.
    std::vector<size_t> indices;
    std::vector<PatchedFixture> list;
    for (const QUuid& id : ids)
        if (const auto found = firstOf.find(id); found != firstOf.end()) {
            indices.push_back(found->second);
            list.push_back(show().fixtures[found->second]);
        }
    if (list.empty()) return;
    if (mount.on == FixtureMount::On::truss && !truss(mount.truss)) return;
    // Placing is worked out before the change, against the rig as it stands. No neighbours are
    // passed, so fresh fixtures get even spots here without looking for clear ones.
    std::vector<PatchedFixture> placed = placedOnMount(*this, std::move(list), mount, fresh);
    changeShow([&](ShowFile& show) {
        for (size_t i = 0; i < indices.size(); ++i) show.fixtures[indices[i]] = std::move(placed[i]);
    });
}

// The height above the floor for a standing fixture: 0.3 for moving or shapeless ones, 0 for
// cones, 0.1 when lying flat. Otherwise it is the radius plus 0.1, so a diameter of 0.2 gives 0.2.
double ShowStore::groundHeight(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    if (!p || p->physical.panRange > 0 || p->physical.tiltRange > 0 || !p->physical.shape) return 0.3;
    if (p->physical.shape->kind == CellShape::Kind::cone) return 0;
    if (fixture.liesFlat == true) return 0.1;
    return p->physical.shape->diameter * 0.5 + 0.1;
}

// Returns the preferred places untouched if all are clear of the taken ones. If even one isn't,
// all are spread anew over the free stretches between lower and upper, in rising order. Nothing
// comes back when the room doesn't suffice.
std::optional<std::vector<double>> ShowStore::clearPlaces(const std::vector<double>& preferred, double lower,
                                                         double upper, const std::vector<double>& taken,
                                                         double clearance) {
    const auto clear = [&](double p) {
        return std::all_of(taken.begin(), taken.end(), [&](double t) { return std::abs(p - t) >= clearance; });
    };
    if (std::all_of(preferred.begin(), preferred.end(), clear)) return preferred;
    std::vector<std::pair<double, double>> blocked;
    for (double t : taken) blocked.emplace_back(t - clearance, t + clearance);
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<double, double>> stretches;
    double from = lower;
    // Sorted by start, overlapping blocks need no merging: from only moves forward, to the
    // furthest end so far, and a stretch opens only where the next block starts beyond it.
    for (const auto& [start, end] : blocked) {
        if (from >= upper) break;
        if (start > from) stretches.emplace_back(from, std::min(start, upper));
        from = std::max(from, end);
    }
    if (from < upper) stretches.emplace_back(from, upper);
    double length = 0;
    for (const auto& [start, end] : stretches) length += end - start;
    // Never zero here, since an empty preferred list counts as clear and was returned above.
    const size_t n = preferred.size();
    // Each new fixture takes an equal share of the free length, at its middle.
    if (stretches.empty() || !(length / double(n) >= clearance)) return std::nullopt;
    std::vector<double> places;
    size_t at = 0;
    double passed = 0;
    for (size_t k = 0; k < n; ++k) {
        // The value runs along the free stretches laid end to end. From 0 to 10 with 5 taken and a
        // clearance of 0.5, the stretches are 0 to 4.5 and 5.5 to 10; three fixtures get 1.5, 4.5
        // and 7.5, which land at 1.5, 4.5 and 8.5.
        const double v = (double(k) + 0.5) * length / double(n);
        // The bound on at keeps a value rounded past the end in the last stretch.
        while (at + 1 < stretches.size() && v > passed + (stretches[at].second - stretches[at].first)) {
            passed += stretches[at].second - stretches[at].first;
            ++at;
        }
        places.push_back(stretches[at].first + (v - passed));
    }
    return places;
}

// Leaves a tenth of the range free at each end: three spots from 0 to 10 are 1, 5 and 9. One spot
// goes to the middle, and a count of zero or less gives none.
std::vector<double> ShowStore::evenSlots(int count, double lower, double upper) {
    std::vector<double> spots;
    if (count <= 0) return spots;
    if (count == 1) return {lower + 0.5 * (upper - lower)};
    for (int i = 0; i < count; ++i) spots.push_back(lower + (0.1 + 0.8 * i / (count - 1)) * (upper - lower));
    return spots;
}

}  // namespace lumora
