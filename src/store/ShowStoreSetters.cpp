/*
 * Changes fixture states in the live look or, while editing blind, in the blind one. The setters
 * here hand a small change to updateStates or updateFixtureStates, directly or through updateCells
 * or another setter. updateFixtureStates widens the ids to followers, finds or makes the states,
 * runs the change in patch order, then stores the look and, for live edits, hands the engine
 * either the changed states or the whole look. Ids left unset stand for the current selection,
 * while an empty set changes nothing. Colour, intensity and colour temperature go to the picked
 * cells when there are some, otherwise to whole fixtures.
 */
#include <algorithm>
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "engine/StateWalk.h"
#include "model/geometry/AimGeometry.h"
#include "model/core/Numbers.h"
#include "model/screens/LumoraPalette.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// `range` is the full travel, centred on zero: with 540 the result lies between -270 and 270, so
// 300 becomes 270. A range of 0 pins the value to 0, which is what happens to the fixed axis of a
// fixture that moves on one axis only.
double withinRange(double value, double range) { return std::min(std::max(value, -range / 2), range / 2); }

}  // namespace

// For changes that need no more than the fixture's id; the id passed on is the one in the patch,
// so a follower is seen under its own id.
void ShowStore::updateStates(const FixtureIDs& ids, const StateChange& change) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) { change(f.id, s); });
}

namespace {

// Each target's entry in the look's states, found or made, with the patch indices of the
// fixtures it belongs to. Targets and the look's states ascend by id, and so does a sort of the
// patch: one walk along the three, where a search per target would compare ids dozens of times,
// and a slider drag over a large selection does this once per value.
struct Slot {
    QUuid id;
    // Points into the look's std::map, whose nodes stay put when others are inserted, so pointers
    // taken early in the walk survive later additions. It must not outlive that map.
    FixtureState* state;
    bool added;  // made here: filled from the fixture's resting state before the change
};
// Two ways into the same entries: by ascending id for reporting what changed, and by patch index
// for running the change in patch order. Fixtures that share an id share one slot.
struct Slots {
    std::vector<Slot> inIdOrder;
    std::vector<int> byPatch;  // into inIdOrder; -1 for fixtures not targeted
};
// Sorts `order` into the patch's indices by ascending id unless it is that already: a patch
// rarely changes between two steps of a slider, and checking costs a comparison per fixture
// where sorting costs a dozen.
void sortByID(const std::vector<PatchedFixture>& patch, std::vector<int>& order) {
    const auto before = [&](int a, int b) { return idBefore(patch[size_t(a)].id, patch[size_t(b)].id); };
    // Strictly ascending ids over as many indices as fixtures name each fixture once.
    bool sorted = order.size() == patch.size() &&
                  std::all_of(order.begin(), order.end(), [&](int i) { return i >= 0 && size_t(i) < patch.size(); });
    // Stops at the first pair out of order. Two equal ids fail the strict comparison as well, so a
    // patch that holds an id twice is sorted on each call.
    for (size_t k = 1; sorted && k < order.size(); ++k) sorted = before(order[k - 1], order[k]);
    if (sorted) return;
    // Start over from 0, 1, 2 and so on: the old indices may belong to a patch of another size or
    // order.
    order.resize(patch.size());
    for (size_t i = 0; i < patch.size(); ++i) order[i] = int(i);
    // Stable, so fixtures with the same id keep their patch order among themselves.
    std::stable_sort(order.begin(), order.end(), before);
}

// Returns pointers into `states`, and adds an empty state for each patched target that had none;
// the caller has to fill those from the resting state. `patchByID` must already be sorted by
// sortByID for this same patch, or the walk runs past fixtures it should match.
Slots slotsFor(const std::set<QUuid>& targets, const std::vector<PatchedFixture>& patch,
               std::map<QUuid, FixtureState>& states, const std::vector<int>& patchByID) {
    Slots made;
    made.inIdOrder.reserve(std::min(targets.size(), patch.size()));
    made.byPatch.assign(patch.size(), -1);
    // Stepping through the states pays only when the targets are dense enough. With 100 states, 10
    // targets give 160 and walk, while 4 targets give 64 and look each id up instead.
    const bool walk = targets.size() * 16 >= states.size();
    auto at = states.begin();
    auto fixture = patchByID.begin();
    for (const QUuid& id : targets) {
        while (fixture != patchByID.end() && idBefore(patch[size_t(*fixture)].id, id)) ++fixture;
        // Ids that name no patched fixture get no entry.
        if (fixture == patchByID.end() || !sameId(patch[size_t(*fixture)].id, id)) continue;
        if (walk)
            while (at != states.end() && idBefore(at->first, id)) ++at;
        else
            at = states.lower_bound(id);
        // After either search `at` is the first state whose id is not below the target's, so it is
        // the target's own entry or the place just before which a new one belongs. That makes it
        // the right hint for the insertion.
        const bool added = at == states.end() || !sameId(at->first, id);
        if (added) at = states.emplace_hint(at, id, FixtureState{});
        const int slot = int(made.inIdOrder.size());
        made.inIdOrder.push_back(Slot{id, &at->second, added});
        // Takes all the fixtures with this id, so that duplicates in the patch land on the same
        // slot and the next target starts behind them.
        for (; fixture != patchByID.end() && sameId(patch[size_t(*fixture)].id, id); ++fixture) made.byPatch[size_t(*fixture)] = slot;
        // Targets ascend without repeats, so the entry just used can't match the next one.
        ++at;
    }
    return made;
}

// What the engine is handed is kept in the live look. Hands nothing over, and answers false, when
// the engine runs other effects than the live look's: an effect added, changed or moved since the
// last hand-over goes with the whole look, or it would never run.
bool handOverStates(LightingEngine& engine, const std::vector<LightEffect>& effects,
                    const LightingEngine::StateRefs& states, double fade, double now) {
    // One lock covers both the comparison and the hand-over, so no other holder of it can swap the
    // engine's effects between the two.
    std::lock_guard guard(engine.lock);
    if (engine.target().effects != effects) return false;
    engine.setStates(true, states, fade, now);
    return true;
}

}  // namespace

