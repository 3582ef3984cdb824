/*
 * Picks out the patched hazers and copies the show's atmosphere settings into the engine, under
 * its lock, before a mode change and after hazer edits.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"

namespace lumora {

std::vector<PatchedFixture> ShowStore::hazers() const {
    std::vector<PatchedFixture> found;
    for (const PatchedFixture& f : show().fixtures) {
        const FixtureProfile* p = profile(f);
        if (!p) continue;
        const auto functions = p->functions(f.mode);
        // A channel in the fixture's current mode is enough, so a plain fan counts as a hazer too.
        if (p->kind == FixtureKind::haze || functions.contains(ChannelFunction::haze) ||
            functions.contains(ChannelFunction::fan))
            found.push_back(f);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const PatchedFixture& a, const PatchedFixture& b) { return a.number < b.number; });
    return found;
}

AtmosphereStatus ShowStore::atmosphereStatus() {
    const double now = uptime().uptime();
    std::lock_guard guard(engine().lock);
    // Runs before the status is read, so the status takes in a switch-off that is due by now.
    engine().atmosphere.autoOffIfDue(now);
    return engine().atmosphere.status(now);
}

void ShowStore::setHazeMode(HazeMode mode) {
    {
        std::lock_guard guard(engine().lock);
        engine().atmosphere.settings = show().atmosphere;
    }
    engine().setHaze(mode, uptime().uptime());
}

void ShowStore::pushHazers() {
    std::set<QUuid> ids;
    for (const PatchedFixture& f : hazers()) ids.insert(f.id);
    // Levels of fixtures that are no longer hazers are dropped before the engine gets its copy.
    changeShow([&](ShowFile& show) { std::erase_if(show.atmosphere.hazers, [&](const auto& e) { return !ids.contains(e.first); }); });
    {
        std::lock_guard guard(engine().lock);
        engine().atmosphere.settings = show().atmosphere;
    }
    scheduleSave();
}

}  // namespace lumora
