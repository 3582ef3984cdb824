/*
 * Reads and edits the look being worked on: the Blind look while one is open and not forced aside,
 * otherwise the show's live look. An edit takes two calls, setLook to store the look and then
 * lookChanged to push it to the engine and schedule a save. The engine's lock is held only for
 * swapping a look in or copying pan and tilt out, and following backdrops are resolved before it
 * is taken.
 */
#include "store/ShowStore.h"

#include <mutex>
#include <utility>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/FadeBounds.h"

namespace lumora {

bool ShowStore::editsBlind() const { return !forcedLive_ && blind_.has_value(); }

const LookState& ShowStore::currentLook() const { return editsBlind() ? *blind_ : show().live; }

void ShowStore::setLook(LookState look) {
    if (editsBlind()) {
        setBlind(std::move(look));
        return;
    }
    changeShow([&](ShowFile& show) { show.live = std::move(look); });
}

double ShowStore::livePushFade() const { return fades::pushFade(fadeOverride_, liveFadeSeconds_); }

// Call this after the new data is stored, because the pushes read the current show or Blind look.
// When rig and look are both set, the rig goes first and the separate screens push is left out.
void ShowStore::lookChanged(bool rig, bool look, bool outputs) {
    if (rig) {
        syncFollowerAddresses();
        pushRig();
        if (!look) pushScreens();
    }
    if (look) {
        if (editsBlind())
            pushPreview();
        else
            pushLiveLook(livePushFade());
    }
    if (outputs) engine().applyOutputSettings(show().output);
    scheduleSave();
}

void ShowStore::pushLiveLook(double fade) {
    LookState resolved = resolveFollowingBackdrops(show().live);
    const double now = uptime().uptime();
    handOver(std::move(resolved), fade, now);
    sendLook(fade);
}

void ShowStore::handOver(LookState look, double fade, double now) {
    // What the engine hands back is freed after the lock is released: a whole rig's states take a
    // while to free, and the frame waits on the lock.
    LightingEngine::States shown;
    {
        std::lock_guard guard(engine().lock);
        shown = engine().setLook(true, std::move(look), fade, now);
    }
}

// With no Blind look the optional stays empty, so the same exchange clears the engine's preview.
void ShowStore::pushPreview() {
    std::optional<LookState> resolved;
    if (blind_) resolved = resolveFollowingBackdrops(*blind_);
    std::lock_guard guard(engine().lock);
    // The preview dropped is freed after the guard has released the lock.
    resolved = std::exchange(engine().preview, std::move(resolved));
}

void ShowStore::setOutputSettings(OutputSettings settings) {
    changeShow([&](ShowFile& show) { show.output = std::move(settings); });
    engine().applyOutputSettings(show().output);
    scheduleSave();
}

// Falls back in steps: the current look's own state, then the patched fixture's resting state,
// then a default state for an id that isn't patched.
FixtureState ShowStore::state(const QUuid& id) const {
    const LookState& look = currentLook();
    if (const auto found = look.states.find(id); found != look.states.end()) return found->second;
    if (const PatchedFixture* patched = fixture(id)) return patched->restingState();
    return FixtureState{};
}

const FixtureProfile* ShowStore::profile(const PatchedFixture& fixture) const {
    const auto found = show().profiles.find(fixture.profileID);
    return found == show().profiles.end() ? nullptr : &found->second;
}

// The result points into the show's own list, so don't keep it across a change of the show.
const PatchedFixture* ShowStore::fixture(const QUuid& id) const {
    for (const PatchedFixture& f : show().fixtures)
        if (f.id == id) return &f;
    return nullptr;
}

std::map<QUuid, PanTilt> ShowStore::stageStates(const std::optional<std::vector<QUuid>>& ids) const {
    std::vector<QUuid> all;
    if (!ids) {
        all.reserve(show().fixtures.size());
        for (const PatchedFixture& f : show().fixtures) all.push_back(f.id);
    }
    const std::vector<QUuid>& wanted = ids ? *ids : all;
    std::map<QUuid, PanTilt> where;
    {
        // Only the pan and tilt leave the lock: the frame's emissions carry every cell.
        std::lock_guard guard(engine_->lock);
        const auto& emissions = engine_->latest().emissions;
        for (const QUuid& id : wanted)
            if (const auto found = emissions.find(id); found != emissions.end())
                where.emplace(id, PanTilt{found->second.pan, found->second.tilt});
    }
    // Fixtures without an emission in the latest frame take their aim from the current look. For A
    // and B with only A emitted, A comes from the frame and B from state().
    for (const QUuid& id : wanted)
        if (!where.contains(id)) {
            const FixtureState s = state(id);
            where.emplace(id, PanTilt{s.pan, s.tilt});
        }
    return where;
}

}  // namespace lumora