// The change runs once per targeted patch entry, not once per id given. A target without a state
// gets its resting state before the change sees it, so an entry appears in the look even when the
// change then decides to do nothing.
void ShowStore::updateFixtureStates(const FixtureIDs& ids, const FixtureChange& change) {
    const std::set<QUuid>& given = ids ? *ids : selection_;
    const auto& patch = show().fixtures;
    // Without followers in the patch the ids are the targets as given: no copy of a large selection.
    std::set<QUuid> widened;
    const bool follows = std::any_of(patch.begin(), patch.end(), [](const PatchedFixture& f) { return f.follows.has_value(); });
    if (follows) widened = PatchedFixture::widenToFollowers(given, patch);
    const std::set<QUuid>& targets = follows ? widened : given;
    if (targets.empty()) return;
    // `changed`, when given, gets the ids of the entries written, ascending.
    const auto apply = [&](LookState& look, const std::vector<PatchedFixture>& patch, std::vector<QUuid>* changed) {
        // The sorted index is kept in a member between calls, and live and blind edits share it;
        // sortByID checks it against the patch in hand each time before it is used.
        sortByID(patch, patchByID_);
        Slots made = slotsFor(targets, patch, look.states, patchByID_);
        for (size_t i = 0; i < patch.size(); ++i) {
            if (made.byPatch[i] < 0) continue;
            Slot& slot = made.inIdOrder[size_t(made.byPatch[i])];
            // Only the first fixture with this id fills a new entry. Were the flag left set, a
            // second fixture with the same id would overwrite what the change had just written.
            if (slot.added) {
                *slot.state = patch[i].restingState();
                slot.added = false;
            }
            change(patch[i], *slot.state);
        }
        if (!changed) return;
        changed->reserve(made.inIdOrder.size());
        for (const Slot& slot : made.inIdOrder) changed->push_back(slot.id);
    };
    if (editsBlind()) {
        // Blind edits work on a copy that goes back through setLook, and return before the live
        // path below, so nothing is handed to the engine here.
        LookState look = *blind_;
        apply(look, show().fixtures, nullptr);
        setLook(std::move(look));
        lookChanged(false, true, false);
        return;
    }
    // The live look is changed where it lies and the engine is handed only the states changed: a
    // slider drag over a large rig copies no look.
    std::vector<QUuid> changedIDs;
    changeShow([&](ShowFile& show) { apply(show.live, show.fixtures, &changedIDs); });
    // Read back from the show as it stands once its observers have heard of the change.
    LightingEngine::StateRefs changed;
    changed.reserve(changedIDs.size());
    IdWalk live(show().live.states);
    // An entry that an observer has removed in the meantime is left out, so the engine is never
    // handed a null state.
    for (const QUuid& id : changedIDs)
        if (const FixtureState* s = live.find(id)) changed.emplace_back(id, s);
    // The same fade serves both routes below: only the changed states to the engine followed by
    // sendLook, or the whole look through pushLiveLook. A false from handOverStates leads to the
    // second.
    const double fade = livePushFade();
    // Backdrops that follow the lights take their colours from these states: the whole look goes,
    // so that the engine's screens (the stage's picture of them) follow as the screens app does.
    if (!LumoraPalette::hasFollowing(show().live) &&
        handOverStates(engine(), show().live.effects, changed, fade, uptime().uptime()))
        sendLook(fade);
    else
        pushLiveLook(fade);
    scheduleSave();
}

