/*
 * Edits the show's haze timing and hazer levels, by hand, by preset or from a scene's level. Each
 * change of the settings goes into the show and then through pushHazers, which passes it to the
 * engine and schedules the save. Presets and scene levels also start continuous haze when the mode
 * is off.
 */
#include <algorithm>

#include "model/core/Numbers.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// What a hazer runs at before anyone sets its level.
constexpr HazerLevel unsetHazer{0.4, 0.5};

}  // namespace

void ShowStore::setHazeTiming(std::optional<double> run, std::optional<double> every) {
    const AtmosphereSettings& now = show().atmosphere;
    double r = run ? num::clamp(*run, 5, 600) : now.runSeconds;
    double e = every ? num::clamp(*every, 30, 3600) : now.everySeconds;
    // The period stays longer than the burst: a new burst pushes the period out, a new period pulls
    // the burst in.
    if (e <= r) {
        // A new run of 300 against a stored period of 60 gives a period of 310. A new period of 30
        // against a stored run of 60 skips this line and cuts the run to 20.
        if (run) e = std::min(r + 10, 3600.0);
        if (e <= r) r = std::max(e - 10, 5.0);
    }
    changeShow([&](ShowFile& show) {
        show.atmosphere.runSeconds = r;
        show.atmosphere.everySeconds = e;
    });
    pushHazers();
}

void ShowStore::setHazerLevel(const QUuid& id, std::optional<double> output, std::optional<double> fan) {
    const auto& hazers = show().atmosphere.hazers;
    const auto stored = hazers.find(id);
    HazerLevel level = stored != hazers.end() ? stored->second : unsetHazer;
    if (output) level.output = num::clamp(*output, 0, 1);
    if (fan) level.fan = num::clamp(*fan, 0, 1);
    // An id that is not a hazer loses this entry again in pushHazers.
    changeShow([&](ShowFile& show) { show.atmosphere.hazers[id] = level; });
    pushHazers();
}

void ShowStore::applyHazePreset(HazePreset preset) {
    if (preset == HazePreset::off) {
        setHazeMode(HazeMode::off);
        return;
    }
    HazerLevel level;
    switch (preset) {
    case HazePreset::light: level = {0.25, 0.3}; break;
    case HazePreset::medium: level = {0.5, 0.5}; break;
    default: level = {0.8, 0.7}; break;
    }
    const std::vector<PatchedFixture> all = hazers();
    changeShow([&](ShowFile& show) {
        for (const PatchedFixture& f : all) show.atmosphere.hazers[f.id] = level;
    });
    pushHazers();
    // A mode that is already running is left as it is.
    if (atmosphereStatus().mode == HazeMode::off) setHazeMode(HazeMode::continuous);
}

void ShowStore::applySceneHaze(double level) {
    const double v = num::clamp(level, 0, 1);
    // Negative levels clamp to 0 and land here too; the stored hazer levels stay.
    if (v == 0) {
        setHazeMode(HazeMode::off);
        return;
    }
    const std::vector<PatchedFixture> all = hazers();
    changeShow([&](ShowFile& show) {
        for (const PatchedFixture& f : all) {
            const auto stored = show.atmosphere.hazers.find(f.id);
            // The scene sets the output alone: a stored {0.25, 0.3} at level 0.6 becomes {0.6,
            // 0.3}.
            const double fan = stored != show.atmosphere.hazers.end() ? stored->second.fan : unsetHazer.fan;
            show.atmosphere.hazers[f.id] = HazerLevel{v, fan};
        }
    });
    pushHazers();
    if (atmosphereStatus().mode == HazeMode::off) setHazeMode(HazeMode::continuous);
}

}  // namespace lumora
