#include <algorithm>
#include <unordered_map>

#include "model/AimGeometry.h"
#include "model/Numbers.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

double withinRange(double value, double range) { return std::min(std::max(value, -range / 2), range / 2); }

}  // namespace

void ShowStore::updateStates(const FixtureIDs& ids, const StateChange& change) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) { change(f.id, s); });
}

namespace {

struct IDHash {
    size_t operator()(const QUuid& id) const noexcept { return qHash(id); }
};

// Each target's entry in the look's states, made (and marked new) where the look has none.
// Ordered ids against an ordered map: a walk along both when the targets are many, a search per
// target when they are few. Ids compare slowly, and a slider drag over a large selection does this
// once per value.
struct Slot {
    FixtureState* state;
    bool added;
};
std::unordered_map<QUuid, Slot, IDHash> entriesFor(const std::set<QUuid>& targets, std::map<QUuid, FixtureState>& states) {
    std::unordered_map<QUuid, Slot, IDHash> entries;
    entries.reserve(targets.size());
    const bool walk = targets.size() * 16 >= states.size();
    auto at = states.begin();
    for (const QUuid& id : targets) {
        if (walk)
            while (at != states.end() && at->first < id) ++at;
        else
            at = states.lower_bound(id);
        const bool added = at == states.end() || at->first != id;
        if (added) at = states.emplace_hint(at, id, FixtureState{});
        entries.emplace(id, Slot{&at->second, added});
        ++at;
    }
    return entries;
}

}  // namespace

void ShowStore::updateFixtureStates(const FixtureIDs& ids, const FixtureChange& change) {
    const std::set<QUuid>& given = ids ? *ids : selection_;
    const auto& patch = show().fixtures;
    // Without followers in the patch the ids are the targets as given: no copy of a large selection.
    std::set<QUuid> widened;
    const bool follows = std::any_of(patch.begin(), patch.end(), [](const PatchedFixture& f) { return f.follows.has_value(); });
    if (follows) widened = PatchedFixture::widenToFollowers(given, patch);
    const std::set<QUuid>& targets = follows ? widened : given;
    if (targets.empty()) return;
    const auto apply = [&](LookState& look, const std::vector<PatchedFixture>& patch) {
        auto entries = entriesFor(targets, look.states);
        for (const PatchedFixture& f : patch) {
            const auto slot = entries.find(f.id);
            if (slot == entries.end()) continue;
            if (slot->second.added) {
                *slot->second.state = f.restingState();
                slot->second.added = false;
            }
            change(f, *slot->second.state);
        }
        // Ids that name no patched fixture get no entry.
        for (const auto& [id, slot] : entries)
            if (slot.added) look.states.erase(id);
    };
    if (editsBlind()) {
        LookState look = *blind_;
        apply(look, show().fixtures);
        setLook(std::move(look));
    } else {
        // The live look is changed where it lies: a slider drag over a large rig copies no look.
        changeShow([&](ShowFile& show) { apply(show.live, show.fixtures); });
    }
    lookChanged(false, true, false);
}

const FixtureProfile* ShowStore::movingProfile(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    return p && (p->physical.panRange > 0 || p->physical.tiltRange > 0) ? p : nullptr;
}

int ShowStore::cellCount(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    return p ? p->highestCell(fixture.mode) : 0;
}

void ShowStore::setSelectionIntensity(const FixtureIDs& ids, double level) {
    const double v = num::clamp(level, 0, 1);
    updateStates(ids, [v](const QUuid&, FixtureState& s) { s.intensity = v; });
}

void ShowStore::setMappedIntensity(const FixtureIDs& ids, double level) {
    updateStates(ids, [level](const QUuid&, FixtureState& s) { s.intensity = level; });
}

void ShowStore::setSelectionFull(const FixtureIDs& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) { s.intensity = 1; });
}

void ShowStore::bringUpDark(const std::set<QUuid>& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) {
        if (s.intensity == 0) s.intensity = 1;
    });
}

void ShowStore::setSelectionIntensityAndColor(const FixtureIDs& ids, double intensity, const RGB& color) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        s.intensity = intensity;
        s.color = color;
    });
}

void ShowStore::setColorsFromMap(const FixtureIDs& ids, const std::map<QUuid, RGB>& colors) {
    updateStates(ids, [&](const QUuid& id, FixtureState& s) {
        if (const auto found = colors.find(id); found != colors.end()) edits::setPaletteColor(s, found->second);
    });
}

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
    updateStates(ids, [value](const QUuid&, FixtureState& s) { s.strobe = value; });
}

void ShowStore::setMappedStrobe(const FixtureIDs& ids, bool on, double rate) {
    const double v = on ? rate : 0;
    updateStates(ids, [v](const QUuid&, FixtureState& s) { s.strobe = v; });
}

void ShowStore::setMappedPick(const FixtureIDs& ids, const QString& channel, int value) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) { s.picks[channel] = value; });
}

void ShowStore::setSelectionPick(const FixtureIDs& ids, std::optional<int> value, const QString& channel) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) { applyPick(s, channel, value); });
}

void ShowStore::setDemoStates(const FixtureIDs& ids) {
    updateStates(ids, [](const QUuid&, FixtureState& s) { s.goboSpin = 0.3; });
}

void ShowStore::setSelectionPanTilt(const FixtureIDs& ids, std::optional<double> pan, std::optional<double> tilt) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const FixtureProfile* p = movingProfile(f);
        if (!p) return;
        if (pan) s.pan = withinRange(*pan, p->physical.panRange);
        if (tilt) s.tilt = withinRange(*tilt, p->physical.tiltRange);
    });
}

void ShowStore::setPanTiltFromPad(const FixtureIDs& ids, double pan, double tilt) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        s.pan = pan;
        s.tilt = tilt;
    });
}