// Null means there is nothing to point: either no profile is found or neither axis has any travel.
// Travel on one axis is enough, and callers skip the fixture on null.
const FixtureProfile* ShowStore::movingProfile(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    return p && (p->physical.panRange > 0 || p->physical.tiltRange > 0) ? p : nullptr;
}

// A fixture whose profile isn't found counts as having no cells.
int ShowStore::cellCount(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    return p ? p->highestCell(fixture.mode) : 0;
}

void ShowStore::setSelectionIntensity(const FixtureIDs& ids, double level) {
    const double v = num::clamp(level, 0, 1);
    updateStates(ids, [v](const QUuid&, FixtureState& s) { s.intensity = v; });
}

// Takes the level as it comes, where setSelectionIntensity clamps it; keeping it within 0 to 1 is
// up to the caller.
void ShowStore::setMappedIntensity(const FixtureIDs& ids, double level) {
    updateStates(ids, [level](const QUuid&, FixtureState& s) { s.intensity = level; });
}

void ShowStore::setSelectionFull(const FixtureIDs& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) { s.intensity = 1; });
}

void ShowStore::bringUpDark(const std::set<QUuid>& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) {
        // Only an exact 0 counts as dark. A fixture at 0.01 keeps its level.
        if (s.intensity == 0) s.intensity = 1;
    });
}

void ShowStore::setSelectionIntensityAndColor(const FixtureIDs& ids, double intensity, const RGB& color) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        s.intensity = intensity;
        s.color = color;
    });
}

// The lookup goes by each fixture's own id. A target that `colors` doesn't list, such as a
// follower added by the widening, keeps its colour.
void ShowStore::setColorsFromMap(const FixtureIDs& ids, const std::map<QUuid, RGB>& colors) {
    updateStates(ids, [&](const QUuid& id, FixtureState& s) {
        if (const auto found = colors.find(id); found != colors.end()) edits::setPaletteColor(s, found->second);
    });
}

// An unset value takes the white level out of the state altogether, which is not the same as
// storing 0. Amber and UV below work alike.
void ShowStore::setSelectionWhite(const FixtureIDs& ids, std::optional<double> value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.white = value; });
}
void ShowStore::setSelectionAmber(const FixtureIDs& ids, std::optional<double> value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.amber = value; });
}
void ShowStore::setSelectionUV(const FixtureIDs& ids, std::optional<double> value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.uv = value; });
}
void ShowStore::setSelectionZoom(const FixtureIDs& ids, double value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.zoom = value; });
}
void ShowStore::setSelectionFocus(const FixtureIDs& ids, double value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.focus = value; });
}
void ShowStore::setSelectionIris(const FixtureIDs& ids, double value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.iris = value; });
}
void ShowStore::setSelectionFrost(const FixtureIDs& ids, double value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.frost = value; });
}
void ShowStore::setSelectionGoboSpin(const FixtureIDs& ids, double value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.goboSpin = value; });
}
void ShowStore::setSelectionPrismSpin(const FixtureIDs& ids, double value) {
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.prismSpin = value; });
}
void ShowStore::setSelectionStrobe(const FixtureIDs& ids, double value) {
    // A strobe is a level like any other: outside values and NaN never reach the look.
    const double v = num::clamp(value, 0, 1);
    updateStates(ids, [v](const QUuid&, FixtureState& s) { s.strobe = v; });
}

void ShowStore::setMappedStrobe(const FixtureIDs& ids, bool on, double rate) {
    // Switching off stores 0 whatever rate came along, so the old rate isn't remembered.
    const double v = on ? rate : 0;
    updateStates(ids, [v](const QUuid&, FixtureState& s) { s.strobe = v; });
}