void ShowStore::nudgePosition(const FixtureIDs& ids, double pan, double tilt) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const FixtureProfile* p = movingProfile(f);
        if (!p) return;
        s.pan = withinRange(s.pan + pan, p->physical.panRange);
        s.tilt = withinRange(s.tilt + tilt, p->physical.tiltRange);
    });
}

void ShowStore::nudgeFromLineUp(const FixtureIDs& ids, const FixtureProfile& profile, double pan, double tilt) {
    const FixtureProfile::Physical physical = profile.physical;
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        s.pan = withinRange(s.pan + pan, physical.panRange);
        s.tilt = withinRange(s.tilt + tilt, physical.tiltRange);
    });
}

void ShowStore::aimSelection(const FixtureIDs& ids, const Vec3& point, const std::map<QUuid, Vec3>& points,
                             int& aimed) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        const FixtureProfile* p = movingProfile(f);
        if (!p) return;
        const auto own = points.find(f.id);
        const Vec3& target = own != points.end() ? own->second : point;
        if (const std::optional<PanTilt> toward = panTiltToward(f, target, p->physical, s.pan, s.tilt)) {
            s.pan = toward->pan;
            s.tilt = toward->tilt;
            ++aimed;
        }
    });
}

void ShowStore::setOptionalAttributeByKeyPath(const FixtureIDs& ids, std::optional<double> FixtureState::*field,
                                              double value) {
    const double v = edits::percentLevel(value);
    updateStates(ids, [&](const QUuid&, FixtureState& s) { s.*field = v; });
}

void ShowStore::setPlainAttributeByKeyPath(const FixtureIDs& ids, double FixtureState::*field, double value) {
    const double v = edits::percentLevel(value);
    updateStates(ids, [&](const QUuid&, FixtureState& s) { s.*field = v; });
}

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

void ShowStore::resetCells(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& cells) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) {
        if (const auto listed = cells.find(f.id); listed != cells.end()) {
            for (int n : listed->second)
                if (const auto cell = s.cells.find(n); cell != s.cells.end()) s.cells.erase(cell);
        } else {
            s.cells.clear();
        }
        if (cellCount(f) >= 2) s.gradient.reset();
    });
}

void ShowStore::backToDefault(const FixtureIDs& ids, const std::optional<std::vector<FixtureAttribute>>& groups) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) { edits::resetToHome(s, groups, f); });
}

void ShowStore::resetSelectionToHome(const FixtureIDs& ids) {
    updateFixtureStates(ids, [](const PatchedFixture& f, FixtureState& s) { s = f.restingState(); });
}

void ShowStore::resetToDefaults(const FixtureIDs& ids) { resetSelectionToHome(ids); }

void ShowStore::setSelectionColor(const FixtureIDs& ids, const RGB& color) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        edits::setColor(s, color, std::nullopt);
        if (s.intensity == 0) s.intensity = 1;
    });
}

void ShowStore::setSelectionColorTemperature(const FixtureIDs& ids, const RGB& color, double kelvin) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        edits::setColor(s, color, kelvin);
        if (s.intensity == 0) s.intensity = 1;
    });
}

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
            s.cells[n].color = color;
            edits::lightOnlyCell(s, n, count);
        }
        s.white.reset();
        s.gradient.reset();
    });
}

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
            if (v > 0 && s.intensity == 0) edits::lightOnlyCell(s, n, count);
            s.cells[n].intensity = v;
        }
    });
}

namespace {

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
    const double k = num::clamp(kelvin, 1500, 12000);
    const RGB color = RGB::fromKelvin(k);
    const auto picked = pickedCells();
    if (!picked.empty())
        setCellTemperature(keysOf(picked), picked, color);
    else
        setSelectionColorTemperature(std::nullopt, color, k);
}

int ShowStore::aim(const Vec3& point, AimSpread spread) {
    std::vector<PatchedFixture> movers;
    for (const PatchedFixture& f : selectedFixtures())
        if (movingProfile(f)) movers.push_back(f);
    std::map<QUuid, Vec3> targets;
    if (!movers.empty()) {
        const PatchedFixture* anchor = nullptr;
        for (const QUuid& id : selectionOrder_) {
            const auto found = std::find_if(movers.begin(), movers.end(), [&](const PatchedFixture& f) { return f.id == id; });
            if (found != movers.end()) {
                anchor = &*found;
                break;
            }
        }
        if (!anchor) anchor = &movers.front();
        targets = aimSpreadTargets(movers, *anchor, show().stage, spread, point);
    }
    int aimed = 0;
    aimSelection(std::nullopt, point, targets, aimed);
    return aimed;
}

void ShowStore::setForSelectedOfProfile(const QString& profileID, const QString& channel, std::optional<int> value) {
    std::set<QUuid> ids;
    for (const PatchedFixture& f : selectedFixtures())
        if (f.profileID == profileID) ids.insert(f.id);
    setSelectionPick(ids, value, channel);
}

void ShowStore::bringUpDarkMapped(const FixtureIDs& ids, const std::map<QUuid, edits::Painted>& paints) {
    updateStates(ids, [&](const QUuid& id, FixtureState& s) {
        if (const auto paint = paints.find(id); paint != paints.end()) edits::applyPainted(s, paint->second);
        if (s.intensity == 0) s.intensity = 1;
    });
}

void ShowStore::applyAPIColorRaisingDark(const FixtureIDs& ids, bool requestHasIntensity, const RGB& color) {
    updateStates(ids, [&](const QUuid&, FixtureState& s) {
        edits::setColor(s, color, std::nullopt);
        if (s.intensity == 0 && !requestHasIntensity) s.intensity = 1;
    });
}

}  // namespace lumora