// Adds the channel's pick or replaces it, but can't take one away; setSelectionPick accepts an
// unset value for its channel.
void ShowStore::setMappedPick(const FixtureIDs& ids, const QString& channel, int value) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) { s.picks[channel] = value; });
}

void ShowStore::setSelectionPick(const FixtureIDs& ids, std::optional<int> value, const QString& channel) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) { applyPick(s, channel, value); });
}

void ShowStore::setDemoStates(const FixtureIDs& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) { s.goboSpin = 0.3; });
}

// An axis left unset keeps its position, so pan can be set without touching tilt. The limits come
// from each fixture's own profile: a pan of 300 becomes 270 on a fixture with 540 of travel and
// stays 300 on one with 630.
void ShowStore::setSelectionPanTilt(const FixtureIDs& ids, std::optional<double> pan, std::optional<double> tilt) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const FixtureProfile* p = movingProfile(f);
        if (!p) return;
        if (pan) s.pan = withinRange(*pan, p->physical.panRange);
        if (tilt) s.tilt = withinRange(*tilt, p->physical.tiltRange);
    });
}

// Gives all the targets the same pan and tilt without looking at their profiles, so the values
// have to suit the fixtures before they get here.
void ShowStore::setPanTiltFromPad(const FixtureIDs& ids, double pan, double tilt) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        s.pan = pan;
        s.tilt = tilt;
    });
}

// Moves each fixture from where it stands, so differences within the selection survive until one
// reaches its limit. With 540 of travel, 260 plus 20 stops at 270, and a nudge of -20 then leads
// to 250, not back to 260.
void ShowStore::nudgePosition(const FixtureIDs& ids, double pan, double tilt) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const FixtureProfile* p = movingProfile(f);
        if (!p) return;
        s.pan = withinRange(s.pan + pan, p->physical.panRange);
        s.tilt = withinRange(s.tilt + tilt, p->physical.tiltRange);
    });
}

// Uses the ranges of the one profile passed in for all the targets, where nudgePosition looks up
// each fixture's own.
void ShowStore::nudgeFromLineUp(const FixtureIDs& ids, const FixtureProfile& profile, double pan, double tilt) {
    const FixtureProfile::Physical physical = profile.physical;
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        s.pan = withinRange(s.pan + pan, physical.panRange);
        s.tilt = withinRange(s.tilt + tilt, physical.tiltRange);
    });
}

// `points` holds targets for single fixtures, and `point` serves those without one. `aimed` is
// only counted up, so the caller must set it to 0 first; followers that get aimed count too.
void ShowStore::aimSelection(const FixtureIDs& ids, const Vec3& point, const std::map<QUuid, Vec3>& points,
                             int& aimed) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const FixtureProfile* p = movingProfile(f);
        if (!p) return;
        const auto own = points.find(f.id);
        const Vec3& target = own != points.end() ? own->second : point;
        // The present pan and tilt go in as well as the target. When no answer comes back, the
        // fixture keeps its position and isn't counted.
        if (const std::optional<PanTilt> toward = panTiltToward(f, target, p->physical, s.pan, s.tilt)) {
            s.pan = toward->pan;
            s.tilt = toward->tilt;
            ++aimed;
        }
    });
}

// The member pointer selects which optional attribute is written. Plain double attributes have
// another pointer type and need setPlainAttributeByKeyPath.
void ShowStore::setOptionalAttributeByKeyPath(const FixtureIDs& ids, std::optional<double> FixtureState::*field,
                                              double value) {
    const double v = edits::percentLevel(value);
    updateStates(ids, [&](const QUuid&, FixtureState& s) { s.*field = v; });
}

void ShowStore::setPlainAttributeByKeyPath(const FixtureIDs& ids, double FixtureState::*field, double value) {
    const double v = edits::percentLevel(value);
    updateStates(ids, [&](const QUuid&, FixtureState& s) { s.*field = v; });
}

// Gives the targets full, plain white light without strobe, spin, frost or picks. Pan, tilt and
// focus are left alone, so fixtures stay pointed where they were.
void ShowStore::setLineUpState(const FixtureIDs& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) {
        s.intensity = 1;
        s.color = RGB{1, 1, 1};
        s.white.reset();
        s.zoom = 0;
        s.iris = 1;
        s.frost = 0;
        s.strobe = 0;
        s.goboSpin = 0;
        s.prismSpin = 0;
        s.picks.clear();
    });
}

// A fixture listed in `cells` loses just the cells named there, so an empty list removes none. One
// that isn't listed loses all of its cells.
void ShowStore::resetCells(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& cells) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        if (const auto listed = cells.find(f.id); listed != cells.end()) {
            for (int n : listed->second)
                if (const auto cell = s.cells.find(n); cell != s.cells.end()) s.cells.erase(cell);
        } else {
            s.cells.clear();
        }
        // With a single cell or none there is nothing for a gradient to run across, so the state's
        // gradient is left untouched.
        if (cellCount(f) >= 2) s.gradient.reset();
    });
}

void ShowStore::backToDefault(const FixtureIDs& ids, const std::optional<std::vector<FixtureAttribute>>& groups) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) { edits::resetToHome(s, groups, f); });
}

void ShowStore::resetSelectionToHome(const FixtureIDs& ids) {
    // Replaces the state as a whole, so cells, picks and gradient go back along with the levels.
    // This is the same state a newly made entry starts from.
    updateFixtureStates(ids, [](const PatchedFixture& f, FixtureState& s) { s = f.restingState(); });
}

void ShowStore::resetToDefaults(const FixtureIDs& ids) { resetSelectionToHome(ids); }

void ShowStore::setSelectionColor(const FixtureIDs& ids, const RGB& color) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        edits::setColor(s, color, std::nullopt);
        // A colour on a dark fixture would not be seen, so it comes up to full. One already at 0.2
        // stays there.
        if (s.intensity == 0) s.intensity = 1;
    });
}

// Like setSelectionColor, but passes the kelvin value along with the colour, where the other
// passes none.
void ShowStore::setSelectionColorTemperature(const FixtureIDs& ids, const RGB& color, double kelvin) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        edits::setColor(s, color, kelvin);
        if (s.intensity == 0) s.intensity = 1;
    });
}

// Gives the change each fixture's picked cells in ascending order and its cell count. A fixture
// missing from `picked`, such as a follower, still gets the call with an empty list, so whatever a
// change does outside its loop over the cells applies there too.
void ShowStore::updateCells(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked,
                            const CellChange& change) {
    static const std::vector<int> none;
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const auto own = picked.find(f.id);
        std::vector<int> cells = own != picked.end() ? own->second : none;
        std::sort(cells.begin(), cells.end());
        change(s, cells, cellCount(f));
    });
}

void ShowStore::setCellColor(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked,
                             const RGB& color) {
    updateCells(ids, picked, [&](FixtureState& s, const std::vector<int>& cells, int count) {
        for (int n : cells) {
            // Indexing makes the cell's entry if the state has none yet.
            s.cells[n].color = color;
            edits::lightOnlyCell(s, n, count);
        }
        // The fixture's own white and its gradient go once per fixture, even when its list of
        // cells is empty.
        s.white.reset();
        s.gradient.reset();
    });
}

// Differs from setCellColor in leaving the fixture's white level as it is.
void ShowStore::setCellTemperature(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked,
                                   const RGB& color) {
    updateCells(ids, picked, [&](FixtureState& s, const std::vector<int>& cells, int count) {
        for (int n : cells) {
            s.cells[n].color = color;
            edits::lightOnlyCell(s, n, count);
        }
        s.gradient.reset();
    });
}

void ShowStore::setCellIntensity(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked,
                                 double level) {
    const double v = num::clamp(level, 0, 1);
    updateCells(ids, picked, [&](FixtureState& s, const std::vector<int>& cells, int count) {
        for (int n : cells) {
            // Only raising a cell on a dark fixture needs this; a level of 0 must not light
            // anything. The cell's level is written afterwards, so `v` stands whatever the call
            // put there.
            if (v > 0 && s.intensity == 0) edits::lightOnlyCell(s, n, count);
            s.cells[n].intensity = v;
        }
    });
}

namespace {

// Naming these ids keeps a cell edit off selected fixtures that have no cell picked; an unset set
// would take in the whole selection.
std::set<QUuid> keysOf(const std::map<QUuid, std::vector<int>>& cells) {
    std::set<QUuid> ids;
    for (const auto& [id, list] : cells) ids.insert(id);
    return ids;
}

}  // namespace

void ShowStore::setColor(const RGB& color) {
    const auto picked = pickedCells();
    if (!picked.empty())
        setCellColor(keysOf(picked), picked, color);
    else
        setSelectionColor(std::nullopt, color);
}

void ShowStore::setIntensity(double level) {
    const auto picked = pickedCells();
    if (!picked.empty())
        setCellIntensity(keysOf(picked), picked, level);
    else
        setSelectionIntensity(std::nullopt, level);
}

void ShowStore::setColorTemperature(double kelvin) {
    // Out-of-range requests are pulled in before the colour is worked out, so 20000 gives the
    // colour of 12000 and stores 12000. Cells receive only the colour, not the kelvin value.
    const double k = num::clamp(kelvin, 1500, 12000);
    const RGB color = RGB::fromKelvin(k);
    const auto picked = pickedCells();
    if (!picked.empty())
        setCellTemperature(keysOf(picked), picked, color);
    else
        setSelectionColorTemperature(std::nullopt, color, k);
}

// Works out a target per moving fixture around an anchor, then aims the selection and returns how
// many fixtures found a position.
int ShowStore::aim(const Vec3& point, AimSpread spread) {
    std::vector<PatchedFixture> movers;
    for (const PatchedFixture& f : selectedFixtures())
        if (movingProfile(f)) movers.push_back(f);
    std::map<QUuid, Vec3> targets;
    if (!movers.empty()) {
        const PatchedFixture* anchor = nullptr;
        // The anchor is the first moving fixture in the order of selection, so the user's first
        // pick leads even if the patch lists it later.
        for (const QUuid& id : selectionOrder_) {
            const auto found = std::find_if(movers.begin(), movers.end(), [&](const PatchedFixture& f) { return f.id == id; });
            if (found != movers.end()) {
                anchor = &*found;
                break;
            }
        }
        // None of the movers appears in the selection order, so the first of them stands in.
        if (!anchor) anchor = &movers.front();
        targets = aimSpreadTargets(movers, *anchor, show().stage, spread, point);
    }
    int aimed = 0;
    // Fixtures without an entry in `targets` aim at the plain point. This runs without movers too,
    // and then only a moving follower could be counted.
    aimSelection(std::nullopt, point, targets, aimed);
    return aimed;
}

void ShowStore::setForSelectedOfProfile(const QString& profileID, const QString& channel, std::optional<int> value) {
    std::set<QUuid> ids;
    for (const PatchedFixture& f : selectedFixtures())
        if (f.profileID == profileID) ids.insert(f.id);
    // If no selected fixture has the profile, the set is empty but still given, so nothing
    // changes. An unset value would have reached the whole selection.
    setSelectionPick(ids, value, channel);
}

void ShowStore::bringUpDarkMapped(const FixtureIDs& ids, const std::map<QUuid, edits::Painted>& paints) {
    updateStates(ids, [&](const QUuid& id, FixtureState& s) {
        // Painting comes before the check for darkness, so a paint that leaves the intensity at 0
        // still ends at full.
        if (const auto paint = paints.find(id); paint != paints.end()) edits::applyPainted(s, paint->second);
        if (s.intensity == 0) s.intensity = 1;
    });
}

// Counts up for each fixture where the word led to a pick; the caller starts the count.
void ShowStore::applyAPIGobo(const FixtureIDs& ids, const QString& word, int& given) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        if (edits::goboPick(s, profile(f), f.mode, word)) ++given;
    });
}

void ShowStore::applyAPIPrism(const FixtureIDs& ids, bool in) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) { edits::prismPick(s, profile(f), f.mode, in); });
}

void ShowStore::paintMapped(const FixtureIDs& ids, const std::vector<std::pair<double, std::map<QUuid, edits::Painted>>>& paints,
                            bool raiseDark, double amount) {
    updateStates(ids, [&](const QUuid& id, FixtureState& s) { mixPaints(s, paints, id, raiseDark, amount); });
}

void ShowStore::applyAPIColorRaisingDark(const FixtureIDs& ids, bool requestHasIntensity, const RGB& color) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        edits::setColor(s, color, std::nullopt);
        // An intensity of 0 asked for together with the colour has to stay dark, so only a request
        // without an intensity raises the fixture.
        if (s.intensity == 0 && !requestHasIntensity) s.intensity = 1;
    });
}

}  // namespace lumora
